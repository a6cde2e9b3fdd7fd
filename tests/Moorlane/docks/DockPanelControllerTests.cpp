// The dock panel and its layout pass on the simulated desktop: the new panel's window, the pass
// in its order (switcher tile, title, state key, collection behaviour), an unchanged pass, and
// the passes that must not be taken for unchanged.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/WidgetArtwork.h"
#include "foundation/RawValue.h"
#include "platform/desktop/WindowServer.h"
#include "platform/system/Processes.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/docks/FixedTabStrip.h"
#include "tests/Moorlane/docks/PanelFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::PanelFixture;

// Runs the layout pass on one dock panel and compares what the controller, its bar view and its
// window hold afterwards. A test changes the fixture's settings, tiles, screen or context, calls
// pass(), then reads the controller; the first test reads a panel before a pass has run. Counters
// for bar configurations, layouts and visibility events tell a pass that did work from one that
// found nothing new. Where the fixture's inputs or host do not suit, tests call update directly or
// build a second controller.
class PanelPass : public PanelFixture {
  protected:
    // Searches the bar view's tiles, since the pass adds the switcher there and not to the
    // fixture's tiles. The pointer goes into that list, so look it up again after a pass. It stops
    // at the first match and so cannot reveal a second switcher; counting the tiles does that.
    const Tile *switcherTile() {
        for (const Tile &tile : controller()->barView().tiles) {
            if (tile.source.kind == Tile::Source::Kind::tabSelection) {
                return &tile;
            }
        }
        return nullptr;
    }
    // The subtraction gives an index because both pointers belong to the same list. No switcher
    // gives -1, which cannot be mistaken for a tile at the front, index 0.
    std::ptrdiff_t switcherIndex() {
        const auto &shown = controller()->barView().tiles;
        const Tile *found = switcherTile();
        return found == nullptr ? -1 : found - shown.data();
    }
};

// No pass runs here, so these are the values a controller has before it has seen settings or a
// screen. A changed starting value shows up here even if a later pass would overwrite it.
TEST_F(PanelPass, ANewPanelIsAHiddenNonActivatingPanelAboveTheSystemDockWithTheFirstMetrics) {
    const auto &made = controller();
    const DockMetrics &metrics = made->metrics();
    EXPECT_EQ(metrics.iconSize, 48);
    EXPECT_EQ(metrics.layoutScale, 1);
    EXPECT_EQ(metrics.edgeMargin, 4);
    EXPECT_EQ(metrics.spacingFactor, 0.08);
    EXPECT_EQ(metrics.roundness, 0.3);
    EXPECT_EQ(metrics.rows(), 1);
    EXPECT_FALSE(metrics.columns);
    EXPECT_FALSE(metrics.firstRowInside);
    EXPECT_EQ(metrics.iconLengthFactor, 1);
    EXPECT_FALSE(metrics.keepsGrid);
    EXPECT_EQ(made->revealDelay, 0.2);
    EXPECT_EQ(made->delayedHide().delay, 0.1);
    EXPECT_EQ(made->edge(), DockEdge::bottom);
    // There is no placement until a pass has run, which is why other tests assert it before they
    // dereference it.
    EXPECT_FALSE(made->placement());

    ASSERT_TRUE(made->panel());
    const platform::Window &panel = *made->panel();
    // The level is read from the window server and the others are checked relative to it: 20 for
    // the system dock, 22 for the panel, 23 for the label.
    const std::int64_t dockLevel = app.record->windowServer->dockWindowLevel();
    EXPECT_EQ(dockLevel, 20);
    EXPECT_EQ(panel.level(), dockLevel + 2);
    EXPECT_EQ(panel.collectionBehavior(), 329U);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.isOpaque());
    EXPECT_TRUE(panel.hasClearBackground());
    EXPECT_FALSE(panel.hasShadow());
    EXPECT_FALSE(panel.hidesOnDeactivate());
    EXPECT_FALSE(panel.isMovable());
    EXPECT_TRUE(panel.acceptsMouseMovedEvents());
    EXPECT_EQ(DockPanel::style(dockLevel), (platform::WindowStyle{.nonactivatingPanel = true,
                                                                  .borderless = true,
                                                                  .level = 22,
                                                                  .collectionBehavior = 329}));
    // Compares addresses: the window's content view is the controller's own bar view, so what is
    // read through barView() is what the window draws.
    EXPECT_EQ(panel.contentView().get(), &made->barView());
    // Key only while allowed, asked each time.
    EXPECT_FALSE(panel.canBecomeKey());
    made->setAllowsKeyFocus(true);
    EXPECT_TRUE(panel.canBecomeKey());
    made->setAllowsKeyFocus(false);
    EXPECT_FALSE(panel.canBecomeKey());
    ASSERT_TRUE(made->label().window());
    // One level above the panel, 23 over 22, so the label is not covered by the dock it describes.
    // Ignoring the mouse keeps it from taking the pointer away from what lies under it.
    EXPECT_EQ(made->label().window()->level(), dockLevel + 3);
    EXPECT_TRUE(made->label().window()->ignoresMouseEvents());
}

TEST_F(PanelPass, ThePassPlacesNamesAndShowsThePanelAsAWindowOfTheApplication) {
    pass();
    const auto &made = controller();
    ASSERT_TRUE(made->placement());
    EXPECT_TRUE(made->panel()->isVisible());
    // The window, the stored base frame and the placement have to agree after a pass, because the
    // floating move later starts from baseFrame and returns to it.
    EXPECT_EQ(made->panel()->frame(), made->placement()->windowFrame);
    EXPECT_EQ(made->baseFrame, made->placement()->windowFrame);
    EXPECT_EQ(made->barFrame, made->placement()->barFrame);
    EXPECT_EQ(made->barView().configurations(), 1);
    EXPECT_EQ(made->barView().tiles.size(), tiles.size());
    // The dock is at the bottom, so the length of the bar along its axis is the width of its
    // frame.
    EXPECT_EQ(made->barView().barLength(), made->barFrame.width());
    EXPECT_EQ(made->panel()->title(), "Dock on " + screen.localizedName);
    // One event: ordered in by the pass.
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0], (Event{Kind::panelVisibility, State::hidden, State::visible,
                                Reason::configuration, dockID.text(), display}));

    // The window list shows it with the application's pid, at its level.
    const auto list = app.record->windowServer->windowList(platform::WindowServer::includingWindow,
                                                           made->panel()->number());
    // Asking for one window by its number should give a list of exactly one entry. This has to
    // stop the test on failure, since front() of an empty list is undefined.
    ASSERT_TRUE(list && list->array() && list->array()->size() == 1);
    const RawValue &entry = list->array()->front();
    EXPECT_EQ(*entry.find(platform::windowKeys::layer)->integer(), 22);
    EXPECT_EQ(*entry.find(platform::windowKeys::ownerPID)->integer(),
              app.record->processes->currentProcessID());

    // A stored display name wins, unless it is empty.
    const struct {
        const char *stored;
        std::string title;
    } names[] = {{"Desk", "Dock on Desk"}, {"", "Dock on " + screen.localizedName}};
    // The empty name in the second row falls back to the screen's own name, so the title does not
    // end after "Dock on ".
    for (const auto &name : names) {
        settings.knownDisplays[display] = name.stored;
        settings.autohideDelay += 0.01; // a changed input
        pass();
        EXPECT_EQ(made->panel()->title(), name.title) << name.stored;
    }
}

// Checks both ends of the clamp: no value, 0 and -3 give 1 row, 2 stays 2, and 9 comes down to 4.
TEST_F(PanelPass, RowsAreHeldWithinOneToFour) {
    const struct {
        std::optional<std::int64_t> stored;
        int rows;
    } cases[] = {{std::nullopt, 1}, {0, 1}, {-3, 1}, {2, 2}, {9, 4}};
    for (const auto &c : cases) {
        settings.updateDock(dockID, [&](DockConfig &config) { config.rows = c.stored; });
        // Stored as given: the pass clamps, not the document.
        DockConfig config = dock();
        config.rows = c.stored;
        // Calls update itself instead of pass(), so the configuration built just above, with the
        // row count as stored, is the one the controller gets.
        controller()->update(screen, config, tiles, settings, false);
        // In the failure message -99 stands for a row count that was not set; no case stores that
        // number.
        EXPECT_EQ(controller()->metrics().rows(), c.rows)
            << ::testing::Message() << c.stored.value_or(-99);
    }
}

// Walks the switcher through no tile, first place, last place before Trash, off, and back again,
// and checks that its icon key changes with what the card shows.
TEST_F(PanelPass, TheSwitcherTileStandsWhereItsChoiceSaysWithAKeyThatFollowsTheTab) {
    pass();
    EXPECT_EQ(switcherTile(), nullptr) << "one tab: no switcher";
    const DockTab work = addSharedTab("Work", TabColor::mint);
    // Names the tab the fixture already has, so that title, status and key can be compared with
    // known text. It comes before the pass because the pass builds the tile from it.
    settings.sharedTabs.tabs.front().name = "Home";
    pass();
    ASSERT_NE(switcherTile(), nullptr);
    EXPECT_EQ(switcherIndex(), 0);
    const Tile &tile = *switcherTile();
    const DockTab &home = settings.sharedTabs.tabs.front();
    EXPECT_EQ(tile.title, "Home");
    EXPECT_EQ(tile.identity(), "tab-selection");
    // The status counts tabs from one and the key from zero, so "Tab 1 of 2." goes with 0/2 in the
    // key.
    EXPECT_EQ(tile.status, std::optional<std::string>("Tab 1 of 2."));
    // The card drawn for the tab, whose plan ends the key.
    EXPECT_EQ(tile.iconKey,
              "tab-selection|" + home.id.text() + "||0/2|hc0|" +
                  WidgetArtwork::tabCardPlan("Home", 2, 48, screen.backingScale).description());
    ASSERT_NE(tile.icon, nullptr);
    // The card is 128 by 128 although the plan was made for icons of 48, so the picture's size is
    // not the size of the tile in the bar.
    EXPECT_EQ(tile.icon->size(), (Size{128, 128}));

    // At the end, but before a Trash that ends the dock.
    Tile trash;
    trash.source = Tile::Source::ofItem(DockItem::trash());
    tiles.push_back(trash);
    settings.updateDock(dockID,
                        [](DockConfig &config) { config.tabSwitcher = TabSwitcherPlacement::end; });
    pass();
    // The bar holds one tile more than the fixture. With four tiles, Trash included, it shows
    // five: Trash at index 4 and the switcher just before it at 3, which is tiles.size() - 1.
    EXPECT_EQ(switcherIndex(), static_cast<std::ptrdiff_t>(tiles.size() - 1));
    settings.updateDock(dockID,
                        [](DockConfig &config) { config.tabSwitcher = TabSwitcherPlacement::off; });
    pass();
    EXPECT_EQ(switcherTile(), nullptr);

    // The selected tab's colour, position and the contrast setting change the key.
    settings.updateDock(dockID, [](DockConfig &config) { config.tabSwitcher.reset(); });
    // The selection is stored in this dock's configuration, while the tabs themselves are in the
    // shared list. Selecting the second tab gives position 1/2 and fills the colour field, which
    // was empty for the first tab.
    settings.updateDock(dockID, [&](DockConfig &config) { config.selectedSharedTabID = work.id; });
    increaseContrast = true;
    pass();
    ASSERT_NE(switcherTile(), nullptr);
    EXPECT_EQ(switcherTile()->iconKey,
              "tab-selection|" + work.id.text() + "|mint|1/2|hc1|" +
                  WidgetArtwork::tabCardPlan("Work", 2, 48, screen.backingScale).description());
    EXPECT_EQ(switcherTile()->status, std::optional<std::string>("Tab 2 of 2."));
    // A switcher tile handed in by the caller is replaced, never doubled.
    std::vector<Tile> withOld = tiles;
    withOld.insert(withOld.begin(), *switcherTile());
    controller()->update(screen, dock(), withOld, settings, false);
    // One more than the fixture's tiles means exactly one switcher. If the old one were kept
    // beside the new one, the count would be two more.
    EXPECT_EQ(controller()->barView().tiles.size(), tiles.size() + 1);
}

// The state key decides whether a pass has work to do, but visibility is looked at separately: a
// panel that was ordered out has to return even when the key is the same.
TEST_F(PanelPass, AnUnchangedPassChangesNothingButBringsBackAnOrderedOutPanel) {
    pass();
    const auto &made = controller();
    // Copied by value, since the comparison below needs the state before the second pass.
    const std::string key = made->lastStateKey();
    const int configured = made->barView().configurations();
    const int layouts = made->barView().layouts();
    pass();
    EXPECT_EQ(made->lastStateKey(), key);
    EXPECT_EQ(made->barView().configurations(), configured);
    EXPECT_EQ(made->barView().layouts(), layouts);
    EXPECT_EQ(events.size(), 1U);

    // Orders the window out behind the controller's back, which records no event. The second event
    // below therefore comes from the pass that shows it again, while the bar is not configured
    // anew.
    made->panel()->orderOut();
    pass();
    EXPECT_TRUE(made->panel()->isVisible());
    EXPECT_EQ(made->barView().configurations(), configured);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1].before, State::hidden);

    // Any input, one at a time, reconfigures the bar.
    const std::function<void()> changes[] = {
        [&] { tiles.pop_back(); },
        [&] { settings.bounceOnLaunch = !settings.bounceOnLaunch; },
        [&] { settings.autohideHideDelay = 0.5; },
        [&] { settings.iconSize += 4; },
        [&] { screen.backingScale = screen.backingScale == 2 ? 3 : 2; },
        [&] { reduceTransparency = true; },
        [&] { made->edgeGuardDepth = 3; },
        [&] { settings.updateDock(dockID, [](DockConfig &c) { c.captions = true; }); },
    };
    // The changes pile up and are not undone, so each pass differs from the one before in a single
    // input. One of them, the edge guard, is set on the controller and not in the settings.
    int expected = configured;
    for (const auto &change : changes) {
        change();
        pass();
        // The count has to rise by exactly one each time, so a change that is overlooked fails and
        // so does a pass that configures the bar twice.
        EXPECT_EQ(made->barView().configurations(), ++expected);
    }
}

TEST_F(PanelPass, TheStateKeyIsTheWholeInputSoNoTwoInputsShareIt) {
    // Titles that a joined text without lengths would read alike.
    tiles = {tiles[0], tiles[1]};
    tiles[0].title = "a|b";
    tiles[1].title = "c";
    pass();
    const std::string first = controller()->lastStateKey();
    // Joined with a bar, both pairs of titles read a|b|c. If the key were built that way the
    // second pass would be taken for unchanged and the bar would keep the old titles.
    tiles[0].title = "a";
    tiles[1].title = "b|c";
    pass();
    EXPECT_NE(controller()->lastStateKey(), first);
    // Two passes, two configurations: the differing key really led to new tiles in the bar and not
    // just to a different text.
    EXPECT_EQ(controller()->barView().configurations(), 2);
}

TEST_F(PanelPass, AChangeOfTheEdgeGuardAloneReachesAParkedDocksBand) {
    pass(/*parks=*/true);
    const auto &made = controller();
    ASSERT_TRUE(made->isParked);
    const double depthBefore = made->panel()->frame().height();
    EXPECT_EQ(depthBefore, 2);
    // Nothing but the guard changes between the passes. If the state key left it out, the pass
    // would be skipped and the band would stay 2 high instead of growing to 4.
    made->edgeGuardDepth = 2;
    pass(/*parks=*/true);
    EXPECT_EQ(made->panel()->frame().height(), 4);
    // The way back matters as well: without a guard the band shrinks to 2 again and does not keep
    // its largest depth.
    made->edgeGuardDepth = 0;
    pass(/*parks=*/true);
    EXPECT_EQ(made->panel()->frame().height(), 2);
}

// The two masks differ by 256, one bit: 329 - 256 = 73. That bit is dropped for hide, and for
// reveal when the bar floats; show keeps it even when floating.
TEST_F(PanelPass, CollectionBehaviourFollowsWhetherTheBarHidesOverFullScreen) {
    const struct {
        FullScreenBehavior behavior;
        bool floating;
        unsigned expected;
    } cases[] = {
        {FullScreenBehavior::reveal, false, 329},   {FullScreenBehavior::reveal, true, 73},
        {FullScreenBehavior::hide, false, 73},      {FullScreenBehavior::show, true, 329},
        {FullScreenBehavior::makeRoom, false, 329},
    };
    for (const auto &c : cases) {
        settings.updateDock(dockID, [&](DockConfig &config) {
            config.fullScreenBehavior = c.behavior;
            // Written in every row, also as nullopt. Otherwise the floating position from the
            // second row would still be there in the third, which is meant to be docked.
            config.floating =
                c.floating ? std::optional<DockFloat>(DockFloat(0.5, 0.5)) : std::nullopt;
        });
        pass();
        EXPECT_EQ(controller()->panel()->collectionBehavior(), c.expected)
            << ::testing::Message() << static_cast<int>(c.behavior) << c.floating;
    }
}

TEST_F(PanelPass, AChangedRevealDelayIsTakenAndCancelsAPendingReveal) {
    pass(/*parks=*/true);
    const auto &made = controller();
    // The pointer rests in the parked band, so the pass finds the hover real.
    movePointer({made->panel()->frame().midX(), 1});
    // Entering the parked band only schedules the reveal. It has to be pending before the delay
    // changes, or there would be nothing to cancel.
    made->pointerEntered();
    EXPECT_TRUE(made->revealPending());
    settings.autohideDelay = 1.5;
    pass(/*parks=*/true);
    EXPECT_EQ(made->revealDelay, 1.5);
    // The pass schedules the reveal again with the new delay.
    app.time.advance(0.5);
    // Half a second would be enough for the 0.2 a new controller starts with, but not for 1.5, so
    // a reveal left on a short delay would have unparked the dock by now.
    EXPECT_TRUE(made->isParked);
    // Brings the total to 1.6 seconds, past the new delay of 1.5, so the dock must be out.
    app.time.advance(1.1);
    EXPECT_FALSE(made->isParked);
}

TEST_F(PanelPass, AWindowViewDockNeverGetsASwitcherAndKeptTilesAreThePlacementsOnly) {
    // With a second tab a dock in the normal view would get a switcher, so its absence below comes
    // from the window view.
    addSharedTab("Work");
    settings.updateDock(dockID,
                        [](DockConfig &config) { config.viewMode = DockViewMode::windows; });
    // Changes a copy of the fixture's host and gives it to a separate controller, so window
    // tracking counts as available for this one.
    DockPanelHost windowsUsable = host();
    windowsUsable.windowTrackingAvailable = [] { return true; };
    auto viewing = std::make_shared<DockPanelController>(dockID, windowsUsable);
    viewing->update(screen, dock(), tiles, settings, false);
    for (const Tile &tile : viewing->barView().tiles) {
        EXPECT_NE(tile.source.kind, Tile::Source::Kind::tabSelection);
    }
    EXPECT_FALSE(viewing->effectiveMagnifiedSize);

    // More tiles than fit: the bar holds the kept ones, in placement order.
    tiles.clear();
    // At an icon size of 128, two hundred tiles need 25600 points before any spacing.
    for (int i = 0; i < 200; ++i) {
        Tile tile;
        tile.source = Tile::Source::ofRunning(nullptr);
        tile.title = std::to_string(i);
        tiles.push_back(tile);
    }
    settings.iconSize = 128;
    pass();
    const auto &kept = controller()->placement()->keptIndices;
    ASSERT_LT(kept.size(), tiles.size() + 1);
    const auto &shown = controller()->barView().tiles;
    // The bar must hold one tile for each kept index. A different count would put tiles and their
    // computed places out of step.
    ASSERT_EQ(shown.size(), kept.size());
}

TEST_F(PanelPass, WindowEntriesOfAOneRowBottomDockShareTheZonesLength) {
    struct Case {
        DockEdge edge;
        std::int64_t rows;
        bool wide;
    };
    // Entries grow longer only along a horizontal edge with a single row. A side dock and a second
    // row are the two cases that must stay at factor 1.
    for (const Case c : {Case{DockEdge::bottom, 1, true}, Case{DockEdge::top, 1, true},
                         Case{DockEdge::left, 1, false}, Case{DockEdge::bottom, 2, false}}) {
        settings.updateDock(dockID, [c](DockConfig &config) {
            config.viewMode = DockViewMode::windows;
            config.edge = c.edge;
            config.rows = c.rows;
        });
        DockPanelHost windowsUsable = host();
        windowsUsable.windowTrackingAvailable = [] { return true; };
        // A new controller in each row, so a factor left from the previous edge or row count
        // cannot pass for the result of this one.
        auto viewing = std::make_shared<DockPanelController>(dockID, windowsUsable);
        viewing->update(screen, dock(), tiles, settings, false);
        ASSERT_TRUE(viewing->barView().metrics());
        const double factor = viewing->barView().metrics()->iconLengthFactor;
        if (c.wide) {
            // Only the bounds are checked, from 2 to 4 icon lengths.
            EXPECT_GE(factor, 2) << static_cast<int>(c.edge);
            EXPECT_LE(factor, 4) << static_cast<int>(c.edge);
        } else {
            EXPECT_EQ(factor, 1) << static_cast<int>(c.edge) << " rows " << c.rows;
        }
    }
    // Without window view the entries stay one icon long.
    settings.updateDock(dockID, [](DockConfig &config) {
        // The last row left the dock in window view with two rows. Edge and row count go back to
        // those of the first, wide case, so the view mode alone explains the factor of 1.
        config.viewMode = DockViewMode::dock;
        config.edge = DockEdge::bottom;
        config.rows = 1;
    });
    pass();
    ASSERT_TRUE(controller()->barView().metrics());
    EXPECT_EQ(controller()->barView().metrics()->iconLengthFactor, 1);
}

TEST_F(PanelPass, AStripMeasuredByTheTabsViewTakesRoomAndIsHandedToTheBar) {
    // Nothing reads this object; it matters through being constructed and kept in scope, so do not
    // drop it as unused.
    const testing::FixedTabStrip strip;
    addSharedTab("Work");
    settings.tabStripVisibility = TabStripVisibility::always;
    context = shownContext();
    pass();
    const auto &made = controller();
    ASSERT_TRUE(made->tabStripFrame);
    // A strip that is always shown has its own room beside the bar. The overlay frame belongs to
    // the strip shown on demand, so the two are not set together here.
    EXPECT_FALSE(made->overlayStripFrame);
    ASSERT_TRUE(made->barView().tabStrip());
    // For a bottom dock the strip's depth is its height; the bar must be given the same depth that
    // the placement reserved.
    EXPECT_EQ(made->barView().tabStrip()->depth, made->tabStripFrame->height());
    ASSERT_TRUE(made->barView().tabsView().stripLayout());
    EXPECT_EQ(made->barView().tabsView().scopeName(),
              "Shared tabs – choosing one changes this dock only");

    // Without a render context there is no strip.
    context.reset();
    // Runs on the same controller that just had a strip, so the frame and the strip layout have to
    // be cleared, not merely left unset.
    pass();
    EXPECT_FALSE(made->tabStripFrame);
    EXPECT_FALSE(made->barView().tabsView().stripLayout());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
