// What the application shell asks of the manager beside start and shutdown: another look at
// the macOS Dock.
#include "Moorlane/manager/DockManager.h"

namespace moorlane {

void DockManager::recheckSystemDock() {
    if (!didStart_ || didShutDown_) {
        return;
    }
    ++counters_.systemDockChecks;
    rebuildPanels();
}

} // namespace moorlane
