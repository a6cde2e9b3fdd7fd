// The small pieces every dock menu is built from: a submenu holder, a separator line and the
// check mark of a choice, so that the builders of one menu stay alike.
//
//     platform::Menu &sizes = MenuParts::addSubmenu(menu, StringTables::lookup("Size"));
//     MenuParts::addSeparator(menu);
//     item->state = MenuParts::checked(size == current);
//
// Main thread only.
#pragma once

#include "platform/input/Menus.h"

#include <string>

namespace moorlane::MenuParts {

// Appends an item without action that holds a new submenu of the same title, with automatic
// enabling off; returns the submenu.
platform::Menu &addSubmenu(platform::Menu &menu, const std::string &title);
// Appends a separator line.
void addSeparator(platform::Menu &menu);
// The check state of a choice that is (or is not) the current one.
platform::MenuItemState checked(bool on);

} // namespace moorlane::MenuParts
