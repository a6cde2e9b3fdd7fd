// Why a window-switcher or launcher shortcut is not in effect, for the settings window to put into
// words. An empty optional means the shortcut can be in effect.
//
//     manager->launcherInactivity();   // capability(unavailable(sandbox)) in a sandboxed build
//
// The cases are ordered as they are tested: a conflict first, then a missing capability, then
// registration turned off, then a manager that does not run (or sleeps).
#pragma once

#include "core/environment/Availability.h"
#include "core/model/WindowSwitcherShortcut.h"

#include <optional>

namespace moorlane {

struct WindowShortcutInactiveReason {
    enum class Kind { conflict, capability, registrationDisabled, notRunning };
    Kind kind = Kind::notRunning;
    // For conflict.
    std::optional<WindowShortcutConflict> conflict{};
    // For capability.
    std::optional<Availability> availability{};

    static WindowShortcutInactiveReason conflictWith(WindowShortcutConflict conflict) {
        return {.kind = Kind::conflict, .conflict = conflict};
    }
    static WindowShortcutInactiveReason capability(Availability availability) {
        return {.kind = Kind::capability, .availability = availability};
    }

    bool operator==(const WindowShortcutInactiveReason &) const = default;
};

} // namespace moorlane
