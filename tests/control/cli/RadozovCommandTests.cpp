// The built program run through its "radozov" link as a user runs it: a temporary home and
// configuration folder, a simulated desktop of two displays and an application bundle in
// ~/Applications. Each call is a real process; its standard output, standard error and exit
// status are what the tests read.
#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONValue.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char **environ;

namespace moorlane {
namespace {

const std::string displayOne = "11111111-1111-4111-8111-111111111111";
const std::string displayTwo = "22222222-2222-4222-8222-222222222222";

std::string contentsOf(const Path &file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
    int status = -1; // the exit code; -1 when the process did not exit by itself
    std::string out;
    std::string err;
};

class RadozovCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        temp.folder("home/Documents");
        temp.write("home/Applications/Atlas.app/Contents/Info.plist",
                   R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.atlas</string></dict></plist>)");
        temp.write("home/.config/Moorlane/simulated-desktop.json", R"({"displays": [
            {"id": 1, "uuid": ")" + displayOne + R"(", "name": "Studio", "main": true,
             "frame": {"x": 0, "y": 0, "width": 1600, "height": 1000}},
            {"id": 2, "uuid": ")" + displayTwo + R"(", "name": "Side",
             "frame": {"x": 1600, "y": 0, "width": 1200, "height": 800}}],
          "mainDisplayID": 1,
          "systemDock": {"pid": 0, "display": 2}})");
    }

    Path home() const { return temp.path() / "home"; }
    Path ownSettings() const { return home() / ".config/Moorlane/settings.tabs-v4.json"; }

    // The environment of the test less what names a home or a settings file, and then `extra`.
    std::vector<std::string> environment(const std::map<std::string, std::string> &extra) const {
        std::vector<std::string> list;
        for (char **entry = environ; *entry != nullptr; ++entry) {
            const std::string pair(*entry);
            const std::string key = pair.substr(0, pair.find('='));
            if (key != "HOME" && !key.starts_with("XDG_") && key != "MOORLANE_SETTINGS") {
                list.push_back(pair);
            }
        }
        list.push_back("HOME=" + home().native());
        list.push_back("XDG_CONFIG_HOME=" + (home() / ".config").native());
        for (const auto &[key, value] : extra) {
            list.push_back(key + "=" + value);
        }
        return list;
    }

    // Starts the link with the words; standard output goes to `outFile` or to `outDescriptor`.
    pid_t start(const std::vector<std::string> &words, const Path &outFile, const Path &errFile,
                const std::map<std::string, std::string> &extra = {},
                std::optional<int> outDescriptor = std::nullopt) const {
        std::vector<std::string> arguments{MOORLANE_RADOZOV};
        arguments.insert(arguments.end(), words.begin(), words.end());
        std::vector<char *> argv;
        for (std::string &word : arguments) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> variables = environment(extra);
        std::vector<char *> envp;
        for (std::string &pair : variables) {
            envp.push_back(pair.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (outDescriptor) {
            posix_spawn_file_actions_adddup2(&actions, *outDescriptor, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // The program must ignore SIGPIPE itself, not inherit it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int failed =
            posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (failed != 0) {
            ADD_FAILURE() << "cannot start " << MOORLANE_RADOZOV << ": " << failed;
            return -1;
        }
        return pid;
    }

    static int exitCodeOf(pid_t pid) {
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

    Outcome run(const std::vector<std::string> &words,
                const std::map<std::string, std::string> &extra = {}) const {
        const Path out = temp.path() / "out.txt";
        const Path err = temp.path() / "err.txt";
        const int status = exitCodeOf(start(words, out, err, extra));
        return {status, contentsOf(out), contentsOf(err)};
    }

    static JSONValue json(const Outcome &outcome) {
        try {
            return JSONValue::parse(outcome.out);
        } catch (const std::exception &error) {
            ADD_FAILURE() << "no JSON (" << error.what() << "): " << outcome.out << outcome.err;
            return JSONValue();
        }
    }

    // The names of the states kept in the history folder beside a settings file.
    static std::vector<std::string> history(const Path &settings) {
        std::vector<std::string> names;
        const Path folder = settings.parent_path() / "history";
        if (std::filesystem::is_directory(folder)) {
            for (const auto &entry : std::filesystem::directory_iterator(folder)) {
                names.push_back(entry.path().filename().native());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    platform::TemporaryFolder temp;
};

std::size_t docksIn(const JSONValue &result) {
    const JSONValue *docks = result["docks"];
    return docks && docks->arrayValue() ? docks->arrayValue()->size() : 0;
}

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

TEST_F(RadozovCommand, WrongCallsAndWhatThisBuildLacks) {
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {{}, 1, "radozov: the Moorlane desktop application is not part of this build"},
        {{"-psn_0_1"}, 1, "radozov: the Moorlane desktop application is not part of this build"},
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

} // namespace
} // namespace moorlane
