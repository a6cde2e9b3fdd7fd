// The safety net of a relaunch: the quitting instance leaves the macOS Dock hidden and starts a
// child of its own executable ("relaunch-fallback" <pid>), which gives the macOS Dock back
// when no new instance has taken the instance lock within 45 seconds.
//
//     if (const auto code = RelaunchFallback::runIfRequested(arguments)) return *code;
//     ...
//     if (isRelaunching && RelaunchFallback::start()) { /* leave the macOS Dock hidden */ }
//
// The child never keeps the instance lock (reading its owner tests it for a moment), never
// reads the settings and never hands the pid to anything but a comparison.
#pragma once

#include "foundation/Path.h"
#include "platform/runtime/Published.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class RelaunchFallback {
  public:
    RelaunchFallback() = delete;

    static constexpr std::string_view argument = "relaunch-fallback";
    static constexpr double checkInterval = 1.0;
    static constexpr double restoreAfter = 45.0;

    // Sent in process right before the application is restarted for an update.
    static platform::Subject &willRelaunch();

    // The quitting instance's pid of a fallback invocation: exactly three arguments, the
    // second "relaunch-fallback", the third a 32-bit decimal with an optional sign and nothing
    // else. Nothing otherwise.
    static std::optional<std::int32_t> quittingProcessID(std::span<const std::string> arguments);

    // What the child reaches, so that its wait runs without the system.
    struct Waiting {
        // The instance lock; nothing when there is no place for it.
        std::function<std::optional<Path>()> lockURL;
        // The pid holding the lock; nothing when it is free or its owner cannot be read.
        std::function<std::optional<std::int32_t>(const Path &)> owner;
        // Gives the macOS Dock back with the user's values.
        std::function<void()> restore;
        std::function<void(double seconds)> sleep;
        std::function<void(std::string_view line)> log;
    };
    // The child's wait for the quitting instance `quitting`: its exit code.
    static std::int32_t wait(std::int32_t quitting, const Waiting &waiting);
    // The exit code when the arguments are a fallback invocation (run over the installed
    // platform of a new record); nothing otherwise. Each of the checks' waits lasts
    // `secondsPerCheck` (shorter only in a test build's process test).
    static std::optional<std::int32_t> runIfRequested(std::span<const std::string> arguments,
                                                      double secondsPerCheck = checkInterval);

    // What the quitting instance reaches.
    struct Starting {
        // The macOS Dock is hidden by this system, and this process hid it itself.
        std::function<bool()> leftHiddenInProcess;
        std::function<std::optional<Path>()> executable;
        std::function<std::int32_t()> processID;
        // Starts the program detached; false when it did not start.
        std::function<bool(const Path &, const std::vector<std::string> &)> spawn;

        static Starting system();
    };
    // Starts the child; false when there is nothing to guard or it did not start, so that the
    // shutdown gives the macOS Dock back itself.
    static bool start(const Starting &starting = Starting::system());
};

} // namespace moorlane
