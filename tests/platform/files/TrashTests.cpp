// The home Trash: full when its files folder holds an entry, and never created by asking; the
// simulated one answers what the test set and logs the question.
#include "platform/linux/LinuxTrash.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedTrash.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
