// The dock manager as edit mode sees it (DockEditHost), held weakly: a menu item or an
// accessibility action of edit mode may outlive the manager, and then changes nothing.
//
//     std::make_shared<DockEditFeature>(&dockEditHost);
#pragma once

#include "Moorlane/editing/DockEditFeature.h"

#include <memory>

namespace moorlane {

class DockManager;
struct DockPanelHost;

std::shared_ptr<DockEditHost> dockEditHost(const std::shared_ptr<DockManager> &manager);

// Hands a dock panel's edit-mode hooks (whether its dock is edited, selection, keys, remove
// badges and the custom actions of its bar and tiles) to the manager's edit mode.
void connectEditMode(DockPanelHost &host, const std::weak_ptr<DockManager> &manager);

} // namespace moorlane
