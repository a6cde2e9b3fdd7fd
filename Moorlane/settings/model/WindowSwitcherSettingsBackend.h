// What the Windows page's switcher section asks of the settings model's backend besides the
// shortcut's edit: whether the window switcher can open, opening it, and the state of its
// global shortcut. The live backend answers from the dock manager on every call; a backend that
// does not offer these (a settings preview) gets the section's preview form.
//
//     if (auto *switcher = dynamic_cast<WindowSwitcherSettingsBackend *>(&model.backend())) ...
//
// Main thread only.
#pragma once

#include <optional>

namespace moorlane {

struct WindowShortcutStatus;
struct WindowShortcutInactiveReason;

class WindowSwitcherSettingsBackend {
  public:
    virtual ~WindowSwitcherSettingsBackend() = default;
    virtual bool windowSwitcherCanOpen() const = 0;
    // Opens the switcher for no particular dock; nothing while it cannot open.
    virtual void openWindowSwitcher() = 0;
    virtual WindowShortcutStatus windowSwitcherShortcutStatus() const = 0;
    // Why the shortcut cannot work now; none when it can.
    virtual std::optional<WindowShortcutInactiveReason> windowSwitcherInactivity() const = 0;
};

} // namespace moorlane
