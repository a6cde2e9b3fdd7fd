// The dock panels under the simulated pointer: a parked dock revealed by the pointer resting at
// its edge and parked again when it leaves, and clicks routed by the window server, which hands
// the panel only the pointer regions it draws and sends the rest to the desktop beneath.
#include "Moorlane/docks/DockPanelController.h"
#include "platform/input/EventMonitors.h"
#include "platform/sim/Input.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/docks/FixedTabStrip.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::PanelFixture;
using platform::EventType;

class PanelInput : public PanelFixture {
  protected:
    // A permanent strip beside the bar, so that the panel has parts that let clicks through.
    void withStrip() {
        // Unmagnified: a hovered panel keeps its resting frame and the parts that let clicks
        // through.
        settings.magnification = false;
        strip_.emplace();
        addSharedTab("Work");
        settings.tabStripVisibility = TabStripVisibility::always;
        context = shownContext();
    }

    platform::CairoDrawingInstalled drawing;
    platform::sim::Input input{*app.record, *app.desktop};
    std::optional<testing::FixedTabStrip> strip_;
};

TEST_F(PanelInput, APointerRestingAtTheEdgeRevealsTheDockAndLeavingParksIt) {
    pass(/*parks=*/true);
    const auto &made = controller();
    ASSERT_TRUE(made->isParked);
    const Rect band = made->panel()->frame();
    EXPECT_EQ(band.height(), 2);

    // Passing along the edge without resting: no reveal.
    input.moveTo({band.midX(), 1});
    EXPECT_TRUE(made->pointerInside);
    app.time.advance(0.1);
    input.moveTo({band.midX(), 300});
    EXPECT_FALSE(made->pointerInside);
    app.time.advance(1);
    EXPECT_TRUE(made->isParked);

    // Resting for the reveal delay.
    input.moveTo({band.midX(), 1});
    app.time.advance(0.21);
    EXPECT_FALSE(made->isParked);
    EXPECT_EQ(made->panel()->frame(), made->baseFrame);
    app.time.advance(1);
    // Up over the bar, and away: parked after the hide delay and the slide.
    input.moveTo({made->barFrame.midX(), made->barFrame.midY()});
    EXPECT_TRUE(made->pointerInside);
    input.moveTo({made->barFrame.midX(), 500});
    EXPECT_FALSE(made->pointerInside);
    app.time.advance(0.1 + DockBarView::slideSeconds + 0.01);
    EXPECT_TRUE(made->isParked);
}

TEST_F(PanelInput, ClicksReachThePanelOnlyWhereItTakesThePointerAndTheDesktopElsewhere) {
    withStrip();
    pass();
    const auto &made = controller();
    ASSERT_TRUE(made->pointerRegions());
    std::vector<const platform::Window *> local;
    std::vector<Point> global;
    auto localMonitor = app.record->monitors->addLocal(
        EventType::leftDown, [&](const platform::Event &event) -> std::optional<platform::Event> {
            local.push_back(event.window);
            return event;
        });
    auto globalMonitor = app.record->monitors->addGlobal(
        EventType::leftDown,
        [&](const platform::Event &event) { global.push_back(event.screenLocation); });
    ASSERT_TRUE(localMonitor && globalMonitor);

    // On the bar: the panel.
    input.moveTo({made->barFrame.midX(), made->barFrame.midY()});
    input.click();
    ASSERT_EQ(local.size(), 1U);
    EXPECT_EQ(local[0], made->panel().get());
    EXPECT_TRUE(global.empty());

    // On a transparent part of the panel: the desktop, which the global monitor sees.
    const std::optional<Point> through = testing::passThroughPoint(*made);
    ASSERT_TRUE(through);
    input.moveTo(*through);
    input.click();
    EXPECT_EQ(local.size(), 1U);
    ASSERT_EQ(global.size(), 1U);
    EXPECT_EQ(global[0], *through);

    // A hidden or mouse-ignoring panel never takes the pointer.
    const Point onBar{made->barFrame.midX(), made->barFrame.midY()};
    for (const auto &away : std::vector<std::function<void(bool)>>{
             [&](bool on) { made->panel()->setIgnoresMouseEvents(on); },
             [&](bool on) { on ? made->panel()->orderOut() : made->panel()->orderFrontRegardless(); },
         }) {
        away(true);
        input.moveTo(onBar);
        input.click();
        away(false);
    }
    EXPECT_EQ(local.size(), 1U);
    EXPECT_EQ(global.size(), 3U);
}

TEST_F(PanelInput, TheFirstClickOnTheDockOfAnInactiveApplicationActs) {
    pass();
    EXPECT_FALSE(app.record->windows->appIsActive());
    EXPECT_TRUE(controller()->barView().acceptsFirstMouse(platform::Event{}));
    // It stays inactive: the panel does not activate the application.
    input.moveTo({controller()->barFrame.midX(), controller()->barFrame.midY()});
    input.click();
    EXPECT_FALSE(app.record->windows->appIsActive());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
