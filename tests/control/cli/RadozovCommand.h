// The built program run through its "radozov" link as a user runs it: a temporary home and
// configuration folder, a simulated desktop of two displays and an application bundle in
// ~/Applications. Each call is a real process; its standard output, standard error and exit
// status are what the tests read.
//
//     class MyTests : public testing::RadozovCommand {};
//     TEST_F(MyTests, Docks) { const Outcome docks = run({"docks", "--json"}); ... }
#pragma once

#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONValue.h"
#include "tests/platform/BuiltBeside.h"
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

namespace moorlane::testing {

inline const std::string displayOne = "11111111-1111-4111-8111-111111111111";
inline const std::string displayTwo = "22222222-2222-4222-8222-222222222222";

// The built command: the radozov link beside this test program.
inline std::string radozovProgram() { return builtBeside("radozov"); }

inline std::string contentsOf(const Path &file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
    int status = -1; // the exit code; -1 when the process did not exit by itself
    std::string out;
    std::string err;
};

class RadozovCommand : public ::testing::Test {
  public:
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

    // The environment of the test less what names a home or a settings file, what `extra` sets
    // and what `leftOut` names, and then `extra`.
    std::vector<std::string> environment(const std::map<std::string, std::string> &extra) const {
        std::vector<std::string> list;
        for (char **entry = environ; *entry != nullptr; ++entry) {
            const std::string pair(*entry);
            const std::string key = pair.substr(0, pair.find('='));
            if (key != "HOME" && !key.starts_with("XDG_") && key != "MOORLANE_SETTINGS" &&
                !extra.contains(key) && !leftOut.contains(key)) {
                list.push_back(pair);
            }
        }
        if (!extra.contains("HOME")) {
            list.push_back("HOME=" + home().native());
        }
        if (!extra.contains("XDG_CONFIG_HOME")) {
            list.push_back("XDG_CONFIG_HOME=" + (home() / ".config").native());
        }
        for (const auto &[key, value] : extra) {
            list.push_back(key + "=" + value);
        }
        return list;
    }

    // Starts the program with the words; standard output goes to `outFile` or to `outDescriptor`,
    // standard input comes from `inDescriptor` or /dev/null.
    pid_t start(const std::vector<std::string> &words, const Path &outFile, const Path &errFile,
                const std::map<std::string, std::string> &extra = {},
                std::optional<int> outDescriptor = std::nullopt,
                std::optional<int> inDescriptor = std::nullopt) const {
        std::vector<std::string> arguments{program};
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
        if (inDescriptor) {
            posix_spawn_file_actions_adddup2(&actions, *inDescriptor, 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        }
        if (outDescriptor) {
            posix_spawn_file_actions_adddup2(&actions, *outDescriptor, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (startsIn >= 0) {
            posix_spawn_file_actions_addfchdir_np(&actions, startsIn);
        }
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
            ADD_FAILURE() << "cannot start " << arguments.front() << ": " << failed;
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
    // What start() and run() start: the radozov link unless a test names another.
    std::string program = radozovProgram();
    // Variables of the test's environment that the program does not get.
    std::set<std::string> leftOut;
    // An open descriptor of the folder the program starts in (a removed one too); -1: the
    // test's own.
    int startsIn = -1;
};

inline std::size_t docksIn(const JSONValue &result) {
    const JSONValue *docks = result["docks"];
    return docks && docks->arrayValue() ? docks->arrayValue()->size() : 0;
}

} // namespace moorlane::testing
