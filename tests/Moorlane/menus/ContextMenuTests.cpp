// The whole context menu of a dock: its blocks in order for empty bar space, a tile, a separator
// and a spacer, the tab choice and a dock that shows windows; the add entries and what the
// environment and the list leave out; edits refused once the list changed; and, end to end, a
// right click on a tile of the running application popping the menu up while the manager tracks
// it.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "platform/access/AccessibleElement.h"
#include "platform/graphics/Image.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/Moorlane/menus/MenuTesting.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::MenuScript;
using testing::menuLines;

constexpr const char *staleText = "This tab changed in the meantime, so nothing was changed. Look "
                                  "at the tab again, then try once more.";

const std::vector<std::string> addEntries{"Add App or Folder…", "Add Separator Here",
                                          "Add Spacer Here ▸",  "Add Group Here…",
                                          "Add Widget ▸",       "Add Link…"};

class ContextMenu : public testing::ContextMenuFixture {
  protected:
    std::shared_ptr<platform::Menu> build(const std::optional<Tile> &tile = std::nullopt,
                                          std::int64_t index = 0) {
        return DockMenus::contextMenu(manager, dock, tile, index);
    }
    const DockLayout &list() const { return manager->displayedLayout(dock); }
    // The item put into the shown list at `index`, and its tile in the given slot.
    Tile added(DockItem item, std::int64_t index, TileSlot slot = TileSlot::icon) {
        EXPECT_TRUE(manager->insert({item}, manager->shownContent(dock), index, dock));
        return Tile{
            .source = Tile::Source::ofItem(item), .slot = slot, .title = item.name.value_or("")};
    }
    std::vector<std::string> dockEntries() {
        platform::Menu entries;
        DockMenus::addDockItems(entries, manager, dock);
        return menuLines(entries, true);
    }
    static std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto &part : parts) {
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
};

TEST_F(ContextMenu, EmptyBarSpaceGivesTheAddAndDockEntriesInline) {
    const auto menu = build();
    EXPECT_FALSE(menu->autoenablesItems);
    EXPECT_EQ(menuLines(*menu, true),
              join({addEntries, {"-", "Edit Dock", "-"}, dockEntries(), {"-", "Settings…"}}));
    EXPECT_FALSE(menu->item("Add"));
    EXPECT_FALSE(menu->item("Moorlane"));
    choose(menu, {"Settings…"});
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});
}

TEST_F(ContextMenu, ATileGivesItsBlockThenAddThenTheSectionsAndMoorlaneLast) {
    const Tile tile =
        added(DockItem::app("/Applications/Atlas.app", "org.example.atlas", "Atlas"), 0);
    const auto menu = build(tile);
    const auto lines = menuLines(*menu, true);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "Moorlane ▸");
    const auto add = std::find(lines.begin(), lines.end(), "Add ▸");
    ASSERT_NE(add, lines.end());
    // The tile block ends in a separator line, and one follows "Add".
    EXPECT_EQ(*(add - 1), "-");
    EXPECT_EQ(*(add + 1), "-");
    EXPECT_EQ(menuLines(*menu->item("Add")->submenu, true), addEntries);
    EXPECT_FALSE(menu->item("Add")->submenu->autoenablesItems);
    // The application icons contribute their section, closed by a separator line.
    const auto icon = std::find(lines.begin(), lines.end(), "Choose Icon…");
    ASSERT_NE(icon, lines.end());
    EXPECT_GT(icon, add);
    EXPECT_EQ(*(lines.end() - 2), "-");
    EXPECT_EQ(menuLines(*menu->item("Moorlane")->submenu, true),
              join({dockEntries(), {"-", "Settings…"}}));
    choose(menu, {"Moorlane", "Settings…"});
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});
}

TEST_F(ContextMenu, SeparatorsAndSpacersGetTheirOwnEntries) {
    const Tile separator = added(DockItem::separator(), 0, TileSlot::separator);
    auto lines = menuLines(*build(separator), true);
    EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 3)),
              (std::vector<std::string>{"Remove Separator", "-", "Add ▸"}));
    choose(build(separator), {"Remove Separator"});
    EXPECT_FALSE(list().index(separator.source.item->id));

    const Tile spacer = added(DockItem::spacer(SpacerSize::small), 0, TileSlot::smallSpacer);
    const auto menu = build(spacer);
    lines = menuLines(*menu, true);
    EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 4)),
              (std::vector<std::string>{"Size ▸", "Remove Spacer", "-", "Add ▸"}));
    EXPECT_EQ(menuLines(*menu->item("Size")->submenu),
              (std::vector<std::string>{"✓Small", "Large", "Flexible"}));
    choose(menu, {"Size", "Flexible"});
    const auto at = list().index(spacer.source.item->id);
    ASSERT_TRUE(at);
    EXPECT_EQ(list().items[*at].spacerSize, SpacerSize::flexible);
    // The size was changed, so the menu built before it is stale.
    choose(menu, {"Remove Spacer"});
    EXPECT_TRUE(list().index(spacer.source.item->id));
    EXPECT_EQ(noticeTexts().back(), staleText);
    choose(build(spacer), {"Remove Spacer"});
    EXPECT_FALSE(list().index(spacer.source.item->id));
}

// While edit mode edits the dock, a removal chosen from the menu is one step of its undo.
TEST_F(ContextMenu, EditModeTakesBackAChangeMadeFromTheMenuInOneStep) {
    const Tile spacer = added(DockItem::spacer(SpacerSize::small), 0, TileSlot::smallSpacer);
    const auto editing = manager->editMode();
    ASSERT_TRUE(editing);
    ASSERT_TRUE(editing->begin(dock, std::nullopt, nullptr));
    const std::size_t steps = editing->undoSteps().size();
    choose(build(spacer), {"Remove Spacer"});
    EXPECT_FALSE(list().index(spacer.source.item->id));
    EXPECT_EQ(editing->undoSteps().size(), steps + 1);
    EXPECT_TRUE(editing->undo());
    EXPECT_TRUE(list().index(spacer.source.item->id));
}

TEST_F(ContextMenu, TheTabChoiceTileAddsNoTileEntries) {
    const Tile tab{.source = Tile::Source::tabSelection(), .title = "Tabs"};
    const auto lines = menuLines(*build(tab), true);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Add ▸");
}

TEST_F(ContextMenu, ADockThatShowsWindowsHasNoAddEntries) {
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        s.updateDock(dock, [](DockConfig &d) { d.viewMode = DockViewMode::windows; });
    }));
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.accessibilityTrusted = true;
    manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    EXPECT_EQ(menuLines(*build(), true), join({{"-"}, dockEntries(), {"-", "Settings…"}}));
    const Tile window{.source = Tile::Source::ofWindow(std::nullopt)};
    const auto lines = menuLines(*build(window), true);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Add ▸"), 0);
    // The tile block's separator line, then the add block's, with nothing between; a window
    // tile gets no feature section here.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(lines.end() - 3, lines.end())),
              (std::vector<std::string>{"-", "-", "Moorlane ▸"}));
}

TEST_F(ContextMenu, TheEnvironmentAndTheListDecideWhichAddEntriesAppear) {
    const auto widgetLines = [&] {
        const auto item = build()->item("Add Widget");
        return item ? menuLines(*item->submenu) : std::vector<std::string>{};
    };
    EXPECT_EQ(widgetLines(),
              (std::vector<std::string>{"Clock", "Date", "Calendar", "Countdown", "-", "Battery",
                                        "Bluetooth Battery", "CPU Load", "GPU Load", "Memory Usage",
                                        "-", "Codex", "Claude Code", "-", "Weather…",
                                        "Local IP Addresses", "-", "Shelf"}));
    // A widget in the list is offered disabled; a weather widget never is.
    added(DockItem::widgetItem(DockWidget::cpu), 0);
    added(DockItem::widgetItem(DockWidget::weather), 0);
    const auto lines = widgetLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CPU Load (off)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Weather…"), lines.end());
    choose(build(), {"Add Widget", "Weather…"});
    EXPECT_EQ(settingsWindow, std::vector<Uuid>{dock});

    // A stripped build drops the coding assistants and the separator line before them.
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.stripped = true;
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    const auto stripped = widgetLines();
    EXPECT_EQ(std::count(stripped.begin(), stripped.end(), "-"), 3);
    EXPECT_EQ(std::count(stripped.begin(), stripped.end(), "Codex"), 0);
    EXPECT_EQ(stripped.front(), "Clock");

    // In the sandbox there are no widgets to add.
    facts.stripped = false;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    EXPECT_FALSE(build()->item("Add Widget"));

    // The new document's list holds the Trash, so it is offered only once that is gone.
    AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
    EXPECT_FALSE(build()->item("Add Trash"));
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [](DockLayout &layout) {
        std::erase_if(layout.items,
                      [](const DockItem &item) { return item.kind == DockItemKind::trash; });
    }));
    // A build without the Trash never offers it.
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::none;
    facts.stripped = true;
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    EXPECT_FALSE(build()->item("Add Trash"));
    AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
    const auto menu = build();
    EXPECT_EQ(menuLines(*menu, true).at(addEntries.size()), "Add Trash");
    choose(menu, {"Add Trash"});
    EXPECT_EQ(list().items.front().kind, DockItemKind::trash);
    EXPECT_FALSE(build()->item("Add Trash"));
}

TEST_F(ContextMenu, AddEntriesInsertAtTheClickedPlace) {
    added(DockItem::separator(), 0);
    added(DockItem::widgetItem(DockWidget::clock), 1);
    const std::size_t before = list().items.size();
    const struct {
        std::vector<std::string> path;
        DockItemKind kind;
    } rows[] = {{{"Add Spacer Here", "Large"}, DockItemKind::spacer},
                {{"Add Separator Here"}, DockItemKind::separator},
                {{"Add Group Here…"}, DockItemKind::group},
                {{"Add Widget", "Memory Usage"}, DockItemKind::widget}};
    for (const auto &row : rows) {
        choose(build(std::nullopt, 1), row.path);
        ASSERT_GT(list().items.size(), 1u);
        EXPECT_EQ(list().items[1].kind, row.kind) << row.path.back();
    }
    EXPECT_EQ(list().items.size(), before + std::size(rows));
    // The link dialog declines by default: nothing is added.
    choose(build(std::nullopt, 1), {"Add Link…"});
    EXPECT_EQ(list().items.size(), before + std::size(rows));
}

TEST_F(ContextMenu, AnAddEntryOfAMenuThatOutlivedAChangeIsRefused) {
    const auto menu = build();
    added(DockItem::separator(), 0);
    const std::size_t count = list().items.size();
    choose(menu, {"Add Separator Here"});
    EXPECT_EQ(list().items.size(), count);
    EXPECT_EQ(noticeTexts().back(), staleText);
}

TEST_F(ContextMenu, AGoneDockStillEndsInSettings) {
    const Uuid gone = Uuid::random();
    const auto menu = DockMenus::contextMenu(manager, gone, std::nullopt, 0);
    const auto lines = menuLines(*menu, true);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ((std::vector<std::string>(lines.end() - 2, lines.end())),
              (std::vector<std::string>{"-", "Settings…"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Tabs ▸"), 0);
}

// The bars' menu as installed: the tab menu when a tab is being chosen on a dock that exists,
// the context menu otherwise.
TEST_F(ContextMenu, TheInstalledBarMenuChoosesBetweenTabsAndTheContextMenu) {
    EXPECT_FALSE(manager->panelHost().barMenu(dock, std::nullopt, 0, false));
    DockMenus::install(manager);
    const auto host = manager->panelHost();
    EXPECT_EQ(host.barMenu(dock, std::nullopt, 0, true)->title, "Tabs");
    EXPECT_EQ(menuLines(*host.barMenu(dock, std::nullopt, 0, false), true),
              menuLines(*build(), true));
    EXPECT_EQ(menuLines(*host.barMenu(Uuid::random(), std::nullopt, 0, true)).back(), "Settings…");
}

// End to end: a right click or a control-click through the window server on a tile pops up
// the assembled menu while the manager tracks it, and its choice reaches the settings; the tab
// strip's menu request opens the menu of the whole bar.
TEST_F(ContextMenu, AClickOnATilePopsUpTheMenuWhileTheManagerTracksIt) {
    const platform::CairoDrawingInstalled drawing;
    platform::sim::Input input{*app.record, *app.desktop};
    DockMenus::install(manager);
    // Seen by the menu as it opens.
    struct Probe : platform::MenuDelegate {
        std::weak_ptr<DockManager> manager;
        int depth = -1;
        void menuWillOpen(platform::Menu &) override {
            if (const auto owner = manager.lock()) {
                depth = owner->menuTrackingDepth();
            }
        }
    };
    auto probe = std::make_shared<Probe>();
    probe->manager = manager;
    manager->barMenu = [probe, built = manager->barMenu](const Uuid &id,
                                                         const std::optional<Tile> &tile,
                                                         std::int64_t index, bool tab) {
        auto menu = built(id, tile, index, tab);
        menu->delegate = probe;
        return menu;
    };
    added(DockItem::separator(), 0);
    app.time.advance(1);
    const auto panel = manager->controller(dock);
    ASSERT_TRUE(panel && panel->panel());
    DockBarView &bar = panel->barView();
    std::optional<Point> target;
    std::string separatorIdentity;
    const std::vector<Rect> rects = bar.tileViewRects();
    for (std::size_t i = 0; i < bar.tiles.size() && i < rects.size(); ++i) {
        if (bar.tiles[i].slot == TileSlot::separator) {
            separatorIdentity = bar.tiles[i].identity();
            const Point inView{rects[i].midX(), rects[i].midY()};
            target = panel->panel()->convertToScreen(bar.convertToView(inView, nullptr));
        }
    }
    ASSERT_TRUE(target);
    input.moveTo(*target);
    app.time.advance(1);

    using Button = platform::sim::Input::Button;
    const struct {
        const char *name;
        platform::ModifierFlags held;
        Button button;
        std::string choice;
        FullScreenBehavior chosen;
    } clicks[] = {{"a right click", {}, Button::right, "Always show", FullScreenBehavior::show},
                  {"a control-click", platform::Modifier::control, Button::left, "Hide the dock",
                   FullScreenBehavior::hide}};
    for (const auto &click : clicks) {
        probe->depth = -1;
        menus().play(MenuScript().choose({"Moorlane", "In Full Screen", click.choice}));
        const std::size_t shown = menus().shown().size();
        input.hold(click.held);
        input.click(1, click.button);
        input.hold({});
        app.time.runUntilIdle();
        ASSERT_EQ(menus().shown().size(), shown + 1) << click.name;
        const auto &popped = menus().shown().back();
        ASSERT_TRUE(popped.menu);
        EXPECT_EQ(popped.menu->items.front()->title, "Remove Separator") << click.name;
        EXPECT_EQ(popped.menu->items.back()->title, "Moorlane") << click.name;
        EXPECT_GT(probe->depth, 0) << click.name;
        EXPECT_EQ(manager->menuTrackingDepth(), 0);
        EXPECT_EQ(manager->settings->dock(dock)->fullScreenBehavior, click.chosen) << click.name;
    }

    // Just past the last tile: empty bar space, whose add entries insert at the end of the list.
    const auto pastLastTile = [&] {
        const Rect last = bar.tileViewRects().back();
        return panel->panel()->convertToScreen(
            bar.convertToView(Point{last.maxX() + 2, last.midY()}, nullptr));
    };
    input.moveTo(pastLastTile());
    app.time.advance(1);
    input.moveTo(pastLastTile());
    const std::size_t count = list().items.size();
    menus().play(MenuScript().choose({"Add Separator Here"}));
    input.click(1, Button::right);
    app.time.runUntilIdle();
    EXPECT_EQ(menus().shown().back().menu->items.front()->title, "Add App or Folder…");
    ASSERT_EQ(list().items.size(), count + 1);
    EXPECT_EQ(list().items.back().kind, DockItemKind::separator);

    // The other requests: the tile menu of keyboard navigation, edit mode and the tile's
    // accessibility element; the whole bar's accessibility request and the tab strip's, which
    // concern no tile, so the add entries come first.
    const struct {
        const char *name;
        std::function<void()> ask;
        std::string first;
        std::string last;
    } requests[] = {
        {"the tile's menu request", [&] { EXPECT_TRUE(bar.showMenu(separatorIdentity)); },
         "Remove Separator", "Moorlane"},
        {"the bar's accessibility request",
         [&] {
             EXPECT_TRUE(bar.accessibilityElement()->perform(platform::AccessibleAction::showMenu));
         },
         "Add App or Folder…", "Settings…"},
        {"the tab strip's request", [&] { bar.tabsView().onShowMenu(nullptr); },
         "Add App or Folder…", "Settings…"},
    };
    for (const auto &request : requests) {
        const std::size_t shown = menus().shown().size();
        request.ask();
        app.time.runUntilIdle();
        ASSERT_EQ(menus().shown().size(), shown + 1) << request.name;
        const auto &menu = *menus().shown().back().menu;
        EXPECT_EQ(menu.items.front()->title, request.first) << request.name;
        EXPECT_EQ(menu.items.back()->title, request.last) << request.name;
    }
}

// The running application end to end: a right click on an application's tile pops up its menu
// with the windows read through Accessibility, and the menu closes with nothing chosen.
TEST_F(ContextMenu, ARightClickOnARunningApplicationShowsItsWindowsReadThroughAccessibility) {
    const platform::CairoDrawingInstalled drawing;
    platform::sim::Input input{*app.record, *app.desktop};
    DockMenus::install(manager);
    app.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
    const auto atlas = app.desktop->launch({.pid = 42,
                                            .bundleID = "org.example.atlas",
                                            .name = "Atlas",
                                            .bundlePath = "/Applications/Atlas.app"});
    static_cast<platform::sim::SimulatedAXClient &>(*app.record->ax)
        .setWindows(42, {{.title = "Quarterly report"}, {.title = "Notes", .minimized = true}});
    added(DockItem::app("/Applications/Atlas.app", "org.example.atlas", "Atlas"), 0);
    app.time.advance(1);
    const auto panel = manager->controller(dock);
    ASSERT_TRUE(panel && panel->panel());
    DockBarView &bar = panel->barView();
    const auto atlasCentre = [&]() -> std::optional<Point> {
        const std::vector<Rect> rects = bar.tileViewRects();
        for (std::size_t i = 0; i < bar.tiles.size() && i < rects.size(); ++i) {
            if (bar.tiles[i].runningApp && bar.tiles[i].runningApp->pid() == atlas->pid()) {
                return panel->panel()->convertToScreen(
                    bar.convertToView(Point{rects[i].midX(), rects[i].midY()}, nullptr));
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(atlasCentre());
    input.moveTo(*atlasCentre());
    app.time.advance(1);
    input.moveTo(*atlasCentre());
    const DockSettings before = *manager->settings;
    const std::size_t shown = menus().shown().size();
    input.click(1, platform::sim::Input::Button::right);
    app.time.runUntilIdle();
    ASSERT_EQ(menus().shown().size(), shown + 1);
    const std::vector<std::string> lines = menuLines(*menus().shown().back().menu, false);
    const auto has = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Quarterly report")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("Close All Windows")) << ::testing::PrintToString(lines);
    std::size_t windowReads = 0;
    for (const auto &call : app.desktop->log().calls("ax")) {
        windowReads += call.arguments.size() > 1 && call.arguments[1] == "AXWindows";
    }
    EXPECT_GT(windowReads, 0u);
    EXPECT_EQ(*manager->settings, before);
}

TEST_F(ContextMenu, TheTimerTilesEntriesStartTheCountdownOnItsFace) {
    const DockItem timer = DockItem::widgetItem(DockWidget::timer);
    const Tile tile = added(timer, 0);
    app.time.advance(1);
    const auto shownTile = [&]() -> std::optional<Tile> {
        const auto panel = manager->controller(dock);
        if (!panel) {
            return std::nullopt;
        }
        for (const Tile &shown : panel->barView().tiles) {
            if (shown.source.item && shown.source.item->id == timer.id) {
                return shown;
            }
        }
        return std::nullopt;
    };
    const auto shownFace = [&]() -> std::optional<WidgetFace> {
        const auto shown = shownTile();
        return shown ? shown->widgetFace : std::nullopt;
    };
    ASSERT_TRUE(shownFace());
    EXPECT_EQ(shownFace()->value, "5:00");
    // The tile's icon is the face's artwork, described by its spoken text.
    ASSERT_TRUE(shownTile()->icon);
    EXPECT_EQ(shownTile()->icon->size(), (Size{128, 128}));
    EXPECT_EQ(shownTile()->icon->accessibilityDescription(), shownFace()->spoken);
    const auto menu = build(tile);
    const auto lines = menuLines(*menu, true);
    const std::vector<std::string> own{
        "One countdown for all docks; resets when the app quits. (off)",
        "Start or Resume Countdown", "Start Countdown ▸", "Reset Countdown", "Open"};
    // After the tile's title, before the tile's own "Open".
    ASSERT_GE(lines.size(), own.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6), own);

    choose(menu, {"Start Countdown", "5 min"});
    ASSERT_TRUE(manager->widgetTicker());
    EXPECT_TRUE(manager->widgetTicker()->countdownRunning());
    // The face wakes once a second, a little after each whole second.
    app.time.advance(60.5);
    ASSERT_TRUE(shownFace());
    EXPECT_EQ(shownFace()->value, "4:00") << "the face counts down in place";
    // "Open", as a click on the tile, toggles the countdown.
    choose(build(tile), {"Open"});
    EXPECT_FALSE(manager->widgetTicker()->countdownRunning());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
