// The main menu the application shows while one of its windows is active: the application menu
// (About, Settings, Quit), File (close the window), Edit (the standard editing actions, for every
// text field) and Window. Each installer leaves an existing menu alone, so installing again
// changes nothing.
//
//     ApplicationEditingMenu::install(menus);                  // first: it makes the main menu
//     ApplicationMenus::installApplicationMenu(menus, actions); // then application, File, Window
//
// Main thread, once before the main loop runs.
#pragma once

#include <functional>
#include <string_view>

namespace moorlane::platform {
class Menu;
class MenuHost;
} // namespace moorlane::platform

namespace moorlane {

class ApplicationEditingMenu {
  public:
    ApplicationEditingMenu() = delete;
    // Adds the Edit menu to the main menu (made when there is none) unless any of its menus
    // already holds a paste item.
    static void install(platform::MenuHost &host);
};

class ApplicationMenus {
  public:
    ApplicationMenus() = delete;

    static constexpr std::string_view applicationMenuID = "Moorlane.applicationMenu";
    static constexpr std::string_view fileMenuID = "Moorlane.fileMenu";
    static constexpr std::string_view windowMenuID = "Moorlane.windowMenu";

    // What the application menu's items do.
    struct Actions {
        std::function<void()> showAbout;
        std::function<void()> showSettings;
        // The application's quit request.
        std::function<void()> quit;
    };

    // The application menu first in the main menu, then File and Window; nothing without a main
    // menu or when the application menu is there already.
    static void installApplicationMenu(platform::MenuHost &host, Actions actions);
    static void installFileMenu(platform::Menu &mainMenu);
    static void installWindowMenu(platform::MenuHost &host, platform::Menu &mainMenu);
};

} // namespace moorlane
