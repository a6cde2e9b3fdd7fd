// What radozov does when standard output cannot take what it writes: a command whose output is
// its product (a document, the guide, a JSON result) fails with the system's reason, on a full
// device and on a volume that fills up halfway through; other text is given up silently.
#include "tests/control/cli/RadozovCommand.h"
#include "tests/platform/ForkedChild.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::contentsOf;
using testing::Outcome;

class RadozovOutput : public testing::RadozovCommand {
  protected:
    // The words run with standard output on /dev/full.
    Outcome toFullDevice(const std::vector<std::string> &words) const {
        const Path err = temp.path() / "err.txt";
        const int status = exitCodeOf(start(words, "/dev/full", err));
        return {status, {}, contentsOf(err)};
    }
};

TEST_F(RadozovOutput, AProductThatAFullDeviceRefusesFailsWithTheReason) {
    struct Case {
        std::vector<std::string> words;
        int status;
        // What standard error says besides the write failure; empty: nothing else.
        std::string alsoSaid;
    };
    const std::string noSpace = "(No space left on device).";
    const std::size_t docksBefore = testing::docksIn(json(run({"docks", "--json"})));
    const std::vector<Case> cases = {
        {{"export"}, 1, ""},
        {{"export", "--json"}, 1, ""},
        {{"describe"}, 1, ""},
        {{"describe", "--json"}, 1, ""},
        {{"docks", "--json"}, 1, ""},
        {{"version", "--json"}, 1, ""},
        {{"dock", "add", "main", "top", "--json"}, 1, "The command itself was carried out."},
        // A failure keeps its own exit code and is told as well.
        {{"item", "list", "nowhere/top", "--json"}, 1, "Error (display_not_found)"},
        {{"docks", "--bogus", "--json"}, 2, "radozov: "},
    };
    for (const Case &c : cases) {
        const Outcome outcome = toFullDevice(c.words);
        const std::string words = ::testing::PrintToString(c.words);
        EXPECT_EQ(outcome.status, c.status) << words << outcome.err;
        EXPECT_NE(outcome.err.find("Error (write_failed): The "), std::string::npos)
            << words << outcome.err;
        EXPECT_NE(outcome.err.find(" cannot be written to standard output " + noSpace),
                  std::string::npos)
            << words << outcome.err;
        EXPECT_NE(outcome.err.find(c.alsoSaid), std::string::npos) << words << outcome.err;
        // Nothing speaks of the export as made.
        EXPECT_EQ(outcome.err.find("The export holds"), std::string::npos) << outcome.err;
    }
    // The change of the call whose result was lost is there.
    const Outcome docks = run({"docks", "--json"});
    EXPECT_EQ(testing::docksIn(json(docks)), docksBefore + 1) << docks.out;

    // Text meant for a person is given up silently, as for a reader that went away.
    const Outcome text = toFullDevice({"docks"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
}

// A volume of two pages with one taken: the export's first page is written, then the volume is
// full.
TEST_F(RadozovOutput, AnExportThatFillsTheVolumeHalfwayFails) {
    // Forty folders in the shared list make an export of about 12 KB.
    std::string members;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Documents/Folder " + std::to_string(i);
        temp.folder("home/" + name);
        members += (i == 0 ? "~/" : ",~/") + name;
    }
    ASSERT_EQ(
        run({"item", "add", "--dock", "shared", "--group", "Folders", "--members", members}).status,
        0);
    const Outcome whole = run({"export"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_GT(whole.out.size(), 8192u);

    const Path volume = temp.folder("small");
    const Path err = temp.path() / "err.txt";
    const Path copied = temp.path() / "copied.json";
    constexpr int cannotMount = 77;
    // In a mount namespace of its own, so the volume goes with the child whatever happens.
    const pid_t child = platform::inChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=8k") != 0) {
            return cannotMount;
        }
        std::ofstream(volume / "taken") << std::string(4096, 't');
        const int status = exitCodeOf(start({"export"}, volume / "backup.json", err));
        std::filesystem::copy_file(volume / "backup.json", copied);
        return status;
    });
    const int status = platform::exitStatusOf(child);
    if (status == cannotMount) {
        GTEST_SKIP() << "this test needs to mount a tmpfs in a mount namespace of its own";
    }
    EXPECT_EQ(status, 1);
    const std::string cut = contentsOf(copied);
    EXPECT_LT(cut.size(), whole.out.size());
    EXPECT_EQ(cut, whole.out.substr(0, cut.size()));
    const std::string said = contentsOf(err);
    EXPECT_NE(said.find("Error (write_failed): The export cannot be written to standard output "
                        "(No space left on device)."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("The export holds"), std::string::npos) << said;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
