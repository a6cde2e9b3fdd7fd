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
class WindowCatalogFeature;
class WindowPanelSystemState;

// `openPermissionSettings` asks for the Accessibility permission or opens its settings (the
// shell's, which the manager cannot reach). The manager must have its catalogue feature.
// The live host alone: its members ask the manager (held weakly), the feature (held strongly) and
// the state they share, whose `controller` the caller sets to the controller it makes with it.
WindowPanelHost systemWindowPanelHost(const std::weak_ptr<DockManager> &manager,
                                      const std::shared_ptr<WindowPanelSystemState> &state,
                                      const std::shared_ptr<WindowCatalogFeature> &feature,
                                      std::function<void()> openPermissionSettings);

std::shared_ptr<WindowSwitcherPanelController>
systemWindowSwitcherPanel(const std::shared_ptr<DockManager> &manager,
                          std::function<void()> openPermissionSettings);

} // namespace moorlane
