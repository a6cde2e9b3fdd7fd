// What the Behaviour page's launcher section asks of the settings model's backend besides the
// shortcut's edit: opening the launcher and the state of its global shortcut (whether it can
// open is every backend's launcherCanOpen()). The live backend answers from the dock manager on
// every call; a backend that does not offer these (a settings preview) gets the preview form.
//
//     if (auto *launcher = dynamic_cast<LauncherSettingsBackend *>(&model.backend())) ...
//
// Main thread only.
#pragma once

#include <optional>

namespace moorlane {

struct WindowShortcutStatus;
struct WindowShortcutInactiveReason;

class LauncherSettingsBackend {
  public:
    virtual ~LauncherSettingsBackend() = default;
    // Opens the launcher, or closes it when it is open.
    virtual void openLauncher() = 0;
    virtual WindowShortcutStatus launcherShortcutStatus() const = 0;
    virtual std::optional<WindowShortcutInactiveReason> launcherInactivity() const = 0;
};

} // namespace moorlane
