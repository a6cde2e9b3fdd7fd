// A weather tile clicked on a running manager's bottom dock through the simulated pointer: the
// information popover opens above the tile inside the visible frame, holds the dock revealed,
// and closes on a click outside it. A calendar tile's month view refits as months change their
// number of weeks; a file dropped on the shelf's popover joins the shelf.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/widgets/popovers/DockCalendarPopover.h"
#include "Moorlane/widgets/popovers/DockInformationPopover.h"
#include "foundation/Time.h"
#include "platform/desktop/Screens.h"
#include "platform/sim/Input.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Starts a manager whose shown tab holds one app and three widgets with known ids. Tests find a
// tile on the screen by its item's id, click it with the simulated pointer and examine the popover
// that opens. Time is simulated, so opening, closing and resizing happen when a test advances it
// or runs it until idle.
class InformationPopoverOnDock : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        const ContentContext shown = manager->contentContext(dock);
        // The location is set before the item is copied into the tab below; set later, it would
        // not reach the dock.
        weather.weatherLocation = DockWeatherLocation{"Oslo", 59.91, 10.75};
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            // Without magnification the tiles do not grow under the pointer, so a rectangle read
            // before the move still fits at the click.
            s.magnification = false;
            for (DockTab &tab : s.sharedTabs.tabs) {
                if (tab.id == shown.tabID) {
                    tab.layout.items = {DockItem::app("/opt/Mail.app", "com.example.mail"), weather,
                                        shelf, calendar};
                    ++tab.contentRevision;
                }
            }
        }));
        // Lets the dock take up the new items before a test reads tile positions.
        app.time.advance(0.5);
    }
    DockPanelController &panel() { return *manager->controller(dock); }
    // A tile and its rectangle share an index. The rectangle goes from the bar's coordinates to
    // the window's, which is what the null target means, and its origin then to the screen's; the
    // size stays as it is.
    Rect tileOnScreen(const Uuid &itemID) {
        DockBarView &bar = panel().barView();
        const auto found = std::find_if(bar.tiles.begin(), bar.tiles.end(), [&](const Tile &t) {
            // Tiles that do not come from an item have no id, so the pointer is checked before it
            // is followed.
            return t.source.itemID() != nullptr && *t.source.itemID() == itemID;
        });
        EXPECT_NE(found, bar.tiles.end());
        const Rect rect =
            bar.tileViewRects().at(static_cast<std::size_t>(found - bar.tiles.begin()));
        const Rect inWindow = bar.convertToView(rect, nullptr);
        return {panel().panel()->convertToScreen(inWindow.origin), inWindow.size};
    }
    // Clicks the middle of the tile and gives the popover it opened, if any.
    std::shared_ptr<DockInformationPopover> clickTile(const Rect &tile) {
        // The click acts on whatever lies under the pointer, so the pointer moves there first. The
        // result is null when no popover opened or when it is of another type.
        input.moveTo({tile.midX(), tile.midY()});
        input.click();
        app.time.runUntilIdle();
        return std::dynamic_pointer_cast<DockInformationPopover>(manager->popovers().current());
    }
    // Counts the holds with this reason instead of asking whether there is one, so a hold taken
    // twice or left behind shows up.
    std::size_t informationHolds() {
        return static_cast<std::size_t>(
            std::count_if(panel().extraHolds.begin(), panel().extraHolds.end(),
                          [](const auto &hold) { return hold.second == "information"; }));
    }

    platform::sim::Input input{*app.record, *app.desktop};
    // Looks the tile up anew on each call and returns a reference into the bar's list, so call it
    // again after the dock has changed. It throws because a reference has no empty value to
    // return.
    const Tile &tileOf(const Uuid &itemID) {
        for (const Tile &tile : panel().barView().tiles) {
            if (tile.source.itemID() != nullptr && *tile.source.itemID() == itemID) {
                return tile;
            }
        }
        throw std::logic_error("no such tile");
    }

    // The items are members so that tests can use their ids to find the tiles made from them.
    DockItem weather = DockItem::widgetItem(DockWidget::weather);
    DockItem shelf = DockItem::widgetItem(DockWidget::shelf);
    DockItem calendar = DockItem::widgetItem(DockWidget::calendar);
    Uuid dock;
};

TEST_F(InformationPopoverOnDock, AWeatherTileOpensItsPopoverAboveTheTileUntilAClickOutside) {
    const Rect tile = tileOnScreen(weather.id);
    const auto popover = clickTile(tile);
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->accessibilityLabel(), "Dock information");
    const Rect frame = popover->panel().window().frame();
    const Rect visible = app.record->screens->screens().front().visibleFrame;
    EXPECT_GE(frame.minY(), tile.maxY() + DockInformationPopover::gap);
    // The popover is centred over the tile unless that would push it past the visible frame. With
    // a left edge at 0 and a width of 320, a tile centred at 100 would give a popover centred at
    // 160.
    EXPECT_NEAR(frame.midX(),
                std::clamp(tile.midX(), visible.minX() + frame.width() / 2,
                           visible.maxX() - frame.width() / 2),
                1e-9);
    EXPECT_GE(frame.minX(), visible.minX());
    EXPECT_LE(frame.maxX(), visible.maxX());
    EXPECT_LE(frame.maxY(), visible.maxY());
    EXPECT_GE(frame.width(), DockInformationPopover::minimumWidth);
    EXPECT_EQ(informationHolds(), 1u);
    EXPECT_TRUE(panel().barView().popoverOpen);

    // The weather view is in the panel, and its consent request is what it shows.
    EXPECT_NE(popover->host().host().find(ui::Query::text("Oslo")), nullptr);

    // A point near the top of the screen, away from both the popover and the bottom dock, so the
    // click counts as outside.
    input.moveTo({visible.midX(), visible.maxY() - 20});
    input.click();
    app.time.runUntilIdle();
    EXPECT_FALSE(manager->popovers().current());
    EXPECT_EQ(informationHolds(), 0u);
    EXPECT_FALSE(panel().barView().popoverOpen);
}

TEST_F(InformationPopoverOnDock, AFileDroppedOnTheShelfPopoverJoinsTheShelfAndItsTile) {
    const Path report = app.temp.write("home/Documents/report.txt", "r");
    const Rect tile = tileOnScreen(shelf.id);
    const auto popover = clickTile(tile);
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->accessibilityLabel(), "Shelf");
    const Rect frame = popover->panel().window().frame();

    // The drag begins beyond the popover's frame and then moves in, so the popover sees it enter
    // before the drop.
    input.moveTo({frame.maxX() + 300, frame.maxY() + 100});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(report.native()))}, 812);
    input.moveTo({frame.midX(), frame.midY()});
    input.up();
    app.time.advance(0.5);
    app.time.runUntilIdle();
    // The shelf tile's face shows the number of files held. The tile is looked up after the drop,
    // so this is the new face.
    EXPECT_EQ(tileOf(shelf.id).widgetFace->value, "1");
    EXPECT_NE(popover->host().host().find(ui::Query::label("report.txt")), nullptr);
    EXPECT_TRUE(manager->popovers().current()) << "a drop is no click outside";
}

TEST_F(InformationPopoverOnDock, ACalendarTileShowsTheMonthAndRefitsToItsWeeks) {
    const Rect tile = tileOnScreen(calendar.id);
    const auto popover = clickTile(tile);
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->accessibilityLabel(), "Dock information");
    ui::Host &view = popover->host().host();
    EXPECT_NE(view.find(ui::Query::text("January 2026")), nullptr) << "the clock's month";

    // February 2026 and March 2026 differ by a week in a week from Sunday or from Monday.
    const WidgetLocale shown = PopoverTime::system().locale();
    // Adding 6 before the integer division rounds up. March 2026 starts on a Sunday: weeks from
    // Sunday need 31 cells, giving 5 rows, and weeks from Monday need 6 + 31 = 37, giving 6.
    const auto weeks = [&shown](const char *iso) {
        return static_cast<double>(
            (DockCalendarPopover::days(*parseISO8601UTC(iso), shown).size() + 6) / 7);
    };
    std::vector<Rect> frames;
    for (const char *title : {"February 2026", "March 2026"}) {
        ASSERT_TRUE(view.click(ui::Query::label("Next month")));
        app.time.runUntilIdle();
        EXPECT_NE(view.find(ui::Query::text(title)), nullptr);
        frames.push_back(popover->panel().window().frame());
        // The lower edge stays at the same gap above the tile, so a longer month grows upwards.
        EXPECT_EQ(frames.back().minY(), tile.maxY() + DockInformationPopover::gap) << title;
        EXPECT_EQ(frames.back().height(), view.fittingSize({.width = 320}).height) << title;
    }
    // A row of days adds 28 + 9 = 37 to the height, so one more week makes the frame 37 taller.
    EXPECT_EQ(frames[1].height() - frames[0].height(),
              (weeks("2026-03-01T00:00:00Z") - weeks("2026-02-01T00:00:00Z")) * (28 + 9));
    // Keeps the comparison above from passing with zero on both sides.
    EXPECT_NE(frames[1].height(), frames[0].height());
    // Changing the month resizes the open popover without taking a second hold on the dock.
    EXPECT_EQ(informationHolds(), 1u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
