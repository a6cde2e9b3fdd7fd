// The plain pieces every dock menu is made of: submenu holders, separators, disabled headings
// and check states.
//
//     platform::Menu &sort = MenuParts::addSubmenu(menu, StringTables::lookup("Sort by"));
//     MenuParts::addSeparator(menu);
//
// Main thread only.
#pragma once

#include "platform/input/Menus.h"

#include <string>

namespace moorlane::MenuParts {

// An item without action that opens a new submenu of the same title, whose items keep the
// enabled flags they are given.
platform::Menu &addSubmenu(platform::Menu &menu, const std::string &title);
void addSeparator(platform::Menu &menu);
// A disabled item without action: an informative line.
void addHeading(platform::Menu &menu, const std::string &title);
inline platform::MenuItemState checked(bool on) {
    return on ? platform::MenuItemState::on : platform::MenuItemState::off;
}

} // namespace moorlane::MenuParts
