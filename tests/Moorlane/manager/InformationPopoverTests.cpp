// A weather tile clicked on a running manager's bottom dock through the simulated pointer: the
// information popover opens above the tile inside the visible frame, holds the dock revealed,
// and closes on a click outside it.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/widgets/popovers/DockInformationPopover.h"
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

class InformationPopoverOnDock : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        const ContentContext shown = manager->contentContext(dock);
        weather.weatherLocation = DockWeatherLocation{"Oslo", 59.91, 10.75};
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.magnification = false;
            for (DockTab &tab : s.sharedTabs.tabs) {
                if (tab.id == shown.tabID) {
                    tab.layout.items = {DockItem::app("/opt/Mail.app", "com.example.mail"), weather,
                                        shelf};
                    ++tab.contentRevision;
                }
            }
        }));
        app.time.advance(0.5);
    }
    DockPanelController &panel() { return *manager->controller(dock); }
    Rect tileOnScreen(const Uuid &itemID) {
        DockBarView &bar = panel().barView();
        const auto found = std::find_if(bar.tiles.begin(), bar.tiles.end(), [&](const Tile &t) {
            return t.source.itemID() != nullptr && *t.source.itemID() == itemID;
        });
        EXPECT_NE(found, bar.tiles.end());
        const Rect rect =
            bar.tileViewRects().at(static_cast<std::size_t>(found - bar.tiles.begin()));
        const Rect inWindow = bar.convertToView(rect, nullptr);
        return {panel().panel()->convertToScreen(inWindow.origin), inWindow.size};
    }
    std::size_t informationHolds() {
        return static_cast<std::size_t>(
            std::count_if(panel().extraHolds.begin(), panel().extraHolds.end(),
                          [](const auto &hold) { return hold.second == "information"; }));
    }

    platform::sim::Input input{*app.record, *app.desktop};
    const Tile &tileOf(const Uuid &itemID) {
        for (const Tile &tile : panel().barView().tiles) {
            if (tile.source.itemID() != nullptr && *tile.source.itemID() == itemID) {
                return tile;
            }
        }
        throw std::logic_error("no such tile");
    }

    DockItem weather = DockItem::widgetItem(DockWidget::weather);
    DockItem shelf = DockItem::widgetItem(DockWidget::shelf);
    Uuid dock;
};

TEST_F(InformationPopoverOnDock, AWeatherTileOpensItsPopoverAboveTheTileUntilAClickOutside) {
    const Rect tile = tileOnScreen(weather.id);
    input.moveTo({tile.midX(), tile.midY()});
    input.click();
    app.time.runUntilIdle();

    const auto popover =
        std::dynamic_pointer_cast<DockInformationPopover>(manager->popovers().current());
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->accessibilityLabel(), "Dock information");
    const Rect frame = popover->panel().window().frame();
    const Rect visible = app.record->screens->screens().front().visibleFrame;
    EXPECT_GE(frame.minY(), tile.maxY() + DockInformationPopover::gap);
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
    input.moveTo({tile.midX(), tile.midY()});
    input.click();
    app.time.runUntilIdle();
    const auto popover =
        std::dynamic_pointer_cast<DockInformationPopover>(manager->popovers().current());
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->accessibilityLabel(), "Shelf");
    const Rect frame = popover->panel().window().frame();

    input.moveTo({frame.maxX() + 300, frame.maxY() + 100});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL(report.native()))}, 812);
    input.moveTo({frame.midX(), frame.midY()});
    input.up();
    app.time.advance(0.5);
    app.time.runUntilIdle();
    EXPECT_EQ(tileOf(shelf.id).widgetFace->value, "1");
    EXPECT_NE(popover->host().host().find(ui::Query::label("report.txt")), nullptr);
    EXPECT_TRUE(manager->popovers().current()) << "a drop is no click outside";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
