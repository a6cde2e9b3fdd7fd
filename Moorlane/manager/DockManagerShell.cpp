// What the application shell asks of the manager beside start and shutdown: the window
// switcher, the docks hidden by the global shortcut, and another look at the macOS Dock.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/switcher/WindowSwitcher.h"

namespace moorlane {

void DockManager::openWindowSwitcher(std::optional<Uuid> dockID) {
    if (didShutDown_) {
        return;
    }
    if (!windowSwitcherPanel_) {
        windowSwitcherPanel_ = std::make_unique<WindowSwitcherPanelController>(keyFocus_);
    }
    windowSwitcherPanel_->open(dockID);
}

void DockManager::toggleDocksByShortcut() {
    if (didShutDown_) {
        return;
    }
    setDocksHiddenByShortcut(!docksHiddenByShortcut.value());
}

void DockManager::recheckSystemDock() {
    if (!didStart_ || didShutDown_) {
        return;
    }
    ++counters_.systemDockChecks;
    rebuildPanels();
}

} // namespace moorlane
