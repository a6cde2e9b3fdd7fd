// The main menu: application, File, Edit and Window menus in that order, installed once; an
// existing Edit menu kept; the standard editing actions recorded by the simulated menu host.
#include "Moorlane/shell/ApplicationMenus.h"
#include "platform/input/HotKeys.h"
#include "platform/input/Menus.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::HotKeyModifiers;

// Each test gets its own simulated application and an empty record of calls, so menus installed by
// one test do not reach the next.
struct ApplicationMenusTest : ::testing::Test {
    // The record holds the menu host by its general interface. The cast is unchecked, so it holds
    // only while the simulated application supplies the simulated host.
    platform::sim::SimulatedMenuHost &host() {
        return static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    }
    void install() {
        // The order matters: the application menu installs nothing without a main menu, and on a
        // fresh host it is this call that provides one.
        ApplicationEditingMenu::install(host());
        ApplicationMenus::installApplicationMenu(
            host(), {.showAbout = [this] { calls.push_back("about"); },
                     .showSettings = [this] { calls.push_back("settings"); },
                     .quit = [this] { calls.push_back("quit"); }});
    }
    // Needs a main menu to be set, as the pointer is followed without a check.
    std::vector<std::string> topTitles() const {
        std::vector<std::string> titles;
        for (const auto &item : app.record->menus->mainMenu()->items) {
            titles.push_back(item->title);
        }
        return titles;
    }
    // Chooses an item of the main menu as the user would.
    void choose(std::vector<std::string> path) {
        // The script is handed over before the menu opens, so that the choice is already waiting
        // when popUp runs.
        host().play(platform::sim::MenuScript().choose(std::move(path)));
        host().popUp(host().mainMenu(), {0, 0});
    }

    SimulatedApplication app;
    std::vector<std::string> calls;
};

TEST_F(ApplicationMenusTest, InstalledOnceInTheirOrder) {
    install();
    // The second call must add nothing: a repeated menu would make the list below longer than four
    // titles.
    install();
    EXPECT_EQ(topTitles(), (std::vector<std::string>{"Moorlane", "File", "Edit", "Window"}));
    const auto &items = host().mainMenu()->items;
    EXPECT_EQ(items[0]->identifier, "Moorlane.applicationMenu");
    EXPECT_EQ(items[1]->identifier, "Moorlane.fileMenu");
    EXPECT_EQ(items[3]->identifier, "Moorlane.windowMenu");
    // Compares the objects, not their titles: the host's windows menu must be the very submenu
    // shown under Window.
    EXPECT_EQ(host().windowsMenu(), items[3]->submenu);

    const auto &edit = items[2]->submenu->items;
    // Stops the test here on another size, since the indices below, up to 4, would otherwise read
    // past the end.
    ASSERT_EQ(edit.size(), 6U);
    EXPECT_EQ(edit[1]->title, "Redo");
    EXPECT_EQ(edit[1]->keyEquivalent, "z");
    // Shift is given as a modifier beside a lower-case "z", not through a capital letter.
    EXPECT_EQ(edit[1]->keyModifiers, HotKeyModifiers::shift | HotKeyModifiers::command);
    EXPECT_EQ(edit[4]->action, "paste:");

    const auto &application = items[0]->submenu->items;
    ASSERT_EQ(application.size(), 5U);
    EXPECT_EQ(application[2]->title, "Settings…");
    EXPECT_EQ(application[2]->keyEquivalent, ",");
    EXPECT_EQ(application[4]->keyEquivalent, "q");
    EXPECT_EQ(items[1]->submenu->items[0]->action, "performClose:");
    EXPECT_EQ(items[3]->submenu->items[1]->keyEquivalent, "");
}

TEST_F(ApplicationMenusTest, ChoicesRunTheirActionsAndEditingGoesToTheFirstResponder) {
    install();
    choose({"Moorlane", "About Moorlane"});
    choose({"Moorlane", "Settings…"});
    choose({"Moorlane", "Quit Moorlane"});
    choose({"Edit", "Copy"});
    choose({"Edit", "Paste"});
    // Five choices but three entries: Copy and Paste carry action names, so they reach the host's
    // list instead of these handlers.
    EXPECT_EQ(calls, (std::vector<std::string>{"about", "settings", "quit"}));
    EXPECT_EQ(host().performedActions(), (std::vector<std::string>{"copy:", "paste:"}));
}

TEST_F(ApplicationMenusTest, AnExistingEditMenuIsKeptAndNoMainMenuMeansNothing) {
    // Without a main menu the application menu installs nothing.
    ApplicationMenus::installApplicationMenu(host(), {});
    EXPECT_FALSE(host().mainMenu());

    auto ownEdit = std::make_shared<platform::Menu>();
    // Shares only the action "paste:" with the standard menu, so recognising an Edit menu by its
    // English title would add a second one.
    ownEdit->items.push_back(std::make_shared<platform::MenuItem>(
        platform::MenuItem{.title = "Einfügen", .action = "paste:"}));
    auto main = std::make_shared<platform::Menu>();
    main->items.push_back(std::make_shared<platform::MenuItem>(
        platform::MenuItem{.title = "Bearbeiten", .submenu = ownEdit}));
    host().setMainMenu(main);
    install();
    // The existing menu ends up third, with two menus put before it and Window after, and no
    // "Edit" joins it.
    EXPECT_EQ(topTitles(), (std::vector<std::string>{"Moorlane", "File", "Bearbeiten", "Window"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
