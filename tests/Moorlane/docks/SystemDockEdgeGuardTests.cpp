// The system dock's edge guard on the simulated desktop: its strip for each edge, its own
// tracking area, the pass-through check of the movement monitors, and closing.
#include "Moorlane/docks/SystemDockEdgeGuard.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class EdgeGuardTest : public ::testing::Test {
  protected:
    EdgeGuardTest() { screen.frame = {{0, 0}, {1440, 900}}; }

    std::vector<std::string> taken() { return std::exchange(log, {}); }

    SimulatedApplication app;
    platform::sim::SimulatedEventMonitors &monitors =
        static_cast<platform::sim::SimulatedEventMonitors &>(*app.record->monitors);
    platform::sim::Input input{*app.record, *app.desktop};
    platform::ScreenRecord screen;
    std::vector<std::string> log;
    SystemDockEdgeGuard guard{[this] { log.push_back("entered"); },
                              [this] { log.push_back("exited"); }};
};

using Log = std::vector<std::string>;

TEST_F(EdgeGuardTest, TheStripLiesAlongItsEdgeOneLevelAboveTheSystemDock) {
    // A second display left of and above the first: every edge from its own frame.
    const Rect frame{{-1920, 200}, {1920, 1080}};
    struct Case {
        DockEdge edge;
        Rect expected;
    };
    const Case cases[] = {
        {DockEdge::left, {{-1920, 200}, {2, 1080}}},
        {DockEdge::right, {{-2, 200}, {2, 1080}}},
        {DockEdge::bottom, {{-1920, 200}, {1920, 2}}},
        {DockEdge::top, {{-1920, 1278}, {1920, 2}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SystemDockEdgeGuard::stripFrame(frame, c.edge), c.expected)
            << ::testing::Message() << "edge " << static_cast<int>(c.edge);
    }

    platform::Window &panel = guard.panel();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.level(), app.record->windowServer->dockWindowLevel() + 1);
    EXPECT_EQ(panel.collectionBehavior(), 329u);
    EXPECT_FALSE(panel.isOpaque());
    EXPECT_FALSE(panel.hasShadow());
    EXPECT_FALSE(panel.hidesOnDeactivate());
    guard.show(screen, DockEdge::top, false);
    EXPECT_EQ(panel.frame(), (Rect{{0, 898}, {1440, 2}}));
    EXPECT_TRUE(panel.isVisible());
    // Black at 0.01 over the whole strip.
    platform::RecordingCanvas canvas;
    panel.contentView()->draw(canvas);
    const auto fills = canvas.callsOf<platform::RecordingCanvas::Fill>();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, platform::Color::black().withAlpha(0.01));
    EXPECT_EQ(fills[0].path, platform::BezierPath::rect({{0, 0}, {1440, 2}}));
}

TEST_F(EdgeGuardTest, ItsTrackingAreaReportsWhileItTakesThePointer) {
    guard.show(screen, DockEdge::left, false);
    EXPECT_EQ(guard.monitorCount(), 2u);
    input.moveTo({1, 400});
    EXPECT_EQ(taken(), Log{"entered"});
    input.moveTo({0, 500});
    input.moveTo({1.5, 10});
    EXPECT_EQ(taken(), Log{});
    input.moveTo({2, 500});
    EXPECT_EQ(taken(), Log{"exited"});
    // The monitors leave it to the tracking area: a move outside does nothing.
    guard.pointerMoved({1, 400});
    EXPECT_EQ(taken(), Log{});

    // Switched to pass-through, the same guard lets the monitors decide.
    guard.show(screen, DockEdge::left, true);
    EXPECT_EQ(guard.monitorCount(), 2u);
    EXPECT_EQ(monitors.globalCount() + monitors.localCount(), 2u);
    input.moveTo({1, 400});
    EXPECT_EQ(taken(), Log{"entered"});
    EXPECT_EQ(app.record->windows->windowAt({1, 400}), nullptr) << "the pointer passes through";
}

TEST_F(EdgeGuardTest, PassingThroughItComparesThePointerWithItsClosedFrame) {
    // A pointer already on the edge is reported once, while showing.
    input.moveTo({0, 450});
    guard.show(screen, DockEdge::left, true);
    EXPECT_EQ(taken(), Log{"entered"});
    struct Step {
        Point at;
        bool inside;
    };
    // Boundaries count as inside: x 0 and 2, y 0 and 900.
    const Step steps[] = {{{1, 100}, true},    {{2, 900}, true},  {{0, 0}, true},
                          {{2.5, 450}, false}, {{3, 450}, false}, {{2, 0}, true},
                          {{0, 901}, false}};
    for (const Step &step : steps) {
        input.moveTo(step.at);
        EXPECT_EQ(guard.isInside(), step.inside)
            << ::testing::Message() << step.at.x << "," << step.at.y;
    }
    EXPECT_EQ(taken(), (Log{"exited", "entered", "exited"}));

    // Showing again on the same edge changes neither frame nor monitors.
    const Rect frame = guard.panel().frame();
    guard.show(screen, DockEdge::left, true);
    EXPECT_EQ(guard.panel().frame(), frame);
    EXPECT_EQ(monitors.globalCount() + monitors.localCount(), 2u);

    // Closing while inside reports the exit once; showing again with the pointer there enters.
    input.moveTo({1, 450});
    taken();
    guard.close();
    guard.close();
    EXPECT_EQ(taken(), Log{"exited"});
    EXPECT_EQ(monitors.globalCount() + monitors.localCount(), 0u);
    EXPECT_FALSE(guard.panel().isVisible());
    guard.show(screen, DockEdge::left, true);
    EXPECT_EQ(taken(), Log{"entered"});
}

TEST_F(EdgeGuardTest, AGuardReleasedWhileShownTakesItsMonitorsAndStripAlong) {
    const std::size_t before = app.record->windows->orderedWindows().size();
    {
        SystemDockEdgeGuard shown([] {}, [] {});
        shown.show(screen, DockEdge::right, true);
        EXPECT_EQ(monitors.globalCount() + monitors.localCount(), 2u);
        EXPECT_EQ(app.record->windows->orderedWindows().size(), before + 1);
    }
    EXPECT_EQ(monitors.globalCount() + monitors.localCount(), 0u);
    EXPECT_EQ(app.record->windows->orderedWindows().size(), before);
    input.moveTo({1439, 400}); // nothing left to call
}

TEST_F(EdgeGuardTest, RefusedMonitorsLeaveOnlyTheCheckAtShow) {
    monitors.setRefusing(true);
    guard.show(screen, DockEdge::bottom, true);
    EXPECT_EQ(guard.monitorCount(), 0u);
    input.moveTo({700, 1});
    EXPECT_EQ(taken(), Log{});
    guard.show(screen, DockEdge::bottom, true);
    EXPECT_EQ(taken(), Log{"entered"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
