#include "Moorlane/menus/MenuParts.h"

#include <memory>

namespace moorlane {

platform::Menu &MenuParts::addSubmenu(platform::Menu &menu, const std::string &title) {
    auto holder = std::make_shared<platform::MenuItem>();
    holder->title = title;
    holder->submenu = std::make_shared<platform::Menu>();
    holder->submenu->title = title;
    holder->submenu->autoenablesItems = false;
    menu.items.push_back(holder);
    return *holder->submenu;
}

void MenuParts::addSeparator(platform::Menu &menu) {
    auto separator = std::make_shared<platform::MenuItem>();
    separator->separator = true;
    menu.items.push_back(separator);
}

void MenuParts::addHeading(platform::Menu &menu, const std::string &title) {
    auto heading = std::make_shared<platform::MenuItem>();
    heading->title = title;
    heading->enabled = false;
    menu.items.push_back(heading);
}

} // namespace moorlane
