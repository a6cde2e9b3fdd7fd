// The context menu of one entry of the open stack panel, made anew each time it is shown: "Open",
// "Show in Finder" and "Add to Dock" for a folder's entry; a running member's window and
// application items (or "Open"), "Show in Finder" and "Remove from Group" for a group's member;
// nothing for the fan's closing Finder entry.
//
//     StackMenus::install(manager);     // the panel asks the manager for its entries' menus
//     auto menu = StackMenus::entryMenu(cell, panel, item, dockID, manager);
//
// Every action keeps what it works on from when the menu was made, and holds the panel weakly.
// Main thread only.
#pragma once

#include "foundation/Uuid.h"

#include <memory>

namespace moorlane {

class DockManager;
struct DockItem;
class StackPanelController;
struct StackCell;

namespace platform {
class Menu;
}

namespace StackMenus {

// None for the Finder entry.
std::shared_ptr<platform::Menu> entryMenu(const StackCell &cell,
                                          const std::shared_ptr<StackPanelController> &panel,
                                          const DockItem &item, const Uuid &dockID,
                                          const std::shared_ptr<DockManager> &manager);
// Makes the manager's stack panel ask for these menus, and its groups quit their applications as
// the dock menus quit them.
void install(const std::shared_ptr<DockManager> &manager);

} // namespace StackMenus

} // namespace moorlane
