// A dock bar under the simulated pointer and keyboard: presses, drags and releases on tiles,
// separators and gaps, the observers that may take a press, edit mode's remove badges, the
// context menus of right clicks and control-clicks, the operations by identity that assistive
// clients reach, key routing and scrolling over the tab choice.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/input/Menus.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Layer.h"
#include "tests/Moorlane/docks/PanelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Modifier;
using platform::sim::Input;

// One call of the host's activate callback, kept in call order so that tests can check which tile
// was activated, with which modifiers and from what source.
struct Activated {
    std::string identity;
    ActivationContext::Modifiers modifiers;
    ActivationContext::Source source;
};

// Filled in two stages. The barMenu callback pushes the first four fields by position, so their
// declaration order matters; trackMenu then completes the newest entry. An entry that was built
// but never tracked keeps tracked false.
struct MenuAsked {
    std::optional<std::string> identity{};
    std::int64_t layoutIndex = 0;
    bool selectingTab = false;
    // What the bar showed while the menu was built and while it tracked.
    bool showingMenu = false;
    bool tracked = false;
    bool menuOpenWhileTracking = false;
    std::optional<std::string> markedWhileTracking{};
};

// Notes each press it is offered before answering, so pressed also counts presses it declined. An
// observer that was never asked stays at its old count, which is how the tests tell declining from
// being skipped.
class TakingObserver : public BarObserver {
  public:
    bool takes = false;
    std::vector<std::optional<std::string>> pressed;
    bool mouseDown(const BarInteraction &press) override {
        // A press that hits no tile is recorded as nullopt rather than left out.
        pressed.push_back(press.tile ? std::optional(press.tile->identity()) : std::nullopt);
        EXPECT_NE(press.event, nullptr);
        return takes;
    }
};

class BarInput : public testing::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // Tests compute a tile's centre once and reuse it after moving the pointer, so the layout
        // must not follow the pointer. Set after the base SetUp so that nothing done there can
        // override it.
        settings.magnification = false;
    }

    // Builds the controller at first use and returns the same one afterwards. The callbacks
    // capture the fixture and read its flags at each call, so a test may change editing, launches
    // or refuseEdits after the panel exists.
    DockPanelController &panel() {
        if (!panel_) {
            DockPanelHost made = host();
            made.activate = [this](const Tile &tile, const Uuid &dock,
                                   std::shared_ptr<platform::View> view, Rect,
                                   ActivationContext::Modifiers modifiers,
                                   ActivationContext::Source source) {
                EXPECT_EQ(dock, dockID);
                EXPECT_EQ(view.get(), &bar());
                // Records first and then returns launches, the answer that decides whether the
                // clicked tile may bounce.
                activated.push_back({tile.identity(), modifiers, source});
                return launches;
            };
            // The order matters: first is offered a press before second, and second is asked only
            // if first declines.
            made.observers = [this] { return std::vector<BarObserver *>{&first, &second}; };
            made.editModeActive = [this](const Uuid &) { return editing; };
            made.removeInEditMode = [this](const std::string &identity) {
                removed.push_back(identity);
            };
            made.editKeyDown = [this](const platform::Event &event, platform::View &) {
                keys.push_back("edit " + std::to_string(event.keyCode));
                return editTakesKeys;
            };
            made.navigationKeyDown = [this](const platform::Event &event, platform::View &) {
                keys.push_back("navigation " + std::to_string(event.keyCode));
                return false;
            };
            made.barMenu = [this](const Uuid &, const std::optional<Tile> &tile,
                                  std::int64_t layoutIndex, bool selectingTab) {
                // Runs while the menu is being built, so isShowingMenu is sampled at that moment,
                // not once the menu is on screen.
                menus.push_back({tile ? std::optional(tile->identity()) : std::nullopt, layoutIndex,
                                 selectingTab, bar().isShowingMenu});
                auto menu = std::make_shared<platform::Menu>();
                menu->title = "bar menu";
                return menu;
            };
            // Stands in for the manager's tracking scope around a menu. The bar's state is sampled
            // before body runs, so the flags must already be set when tracking begins.
            made.trackMenu = [this](const std::shared_ptr<platform::Window> &,
                                    const std::function<void()> &body) {
                if (!menus.empty()) {
                    menus.back().tracked = true;
                    menus.back().menuOpenWhileTracking = panel().menuOpen;
                    menus.back().markedWhileTracking = bar().menuIdentity;
                }
                // Must run in every case, also when no bar menu was asked for, because body is the
                // work being tracked.
                body();
            };
            made.windowsScroll = [this](const platform::Event &event,
                                        const std::optional<Tile> &tile, const Uuid &) {
                // An empty string stands for a scroll that belongs to no tile, so the list can
                // hold plain strings.
                windowScrolls.emplace_back(tile ? tile->identity() : "", event.scrollDY);
            };
            made.applySettings = [this](DockSettings edited, bool persist) {
                // Recorded before the refusal check, so refused edits count as attempts too. The
                // flag separates previews (false) from the write at the release (true).
                applied.emplace_back(edited.iconSizeFor(dockID), persist);
                if (refuseEdits) {
                    return false;
                }
                settings = std::move(edited);
                return true;
            };
            made.stepToTab = [this](const Uuid &, const Uuid &tab) {
                steps.push_back(tab);
                // Changes the settings alone; the panel learns of the new tab at the next
                // update(), which tests call before they scroll again.
                settings.docks[0].selectedSharedTabID = tab;
            };
            panel_ = std::make_shared<DockPanelController>(dockID, made);
        }
        return *panel_;
    }
    // Hands the fixture's current tiles and settings to the panel. Call it after changing either
    // and before reading tile rectangles, or the rectangles describe the earlier layout.
    void update() { panel().update(screen, dock(), tiles, settings, /*parks=*/false); }
    DockBarView &bar() { return panel().barView(); }
    // The screen point of a point of the bar view.
    Point onScreen(Point inBar) {
        // Two conversions: from the bar to its window, which the null target view selects, and
        // from the window to the screen, where the simulated pointer lives.
        return panel().panel()->convertToScreen(bar().convertToView(inBar, nullptr));
    }
    Point centreOf(std::size_t index) {
        const Rect rect = bar().tileViewRects().at(index);
        return onScreen({rect.midX(), rect.midY()});
    }
    std::vector<std::string> activatedIdentities() const {
        std::vector<std::string> out;
        for (const Activated &one : activated) {
            out.push_back(one.identity);
        }
        return out;
    }
    // Moves to the start before pressing, so the press lands there wherever the pointer was. It
    // does not advance the clock: callers do that between gestures, or a quick second press counts
    // as a double click.
    void pressAndRelease(Point from, Point to) {
        input.moveTo(from);
        input.down();
        input.moveTo(to);
        input.up();
    }
    platform::sim::SimulatedMenuHost &menuHost() {
        return static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    }
    // The slot is set along with the source, as the source alone does not change the slot of a
    // default tile.
    static Tile separatorTile() {
        Tile tile;
        tile.source = Tile::Source::ofItem(DockItem::separator());
        tile.slot = TileSlot::separator;
        return tile;
    }
    static Tile tabChoiceTile() {
        Tile tile;
        tile.source = Tile::Source::tabSelection();
        tile.title = "Tabs";
        return tile;
    }

    // Initialised from the base fixture's app, so record and desktop must exist once the base is
    // constructed, before SetUp runs.
    Input input{*app.record, *app.desktop};
    TakingObserver first;
    TakingObserver second;
    bool editing = false;
    bool editTakesKeys = false;
    bool launches = false;
    std::vector<Activated> activated;
    std::vector<std::string> removed;
    std::vector<std::string> keys;
    std::vector<MenuAsked> menus;
    std::vector<std::pair<std::string, double>> windowScrolls;
    std::vector<std::pair<double, bool>> applied;
    std::vector<Uuid> steps;
    // Declared last and therefore released first, while the observers and lists that its callbacks
    // reach through the fixture are still alive.
    std::shared_ptr<DockPanelController> panel_;
};

// Each row makes two presses. The first moves 3 across and 4 up, a straight distance of exactly 5,
// and must activate, which shows that the limit is inclusive and measured diagonally. The second
// moves by the row's distance, giving 2 activations for 0 and 5 but 1 for 5.5.
TEST_F(BarInput, AClickActivatesThePressedTileOnceAndADragBeyondFivePointsDoesNot) {
    update();
    struct Row {
        double moved;
        bool activates;
    };
    for (const Row row : {Row{0, true}, Row{5, true}, Row{5.5, false}}) {
        activated.clear();
        const Point at = centreOf(1);
        input.moveTo(at);
        input.click(); // a fresh run of clicks
        activated.clear();
        app.time.advance(1);
        pressAndRelease(at, {at.x + 3, at.y + 4});
        app.time.advance(1);
        input.moveTo(at);
        input.down();
        input.moveTo({at.x, at.y + row.moved});
        // Checked before the release, since the release clears the dragged identity.
        EXPECT_EQ(bar().draggedIdentity.has_value(), !row.activates) << row.moved;
        input.up();
        EXPECT_EQ(activated.size(), row.activates ? 2U : 1U) << row.moved;
        app.time.advance(1);
    }
    // The list was cleared at the start of the last row, and that row's 5.5 point drag added
    // nothing, so the front entry is its diagonal press.
    ASSERT_FALSE(activated.empty());
    EXPECT_EQ(activated.front().identity, tiles[1].identity());
    EXPECT_EQ(activated.front().source, ActivationContext::Source::click);
    EXPECT_FALSE(bar().pressedIdentity);
    EXPECT_FALSE(bar().draggedIdentity) << "the release ends the drag";
}

TEST_F(BarInput, AClickThatLaunchesBouncesApplicationsButNeverTheTrash) {
    tiles.push_back(tiles[0]);
    // The copy gets its own source, and with it an identity of its own; the layers below are
    // looked up by that identity.
    tiles.back().source = Tile::Source::ofItem(DockItem::trash());
    update();
    // The host now reports a launch for both tiles, so a missing bounce on the trash comes from
    // the bar's own rule and not from the callback's answer.
    launches = true;
    struct Row {
        std::size_t index;
        bool bounces;
    };
    for (const Row row : {Row{1, true}, Row{tiles.size() - 1, false}}) {
        input.moveTo(centreOf(row.index));
        input.click();
        app.time.advance(1);
        // Looked up a full second after the click, so the bounce must still be attached to the
        // container by then.
        const auto &layers = bar().tileLayers().at(tiles[row.index].identity());
        EXPECT_EQ(layers->container->animation("bounce") != nullptr, row.bounces) << row.index;
    }
    EXPECT_EQ(activated.size(), 2U) << "activation first, whatever bounces";
}

TEST_F(BarInput, ADoubleClickOrAReleaseOverAnotherTileActivatesNothingMore) {
    update();
    input.moveTo(centreOf(0));
    input.click();
    // The explicit click count of 2 marks this as the second press of a double click, so the
    // single activation comes from the click before it.
    input.click(2);
    EXPECT_EQ(activatedIdentities(), std::vector<std::string>{tiles[0].identity()});
    // Counted by the input from its timing: quick second presses do not activate either.
    app.time.advance(1);
    input.down();
    input.up();
    input.down();
    input.up();
    // One activation from the first click above and one from the first of these two quick presses;
    // the second press of the pair adds none.
    EXPECT_EQ(activated.size(), 2U);

    app.time.advance(1);
    pressAndRelease(centreOf(0), centreOf(2));
    EXPECT_EQ(activated.size(), 2U) << "released over another tile, beyond the threshold";
    // A press on a gap activates nothing and never drags.
    const Rect a = bar().tileViewRects()[0];
    const Rect b = bar().tileViewRects()[1];
    // A tile still answers within half the spacing around it, so the point goes one further. With
    // a spacing of 4 and a first tile starting at 10, that is 10 - 2 - 1 = 7.
    const Point gap{a.minX() - (b.minX() - a.maxX()) / 2 - 1, a.midY()};
    // Guards the premise: if the point hit a tile, the checks below would test a drag from a tile
    // instead of a press on a gap.
    ASSERT_EQ(bar().tileIndex(gap), std::nullopt);
    app.time.advance(1);
    pressAndRelease(onScreen(gap), centreOf(1));
    EXPECT_EQ(activated.size(), 2U);
    EXPECT_FALSE(bar().draggedIdentity);
}

TEST_F(BarInput, TheFirstObserverThatTakesThePressConsumesIt) {
    update();
    second.takes = true;
    input.moveTo(centreOf(2));
    input.click();
    EXPECT_TRUE(activated.empty());
    // The first observer saw the press and declined it, so the second was asked as well.
    EXPECT_EQ(first.pressed, std::vector<std::optional<std::string>>{tiles[2].identity()});
    EXPECT_EQ(second.pressed.size(), 1U);
    EXPECT_EQ(bar().mouseDownPoint, Point{}) << "consumed before the press was recorded";

    first.takes = true;
    app.time.advance(1);
    input.click();
    EXPECT_EQ(second.pressed.size(), 1U) << "the first observer took it";
    EXPECT_TRUE(activated.empty());

    first.takes = second.takes = false;
    // Without the pause this click could count as the second of a double click and would not
    // activate even though both observers decline.
    app.time.advance(1);
    input.click();
    EXPECT_EQ(activatedIdentities(), std::vector<std::string>{tiles[2].identity()});
}

TEST_F(BarInput, DraggingASeparatorResizesInMemoryAndWritesOnceAtTheRelease) {
    tiles.insert(tiles.begin() + 2, separatorTile());
    settings.iconSize = 48;
    update();
    // Expected sizes are relative to the size the bar really laid out, which need not equal the
    // requested 48.
    const double start = bar().metrics()->iconSize;
    const Point at = centreOf(2);
    input.moveTo(at);
    input.down();
    ASSERT_TRUE(bar().resizeStart);
    // Upward on a bottom dock: larger. Sub-point moves that round to the same size, and
    // repeated events at one size, apply nothing new.
    for (const double dy : {0.2, 4.0, 4.3, 10.0, 10.0}) {
        input.moveTo({at.x, at.y + dy});
    }
    // With a start of 48: 0.2 rounds to 48 and is skipped, 4.0 applies 52, 4.3 rounds to 52 again
    // and is skipped, 10.0 applies 58, and its repeat is skipped.
    EXPECT_EQ(applied,
              (std::vector<std::pair<double, bool>>{{start + 4, false}, {start + 10, false}}));
    input.up();
    // The release writes even though 58 was already applied in memory, because that earlier edit
    // was not persisted.
    EXPECT_EQ(applied.back(), (std::pair<double, bool>{start + 10, true}));
    EXPECT_EQ(applied.size(), 3U) << "one write for the whole drag";
    EXPECT_EQ(settings.iconSizeFor(dockID), start + 10);
    EXPECT_FALSE(bar().resizeStart);

    // Far beyond the largest size: the clamped size is applied once; back to where it started,
    // the starting size is written again.
    update();
    // Drops the first drag's entries so that the list compared below belongs to the second drag
    // alone.
    applied.clear();
    const double now = bar().metrics()->iconSize;
    input.moveTo(centreOf(2));
    const Point again = input.location();
    input.down();
    for (const double dy : {300.0, 320.0, 0.0}) {
        input.moveTo({again.x, again.y + dy});
    }
    input.up();
    EXPECT_EQ(applied, (std::vector<std::pair<double, bool>>{
                           {DockSettings::iconSizeRange.upper, false}, {now, false}, {now, true}}));
    EXPECT_TRUE(activated.empty()) << "a separator press is no click";

    // A refused commit keeps the old size; a press without a drag writes nothing.
    refuseEdits = true;
    applied.clear();
    input.moveTo(again);
    input.down();
    input.moveTo({again.x, again.y - 6});
    input.up();
    // One refused preview and one refused write at the release: a refusal during the drag does not
    // cancel the final attempt.
    EXPECT_EQ(applied.size(), 2U);
    EXPECT_EQ(settings.iconSizeFor(dockID), now);
    applied.clear();
    app.time.advance(1);
    input.click();
    EXPECT_TRUE(applied.empty());
}

// Each row probes a quarter point on either side of the badge's hit margin, outside it by asking
// the bar directly and inside it with a real click.
TEST_F(BarInput, InEditModeABadgePressRemovesItsTileWithinTheMarginAndAClickNeverActivates) {
    struct Row {
        double iconSize;
        double margin;
    };
    // b = round(0.36 × size): below 16 the margin is 4; from 16 to 22 it shrinks to 1.
    for (const Row row : {Row{36, 4}, Row{48, 3.5}, Row{64, 1}}) {
        // Traced: 0.36 × 36 = 12.96 gives 13, below 16, so 4. 0.36 × 48 = 17.28 gives 17, one step
        // into the shrinking range at half a point per step, so 3.5. 0.36 × 64 = 23.04 gives 23,
        // past 22, so 1.
        settings.iconSize = row.iconSize;
        update();
        // The host's answer and the bar's own flag are separate and are switched together. The
        // badge's frame is read only after the sync and the layout pass.
        editing = true;
        bar().isEditing = true;
        bar().syncRemoveBadges();
        bar().applyLayout();
        const auto badge = bar().removeBadges().find(tiles[1].identity());
        ASSERT_NE(badge, bar().removeBadges().end());
        const Rect drawn = badge->second->frame();
        removed.clear();
        activated.clear();
        const double inside = row.margin - 0.25;
        const double outside = row.margin + 0.25;
        EXPECT_EQ(bar().removeBadgeIdentity({drawn.maxX() + outside, drawn.midY()}), std::nullopt)
            << row.iconSize;
        input.moveTo(onScreen({drawn.minX() - inside, drawn.midY()}));
        input.click();
        EXPECT_EQ(removed, std::vector<std::string>{tiles[1].identity()}) << row.iconSize;
        // The tile itself: edit mode takes the press but activates nothing.
        app.time.advance(1);
        input.moveTo(centreOf(2));
        input.click();
        EXPECT_TRUE(activated.empty()) << row.iconSize;
        // Still the one removal from the badge press: pressing the tile's body removes nothing.
        EXPECT_EQ(removed.size(), 1U);
        app.time.advance(1);
        editing = false;
        bar().isEditing = false;
        // Syncing with the flag off clears the badges, so the next size starts from a normal bar
        // and the check after the loop sees none.
        bar().syncRemoveBadges();
    }
    // Outside edit mode no badge answers.
    EXPECT_EQ(bar().removeBadgeIdentity(bar().tileViewRects()[1].origin), std::nullopt);
}

TEST_F(BarInput, RightClicksAndControlClicksOpenMenusInsideTheManagersTracking) {
    tiles.insert(tiles.begin(), tabChoiceTile());
    Tile spacer;
    spacer.source = Tile::Source::ofItem(DockItem::spacer(SpacerSize::small));
    spacer.slot = TileSlot::smallSpacer;
    tiles.push_back(spacer);
    addSharedTab("Work");
    context = shownContext();
    update();
    // Taken after update(), as the added tiles change the bar's size and so its centre.
    const Rect bounds = bar().bounds();
    const Point centre = onScreen({bounds.midX(), bounds.midY()});
    const auto open = [&](Point at, bool control) {
        input.moveTo(at);
        if (control) {
            input.hold(Modifier::control);
            input.click();
            // Lets go of Control; otherwise the next plain press would also be a control-click.
            input.hold({});
        } else {
            input.click(1, Input::Button::right);
        }
        app.time.advance(1);
    };
    // Over the tab choice, by right click and by control-click: the bar's menu at its centre.
    open(centreOf(0), false);
    open(centreOf(0), true);
    // Over an item: its menu, with the item-list position of the gap under the pointer.
    open(centreOf(2), true);
    // Over the spacer: marked while its menu tracks.
    open(centreOf(tiles.size() - 1), false);
    ASSERT_EQ(menus.size(), 4U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(menus[i].identity, std::nullopt) << i;
        // The tab choice is not an item while all the other tiles are, so the index is the number
        // of items, the position after the last one.
        EXPECT_EQ(menus[i].layoutIndex, static_cast<std::int64_t>(tiles.size()) - 1) << i;
        // Right clicks and control-clicks on the tab choice ask for the bar's menu. The tab menu
        // comes from activating that tile or showing its menu by identity.
        EXPECT_FALSE(menus[i].selectingTab);
    }
    EXPECT_EQ(menus[2].identity, tiles[2].identity());
    EXPECT_EQ(menus[3].markedWhileTracking, tiles.back().identity());
    for (const MenuAsked &menu : menus) {
        // Ties the stages together: the bar was flagged as showing while the menu was built, and
        // the panel as open once tracking had begun.
        EXPECT_TRUE(menu.showingMenu && menu.tracked && menu.menuOpenWhileTracking);
    }
    const auto &shown = menuHost().shown();
    ASSERT_EQ(shown.size(), 4U);
    EXPECT_EQ(shown[0].at, centre);
    EXPECT_EQ(shown[1].at, centre);
    EXPECT_EQ(shown[2].at, centreOf(2));
    EXPECT_TRUE(activated.empty()) << "a control-click is no click";
    // All three marks are cleared when tracking ends, so a later press does not meet a stale menu
    // state.
    EXPECT_FALSE(bar().isShowingMenu);
    EXPECT_FALSE(panel().menuOpen);
    EXPECT_FALSE(bar().menuIdentity);
}

TEST_F(BarInput, OperationsByIdentityServeAssistiveClients) {
    tiles.insert(tiles.begin(), tabChoiceTile());
    addSharedTab("Work");
    update();
    platform::sim::AssistiveClient client(
        *panel().panel(),
        static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility));
    EXPECT_TRUE(client.press(tiles[1].identity()));
    // Results are checked after a short stretch of simulated time instead of directly after the
    // request.
    app.time.advance(0.1);
    ASSERT_EQ(activated.size(), 1U);
    EXPECT_EQ(activated[0].identity, tiles[1].identity());
    // An assistive press carries the keyboard source, so the host can tell it from a pointer
    // click.
    EXPECT_EQ(activated[0].source, ActivationContext::Source::keyboard);

    EXPECT_TRUE(client.perform(tiles[2].identity(), platform::AccessibleAction::showMenu));
    app.time.advance(0.1);
    ASSERT_EQ(menus.size(), 1U);
    EXPECT_EQ(menus[0].identity, tiles[2].identity());
    // No pointer was moved here: the menu's position comes from the tile's own centre.
    EXPECT_EQ(menuHost().shown().back().at, centreOf(2));

    // The tab choice opens the tab menu and is never activated.
    EXPECT_TRUE(bar().activateTile("tab-selection", {}, ActivationContext::Source::click));
    EXPECT_TRUE(bar().showMenu("tab-selection"));
    ASSERT_EQ(menus.size(), 3U);
    EXPECT_TRUE(menus[1].selectingTab && menus[2].selectingTab);
    EXPECT_EQ(activated.size(), 1U);

    // An unknown identity is reported as false and has no side effect, which the unchanged menu
    // count confirms.
    EXPECT_FALSE(bar().activateTile("no such tile", {}, ActivationContext::Source::click));
    EXPECT_FALSE(bar().showMenu("no such tile"));
    EXPECT_EQ(menus.size(), 3U);
}

TEST_F(BarInput, KeysGoToEditModeThenToKeyboardNavigation) {
    update();
    // Keys reach the window's first responder, so the panel has to accept key focus and the bar
    // has to hold it before any key is sent.
    panel().setAllowsKeyFocus(true);
    bar().setKeyboardSelection(tiles[0].identity());
    input.moveTo(centreOf(0));
    input.click();
    // The focusing click also activated its tile, so that entry is dropped.
    activated.clear();
    ASSERT_EQ(panel().panel()->firstResponder(), &bar());
    input.key(platform::KeyCode::rightArrow);
    EXPECT_EQ(keys, std::vector<std::string>{"navigation 124"}) << "not editing";
    keys.clear();
    editing = true;
    bar().isEditing = true;
    input.key(platform::KeyCode::leftArrow);
    // The edit handler is asked first and declines, so the same key continues to navigation. Once
    // it accepts, as below, navigation no longer sees the key.
    EXPECT_EQ(keys, (std::vector<std::string>{"edit 123", "navigation 123"}));
    keys.clear();
    editTakesKeys = true;
    input.key(platform::KeyCode::leftArrow);
    EXPECT_EQ(keys, std::vector<std::string>{"edit 123"});
}

TEST_F(BarInput, ScrollingOverTheTabChoiceStepsTabsAndElsewhereGoesToTheWindows) {
    tiles.insert(tiles.begin(), tabChoiceTile());
    // A braced list is evaluated from left to right, so Work is added before Home and is the tab
    // after the first.
    const std::vector<DockTab> added{addSharedTab("Work"), addSharedTab("Home")};
    update();
    // Reads the settings at each call, so it follows the steps that the host callback writes into
    // them.
    const auto shown = [&] { return settings.shownTab(dockID)->tabID; };
    const Uuid firstTab = shown();
    input.moveTo(centreOf(0));
    // Downward (negative) precise scrolling: 40 points make one step to the next tab.
    input.scroll(0, -25, platform::ScrollPhase::began);
    EXPECT_TRUE(steps.empty());
    // The distance adds up over one gesture: 25 is short of 40, and 25 + 20 = 45 passes it once,
    // so there is one step and not two.
    input.scroll(0, -20, platform::ScrollPhase::changed);
    EXPECT_EQ(steps, std::vector<Uuid>{added[0].id});
    update();
    // A wheel notch upward goes back; at the first tab there is no wrapping around.
    app.time.advance(1);
    // The last argument marks the scroll as not precise, so a delta of 1 counts as a whole notch
    // and steps at once instead of adding 1 point towards 40.
    input.scroll(0, 1, platform::ScrollPhase::none, platform::ScrollPhase::none, false);
    EXPECT_EQ(shown(), firstTab);
    update();
    app.time.advance(1);
    input.scroll(0, 1, platform::ScrollPhase::none, platform::ScrollPhase::none, false);
    // The precise step and the first notch; the second notch, made on the first tab, adds none.
    // None of these scrolls was passed on to the windows.
    EXPECT_EQ(steps.size(), 2U);
    EXPECT_TRUE(windowScrolls.empty());

    input.moveTo(centreOf(2));
    input.scroll(0, -3);
    EXPECT_EQ(windowScrolls,
              (std::vector<std::pair<std::string, double>>{{tiles[2].identity(), -3}}));
}

TEST_F(BarInput, EachIconTileOwnsTheBarsDepthTowardsTheScreenEdgeForScrolling) {
    tiles.insert(tiles.begin() + 1, separatorTile());
    // The same rule along both axes: for a bottom dock the depth runs along y towards minY, for a
    // left dock along x towards minX.
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::left}) {
        settings.updateDock(dockID, [edge](DockConfig &config) { config.edge = edge; });
        update();
        const Rect r = bar().tileViewRects().at(0);
        const Rect outer = bar().bounds();
        const bool across = edge == DockEdge::bottom;
        // Between the tile and the screen edge, and right at the bar's outer border.
        const Point towardsEdge = across ? Point{r.midX(), (outer.minY() + r.minY()) / 2}
                                         : Point{(outer.minX() + r.minX()) / 2, r.midY()};
        const Point atBorder =
            across ? Point{r.midX(), outer.minY()} : Point{outer.minX(), r.midY()};
        // Beyond the tile on the inner side.
        const Point inside =
            across ? Point{r.midX(), r.maxY() + 0.5} : Point{r.maxX() + 0.5, r.midY()};
        // There must be a strip between tile and border, or the midpoint would lie on the tile and
        // the check would show nothing.
        ASSERT_LT(across ? outer.minY() : outer.minX(), across ? r.minY() : r.minX());
        EXPECT_EQ(bar().windowsTile(towardsEdge)->identity(), tiles[0].identity());
        EXPECT_EQ(bar().windowsTile(atBorder)->identity(), tiles[0].identity());
        // The depth extends one way only: half a point past the tile on the inner side already
        // belongs to no tile.
        EXPECT_EQ(bar().windowsTile(inside), std::nullopt);
        // A separator is never a scroll target.
        const Rect s = bar().tileViewRects().at(1);
        EXPECT_EQ(bar().windowsTile({s.midX(), s.midY()}), std::nullopt);
    }
}

// The gestures build on each other: edits counts the committed moves from 0 to 3, while the single
// Command click remains the only activation.
TEST_F(BarInput, AFloatingDockMovesByItsGapsOrWithCommandByItsTiles) {
    settings.updateDock(dockID, [](DockConfig &config) { config.floating = DockFloat(0.5, 0.5); });
    update();
    // Before the first tile, beyond the half spacing that still hits it.
    const Rect a = bar().tileViewRects()[0];
    const Rect b = bar().tileViewRects()[1];
    const Point inBar{a.minX() - (b.minX() - a.maxX()) / 2 - 1, a.midY()};
    // The point must lie within the bar, or the press would miss the view altogether.
    ASSERT_GT(inBar.x, 0);
    ASSERT_EQ(bar().tileIndex(inBar), std::nullopt);
    const Point gap = onScreen(inBar);
    // Released within 2 points: not moved, and a gap activates nothing.
    pressAndRelease(gap, {gap.x + 2, gap.y});
    EXPECT_EQ(edits, 0);
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(bar().floatingMove);

    // With Command on a tile, released where it was pressed: a click with Command.
    app.time.advance(1);
    // Held from the press through the release, so the whole gesture carries Command. Without any
    // movement it is a click that passes the modifier on.
    input.hold(Modifier::command);
    input.moveTo(centreOf(1));
    input.click();
    input.hold({});
    ASSERT_EQ(activatedIdentities(), std::vector<std::string>{tiles[1].identity()});
    EXPECT_TRUE(activated[0].modifiers.command);
    EXPECT_EQ(edits, 0);

    // Dragged: previewed on the way, committed once at the release, nothing activated.
    app.time.advance(1);
    const Rect stored = panel().panel()->frame();
    input.moveTo(gap);
    input.down();
    input.moveTo({gap.x + 40, gap.y + 10});
    // The panel itself follows the pointer by the exact offset, 40 across and 10 up, while the
    // stored position is untouched until the release.
    EXPECT_EQ(panel().panel()->frame().origin, (Point{stored.minX() + 40, stored.minY() + 10}));
    EXPECT_EQ(edits, 0);
    input.up();
    EXPECT_EQ(edits, 1);
    EXPECT_GT(dock().floating->x(), 0.5);
    // Moved 3 points and back: still a move, by the final offset.
    app.time.advance(1);
    update();
    // Computed again after update(), because the committed move put the bar, and so this gap,
    // elsewhere on the screen.
    const Point moved = onScreen(inBar);
    pressAndRelease(moved, {moved.x + 3, moved.y});
    EXPECT_EQ(edits, 2);
    app.time.advance(1);
    update();
    const Point back = onScreen(inBar);
    input.moveTo(back);
    input.down();
    input.moveTo({back.x + 3, back.y});
    input.moveTo(back);
    input.up();
    // The final offset is zero, yet it commits: having moved 3 points makes the gesture a move,
    // and coming back does not turn it into a press again.
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(activated.size(), 1U);
}

// Needs no panel or fixture, since the mapping from a gap between tiles to a position in the item
// list depends on the bar's tiles alone.
TEST(BarLayoutIndex, GapsCountOnlyItemTiles) {
    DockBarView bar;
    const auto item = [] {
        Tile tile;
        tile.source = Tile::Source::ofItem(DockItem::app("/Applications/A.app"));
        return tile;
    };
    Tile running;
    running.source = Tile::Source::ofRunning(nullptr);
    bar.tiles = {item(), running, item(), item()};
    // The tiles are item, running, item, item. Gap 3 has items 0 and 2 before it, giving 2; gap 2
    // has one item and the running tile before it, giving 1. Gaps outside the bar clamp to 0 or 3,
    // and INT64_MIN checks the extreme of the range.
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
        {3, 2}, {-1, 0}, {0, 0}, {2, 1}, {4, 3}, {99, 3}, {INT64_MIN, 0}};
    for (const auto &[gap, index] : cases) {
        EXPECT_EQ(bar.layoutIndex(gap), index) << gap;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
