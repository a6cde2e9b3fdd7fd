// The texts of the window switcher's and the launcher's shortcut settings: why a shortcut
// conflicts with another use.
//
//     WindowSwitcherCopy::conflict(WindowShortcutConflict::voiceOver);   // "Control-Option is …"
//
// Texts are looked up in the text bundle each time.
#pragma once

#include "core/model/WindowSwitcherShortcut.h"

#include <string>

namespace moorlane {

class WindowSwitcherCopy {
  public:
    WindowSwitcherCopy() = delete;

    static std::string conflict(WindowShortcutConflict conflict);
};

} // namespace moorlane
