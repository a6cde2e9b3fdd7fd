// The only code that reads and writes the macOS Dock's preference domain ("com.apple.dock")
// and restarts the macOS Dock, over the platform's system dock seam.
//
//     SystemDockPlan::State now = SystemDockPreferences::read(host);
//     SystemDockPreferences::write(host, true, DelayChange::set(1000), DelayChange::keep());
//     SystemDockPreferences::restartDock(host);
//
// How each key reads (a value of another type counts as absent):
//     "autohide"                 Boolean           absent: false
//     "autohide-delay"           number, seconds   absent: none
//     "autohide-time-modifier"   number            absent: none
//     "no-bouncing", "launchanim" Boolean          absent: none
// A state read here always carries animations (whose two members may both be none).
#pragma once

#include "core/coexistence/SystemDockPlan.h"
#include "foundation/RawValue.h"

#include <optional>
#include <string_view>

namespace moorlane::platform {
class SystemDockHost;
}

namespace moorlane {

struct SystemDockPreferences {
    SystemDockPreferences() = delete;

    static constexpr std::string_view dockID = "com.apple.dock";

    // Synchronises the domain, then reads it; a domain that cannot be read reads as empty.
    static SystemDockPlan::State read(platform::SystemDockHost &host);
    // What a domain's values say, by the table above.
    static SystemDockPlan::State stateOf(const RawValue &domain);
    // "autohide" when given, then the delay and the time modifier by their changes, then a
    // synchronisation. True only when every write and the synchronisation were accepted.
    static bool write(platform::SystemDockHost &host, std::optional<bool> autohide,
                      SystemDockPlan::DelayChange delay, SystemDockPlan::DelayChange timeModifier);
    // "no-bouncing" then "launchanim", each written or, when none, removed; then a
    // synchronisation. True only when all were accepted.
    static bool writeAnimations(platform::SystemDockHost &host,
                                const SystemDockPlan::Animations &animations);
    // The macOS Dock ends and the system starts it again, which then reads its preferences.
    // Only through the seam: no process found by its name is ever signalled. Nothing happens
    // when it does not run.
    static void restartDock(platform::SystemDockHost &host);
};

} // namespace moorlane
