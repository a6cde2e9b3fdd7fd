// The plain pieces every dock menu is made of: submenu holders, separators, disabled headings
// and check states, and a menu popped up at a tile.
//
//     platform::Menu &sort = MenuParts::addSubmenu(menu, StringTables::lookup("Sort by"));
//     MenuParts::addSeparator(menu);
//
// Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "platform/input/Menus.h"

#include <memory>
#include <string>

namespace moorlane {
class DockManager;
namespace platform {
class View;
}
} // namespace moorlane

namespace moorlane::MenuParts {

// An item without action that opens a new submenu of the same title, whose items keep the
// enabled flags they are given.
platform::Menu &addSubmenu(platform::Menu &menu, const std::string &title);
void addSeparator(platform::Menu &menu);
// A disabled item without action: an informative line.
void addHeading(platform::Menu &menu, const std::string &title);
// Pops the menu up at the point of the view, tracked as the manager (when given) tracks its
// menus; a dock's bar keeps its dock revealed while the menu is up. Nothing for a view that is
// not in a window.
void popUpInView(const std::shared_ptr<platform::Menu> &menu,
                 const std::shared_ptr<platform::View> &view, Point point, DockManager *manager);
inline platform::MenuItemState checked(bool on) {
    return on ? platform::MenuItemState::on : platform::MenuItemState::off;
}

} // namespace moorlane::MenuParts
