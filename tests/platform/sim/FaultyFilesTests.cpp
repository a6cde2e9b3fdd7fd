/*
 * Exercises a file layer that fails chosen calls on demand, and checks what its callers see and
 * what is left on disk afterwards. A test sets a rule (what to fail, a path glob, an errno) on
 * `faulty`, then works through the `Files` reference to the same object. Rules come at two levels:
 * a FileOp rule fails a whole operation before it touches anything, while a SystemCall rule fails
 * one call inside the real code, so that code's own fallback and clean-up run. The first fixture
 * wraps a separate LinuxFiles and sets FileOp rules; the second lets FaultyFiles own its files,
 * which SystemCall rules require.
 */
#include "platform/sim/FaultyFiles.h"

#include "platform/linux/LinuxFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

// Borrows the text without copying it, so the characters must outlive the span; the literals
// passed here do. The length leaves out the terminating zero, so "x" gives one byte.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

class FaultyFilesTest : public ::testing::Test {
  protected:
    // Has to stay above `faulty`, which is constructed from it: members are initialised in the
    // order they are declared.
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
    // Neither earlier call used up the rule: one had another path, the other another operation.
    // This is the first call to match both.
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
    // EXDEV ends as a plain failure here because the rule answers for the whole move. The same
    // code injected into the rename call alone, as in the tests further down, makes the move go on
    // to copy.
    for (const Case c :
         {Case{EACCES, MoveOutcome::Kind::denied}, Case{EROFS, MoveOutcome::Kind::denied},
          Case{EEXIST, MoveOutcome::Kind::clash}, Case{EXDEV, MoveOutcome::Kind::failed}}) {
        // The destination's path matches too.
        faulty.failNext(FileOp::moveNoReplace, "*/into/item", c.code);
        // The call names only the folder `into`; the rule's glob matches because the destination
        // is that folder joined with the item's own name.
        const MoveOutcome moved = files.moveNoReplace(temp / "item", temp / "into");
        EXPECT_EQ(moved.kind, c.kind) << c.code;
        EXPECT_EQ(moved.code, c.code);
        EXPECT_FALSE(moved.text.empty());
    }
    EXPECT_TRUE(std::filesystem::exists(temp / "item"));
    faulty.failNext(FileOp::renameNoReplace, "*/item", EPERM);
    EXPECT_EQ(files.renameNoReplace(temp / "item", temp / "renamed").kind,
              MoveOutcome::Kind::denied);
    // Each failNext rule was spent by its own call, so nothing is left to refuse this move, and
    // the item is still there to be moved.
    EXPECT_TRUE(files.moveNoReplace(temp / "item", temp / "into").ok());
}

TEST_F(FaultyFilesTest, DescriptorCallsMatchThePathTheyWereOpenedBy) {
    const Path file = temp.write("settings.json", "0123456789");
    auto opened = files.openForReading(file);
    ASSERT_TRUE(opened.ok());
    faulty.failNext(FileOp::readOpened, "*/settings.json", EIO);
    faulty.failNext(FileOp::openedFacts, "*/settings.json", EIO);
    // The call takes only the handle, yet the glob is matched against the path given to
    // openForReading. An injected error leaves the handle usable, as the last read shows.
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
        // The inner scope matters: a failed publish leaves the staged file pending, and its
        // temporary file goes only when `staged` is destroyed. The folder can be checked for
        // emptiness only after that.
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
    // Nine rules, each hit by one call above.
    EXPECT_EQ(faulty.injectedFailures(), 9u);
    EXPECT_EQ(files.resolveLinks(f), f);
    EXPECT_TRUE(std::filesystem::exists(f));
    EXPECT_FALSE(std::filesystem::exists(temp / "n"));
    EXPECT_TRUE(std::filesystem::is_empty(d));
}

// --- rules on the system calls inside the real code ---

class FaultySystemCallsTest : public ::testing::Test {
  protected:
    FaultyFiles faulty; // over its own LinuxFiles
    Files &files = faulty;
    TemporaryFolder temp;
};

TEST_F(FaultySystemCallsTest, AnExdevRenameMakesAMoveCopyAndRemoveTheOriginal) {
    temp.write("item/a", "across", 0640);
    temp.write("item/b/c", "deeper");
    temp.folder("into");
    // The glob fits the destination into/item as well as the source, so a rule that kept holding
    // could also hit a later rename to that path. failNext fails just the first attempt.
    faulty.failNext(SystemCall::rename, "*/item", EXDEV);
    ASSERT_TRUE(files.moveNoReplace(temp / "item", temp / "into").ok());
    EXPECT_EQ(faulty.injectedFailures(), 1u);
    EXPECT_EQ(contentsOf(temp / "into/item/a"), "across");
    EXPECT_EQ(contentsOf(temp / "into/item/b/c"), "deeper");
    // The mode set on the original, 0640, has to come across with the copy.
    EXPECT_EQ(modeOf(temp / "into/item/a"), 0640u);
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"into"});
    EXPECT_EQ(namesIn(temp / "into"), std::vector<std::string>{"item"});
}

// A move across devices must be all or nothing for a single file: whichever step fails, the
// original keeps its content and the destination folder ends up empty, with no temporary file
// either.
TEST_F(FaultySystemCallsTest, AFailureInsideACrossDeviceMoveLeavesTheOriginalAndNoCopy) {
    // Each row fails one call of the copy or of the original's removal.
    struct Case {
        SystemCall call;
        const char *glob;
        int code;
    };
    const Case cases[] = {
        {SystemCall::write, "*/into/*", ENOSPC},
        {SystemCall::fsync, "*/into/.item.*.tmp", EIO},
        {SystemCall::open, "*/item", EACCES},
        {SystemCall::unlink, "*/from/item", EACCES}, // the copy was published: it is taken back
    };
    for (const Case &c : cases) {
        temp.write("from/item", "precious");
        temp.folder("into");
        faulty.failNext(SystemCall::rename, "*/from/item", EXDEV);
        // Both rules are in force for one move: the rename rule forces the copy, then this one
        // breaks a step of it.
        faulty.failAlways(c.call, c.glob, c.code);
        const MoveOutcome moved = files.moveNoReplace(temp / "from/item", temp / "into");
        // Without this the row's lasting rule would reach the next one: the ENOSPC on writes under
        // `into` would stop the second row before its fsync could give EIO.
        faulty.clear();
        EXPECT_FALSE(moved.ok()) << c.glob;
        EXPECT_EQ(moved.code, c.code) << c.glob;
        EXPECT_EQ(contentsOf(temp / "from/item"), "precious") << c.glob;
        EXPECT_TRUE(namesIn(temp / "into").empty()) << c.glob;
        std::filesystem::remove_all(temp / "from");
        std::filesystem::remove_all(temp / "into");
    }
}

// Unlike the single file above, the copy cannot be taken back here: a and b are already gone from
// the original, so the copy holds their only content. The move still reports failure, with the
// errno of the removal that was refused.
TEST_F(FaultySystemCallsTest, AFolderRemovedOnlyInPartKeepsItsCopyAndSaysSo) {
    temp.write("from/tree/a", "a");
    temp.write("from/tree/b", "b");
    temp.folder("into");
    faulty.failNext(SystemCall::rename, "*/from/tree", EXDEV);
    // The files inside go, the folder itself does not.
    faulty.failAlways(SystemCall::unlink, "*/from/tree", EBUSY);
    const MoveOutcome moved = files.moveNoReplace(temp / "from/tree", temp / "into");
    EXPECT_EQ(moved.kind, MoveOutcome::Kind::failed);
    EXPECT_EQ(moved.code, EBUSY);
    EXPECT_NE(moved.text.find("copied"), std::string::npos) << moved.text;
    EXPECT_EQ(namesIn(temp / "into/tree"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(namesIn(temp / "from/tree").empty());
}

// Both kinds of rule act on the same log. The two refused writes add nothing and leave the handle
// usable, so the file ends with exactly one line.
TEST_F(FaultySystemCallsTest, RulesReachAppending) {
    const Path log = temp / "events.jsonl";
    faulty.failNext(SystemCall::open, "*/events.jsonl", EACCES);
    EXPECT_EQ(files.openForAppending(log, 0600).error().code, EACCES);
    auto opened = files.openForAppending(log, 0600);
    ASSERT_TRUE(opened.ok());
    faulty.failNext(SystemCall::write, "*/events.jsonl", ENOSPC);
    EXPECT_EQ(files.writeOpened(*opened, bytesOf("line\n")).error().code, ENOSPC);
    faulty.failNext(FileOp::writeOpened, "*/events.jsonl", EIO);
    EXPECT_EQ(files.writeOpened(*opened, bytesOf("line\n")).error().code, EIO);
    faulty.failNext(FileOp::openForAppending, "*/events.jsonl", EROFS);
    EXPECT_EQ(files.openForAppending(log, 0600).error().code, EROFS);
    ASSERT_TRUE(files.writeOpened(*opened, bytesOf("line\n")).ok());
    EXPECT_EQ(contentsOf(log), "line\n");
}

TEST_F(FaultySystemCallsTest, RulesOnCallsReachEveryOperationThatMakesThem) {
    const Path settings = temp.write("settings.json", "old");
    faulty.failAlways(SystemCall::open, "*/settings.json", EACCES);
    EXPECT_EQ(files.read(settings, 10).error().code, EACCES);
    EXPECT_EQ(files.openForReading(settings).error().code, EACCES);
    faulty.clear();

    // A failed rename leaves the old file and no temporary one.
    faulty.failNext(SystemCall::rename, "*/settings.json", EIO);
    // The new content is written under a temporary name and renamed over the old file, so the glob
    // on the final name matches the rename's destination.
    EXPECT_EQ(files.replace(settings, bytesOf("new"), {}).error().code, EIO);
    EXPECT_EQ(contentsOf(settings), "old");
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"settings.json"});

    // A failed flush of the folder after the rename is told, with the new
    // file in place: it may not survive a crash.
    faulty.failNext(SystemCall::fsync, temp.path().native(), EIO);
    EXPECT_EQ(files.replace(settings, bytesOf("new"), {}).error().code, EIO);
    EXPECT_EQ(contentsOf(settings), "new");
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"settings.json"});

    // A rename within one file system flushes both folders too.
    temp.folder("into");
    faulty.failNext(SystemCall::fsync, (temp / "into").native(), EIO);
    // The move reports EIO although the file has already arrived, so a caller must not take the
    // error to mean that the source is still in place.
    EXPECT_EQ(files.moveNoReplace(settings, temp / "into").code, EIO);
    EXPECT_EQ(contentsOf(temp / "into/settings.json"), "new");
    // Two refused opens, one rename and two folder flushes make five; clear() drops the rules but
    // does not reset this count.
    EXPECT_EQ(faulty.injectedFailures(), 5u);
}

TEST_F(FaultySystemCallsTest, SystemCallRulesNeedItsOwnFiles) {
    LinuxFiles real;
    FaultyFiles wrapped(real);
    // The refusal comes when the rule is set, not at some later write. A wrapped Files is used
    // only through its interface, so there is no way in to its system calls.
    EXPECT_THROW(wrapped.failNext(SystemCall::write, "*", EIO), std::logic_error);
    wrapped.failNext(FileOp::read, "*", EIO); // still fine
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
