// The home Trash: full when its files folder holds an entry, and never created by asking; items
// moved into it with their trash info under a free name; the simulated one answers what the
// test set and logs the question.
#include "platform/linux/LinuxTrash.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedTrash.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(LinuxTrash, FullWhenItsFilesFolderHoldsAnEntry) {
    TemporaryFolder data;
    const LinuxTrash trash(data / "Trash");
    EXPECT_EQ(trash.homeTrash(), data / "Trash");

    EXPECT_FALSE(trash.isFull());
    EXPECT_FALSE(std::filesystem::exists(data / "Trash"));

    data.folder("Trash/files");
    data.write("Trash/info/old.trashinfo", "[Trash Info]\n");
    EXPECT_FALSE(trash.isFull());

    data.write("Trash/files/.hidden", "x");
    EXPECT_TRUE(trash.isFull());
    std::filesystem::remove(data / "Trash/files/.hidden");
    data.folder("Trash/files/folder");
    EXPECT_TRUE(trash.isFull());

    // A file where the folder should be is no Trash.
    TemporaryFolder odd;
    odd.write("Trash/files", "not a folder");
    EXPECT_FALSE(LinuxTrash(odd / "Trash").isFull());
}

TEST(LinuxTrash, MovesItemsInWithTheirInfoUnderAFreeName) {
    TemporaryFolder data;
    LinuxTrash trash(data / "Trash");
    data.write("a b/Old.app/Contents/marker", "first");
    const auto moved = trash.moveToTrash(data / "a b/Old.app");
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(*moved, data / "Trash/files/Old.app");
    EXPECT_EQ(contentsOf(data / "Trash/files/Old.app/Contents/marker"), "first");
    EXPECT_FALSE(std::filesystem::exists(data / "a b/Old.app"));
    const std::string info = contentsOf(data / "Trash/info/Old.app.trashinfo");
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + (data / "a%20b/Old.app").native() +
                                 "\nDeletionDate="))
        << info;
    EXPECT_EQ(modeOf(data / "Trash/files"), 0700U);

    // The name is taken: the next free one, and the first stays as it was.
    data.write("a b/Old.app", "second");
    const auto again = trash.moveToTrash(data / "a b/Old.app");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, data / "Trash/files/Old.app.2");
    EXPECT_EQ(contentsOf(data / "Trash/files/Old.app.2"), "second");
    EXPECT_TRUE(std::filesystem::exists(data / "Trash/info/Old.app.2.trashinfo"));

    // Nothing there: no info is left behind.
    const auto missing = trash.moveToTrash(data / "gone");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(namesIn(data / "Trash/info"),
              (std::vector<std::string>{"Old.app.2.trashinfo", "Old.app.trashinfo"}));
    EXPECT_FALSE(trash.moveToTrash("relative/item").ok());
}

TEST(SimulatedTrash, AnswersWhatTheTestSetAndLogsIt) {
    sim::CallLog log;
    sim::SimulatedTrash trash(log, "/home/.local/share/Trash");
    EXPECT_FALSE(trash.isFull());
    trash.setFull(true);
    EXPECT_TRUE(trash.isFull());
    EXPECT_EQ(log.calls("trash").size(), 2u);
    EXPECT_EQ(trash.homeTrash(), Path("/home/.local/share/Trash"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
