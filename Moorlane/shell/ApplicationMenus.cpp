/*
 * Builds the main menu as a tree of platform items and hands it to the menu host. The editing
 * installer runs first because it creates the main menu when there is none; the application
 * installer then inserts its menu at the front and calls the File and Window installers itself.
 * Items of the application menu carry handlers, while the others carry only an action name.
 * Repeated installation is held off by identifiers on the top-level items, except for Edit, which
 * is recognised by a paste action in some submenu.
 */
#include "Moorlane/shell/ApplicationMenus.h"

#include "Moorlane/support/StringTables.h"
#include "platform/input/HotKeys.h"
#include "platform/input/Menus.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace moorlane {

namespace {

using platform::HotKeyModifiers;
using platform::Menu;
using platform::MenuItem;

// Makes an enabled-by-default leaf item without a handler; callers that want one set it
// afterwards.
std::shared_ptr<MenuItem> actionItem(std::string title, std::string action, std::string key,
                                     std::uint32_t modifiers = HotKeyModifiers::command) {
    auto item = std::make_shared<MenuItem>();
    item->title = std::move(title);
    item->action = std::move(action);
    item->keyEquivalent = std::move(key);
    // Reads the key from the item because the parameter has been moved from. An item without a key
    // gets no modifiers either: Zoom passes an empty key and ends with 0, not with the default
    // command bit.
    item->keyModifiers = item->keyEquivalent.empty() ? 0 : modifiers;
    return item;
}

std::shared_ptr<MenuItem> separator() {
    auto item = std::make_shared<MenuItem>();
    item->separator = true;
    item->enabled = false;
    return item;
}

// A top-level item: the submenu's title, no action, no key.
std::shared_ptr<MenuItem> topLevel(std::shared_ptr<Menu> submenu, std::string_view identifier) {
    auto item = std::make_shared<MenuItem>();
    // The title is copied before the next line moves the submenu away; the other order would read
    // through a null pointer.
    item->title = submenu->title;
    item->submenu = std::move(submenu);
    item->identifier = std::string(identifier);
    return item;
}

// Compares exact identifiers and tolerates null entries in the menu.
bool hasTopLevel(const Menu &mainMenu, std::string_view identifier) {
    return std::any_of(mainMenu.items.begin(), mainMenu.items.end(),
                       [&](const auto &item) { return item && item->identifier == identifier; });
}

} // namespace

void ApplicationEditingMenu::install(platform::MenuHost &host) {
    std::shared_ptr<Menu> mainMenu = host.mainMenu();
    if (!mainMenu) {
        mainMenu = std::make_shared<Menu>();
    }
    for (const auto &top : mainMenu->items) {
        if (!top || !top->submenu) {
            continue;
        }
        // One paste item in any submenu, whatever the menu is called, counts as an existing Edit
        // menu and ends the installation. Only this one level is searched, not submenus nested
        // deeper.
        for (const auto &item : top->submenu->items) {
            if (item && item->action == "paste:") {
                return;
            }
        }
    }
    auto edit = std::make_shared<Menu>();
    edit->title = StringTables::lookup("Edit");
    // No target and no handler: each goes to the first responder.
    const struct {
        std::string_view title;
        std::string_view action;
        std::string_view key;
        std::uint32_t modifiers;
    } entries[] = {
        {"Undo", "undo:", "z", HotKeyModifiers::command},
        {"Redo", "redo:", "z", HotKeyModifiers::shift | HotKeyModifiers::command},
        {"Cut", "cut:", "x", HotKeyModifiers::command},
        {"Copy", "copy:", "c", HotKeyModifiers::command},
        {"Paste", "paste:", "v", HotKeyModifiers::command},
        {"Select All", "selectAll:", "a", HotKeyModifiers::command},
    };
    for (const auto &entry : entries) {
        // Undo and Redo share the letter z and differ only in the shift bit, so the modifiers must
        // be passed for each entry.
        edit->items.push_back(actionItem(StringTables::lookup(entry.title),
                                         std::string(entry.action), std::string(entry.key),
                                         entry.modifiers));
    }
    // Edit gets an empty identifier, so hasTopLevel cannot be used to find it; the paste search
    // above is its only guard against a second copy.
    mainMenu->items.push_back(topLevel(std::move(edit), {}));
    // The host receives the menu after it is filled, which also covers the case where it was
    // created here.
    host.setMainMenu(std::move(mainMenu));
}

void ApplicationMenus::installApplicationMenu(platform::MenuHost &host, Actions actions) {
    const std::shared_ptr<Menu> mainMenu = host.mainMenu();
    // Returning here skips File and Window as well, since they are installed at the end of this
    // method.
    if (!mainMenu || hasTopLevel(*mainMenu, applicationMenuID)) {
        return;
    }
    auto menu = std::make_shared<Menu>();
    // The product's name, as it is.
    menu->title = "Moorlane";
    auto about = actionItem(StringTables::lookup("About Moorlane"), "showAboutPanel:", "");
    about->handler = std::move(actions.showAbout);
    auto settings = actionItem(StringTables::lookup("Settings…"), "showSettingsFromMenu:", ",");
    settings->handler = std::move(actions.showSettings);
    auto quit = actionItem(StringTables::lookup("Quit Moorlane"), "terminate:", "q");
    quit->handler = std::move(actions.quit);
    menu->items = {about, separator(), settings, separator(), quit};
    // Starting from a main menu with only Edit, this gives application, Edit. File then goes in
    // right behind the application menu and Window is appended, so the final order is application,
    // File, Edit, Window.
    mainMenu->insert(topLevel(std::move(menu), applicationMenuID), 0);
    installFileMenu(*mainMenu);
    installWindowMenu(host, *mainMenu);
}

void ApplicationMenus::installFileMenu(platform::Menu &mainMenu) {
    if (hasTopLevel(mainMenu, fileMenuID)) {
        return;
    }
    auto menu = std::make_shared<Menu>();
    menu->title = StringTables::lookup("File");
    menu->items.push_back(actionItem(StringTables::lookup("Close Document"), "performClose:", "w"));
    const auto application =
        std::find_if(mainMenu.items.begin(), mainMenu.items.end(), [](const auto &item) {
            return item && item->identifier == applicationMenuID;
        });
    // With the application menu at index 0 this gives 1, directly behind it. Without an
    // application menu File goes to the front.
    const std::size_t at = application == mainMenu.items.end()
                               ? 0
                               : static_cast<std::size_t>(application - mainMenu.items.begin()) + 1;
    mainMenu.insert(topLevel(std::move(menu), fileMenuID), at);
}

void ApplicationMenus::installWindowMenu(platform::MenuHost &host, platform::Menu &mainMenu) {
    if (hasTopLevel(mainMenu, windowMenuID)) {
        return;
    }
    auto menu = std::make_shared<Menu>();
    menu->title = StringTables::lookup("Window");
    menu->items.push_back(actionItem(StringTables::lookup("Minimize"), "performMiniaturize:", "m"));
    menu->items.push_back(actionItem(StringTables::lookup("Zoom"), "performZoom:", ""));
    // The host is told about the same menu object that the top-level item will show. This must
    // precede the next line, which moves the pointer away.
    host.setWindowsMenu(menu);
    mainMenu.items.push_back(topLevel(std::move(menu), windowMenuID));
}

} // namespace moorlane
