/*
 * Hands the macOS Dock's restoration to a child process that outlives a quitting instance. In the
 * quitting process, start() spawns the same executable with a marker word and its own pid. In the
 * child, runIfRequested() recognises those arguments and runs wait(), which polls the instance
 * lock until another pid owns it or the time is up. The system is reached through the callbacks in
 * Starting and Waiting, so the decisions here hold no platform calls.
 */
#include "Moorlane/shell/RelaunchFallback.h"

#include "Moorlane/shell/InstanceGuard.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "helperkit/SystemDockVisibility.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/system/AppBundle.h"
#include "platform/system/Processes.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

namespace moorlane {

// The function-local static is built on first call, so every caller shares one subject whatever
// the order of static initialisation.
platform::Subject &RelaunchFallback::willRelaunch() {
    static platform::Subject subject;
    return subject;
}

std::optional<std::int32_t>
RelaunchFallback::quittingProcessID(std::span<const std::string> arguments) {
    if (arguments.size() != 3 || arguments[1] != argument) {
        return std::nullopt;
    }
    std::string_view text = arguments[2];
    // from_chars takes a minus sign but no plus sign.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this check "+-5" would lose its plus and parse as -5.
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // Each test catches a different input: "99999999999" overflows and sets error, "12x" stops
    // before the end, and a lone "+" leaves empty text.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return pid;
}

std::int32_t RelaunchFallback::wait(std::int32_t quitting, const Waiting &waiting) {
    const std::optional<Path> lock = waiting.lockURL();
    if (!lock) {
        return 1;
    }
    double waited = 0;
    for (;;) {
        // Only compared: the pid is never signalled.
        const std::optional<std::int32_t> owner = waiting.owner(*lock);
        // A free or unreadable lock counts like one still held by the quitting pid: polling goes
        // on. The owner is read before the time limit is tested, so a new instance found on the
        // last pass still prevents the restore.
        if (owner && *owner != quitting) {
            return 0;
        }
        // Counts nominal seconds, not clock time: with steps of 1 and a limit of 45, the owner is
        // read 46 times with 45 sleeps between.
        if (waited >= restoreAfter) {
            waiting.restore();
            char line[96];
            std::snprintf(line, sizeof line,
                          "Relaunch: no new instance after %.0f s; macOS Dock restored", waited);
            waiting.log(line);
            return 0;
        }
        waiting.sleep(checkInterval);
        waited += checkInterval;
    }
}

std::optional<std::int32_t> RelaunchFallback::runIfRequested(std::span<const std::string> arguments,
                                                             double secondsPerCheck) {
    const std::optional<std::int32_t> quitting = quittingProcessID(arguments);
    if (!quitting) {
        return std::nullopt;
    }
    platform::Platform &live = platform::Platform::current();
    const Waiting waiting{
        .lockURL = [] { return InstanceGuard::Services::system().lockURL(); },
        .owner = [&live](const Path &lock) -> std::optional<std::int32_t> {
            const auto owner = InstanceGuard::occupiedOwner(lock, *live.files);
            // Both levels of the result collapse to nothing, which wait() takes as no new owner
            // yet.
            if (!owner || !*owner) {
                return std::nullopt;
            }
            return (*owner)->pid;
        },
        .restore = [] { SystemDockVisibility::apply(false, SystemDock::visibilityBackend()); },
        .sleep =
            [scale = secondsPerCheck / checkInterval](double seconds) {
                // Only the real sleep is scaled: with secondsPerCheck at 0.01, wait() still counts
                // 45 but sleeps about 0.45 s in total.
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds * scale));
            },
        .log =
            [](std::string_view line) {
                // A string_view need not end in a null, so its length is passed as the precision.
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
            },
    };
    return wait(*quitting, waiting);
}

RelaunchFallback::Starting RelaunchFallback::Starting::system() {
    return {
        // A hide the helper made is the helper's to undo: the child could not.
        .leftHiddenInProcess =
            [] { return SystemDock::actsInProcess() && SystemDock::wasLeftHidden(); },
        .executable = []() -> std::optional<Path> {
            platform::Platform &live = platform::Platform::current();
            if (!live.bundle) {
                return std::nullopt;
            }
            return live.bundle->executablePath();
        },
        .processID = [] { return platform::Platform::current().processes->currentProcessID(); },
        .spawn =
            [](const Path &program, const std::vector<std::string> &arguments) {
                platform::Platform &live = platform::Platform::current();
                return live.processes && live.processes->spawnDetached(program, arguments).ok();
            },
    };
}

bool RelaunchFallback::start(const Starting &starting) {
    if (!starting.leftHiddenInProcess()) {
        return false;
    }
    const std::optional<Path> executable = starting.executable();
    if (!executable || executable->empty()) {
        return false;
    }
    // The executable's path comes first so that the marker and pid land at indexes 1 and 2, where
    // quittingProcessID() reads them.
    return starting.spawn(*executable, {executable->native(), std::string(argument),
                                        std::to_string(starting.processID())});
}

} // namespace moorlane
