// The built program run through its "radozov" link as a user runs it: a temporary home and
// configuration folder, a simulated desktop of two displays and an application bundle in
// ~/Applications. Each call is a real process; its standard output, standard error and exit
// status are what the tests read.
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::contentsOf;
using testing::displayOne;
using testing::displayTwo;
using testing::docksIn;
using testing::Outcome;
using testing::RadozovCommand;

TEST_F(RadozovCommand, TheFirstPathFromWordsToTheSettingsFileAndBack) {
    // Reading a missing file reports the new document and writes nothing.
    const Outcome state = run({"state", "--json"});
    ASSERT_EQ(state.status, 0) << state.out << state.err;
    EXPECT_EQ(json(state)["ok"] ? json(state)["ok"]->boolValue() : std::nullopt, true);
    EXPECT_EQ(state.err, "");
    EXPECT_FALSE(std::filesystem::exists(ownSettings()));

    const Outcome added = run({"dock", "add", "main", "top"});
    ASSERT_EQ(added.status, 0) << added.out << added.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(ownSettings()));
    EXPECT_EQ(std::filesystem::status(ownSettings()).permissions() &
                  std::filesystem::perms::others_all,
              std::filesystem::perms::none);

    const Outcome docks = run({"docks", "--json"});
    ASSERT_EQ(docks.status, 0) << docks.err;
    const std::size_t dockCount = docksIn(json(docks));
    EXPECT_EQ(dockCount, 3u) << docks.out;
    EXPECT_NE(docks.out.find("\"top\""), std::string::npos) << docks.out;

    const Outcome app = run({"item", "add", "--dock", "main/top", "Atlas"});
    ASSERT_EQ(app.status, 0) << app.out << app.err;
    const Outcome folder =
        run({"item", "add", "--dock", "main/top", (home() / "Documents").native()});
    ASSERT_EQ(folder.status, 0) << folder.out << folder.err;

    const Outcome list = run({"item", "list", "main/top"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("\n  "), std::string::npos) << "a table: " << list.out;
    EXPECT_NE(list.out.find("Atlas"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Documents"), std::string::npos) << list.out;
    const std::string saved = contentsOf(ownSettings());
    EXPECT_NE(saved.find("Atlas.app"), std::string::npos);
    EXPECT_NE(saved.find((home() / "Documents").native()), std::string::npos);

    // One kept state per change: the dock and the two items.
    EXPECT_EQ(history(ownSettings()).size(), 3u);

    // A wrong call: exit code 2 and a "Usage:" line; a failure in the current state: 1.
    const Outcome wrong = run({"dock", "add"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("\nUsage: radozov dock add "), std::string::npos) << wrong.err;
    const Outcome unknown = run({"item", "list", "nowhere/top"});
    EXPECT_EQ(unknown.status, 1) << unknown.out << unknown.err;
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.starts_with("Error (")) << unknown.err;
    const Outcome occupied = run({"dock", "add", "main", "top", "--json"});
    EXPECT_EQ(occupied.status, 1);
    EXPECT_EQ(occupied.err, "");
    EXPECT_EQ(json(occupied)["ok"] ? json(occupied)["ok"]->boolValue() : std::nullopt, false);
    EXPECT_EQ(history(ownSettings()).size(), 3u) << "failures keep no state";
}

TEST_F(RadozovCommand, AnotherSettingsFileByFlagOrVariable) {
    const Path byFlag = temp.path() / "flag/settings.tabs-v4.json";
    const Path byVariable = temp.path() / "variable/work.tabs-v4.json";
    const Outcome flagged = run({"--settings-file", byFlag.native(), "dock", "add", "side", "top"});
    ASSERT_EQ(flagged.status, 0) << flagged.err;
    const Outcome variable =
        run({"dock", "add", "2", "left", "--json"}, {{"MOORLANE_SETTINGS", byVariable.native()}});
    ASSERT_EQ(variable.status, 0) << variable.out << variable.err;
    EXPECT_TRUE(std::filesystem::exists(byFlag));
    EXPECT_TRUE(std::filesystem::exists(byVariable));
    EXPECT_FALSE(std::filesystem::exists(ownSettings()));

    // Each file holds its own change; the flag wins over the variable.
    const Outcome flagDocks = run({"docks", "--json", "--settings-file=" + byFlag.native()},
                                  {{"MOORLANE_SETTINGS", byVariable.native()}});
    const Outcome variableDocks =
        run({"docks", "--json"}, {{"MOORLANE_SETTINGS", byVariable.native()}});
    ASSERT_EQ(flagDocks.status, 0);
    ASSERT_EQ(variableDocks.status, 0);
    EXPECT_NE(flagDocks.out.find("\"top\""), std::string::npos) << flagDocks.out;
    EXPECT_EQ(flagDocks.out.find("\"left\""), std::string::npos) << flagDocks.out;
    EXPECT_NE(variableDocks.out.find("\"left\""), std::string::npos) << variableDocks.out;

    // An empty value is a wrong call, also as JSON.
    const Outcome blank = run({"docks", "--json"}, {{"MOORLANE_SETTINGS", " "}});
    EXPECT_EQ(blank.status, 2);
    EXPECT_EQ(blank.err, "");
    EXPECT_NE(blank.out.find("\"usage_error\""), std::string::npos) << blank.out;
    const Outcome notText = run({"docks"}, {{"MOORLANE_SETTINGS", "/tmp/\xff.json"}});
    EXPECT_EQ(notText.status, 2);
    EXPECT_TRUE(notText.err.starts_with("radozov: The environment variable MOORLANE_SETTINGS"))
        << notText.err;
}

// Without a command (or with only a launch argument) the program is the application: the
// application's own tests start it.
TEST_F(RadozovCommand, WrongCalls) {
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {{"stat"}, 2, "radozov: \"stat\" is not a command. Did you mean \"state\"?"},
        {{"help", "frobnicate", "now"}, 2, "radozov: There is no help for \"frobnicate now\"."},
        // With nothing to read the server ends at once, and standard output stays empty.
        {{"mcp"}, 0, ""},
        {{"mcp", "--settings-file", " "}, 2, "radozov: --settings-file needs a path"},
        {{"import"}, 2, "radozov: radozov import needs the path of an export file"},
    };
    for (const Case &call : cases) {
        const Outcome outcome = run(call.words);
        EXPECT_EQ(outcome.status, call.status) << call.words.size() << outcome.err;
        EXPECT_TRUE(outcome.err.starts_with(call.errStart)) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    const Outcome help = run({"help", "dock", "add"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("radozov dock add"), std::string::npos) << help.out;
    const Outcome version = run({"version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("radozov ")) << version.out;
    // A parse failure with --json anywhere is one JSON result on standard output.
    const Outcome asJSON = run({"docks", "--frobnicate", "--json"});
    EXPECT_EQ(asJSON.status, 2);
    EXPECT_EQ(asJSON.err, "");
    const JSONValue result = json(asJSON);
    ASSERT_NE(result["operation"], nullptr);
    EXPECT_EQ(*result["operation"]->stringValue(), "radozov");
    EXPECT_FALSE(std::filesystem::exists(ownSettings()));
}

TEST_F(RadozovCommand, ConcurrentItemAddsLoseNoReportedChange) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    constexpr int callers = 6;
    std::vector<pid_t> pids;
    for (int n = 0; n < callers; ++n) {
        const std::string name = "Folder" + std::to_string(n);
        temp.folder(Path("home") / name);
        pids.push_back(start(
            {"item", "add", "--dock", "main/top", (home() / name).native(), "--json"},
            temp.path() / ("out" + std::to_string(n)), temp.path() / ("err" + std::to_string(n))));
    }
    std::vector<int> statuses;
    for (const pid_t pid : pids) {
        statuses.push_back(exitCodeOf(pid));
    }
    const std::string saved = contentsOf(ownSettings());
    int succeeded = 0;
    for (int n = 0; n < callers; ++n) {
        const std::string out = contentsOf(temp.path() / ("out" + std::to_string(n)));
        const std::string path = (home() / ("Folder" + std::to_string(n))).native() + "\"";
        if (statuses[n] == 0) {
            ++succeeded;
            EXPECT_NE(saved.find(path), std::string::npos) << "reported saved but lost: " << n;
        } else {
            EXPECT_EQ(statuses[n], 1) << out;
            EXPECT_NE(out.find("\"conflict\""), std::string::npos) << out;
            EXPECT_EQ(saved.find(path), std::string::npos) << "reported failed but saved: " << n;
        }
    }
    EXPECT_GE(succeeded, 1);
    // One kept state per saved change (the dock's first), each under its own number.
    const std::vector<std::string> kept = history(ownSettings());
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(succeeded) + 1);
    std::set<std::string> numbers;
    for (const std::string &name : kept) {
        // settings.tabs-v4.<number>.<stamp>.<operation>.<fingerprint>.json
        const std::size_t start = std::string("settings.tabs-v4.").size();
        numbers.insert(name.substr(start, name.find('.', start) - start));
    }
    EXPECT_EQ(numbers.size(), kept.size());
}

TEST_F(RadozovCommand, AReaderThatGoesAwayChangesNothing) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // The reader is gone before the first line: every write fails with a broken pipe.
    close(ends[0]);
    const pid_t pid = start({"docks"}, {}, temp.path() / "err.txt", {}, ends[1]);
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // A failing call keeps its exit code without a reader as well.
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    const pid_t failing =
        start({"item", "list", "nowhere/top", "--json"}, {}, temp.path() / "err.txt", {}, ends[1]);
    close(ends[1]);
    EXPECT_EQ(exitCodeOf(failing), 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
