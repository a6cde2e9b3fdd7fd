// The launcher opened by the dock manager on the simulated desktop: where it opens, what it
// lists (dock items once, presets, installed applications not in a dock), typing, the arrows,
// "No matches", Return opening each kind of entry, the three ways of closing that give the
// front back, the rows a screen reader reads, and the sandbox and shutdown.
#include "Moorlane/launcher/LauncherPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "platform/access/AccessibleElement.h"
#include "platform/desktop/Screens.h"
#include "platform/graphics/Image.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/Controls.h"
#include "platform/windows/SearchField.h"
#include "platform/windows/TableView.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// The process the tests bring to the front before opening the launcher. The closing tests expect
// it to be active again afterwards, and the folder case looks for a window it owns.
constexpr std::int32_t finder = 201;

// Starts from the unrestricted facts and changes only the sandbox evidence, so a difference in
// behaviour can come from nothing else.
RuntimeEnvironment sandboxed() {
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    return RuntimeEnvironment(facts);
}

// Each test starts from one dock with three openable items and a separator, two presets, and a
// temporary applications folder, with the launcher closed and another application in front. The
// row counts and titles expected below follow from this setup, so a change to it moves them: 3
// dock items + 2 presets + 2 applications = 7 rows.
class LauncherPanel : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        apps = app.temp.path() / "Applications";
        folder = app.temp.path() / "Projects";
        // These are empty directories, and creating the nested one also makes its Utilities
        // parent. Atlas.app is in the dock as well and must not be listed twice, Console.app sits
        // one level down, and notes.APP, with its capital extension, is absent from the rows the
        // tests expect.
        for (const Path &made : {apps / "Atlas.app", apps / "Zeta.app", apps / "notes.APP",
                                 apps / "Utilities/Console.app", folder}) {
            std::filesystem::create_directories(made);
        }
        // Set before any launcher is opened, so that the applications listed come from the
        // temporary folder and not from the machine running the test. The folder is read from the
        // fixture at the time of the call.
        manager->launcherApplicationRoots = [this] {
            return std::vector<std::string>{apps.native()};
        };
        // The path is the bundle created above, which ties the dock item to the application found
        // on disk. With another path this would no longer be a test of one application known from
        // two places.
        atlas = DockItem::app((apps / "Atlas.app").native(), "org.example.atlas", "Atlas");
        link = DockItem::link(*Url::parse("https://example.com/news"), "News");
        projects = DockItem{.id = Uuid::random(),
                            .kind = DockItemKind::folder,
                            .path = folder.native(),
                            .name = "Projects"};
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
            layout.items = {atlas, DockItem::separator(), link, projects};
        }));
        // Slot 2 is saved before slot 1, so the expected order, "Desk" and then "Preset 2",
        // differs from the order of saving.
        ASSERT_TRUE(manager->savePreset(2, std::nullopt, false));
        ASSERT_TRUE(manager->savePreset(1, "Desk", false));
        // An empty name makes the launcher show the preset by its slot, as "Preset 2".
        ASSERT_TRUE(manager->edit([](DockSettings &s) {
            for (DockPreset &preset : s.presets) {
                if (preset.slot == 2) {
                    preset.name.clear();
                }
            }
        }));
        // Saving remembers the slot; only a load may from here on.
        manager->settingsModel()->lastPresetSlot.reset();
        // Pending work from the edits is finished before the other application is activated, so
        // each test begins with that application in front.
        app.time.runUntilIdle();
        ASSERT_TRUE(app.desktop->activate(finder));
    }

    // Dereferences the manager's pointer unchecked, so it may be used only once openLauncher() has
    // created the panel. The object stays reachable after closing, which lets tests ask a closed
    // launcher for its state.
    LauncherPanelController &launcher() { return *manager->launcherPanel(); }
    // openLauncher() closes a launcher that is already open, so this first requires that none is.
    // An ASSERT that fails in here returns from this helper only, not from the test that called
    // it.
    void open() {
        ASSERT_FALSE(manager->launcherPanel() && launcher().isOpen());
        manager->openLauncher();
        ASSERT_TRUE(manager->launcherPanel());
        ASSERT_TRUE(launcher().isOpen());
    }
    std::vector<std::string> rowTitles() {
        std::vector<std::string> titles;
        for (const LauncherEntry &row : launcher().rows()) {
            titles.push_back(row.title);
        }
        return titles;
    }
    // Sends one key press per char, each carrying its own text, to whatever holds the keyboard.
    // The text has to be ASCII, since a longer UTF-8 sequence would be split into separate
    // presses.
    void type(const std::string &text) {
        for (const char c : text) {
            input.key(0, {}, std::string(1, c));
        }
    }
    std::optional<std::int32_t> active() const {
        return app.desktop->world()->input.activeApplication;
    }
    // A cast to a reference throws std::bad_cast when the service is of another type, so the
    // result needs no null check.
    platform::sim::SimulatedAccessibility &accessibility() {
        return dynamic_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    }
    // Gives the first argument of each logged workspace call with this name, in log order. Such a
    // call must have at least one argument, as front() is taken without a check.
    std::vector<std::string> workspaceCalls(const std::string &name) {
        std::vector<std::string> found;
        for (const auto &call : app.desktop->log().calls("workspace")) {
            if (call.name == name) {
                found.push_back(call.arguments.front());
            }
        }
        return found;
    }
    // Looks through the whole stack and not just its top, so a launcher entry left behind under
    // another holder is found too.
    bool holdsLauncherFocus() const {
        for (const auto &holder : manager->keyFocus().stack()) {
            if (holder.name == "launcher") {
                return true;
            }
        }
        return false;
    }

    // Built from the base fixture's application, which exists before the members of this class are
    // initialised.
    platform::sim::Input input{*app.record, *app.desktop};
    Uuid dock;
    Path apps;
    Path folder;
    DockItem atlas;
    DockItem link;
    DockItem projects;
};

TEST_F(LauncherPanel, OpensOnThePointersScreenWithEveryEntryAndTheFirstRowSelected) {
    // A second dock over the shared list shows the same items: each is listed once.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        // Copied out before addDock changes the list it was read from.
        const std::string display = s.docks.front().displayUUID;
        s.addDock(display, DockEdge::left);
    }));
    app.time.runUntilIdle();
    const Uuid second = manager->settings->docks.back().id;
    ASSERT_NE(second, dock);
    // Equal tile counts show that the second dock really repeats the items. Without that, listing
    // each item once would prove nothing.
    ASSERT_EQ(manager->tiles(second).size(), manager->tiles(dock).size());
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        world.displays.push_back({.id = 2, .name = "Side", .frame = {{1440, 0}, {1280, 800}}});
    });
    app.time.runUntilIdle();
    const auto screens = app.record->screens->screens();
    const auto side = std::find_if(screens.begin(), screens.end(),
                                   [](const auto &screen) { return screen.displayID == 2; });
    ASSERT_NE(side, screens.end());
    // The new screen spans 1440 to 2720 across, so the pointer lands at x = 2080, well clear of
    // the first screen.
    movePointer({side->frame.midX(), side->frame.minY() + 10});

    open();
    // Dock entries in tile order (the separator is none), presets by slot, then applications
    // that no dock lists, Utilities after their root.
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Atlas", "News", "Projects", "Desk",
                                                     "Preset 2", "Zeta", "Console"}));
    // With nothing typed, no entry is filtered out and the rows are the full list.
    EXPECT_EQ(launcher().entries(), launcher().rows());
    const auto &first = std::get<LauncherEntry::DockItemTarget>(launcher().rows()[0].target);
    EXPECT_EQ(first.dockID, dock) << "under the first dock that shows it";
    EXPECT_EQ(launcher().table().selectedRow(), 0U);
    EXPECT_TRUE(launcher().emptyField().hidden);

    platform::Window &panel = launcher().panel();
    const Rect visible = side->visibleFrame;
    // 280 and 190 are half the panel's size, so its centre lies midway across the visible frame
    // and 62% of the way up its height. For a visible height of 800 starting at 0, the centre is
    // at 496 and the origin at 306.
    EXPECT_EQ(
        panel.frame(),
        (Rect{{visible.midX() - 280, visible.minY() + visible.height() * 0.62 - 190}, {560, 380}}));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isKey());
    EXPECT_EQ(panel.fieldEditorControl(), &launcher().searchField());
    // Opening takes the front from the other application, which is why closing without a launch
    // has to hand it back.
    EXPECT_EQ(active(), platform::sim::simulatedProcessID);
    EXPECT_TRUE(holdsLauncherFocus());
    // A floating titled panel with a hidden title, on the active Space and beside full screen.
    EXPECT_EQ(panel.level(), 3);
    EXPECT_EQ(panel.collectionBehavior(), 258U);
    EXPECT_EQ(panel.title(), "Launcher");
    EXPECT_FALSE(panel.titleVisible());
    EXPECT_TRUE(panel.titlebarAppearsTransparent());
    EXPECT_TRUE(panel.isMovableByWindowBackground());
    EXPECT_TRUE(panel.hasCloseButton());
    EXPECT_EQ(launcher().contentView().material, platform::EffectView::Material::popover);
    EXPECT_EQ(accessibility().announcements().back().text, "Results: 7");
    EXPECT_EQ(accessibility().announcements().back().priority, 10);
}

TEST_F(LauncherPanel, TypingRanksAgainAndNothingMatchingSaysSo) {
    open();
    // "Atlas" is the only title with an "a" followed later by a "t"; in "Zeta" the "a" comes last.
    type("at");
    EXPECT_EQ(launcher().searchField().text(), "at");
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"Atlas"});
    EXPECT_TRUE(launcher().emptyField().hidden);
    EXPECT_EQ(accessibility().announcements().back().text, "Results: 1");

    // Added to the text already there, so the query is now "atx".
    type("x");
    EXPECT_TRUE(launcher().rows().empty());
    EXPECT_EQ(launcher().table().numberOfRows(), 0U);
    EXPECT_FALSE(launcher().emptyField().hidden);
    EXPECT_EQ(launcher().emptyField().text, "No matches");
    EXPECT_EQ(accessibility().announcements().back().text, "No matches");
    EXPECT_EQ(accessibility().announcements().back().priority, 10);
    // Return with nothing to choose does nothing.
    input.key(platform::KeyCode::returnKey);
    EXPECT_TRUE(launcher().isOpen());

    // Removes the "x", and the row for "at" returns, so an empty result is not a dead end.
    input.key(platform::KeyCode::deleteKey);
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"Atlas"});
}

TEST_F(LauncherPanel, TheArrowsMoveThroughTheRowsWithoutWrapping) {
    open();
    type("a"); // "Atlas" and "Zeta"
    const std::size_t count = launcher().rows().size();
    ASSERT_GE(count, 2U);
    input.key(platform::KeyCode::upArrow);
    EXPECT_EQ(launcher().table().selectedRow(), 0U) << "up on the first row";
    // Two presses more than there are rows. With two rows that makes four: the first reaches the
    // last row and the other three must leave the selection there.
    for (std::size_t i = 0; i < count + 2; ++i) {
        input.key(platform::KeyCode::downArrow);
    }
    EXPECT_EQ(launcher().table().selectedRow(), count - 1) << "down on the last row";
    EXPECT_EQ(launcher().searchField().text(), "a") << "the arrows never type";

    struct Case {
        std::optional<std::size_t> selected;
        int delta;
        std::size_t count;
        std::optional<std::size_t> moved;
    };
    // With no selection, either direction gives row 0. A move past an end stops at that end, so 0
    // + 1000000 among 3 rows gives 2, and with no rows there is no row to select.
    const Case cases[] = {{std::nullopt, -1, 3, 0U},
                          {std::nullopt, 1, 3, 0U},
                          {0U, -1, 3, 0U},
                          {2U, 1, 3, 2U},
                          {1U, 1, 3, 2U},
                          {1U, 0, 0, std::nullopt},
                          {0U, 1000000, 3, 2U}};
    for (const Case &c : cases) {
        EXPECT_EQ(LauncherPanelController::movedRow(c.selected, c.delta, c.count), c.moved)
            << c.delta << " " << c.count;
    }
}

TEST_F(LauncherPanel, ReturnClosesFirstThenOpensWhatTheRowStandsFor) {
    const std::string zeta = (apps / "Zeta.app").native();
    // The predicate reads what the simulation has recorded. It is checked before Return as well as
    // after, so a match left by an earlier case can't pass for this one.
    struct Case {
        std::string query;
        std::function<bool()> opened;
    };
    // The opened URLs accumulate over the loop, so each check looks at the last one. The dock's
    // application goes through openApplication, while the one found on disk is opened as a file
    // URL. The preset case relies on SetUp having cleared the remembered slot.
    const Case cases[] = {
        {"atlas",
         [&] {
             const auto calls = workspaceCalls("openApplication");
             return !calls.empty() && calls.back() == atlas.path;
         }},
        {"news",
         [&] {
             const auto urls = app.openedURLs();
             return !urls.empty() && urls.back() == "https://example.com/news";
         }},
        {"proj",
         [&] {
             const auto urls = app.openedURLs();
             return !urls.empty() && urls.back() == Url::fileURL(folder.native()).absoluteString();
         }},
        {"desk", [&] { return manager->settingsModel()->lastPresetSlot == 1; }},
        {"zeta",
         [&] {
             const auto urls = app.openedURLs();
             return !urls.empty() && urls.back() == Url::fileURL(zeta).absoluteString();
         }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(app.desktop->activate(finder));
        open();
        type(c.query);
        // A single match leaves no doubt about which entry Return will choose.
        ASSERT_EQ(launcher().rows().size(), 1U) << c.query;
        EXPECT_FALSE(c.opened()) << c.query;
        input.key(platform::KeyCode::returnKey);
        app.time.runUntilIdle();
        EXPECT_FALSE(launcher().isOpen()) << c.query;
        EXPECT_FALSE(launcher().panel().isVisible()) << c.query;
        EXPECT_TRUE(c.opened()) << c.query;
        EXPECT_FALSE(holdsLauncherFocus()) << c.query;
        EXPECT_TRUE(launcher().entries().empty());
        // The folder is the one case where the other application may rightly be in front: it is
        // the one showing the folder, not the one being given the front back.
        if (c.query == "proj") {
            // The file viewer comes forward with the folder in its window.
            const auto world = app.desktop->world();
            const auto shown = std::find_if(
                world->windows.begin(), world->windows.end(),
                [](const platform::sim::SimulatedWindow &window) { return window.pid == finder; });
            ASSERT_NE(shown, world->windows.end());
            EXPECT_EQ(shown->title, folder.filename().native());
            EXPECT_EQ(active(), finder);
        } else {
            // Something was opened: the front is not handed back.
            EXPECT_NE(active(), finder) << c.query;
        }
    }

    // A double click on a row chooses it too.
    ASSERT_TRUE(app.desktop->activate(finder));
    open();
    type("desk");
    platform::TableView &table = launcher().table();
    // A null target view converts to window coordinates, which the panel then turns into the
    // screen point the pointer needs.
    const Rect row = table.convertToView(table.rectOfRow(0), nullptr);
    input.moveTo(launcher().panel().convertToScreen({row.midX(), row.midY()}));
    // One click leaves the launcher open; the press with a click count of 2 is what chooses the
    // row.
    input.click();
    EXPECT_TRUE(launcher().isOpen());
    input.click(2);
    EXPECT_FALSE(launcher().isOpen());
}

TEST_F(LauncherPanel, EscapeAClickElsewhereAndTheCloseButtonGiveTheFrontBack) {
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"escape", [&] { input.key(platform::KeyCode::escape); }},
        {"click elsewhere",
         [&] {
             // Near a corner of the first screen, away from the panel, which is centred across it.
             input.moveTo({5, 5});
             input.click();
         }},
        {"close button", [&] { EXPECT_FALSE(launcher().panel().performClose()); }},
        {"toggle", [&] { manager->openLauncher(); }},
    };
    for (const auto &way : ways) {
        ASSERT_TRUE(app.desktop->activate(finder));
        open();
        // Confirms that the front was really taken. Otherwise finding the other application active
        // at the end would say nothing about handing it back.
        ASSERT_EQ(active(), platform::sim::simulatedProcessID);
        way.second();
        app.time.runUntilIdle();
        EXPECT_FALSE(launcher().isOpen()) << way.first;
        EXPECT_FALSE(launcher().panel().isVisible()) << way.first;
        EXPECT_EQ(active(), finder) << way.first;
        EXPECT_FALSE(holdsLauncherFocus()) << way.first;
    }

    // The application that had the front has quit meanwhile: nothing is asked of it.
    ASSERT_TRUE(app.desktop->activate(finder));
    open();
    ASSERT_TRUE(app.desktop->quit(finder));
    input.key(platform::KeyCode::escape);
    EXPECT_FALSE(launcher().isOpen());
    EXPECT_EQ(active(), platform::sim::simulatedProcessID);
}

TEST_F(LauncherPanel, RowsShowTheirIconTitleAndKindToAScreenReader) {
    open();
    platform::TableView &table = launcher().table();
    // The rows picked below depend on the full list in its usual order: row 0 is a dock item, row
    // 4 the unnamed preset and row 5 the first application.
    ASSERT_EQ(table.numberOfRows(), 7U);
    auto *dockRow = dynamic_cast<platform::TableCellView *>(table.viewAtRow(0));
    auto *presetRow = dynamic_cast<platform::TableCellView *>(table.viewAtRow(4));
    auto *appRow = dynamic_cast<platform::TableCellView *>(table.viewAtRow(5));
    // A view of another type casts to null, so all three are checked before any field is read.
    ASSERT_TRUE(dockRow && presetRow && appRow);
    EXPECT_EQ(dockRow->textField->text, "Atlas");
    EXPECT_EQ(dockRow->detailField->text, "In the dock");
    EXPECT_EQ(dockRow->textField->font, platform::Font::system(14, platform::FontWeight::medium));
    EXPECT_EQ(dockRow->detailField->font, platform::Font::system(11));
    EXPECT_EQ(presetRow->textField->text, "Preset 2");
    EXPECT_EQ(presetRow->detailField->text, "Preset");
    EXPECT_EQ(appRow->detailField->text, "App");
    EXPECT_EQ(appRow->imageView->image, app.record->workspace->icon(apps / "Zeta.app"));
    EXPECT_NE(presetRow->imageView->image, nullptr);
    EXPECT_EQ(dockRow->frame().height(), 36);

    platform::AccessibleElement *element = table.accessibilityElement();
    EXPECT_EQ(element->label(), "Results");
    const auto rows = element->children();
    ASSERT_EQ(rows.size(), 7U);
    EXPECT_EQ(rows[0]->role(), platform::AccessibleRole::row);
    // The label joins the row's title and its kind, so a listener can tell a dock item from an
    // application of the same name.
    EXPECT_EQ(rows[0]->label(), "Atlas, In the dock");
    EXPECT_TRUE(rows[0]->selected());
    EXPECT_EQ(rows[5]->label(), "Zeta, App");
    EXPECT_EQ(launcher().searchField().accessibilityElement()->label(),
              "Search apps, dock items and presets");
}

TEST_F(LauncherPanel, NothingActsInASandboxAndShutdownClosesWithoutALaunch) {
    open();
    type("zeta");
    // The environment changes while the panel is open with a row ready to choose, so it is the
    // Return below, not the opening, that meets the sandbox.
    manager->publishedEnvironment.set(sandboxed());
    input.key(platform::KeyCode::returnKey);
    app.time.runUntilIdle();
    EXPECT_FALSE(launcher().isOpen());
    EXPECT_TRUE(app.openedURLs().empty()) << "the panel closed and nothing opened";
    manager->openLauncher();
    EXPECT_FALSE(launcher().isOpen()) << "a sandboxed manager opens no launcher";

    // Needed before open(), which requires the launcher to appear.
    manager->publishedEnvironment.set(RuntimeEnvironment::unrestricted());
    ASSERT_TRUE(app.desktop->activate(finder));
    open();
    // No pending work is run afterwards, so the panel must be hidden and the front handed back by
    // the time shutdown() returns.
    manager->shutdown();
    EXPECT_FALSE(launcher().isOpen());
    EXPECT_FALSE(launcher().panel().isVisible());
    EXPECT_EQ(active(), finder) << "closed with launched false";
}

TEST_F(LauncherPanel, ReducedTransparencyGivesTheWindowBackground) {
    // Set before the launcher is first opened; without the option the first test finds the popover
    // material here.
    accessibility().setDisplayOption(platform::sim::DisplayOption::reduceTransparency, true);
    manager->openLauncher();
    ASSERT_TRUE(manager->launcherPanel());
    EXPECT_EQ(launcher().contentView().material, platform::EffectView::Material::windowBackground);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
