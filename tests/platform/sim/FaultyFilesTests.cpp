#include "platform/sim/FaultyFiles.h"

#include "platform/linux/LinuxFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace moorlane::platform::sim {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

class FaultyFilesTest : public ::testing::Test {
  protected:
    LinuxFiles real;
    FaultyFiles faulty{real};
    Files &files = faulty;
    TemporaryFolder temp;
};

TEST_F(FaultyFilesTest, FailNextFailsTheFirstMatchingCallOnly) {
    const Path settings = temp.write("Moorlane/settings.tabs-v4.json", "{}");
    const Path other = temp.write("Moorlane/other.json", "{}");
    faulty.failNext(FileOp::read, "*/settings.tabs-v4.json", EACCES);

    EXPECT_TRUE(files.read(other, 10).ok());
    EXPECT_TRUE(files.openForReading(settings).ok()); // another operation
    auto refused = files.read(settings, 10);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, EACCES);
    EXPECT_EQ(refused.error().text, "Permission denied");
    EXPECT_TRUE(files.read(settings, 10).ok());
    EXPECT_EQ(faulty.injectedFailures(), 1u);
}

TEST_F(FaultyFilesTest, FailAlwaysHoldsUntilCleared) {
    const Path file = temp / "status.json";
    faulty.failAlways(FileOp::replace, "*", ENOSPC);
    for (int i = 0; i < 3; ++i) {
        auto replaced = files.replace(file, bytesOf("x"), {});
        ASSERT_FALSE(replaced.ok());
        EXPECT_EQ(replaced.error().code, ENOSPC);
    }
    EXPECT_FALSE(std::filesystem::exists(file)); // a failing call touches nothing
    faulty.clear();
    EXPECT_TRUE(files.replace(file, bytesOf("x"), {}).ok());
    EXPECT_EQ(contentsOf(file), "x");
}

TEST_F(FaultyFilesTest, MovesMapTheInjectedErrnoToTheirKinds) {
    temp.write("item", "x");
    temp.folder("into");
    struct Case {
        int code;
        MoveOutcome::Kind kind;
    };
    for (const Case c :
         {Case{EACCES, MoveOutcome::Kind::denied}, Case{EROFS, MoveOutcome::Kind::denied},
          Case{EEXIST, MoveOutcome::Kind::clash}, Case{EXDEV, MoveOutcome::Kind::failed}}) {
        // The destination's path matches too.
        faulty.failNext(FileOp::moveNoReplace, "*/into/item", c.code);
        const MoveOutcome moved = files.moveNoReplace(temp / "item", temp / "into");
        EXPECT_EQ(moved.kind, c.kind) << c.code;
        EXPECT_EQ(moved.code, c.code);
        EXPECT_FALSE(moved.text.empty());
    }
    EXPECT_TRUE(std::filesystem::exists(temp / "item"));
    faulty.failNext(FileOp::renameNoReplace, "*/item", EPERM);
    EXPECT_EQ(files.renameNoReplace(temp / "item", temp / "renamed").kind,
              MoveOutcome::Kind::denied);
    EXPECT_TRUE(files.moveNoReplace(temp / "item", temp / "into").ok());
}

TEST_F(FaultyFilesTest, DescriptorCallsMatchThePathTheyWereOpenedBy) {
    const Path file = temp.write("settings.json", "0123456789");
    auto opened = files.openForReading(file);
    ASSERT_TRUE(opened.ok());
    faulty.failNext(FileOp::readOpened, "*/settings.json", EIO);
    faulty.failNext(FileOp::openedFacts, "*/settings.json", EIO);
    EXPECT_EQ(files.readOpened(*opened, 100).error().code, EIO);
    EXPECT_EQ(files.openedFacts(*opened).error().code, EIO);
    EXPECT_TRUE(files.readOpened(*opened, 100).ok());
}

TEST_F(FaultyFilesTest, StagingAndPublishingFailByDestination) {
    auto folder = files.openFolder(temp.path());
    ASSERT_TRUE(folder.ok());
    faulty.failNext(FileOp::stage, "*/settings.tabs-v4.json", EDQUOT);
    EXPECT_EQ(files.stage(*folder, "settings.tabs-v4.json", bytesOf("x"), 0600).error().code,
              EDQUOT);
    {
        auto staged = files.stage(*folder, "settings.tabs-v4.json", bytesOf("x"), 0600);
        ASSERT_TRUE(staged.ok());
        faulty.failNext(FileOp::publish, "*/settings.tabs-v4.json", EIO);
        EXPECT_EQ(files.publish(*staged, Publication::replacing).error().code, EIO);
        EXPECT_TRUE(staged->isPending());
    }
    // The abandoned temporary file went with its handle.
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST_F(FaultyFilesTest, EveryOperationCanBeFailed) {
    temp.write("f", "x");
    temp.folder("d");
    const Path f = temp / "f";
    const Path d = temp / "d";
    faulty.failAlways(FileOp::facts, "*", EIO);
    faulty.failAlways(FileOp::list, "*", EIO);
    faulty.failAlways(FileOp::makeFolder, "*", EIO);
    faulty.failAlways(FileOp::copyNoReplace, "*", EIO);
    faulty.failAlways(FileOp::remove, "*", EIO);
    faulty.failAlways(FileOp::setMode, "*", EIO);
    faulty.failAlways(FileOp::openForReading, "*", EIO);
    faulty.failAlways(FileOp::openFolder, "*", EIO);
    faulty.failAlways(FileOp::canonicalPath, "*", EIO);
    EXPECT_EQ(files.facts(f).error().code, EIO);
    EXPECT_EQ(files.list(d).error().code, EIO);
    EXPECT_EQ(files.makeFolder(temp / "n", 0700, true).error().code, EIO);
    EXPECT_EQ(files.copyNoReplace(f, d).code, EIO);
    EXPECT_EQ(files.remove(f, false).error().code, EIO);
    EXPECT_EQ(files.setMode(f, 0600).error().code, EIO);
    EXPECT_EQ(files.openForReading(f).error().code, EIO);
    EXPECT_EQ(files.openFolder(d).error().code, EIO);
    EXPECT_EQ(files.canonicalPath(d).error().code, EIO);
    EXPECT_EQ(faulty.injectedFailures(), 9u);
    EXPECT_EQ(files.resolveLinks(f), f);
    EXPECT_TRUE(std::filesystem::exists(f));
    EXPECT_FALSE(std::filesystem::exists(temp / "n"));
    EXPECT_TRUE(std::filesystem::is_empty(d));
}

} // namespace
} // namespace moorlane::platform::sim
