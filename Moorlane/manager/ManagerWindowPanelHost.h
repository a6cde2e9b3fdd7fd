// The window switcher's panel wired to a dock manager: its host asks the manager (held weakly)
// for permission, focus, displays and docks, the workspace for the frontmost application, and
// the manager's catalogue feature (held strongly) for processes, windows and switches; the
// feature's change and invalidation hooks are pointed at the new panel.
//
//     auto panel = systemWindowSwitcherPanel(manager, [] { openAccessibilitySettings(); });
//     panel->open(dockID);
//
// Main thread only.
#pragma once

#include "Moorlane/switcher/WindowSwitcherPanelController.h"

#include <functional>
#include <memory>

namespace moorlane {

class DockManager;

// `openPermissionSettings` asks for the Accessibility permission or opens its settings (the
// shell's, which the manager cannot reach). The manager must have its catalogue feature.
std::shared_ptr<WindowSwitcherPanelController>
systemWindowSwitcherPanel(const std::shared_ptr<DockManager> &manager,
                          std::function<void()> openPermissionSettings);

} // namespace moorlane
