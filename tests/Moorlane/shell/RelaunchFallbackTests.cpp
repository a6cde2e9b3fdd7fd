// The relaunch fallback: which invocations are one, how the child waits for a new instance and
// when it gives the macOS Dock back, and when the quitting instance starts it.
#include "Moorlane/shell/RelaunchFallback.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(RelaunchFallbackArguments, OnlyThreeArgumentsWithASignedDecimalPidAreAFallback) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::int32_t> pid;
    };
    const Case cases[] = {
        {{"/opt/Moorlane", "relaunch-fallback", "4242"}, 4242},
        {{"/opt/Moorlane", "relaunch-fallback", "+17"}, 17},
        {{"/opt/Moorlane", "relaunch-fallback", "-3"}, -3},
        {{"/opt/Moorlane", "relaunch-fallback", "0"}, 0},
        {{"/opt/Moorlane", "relaunch-fallback", "2147483647"}, 2147483647},
        {{"/opt/Moorlane", "relaunch-fallback", "2147483648"}, std::nullopt},
        {{"/opt/Moorlane", "relaunch-fallback", "12x"}, std::nullopt},
        {{"/opt/Moorlane", "relaunch-fallback", " 12"}, std::nullopt},
        {{"/opt/Moorlane", "relaunch-fallback", "+"}, std::nullopt},
        {{"/opt/Moorlane", "relaunch-fallback", "+-4"}, std::nullopt},
        {{"/opt/Moorlane", "relaunch-fallback", ""}, std::nullopt},
        {{"/opt/Moorlane", "relaunch-fallback"}, std::nullopt},
        {{"/opt/Moorlane", "relaunch-fallback", "12", "x"}, std::nullopt},
        {{"/opt/Moorlane", "relaunch", "12"}, std::nullopt},
    };
    for (const Case &row : cases) {
        EXPECT_EQ(RelaunchFallback::quittingProcessID(row.arguments), row.pid)
            << row.arguments.back();
    }
}

// The child checks once a second: a new instance (another pid holding the lock) ends it
// untouched; the quitting instance still holding it, a free lock or an unreadable owner keep
// it waiting until 45 seconds passed, and then it restores and logs.
constexpr std::int32_t quitting = 500;

TEST(RelaunchFallbackWait, RestoresAfterFortyFiveSecondsUnlessAnotherInstanceTookTheLock) {
    struct Case {
        const char *what;
        // The owner read at each check, by the number of seconds slept so far.
        std::optional<std::int32_t> (*owner)(int slept);
        int sleeps;
        bool restored;
    };
    const Case cases[] = {
        {"held by the quitting instance all along",
         [](int) -> std::optional<std::int32_t> { return quitting; }, 45, true},
        {"free all along", [](int) -> std::optional<std::int32_t> { return std::nullopt; }, 45,
         true},
        {"taken by a new instance after 3 s",
         [](int slept) -> std::optional<std::int32_t> {
             return slept < 3 ? std::optional<std::int32_t>(quitting) : 501;
         },
         3, false},
    };
    for (const Case &row : cases) {
        int slept = 0;
        int restores = 0;
        std::vector<std::string> lines;
        const RelaunchFallback::Waiting waiting{
            .lockURL = [] { return std::optional<Path>("/run/user/1000/moorlane.lock"); },
            .owner =
                [&](const Path &lock) {
                    EXPECT_EQ(lock, Path("/run/user/1000/moorlane.lock"));
                    return row.owner(slept);
                },
            .restore = [&] { ++restores; },
            .sleep =
                [&](double seconds) {
                    EXPECT_EQ(seconds, 1.0);
                    ++slept;
                },
            .log = [&](std::string_view line) { lines.emplace_back(line); },
        };
        EXPECT_EQ(RelaunchFallback::wait(quitting, waiting), 0) << row.what;
        EXPECT_EQ(slept, row.sleeps) << row.what;
        EXPECT_EQ(restores, row.restored ? 1 : 0) << row.what;
        EXPECT_EQ(lines, row.restored ? std::vector<std::string>{"Relaunch: no new instance after "
                                                                 "45 s; macOS Dock restored"}
                                      : std::vector<std::string>{})
            << row.what;
    }
    // No place for the lock: exit code 1, nothing touched.
    bool touched = false;
    const RelaunchFallback::Waiting nowhere{
        .lockURL = [] { return std::optional<Path>(); },
        .owner =
            [&](const Path &) {
                touched = true;
                return std::optional<std::int32_t>();
            },
        .restore = [&] { touched = true; },
        .sleep = [&](double) { touched = true; },
        .log = [&](std::string_view) { touched = true; },
    };
    EXPECT_EQ(RelaunchFallback::wait(quitting, nowhere), 1);
    EXPECT_FALSE(touched);
}

// The quitting instance starts its own executable with "relaunch-fallback" and its pid, only
// when it hid the macOS Dock itself; any failure leaves the restore to its shutdown.
TEST(RelaunchFallbackStart, StartsTheChildOnlyForAHideOfItsOwn) {
    struct Case {
        const char *what;
        bool leftHidden;
        std::optional<Path> executable;
        bool spawns;
        bool started;
    };
    const Case cases[] = {
        {"hidden by this process", true, Path("/opt/Moorlane/moorlane"), true, true},
        {"not hidden, or hidden by the helper", false, Path("/opt/Moorlane/moorlane"), true, false},
        {"no executable", true, std::nullopt, true, false},
        {"the start fails", true, Path("/opt/Moorlane/moorlane"), false, false},
    };
    for (const Case &row : cases) {
        std::vector<std::vector<std::string>> spawned;
        const RelaunchFallback::Starting starting{
            .leftHiddenInProcess = [&] { return row.leftHidden; },
            .executable = [&] { return row.executable; },
            .processID = [] { return 731; },
            .spawn =
                [&](const Path &program, const std::vector<std::string> &arguments) {
                    EXPECT_EQ(program, *row.executable);
                    spawned.push_back(arguments);
                    return row.spawns;
                },
        };
        EXPECT_EQ(RelaunchFallback::start(starting), row.started) << row.what;
        const bool tried = row.leftHidden && row.executable;
        ASSERT_EQ(spawned.size(), tried ? 1u : 0u) << row.what;
        if (tried) {
            EXPECT_EQ(spawned[0], (std::vector<std::string>{"/opt/Moorlane/moorlane",
                                                            "relaunch-fallback", "731"}));
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
