// The texts of the window switcher's and the launcher's shortcut settings: why a shortcut
// conflicts with another use, what the registration of a global shortcut came to, and why the
// window switcher's shortcut cannot work now.
//
//     WindowSwitcherCopy::conflict(WindowShortcutConflict::voiceOver);   // "Control-Option is …"
//     WindowSwitcherCopy::statusLine(manager->windowSwitcherShortcutStatus());   // "Active"
//     WindowSwitcherCopy::inactivity(*manager->windowSwitcherInactivity());
//
// Texts are looked up in the text bundle each time.
#pragma once

#include "core/model/WindowSwitcherShortcut.h"

#include <optional>

#include <string>

namespace moorlane {

struct WindowShortcutStatus;
struct WindowShortcutInactiveReason;

class WindowSwitcherCopy {
  public:
    WindowSwitcherCopy() = delete;

    static std::string conflict(WindowShortcutConflict conflict);
    // None for an unassigned shortcut (Moorlane/settings/windows/WindowSwitcherStatusCopy.cpp).
    static std::optional<std::string> statusLine(const WindowShortcutStatus &status);
    // Whether the helper link is active decides the helper's line; none: the application's link.
    static std::string inactivity(const WindowShortcutInactiveReason &reason,
                                  std::optional<bool> helperLinkActive = std::nullopt);
};

} // namespace moorlane
