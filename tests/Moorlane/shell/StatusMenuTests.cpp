// The status item on the simulated desktop: shown or hidden with the settings, its icon following
// the pending update, its menu rebuilt on every click with the titles and states of the moment,
// each entry doing what it says when chosen, the two fixed global shortcuts, and Quit from the
// menu of the running application ending it as a normal quit.
#include "Moorlane/launcher/LauncherPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/shell/AppDelegate.h"
#include "Moorlane/shell/StatusMenu.h"
#include "platform/graphics/Image.h"
#include "platform/input/HotKeys.h"
#include "platform/input/Menus.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "updates/UpdateChecker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::HotKeyModifiers;
using platform::MenuItemState;
using platform::sim::MenuScript;

// Exercises the status item by clicking it on a simulated menu host: a script names the entry to
// choose, and the click builds the menu and plays the script. The controller's own actions and the
// saving of presets are replaced by recorders, while toggles, panels and content choices reach the
// real manager. Edits of the settings go through the manager and then turn the loop, so that the
// controller has followed before a test looks. The last test leaves the fixture and runs the whole
// application delegate instead. This modifier set belongs to both global shortcuts.
constexpr std::uint32_t controlShiftCommand =
    HotKeyModifiers::control | HotKeyModifiers::shift | HotKeyModifiers::command;

// Holds a started controller next to a running manager. Tests look at the controller's item, at
// the menu host and hot key centre behind it, and at the calls recorded here.
class StatusItem : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        hideSystemDock();
        manager->seams.postAnnouncement = [](const std::string &) {};
        start();
        reconcile();
        // The three actions record a word each, so that choosing About or Quit opens no window and
        // ends nothing.
        status =
            StatusItemController::make(manager, checker,
                                       {.showSettings = [this] { calls.push_back("settings"); },
                                        .showAbout = [this] { calls.push_back("about"); },
                                        .quit = [this] { calls.push_back("quit"); }},
                                       neighbours());
        // Set before start(), so the toggle shortcut is registered as soon as the controller
        // starts. The focus shortcut gets no action here and stays unregistered until a test gives
        // it one.
        app.hotKeys.setAction(DockShortcut::toggleDocks,
                              [this] { manager->toggleDocksByShortcut(); });
        status->start();
    }
    // Starts from the manager's real neighbours and replaces the two that store presets; the other
    // entries keep working on the manager.
    StatusMenu::Neighbours neighbours() {
        StatusMenu::Neighbours n = StatusMenu::Neighbours::forManager(manager);
        n.savePreset = [this](std::int64_t slot) {
            calls.push_back("save " + std::to_string(slot));
            // Success for slot 1 alone lets one test see both outcomes: slot 1 records "save 1"
            // and "adopt 1", while slot 2 records "save 2" and nothing more, since a failed save
            // must not adopt the displays.
            return slot == 1;
        };
        n.adoptConnectedDisplays = [this](std::int64_t slot) {
            calls.push_back("adopt " + std::to_string(slot));
        };
        return n;
    }
    // The cast here and the one below are unchecked and rely on the platform record being the
    // simulated one.
    platform::sim::SimulatedMenuHost &menus() {
        return static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    }
    platform::sim::SimulatedHotKeyCenter &hotKeys() {
        return static_cast<platform::sim::SimulatedHotKeyCenter &>(*app.record->hotKeys);
    }
    // One click on the status item that chooses the path, then the later turns.
    void choose(std::vector<std::string> path) {
        // The script has to be in place before the click, which plays it. A path of two titles
        // goes through a submenu, as in "Presets" and then "Undo Preset Load".
        menus().play(MenuScript().choose(std::move(path)));
        // A failed ASSERT in a helper leaves the helper and not the calling test, which goes on
        // without the click and fails at its own checks.
        ASSERT_TRUE(status->statusItem());
        status->statusItem()->performClick();
        // Some effects of an entry arrive in later turns of the loop, so these are run before the
        // test looks.
        app.time.runUntilIdle();
    }
    // The menu a click shows now.
    std::shared_ptr<platform::Menu> menu() { return StatusMenu::build(*manager, {}, neighbours()); }
    // Separators become a dash, so a single comparison covers the grouping of the menu as well as
    // its entries.
    static std::vector<std::string> titles(const platform::Menu &menu) {
        std::vector<std::string> all;
        for (const auto &item : menu.items) {
            all.push_back(item->separator ? "-" : item->title);
        }
        return all;
    }
    // Returns whether the manager took the change, and turns the loop either way. Callers wrap it
    // in ASSERT_TRUE, because the checks after a refused edit would be about the old settings.
    bool edit(const std::function<void(DockSettings &)> &change) {
        const bool done = manager->edit(change);
        app.time.runUntilIdle();
        return done;
    }

    // Declared before the controller that receives it, because members are destroyed in reverse
    // order and the checker should outlast the fixture's hold on the controller.
    UpdateChecker checker;
    std::shared_ptr<StatusItemController> status;
    // The order in which actions and preset calls ran, across all clicks since it was last
    // cleared.
    std::vector<std::string> calls;
};

TEST_F(StatusItem, ShownWithTheSettingsOrWhenThereAreNoDocks) {
    ASSERT_TRUE(status->statusItem());
    EXPECT_EQ(status->statusItem()->autosaveName(), "Moorlane");
    EXPECT_EQ(status->statusItem()->toolTip, "Moorlane");
    // A template image is recoloured by the system to suit the menu bar. The plain icon is one;
    // the badged icon is not, as the next test shows.
    EXPECT_TRUE(status->statusItem()->imageIsTemplate);
    EXPECT_EQ(status->statusItem()->image->size(), (Size{18, 18}));

    ASSERT_TRUE(edit([](DockSettings &s) { s.showMenuBarIcon = false; }));
    EXPECT_FALSE(status->statusItem());
    // The host is asked as well, so that the item is known to be gone from the menu bar and not
    // just from the controller.
    EXPECT_TRUE(menus().statusItems().empty());
    // The setting still says hidden. With no docks left the item appears all the same, since the
    // user would otherwise have nothing of Moorlane to click on.
    ASSERT_TRUE(edit([](DockSettings &s) { s.docks.clear(); }));
    ASSERT_TRUE(status->statusItem());
    EXPECT_EQ(menus().statusItems().size(), 1U);
}

TEST_F(StatusItem, ThePendingUpdateBadgesTheIconAndShowsAgainAfterHiding) {
    checker.pendingVersion.set(std::string("2.1"));
    app.time.runUntilIdle();
    EXPECT_EQ(status->statusItem()->toolTip, "Version 2.1 of Moorlane is available");
    // The icon alone says nothing to a screen reader, so the label has to carry the same sentence
    // as the tool tip.
    EXPECT_EQ(status->statusItem()->accessibilityLabel, status->statusItem()->toolTip);
    EXPECT_FALSE(status->statusItem()->imageIsTemplate);
    EXPECT_EQ(status->shownUpdate(), "2.1");

    // Hiding drops the item and showing makes a new one. Between the two the pending version does
    // not change, so an item that waited for a change would come up without its badge.
    ASSERT_TRUE(edit([](DockSettings &s) { s.showMenuBarIcon = false; }));
    ASSERT_TRUE(edit([](DockSettings &s) { s.showMenuBarIcon = true; }));
    // A new item shows the pending version at once, though it did not change in between.
    EXPECT_EQ(status->statusItem()->toolTip, "Version 2.1 of Moorlane is available");
    checker.pendingVersion.set(std::nullopt);
    app.time.runUntilIdle();
    EXPECT_EQ(status->statusItem()->toolTip, "Moorlane");
    EXPECT_TRUE(status->statusItem()->imageIsTemplate);
}

TEST_F(StatusItem, TheUpdateEntryIsTheSharedCheckersWhileItCanCheck) {
    // The menu is built from the manager and finds its update entry through the shared checker, so
    // the fixture's checker has to become that one.
    checker.makeShared();
    // Builds a fresh menu on each call and keeps the titles that concern updates, in whichever of
    // their two wordings.
    const auto entries = [this] {
        std::vector<std::string> found;
        for (const std::string &title : titles(*menu())) {
            if (title.find("Updates") != std::string::npos || title.find("Download") == 0) {
                found.push_back(title);
            }
        }
        return found;
    };
    // The checker is shared but not started, so it cannot check yet and the entry is left out.
    EXPECT_TRUE(entries().empty());

    // The handler is kept instead of being answered at once, so the test decides when the reply
    // arrives and can first count the requests.
    std::vector<UpdateTextHandler> replies;
    checker.present = [](const UpdateDialog &) { return false; };
    checker.start(UpdaterHandle{.host = "updates.moorlane.app",
                                .check =
                                    [&replies](std::string, UpdateTextHandler done) {
                                        replies.push_back(std::move(done));
                                    }},
                  "1.3", 412, true);
    EXPECT_EQ(entries(), std::vector<std::string>{"Check for Updates…"});
    choose({"Check for Updates…"});
    ASSERT_EQ(replies.size(), 1U);
    // The reply offers build 413 while 412 is running, so the version counts as newer and the
    // entry changes from checking to downloading.
    replies[0](
        R"({"outcome":"available","version":"1.4","build":413,"minimumSystemVersion":"13.0",)"
        R"("download":"https://updates.moorlane.app/M.dmg","notes":""})");
    EXPECT_EQ(entries(), std::vector<std::string>{"Download Version 1.4…"});
    // The menu reads the checker's state when it is built and needs no turn of the loop; the
    // item's tool tip is checked after one.
    app.time.runUntilIdle();
    EXPECT_EQ(status->statusItem()->toolTip, "Version 1.4 of Moorlane is available");
}

TEST_F(StatusItem, TheBadgeIsOutlinedForIncreasedContrastOrDifferentiationWithoutColour) {
    using platform::sim::DisplayOption;
    auto &options =
        static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    // An empty std::function throws when it is called, so the test makes sure that there is one.
    ASSERT_TRUE(status->badgeOutlined);
    EXPECT_FALSE(status->badgeOutlined());
    for (const DisplayOption option :
         {DisplayOption::increaseContrast, DisplayOption::differentiateWithoutColor}) {
        options.setDisplayOption(option, true);
        EXPECT_TRUE(status->badgeOutlined());
        // Switched off again before the next option is tried. Left on, the first would hide a
        // second one that has no effect.
        options.setDisplayOption(option, false);
        EXPECT_FALSE(status->badgeOutlined());
    }
}

TEST_F(StatusItem, TheMenuListsItsEntriesInOrderWithTheirStates) {
    // The first launch had the dock show the macOS Dock's list.
    ASSERT_TRUE(
        manager->chooseContent(DockContentSource::shared, manager->settings->docks.front().id));
    const auto built = menu();
    // With automatic enabling a menu would work out the enabled state of its items itself and
    // override the states set while building.
    EXPECT_FALSE(built->autoenablesItems);
    EXPECT_EQ(titles(*built),
              (std::vector<std::string>{"Settings…", "Switch windows…", "Open Launcher…", "-",
                                        "All Docks", "The shared Moorlane list",
                                        "A list of its own", "-", "Presets", "-", "Hide macOS Dock",
                                        "Automatically Hide and Show the Docks", "Hide All Docks",
                                        "-", "Help", "About Moorlane", "Quit Moorlane"}));
    // Looks entries up by title in the one menu built above. An edit made afterwards would not
    // show in it.
    const auto item = [&](const char *title) { return built->item(title); };
    // A heading for the two list entries below it, so it cannot be chosen.
    EXPECT_FALSE(item("All Docks")->enabled);
    EXPECT_EQ(item("The shared Moorlane list")->state, MenuItemState::on);
    EXPECT_EQ(item("A list of its own")->state, MenuItemState::off);
    EXPECT_EQ(item("Hide macOS Dock")->state,
              manager->settings->hideSystemDock ? MenuItemState::on : MenuItemState::off);
    EXPECT_EQ(item("Hide All Docks")->keyEquivalent, "d");
    EXPECT_EQ(item("Hide All Docks")->keyModifiers, controlShiftCommand);
    EXPECT_EQ(item("Settings…")->keyEquivalent, "");

    const auto presets = item("Presets")->submenu;
    EXPECT_EQ(titles(*presets),
              (std::vector<std::string>{"Load “Preset 1”", "Load “Preset 2”", "Load “Preset 3”",
                                        "-", "Save as “Preset 1”", "Save as “Preset 2”",
                                        "Save as “Preset 3”", "-", "Undo Preset Load"}));
    // A slot that holds nothing cannot be loaded, but it can be saved into. The undo entry is
    // likewise disabled until a preset has been loaded.
    EXPECT_FALSE(presets->item("Load “Preset 2”")->enabled);
    EXPECT_TRUE(presets->item("Save as “Preset 2”")->enabled);
    EXPECT_FALSE(presets->item("Undo Preset Load")->enabled);

    const auto help = item("Help")->submenu;
    EXPECT_EQ(titles(*help), (std::vector<std::string>{"Moorlane Help", "-", "Report a Problem…",
                                                       "Create a Report for Support…",
                                                       "Reveal Settings File in Finder"}));
    EXPECT_EQ(help->item("Moorlane Help")->keyEquivalent, "?");
    // This build has no web site and no support address: offered, but disabled. The report
    // for support is made and saved all the same.
    EXPECT_FALSE(help->item("Moorlane Help")->enabled);
    EXPECT_FALSE(help->item("Report a Problem…")->enabled);
    EXPECT_TRUE(help->item("Create a Report for Support…")->enabled);
    // The support address is read from the bundle each time a menu is built, so the next menu
    // offers the entry without a restart of the controller.
    static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle)
        .setInfo("MoorlaneSupportEmail", "support@maker.test");
    EXPECT_TRUE(menu()->item("Help")->submenu->item("Report a Problem…")->enabled);
}

TEST_F(StatusItem, TheMenuFollowsTheStateOfTheMoment) {
    // An occupied slot: its name, its load entry enabled and on screen, its save entry asking.
    ASSERT_TRUE(edit([](DockSettings &s) { s.savePreset(1, std::string("Desk")); }));
    // The toggle shortcut off: no key equivalent at the next click.
    ASSERT_TRUE(edit([](DockSettings &s) { s.toggleShortcut = false; }));
    // A sandbox and refused Dock control together: the launcher entry goes, and the toggle for the
    // macOS Dock gives way to an entry for the system's settings.
    manager->publishedEnvironment.set(RuntimeEnvironment([] {
        RuntimeFacts facts;
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        facts.systemDockControlRefused = true;
        return facts;
    }()));
    // Built after all three changes, as a click at this moment would build it.
    const auto built = menu();
    const auto presets = built->item("Presets");
    EXPECT_EQ(presets->subtitle, "Desk");
    EXPECT_EQ(presets->submenu->item("Load “Desk”")->state, MenuItemState::on);
    EXPECT_TRUE(presets->submenu->item("Load “Desk”")->enabled);
    EXPECT_TRUE(presets->submenu->item("Save as “Desk”…"));
    EXPECT_FALSE(built->item("Open Launcher…"));
    EXPECT_FALSE(built->item("Hide macOS Dock"));
    EXPECT_TRUE(built->item("macOS Dock: Desktop & Dock Settings…"));
    EXPECT_EQ(built->item("Hide All Docks")->keyEquivalent, "");
}

TEST_F(StatusItem, ModeStatesCountTheDocksOfEachList) {
    // The system Dock flag is an optional, and a dock that does not mirror the Dock leaves it
    // empty instead of setting it to false.
    const auto dock = [](bool own, bool mirrors) {
        return DockConfig({.usesOwnItems = own,
                           .mirrorsSystemDock = mirrors ? std::optional(true) : std::nullopt});
    };
    struct Case {
        std::vector<DockConfig> docks;
        MenuItemState shared;
        MenuItemState own;
    };
    // A list is on when all docks use it, mixed when some do and off when none does. In the fourth
    // row one dock of two has its own list, which gives mixed for that list and off for the shared
    // one, because a dock that mirrors the macOS Dock counts for neither. No docks at all give
    // off, not on.
    const std::vector<Case> cases = {
        {{}, MenuItemState::off, MenuItemState::off},
        {{dock(false, false), dock(false, false)}, MenuItemState::on, MenuItemState::off},
        {{dock(false, false), dock(true, false)}, MenuItemState::mixed, MenuItemState::mixed},
        {{dock(true, false), dock(false, true)}, MenuItemState::off, MenuItemState::mixed},
        {{dock(false, true)}, MenuItemState::off, MenuItemState::off},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The row's index is printed on failure, since the expected states alone do not tell which
        // row was wrong.
        EXPECT_EQ(StatusMenu::state(DockMode::mirrored, cases[i].docks), cases[i].shared) << i;
        EXPECT_EQ(StatusMenu::state(DockMode::individual, cases[i].docks), cases[i].own) << i;
    }
}

TEST_F(StatusItem, EachEntryDoesWhatItSays) {
    choose({"Settings…"});
    choose({"About Moorlane"});
    choose({"Quit Moorlane"});
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "about", "quit"}));

    choose({"Switch windows…"});
    // The panel is created on demand, so the pointer is checked before the panel is asked whether
    // it is open.
    ASSERT_TRUE(manager->windowSwitcherPanel());
    EXPECT_TRUE(manager->windowSwitcherPanel()->isOpen());
    choose({"Open Launcher…"});
    ASSERT_TRUE(manager->launcherPanel());
    EXPECT_TRUE(manager->launcherPanel()->isOpen());

    choose({"A list of its own"});
    EXPECT_TRUE(manager->settings->docks.front().usesOwnItems);
    // The entry toggles, so the check compares with the value before the click instead of assuming
    // a starting state.
    const bool hides = manager->settings->hideSystemDock;
    choose({"Hide macOS Dock"});
    EXPECT_EQ(manager->settings->hideSystemDock, !hides);
    choose({"Automatically Hide and Show the Docks"});
    EXPECT_TRUE(manager->settings->autohide);
    ASSERT_TRUE(edit([](DockSettings &s) { s.autohide = false; }));
    choose({"Hide All Docks"});
    // Hiding through the menu sets the same flag as the global shortcut, and the next menu shows
    // it with a check mark.
    EXPECT_TRUE(manager->docksHiddenByShortcut.value());
    EXPECT_EQ(menu()->item("Hide All Docks")->state, MenuItemState::on);

    // The words recorded by the first three choices would otherwise stand before the preset calls.
    calls.clear();
    choose({"Presets", "Save as “Preset 1”"});
    choose({"Presets", "Save as “Preset 2”"});
    EXPECT_EQ(calls, (std::vector<std::string>{"save 1", "adopt 1", "save 2"}));

    // Before the file was ever written its folder opens; afterwards the file is shown.
    choose({"Help", "Reveal Settings File in Finder"});
    // The log is read after the click, and its last entry is the one made by this choice.
    const auto workspace = app.desktop->log().calls("workspace");
    ASSERT_FALSE(workspace.empty());
    EXPECT_EQ(workspace.back().name, "revealInFileViewer");
    EXPECT_EQ(workspace.back().arguments,
              std::vector<std::string>{manager->settingsURL().native()});
    // Each click built its own menu, detached after it closed.
    EXPECT_FALSE(status->statusItem()->menu);
}

TEST_F(StatusItem, TheHelpPageOpensInTheBundlesLanguageWhenTheBuildHasASite) {
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    bundle.setInfo("MoorlaneWebSite", "https://maker.test");
    // The page's address is made of the site, the bundle's first preferred language as a folder,
    // and the page name. With "de" the page is taken from the "de" folder.
    bundle.setPreferredLocalizations({"de"});
    choose({"Help", "Moorlane Help"});
    const auto workspace = app.desktop->log().calls("workspace");
    ASSERT_FALSE(workspace.empty());
    EXPECT_EQ(workspace.back().arguments,
              std::vector<std::string>{"https://maker.test/de/moorlane-help.html"});
}

TEST_F(StatusItem, TheToggleShortcutIsRegisteredReleasedAndItsFailureToldOnce) {
    EXPECT_TRUE(status->isRegistered(DockShortcut::toggleDocks));
    // Wanted, but without an action this copy does not register it.
    EXPECT_FALSE(status->isRegistered(DockShortcut::focusDocks));
    // Key 2 is the toggle shortcut's, shown to the user as ⌃⇧⌘D, and key 3 the focus shortcut's,
    // ⌃⇧⌘F. press() tells whether a registration took the key.
    EXPECT_TRUE(hotKeys().press(2, controlShiftCommand));
    app.time.runUntilIdle();
    EXPECT_TRUE(manager->docksHiddenByShortcut.value());

    // Turning the setting off has to release the key in the system too, or other applications
    // could not use it.
    ASSERT_TRUE(edit([](DockSettings &s) { s.toggleShortcut = false; }));
    EXPECT_FALSE(hotKeys().isRegistered(2, controlShiftCommand));

    // The key is taken while Moorlane does not hold it, so the registration attempted by the next
    // edit fails.
    hotKeys().occupy(2, controlShiftCommand, platform::HotKeyStatus::alreadyTaken);
    // Counted first because the log may already hold notices from the start; the checks are about
    // the increase.
    const auto notices = manager->noticeLog->size();
    ASSERT_TRUE(edit([](DockSettings &s) { s.toggleShortcut = true; }));
    EXPECT_FALSE(status->isRegistered(DockShortcut::toggleDocks));
    EXPECT_TRUE(status->reportedShortcutFailure());
    ASSERT_EQ(manager->noticeLog->size(), notices + 1);
    EXPECT_EQ(manager->noticeLog->back().text,
              "The keyboard shortcut ⌃⇧⌘D could not be set up; another app may be using it. The "
              "docks work without it. Free the shortcut in the other app, or turn it off in the "
              "settings of Moorlane.");
    // Switching off and on makes a second failed attempt. The failure has been told already, so
    // the log must not grow.
    ASSERT_TRUE(edit([](DockSettings &s) { s.toggleShortcut = false; }));
    ASSERT_TRUE(edit([](DockSettings &s) { s.toggleShortcut = true; }));
    EXPECT_EQ(manager->noticeLog->size(), notices + 1);

    // Freed: the next settings change registers it.
    hotKeys().occupy(2, controlShiftCommand, platform::HotKeyStatus::noErr);
    // The setting itself has nothing to do with shortcuts. Any accepted edit makes the controller
    // try a missing registration again.
    ASSERT_TRUE(edit([](DockSettings &s) { s.autohide = !s.autohide; }));
    EXPECT_TRUE(status->isRegistered(DockShortcut::toggleDocks));

    // The focus shortcut registers once it has an action.
    app.hotKeys.setAction(DockShortcut::focusDocks, [] {});
    // Setting an action registers nothing by itself; the controller has to be told to look again.
    status->updateShortcut();
    EXPECT_TRUE(hotKeys().isRegistered(3, controlShiftCommand));
    // Stopping must give back both keys, since a key left registered would still be held for a
    // controller that no longer runs.
    status->stop();
    EXPECT_FALSE(hotKeys().isRegistered(2, controlShiftCommand));
    EXPECT_FALSE(hotKeys().isRegistered(3, controlShiftCommand));
}

// The focus shortcut follows its setting and the keyboard navigation capability, which a sandbox
// takes away; once one failure was told, a failure of the other shortcut in the same run is not.
TEST_F(StatusItem, TheFocusShortcutNeedsKeyboardNavigationAndFailuresAreToldOncePerRun) {
    std::vector<std::string> pressed;
    app.hotKeys.setAction(DockShortcut::focusDocks, [&] { pressed.emplace_back("focus"); });
    status->updateShortcut();
    EXPECT_TRUE(status->isRegistered(DockShortcut::focusDocks));
    ASSERT_TRUE(hotKeys().press(3, controlShiftCommand));
    app.time.runUntilIdle();
    EXPECT_EQ(pressed, std::vector<std::string>{"focus"});

    // Starts from the unrestricted facts and changes the sandbox alone, so that the lost shortcut
    // can be put down to it. The toggle shortcut has to survive the same change.
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    status->updateShortcut();
    EXPECT_FALSE(hotKeys().isRegistered(3, controlShiftCommand));
    EXPECT_TRUE(status->isRegistered(DockShortcut::toggleDocks));
    // Keyboard navigation is allowed again before the keys are taken, so that the focus shortcut
    // is wanted and its registration can fail.
    manager->publishedEnvironment.set(RuntimeEnvironment::unrestricted());

    hotKeys().occupy(3, controlShiftCommand, platform::HotKeyStatus::alreadyTaken);
    hotKeys().occupy(2, controlShiftCommand, platform::HotKeyStatus::alreadyTaken);
    const auto notices = manager->noticeLog->size();
    // With the toggle off, the focus shortcut is the one left to fail, so the single notice names
    // ⌃⇧⌘F.
    ASSERT_TRUE(edit([](DockSettings &s) { s.toggleShortcut = false; }));
    ASSERT_EQ(manager->noticeLog->size(), notices + 1);
    EXPECT_NE(manager->noticeLog->back().text.find("⌃⇧⌘F"), std::string::npos);
    // Now the toggle shortcut fails as well, its key being taken too. The number of notices stays
    // the same, because one failure was already told in this run.
    ASSERT_TRUE(edit([](DockSettings &s) { s.toggleShortcut = true; }));
    EXPECT_FALSE(status->isRegistered(DockShortcut::toggleDocks));
    EXPECT_EQ(manager->noticeLog->size(), notices + 1);
}

// Without injected neighbours the preset entries reach the manager's own presets: a save, a
// load that puts the saved arrangement back, and the undo of that load.
TEST_F(StatusItem, ThePresetEntriesSaveLoadAndUndoThroughTheManager) {
    // The first controller is stopped before it is replaced, so that its item and its shortcuts do
    // not stand beside those of the new one.
    status->stop();
    status = StatusItemController::make(manager, checker, {},
                                        StatusMenu::Neighbours::forManager(manager));
    status->start();
    const DockEdge saved = manager->settings->docks.front().edge;
    // Picks an edge that surely differs: a dock at the top goes to the left, any other goes to the
    // top. With equal edges the load and the undo could not be told apart.
    const DockEdge moved = saved == DockEdge::top ? DockEdge::left : DockEdge::top;
    choose({"Presets", "Save as “Preset 1”"});
    ASSERT_TRUE(manager->settings->preset(1));

    // Made after the save, so the preset holds the old edge while the settings hold the new one.
    ASSERT_TRUE(edit([&](DockSettings &s) { s.docks.front().edge = moved; }));
    choose({"Presets", "Load “Preset 1”"});
    EXPECT_EQ(manager->settings->docks.front().edge, saved);
    ASSERT_TRUE(manager->canUndoPresetLoad());
    choose({"Presets", "Undo Preset Load"});
    // The undo brings back the arrangement from just before the load, which is the moved edge and
    // not the saved one.
    EXPECT_EQ(manager->settings->docks.front().edge, moved);
}

// The running application: the launch shows the item, and Quit from its menu ends the process
// as a normal quit (the manager shut down, then the instance lock given back, then status 0).
TEST(StatusItemInTheApplication, QuitFromTheMenuIsANormalQuit) {
    SimulatedApplication app;
    const auto manager = DockManager::make();
    manager->seams.log = [](const std::string &) {};
    std::vector<std::string> calls;
    // The delegate's ways out of the process are replaced, so ending the loop adds an entry to the
    // list and the test can go on to check it.
    const auto delegate = AppDelegate::make(
        manager,
        {.acquireInstance =
             [] { return InstanceGuard::Outcome{.kind = InstanceGuard::Outcome::Kind::acquired}; },
         .releaseInstance =
             [&] {
                 // Asks the manager at the very moment the lock is released, so a wrong order
                 // would be recorded as a different text.
                 calls.push_back(manager->didShutDown() ? "release after shutdown"
                                                        : "release before shutdown");
             },
         .writeError = [](std::string_view) {},
         .endLoop = [&](int status) { calls.push_back("end " + std::to_string(status)); },
         .activate = [] {}});
    delegate->installApplicationMenus();
    delegate->applicationDidFinishLaunching();
    app.time.runUntilIdle();

    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    // Checked before front() is used below; it also shows that the launch alone brought up the
    // item.
    ASSERT_EQ(menus.statusItems().size(), 1U);
    ASSERT_TRUE(menus.mainMenu());
    menus.play(MenuScript().choose({"Quit Moorlane"}));
    menus.statusItems().front()->performClick();
    // The loop is not turned after the click: the quit has run to its end by the time performClick
    // returns.
    EXPECT_TRUE(delegate->didTerminate());
    EXPECT_TRUE(manager->didShutDown());
    EXPECT_EQ(calls, (std::vector<std::string>{"release after shutdown", "end 0"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
