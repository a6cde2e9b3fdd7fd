// The menu of a menu-style group tile, made anew each time it opens: one item per member with its
// 16-point icon (a file opens, a folder lists itself in a submenu, anything else opens as the
// member's own tile would), then "Edit Group…".
//
//     GroupMenu::install(manager);      // the stacks feature pops these up at group tiles
//     auto menu = GroupMenu::menu(group, manager, dockID);
//
// Every action keeps what it works on from when the menu was made. Main thread only.
#pragma once

#include "foundation/Uuid.h"

#include <memory>

namespace moorlane {

class DockManager;
struct DockItem;

namespace platform {
class Menu;
}

namespace GroupMenu {

std::shared_ptr<platform::Menu>
menu(const DockItem &group, const std::shared_ptr<DockManager> &manager, const Uuid &dockID);
// Makes the manager's menu-style group tiles open as these menus at their tiles.
void install(const std::shared_ptr<DockManager> &manager);

} // namespace GroupMenu

} // namespace moorlane
