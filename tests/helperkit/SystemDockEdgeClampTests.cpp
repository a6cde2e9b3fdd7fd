// The edge clamp on the simulated desktop: a pointer tap on its own thread that lifts the pointer
// out of the guard zones, started and stopped by its updates, re-enabled after the system's
// notices, and its context's hand-over between the owner and the event thread.
#include "helperkit/SystemDockEdgeClamp.h"

#include "core/coexistence/SystemDockPin.h"
#include "platform/Platform.h"
#include "platform/input/EventMonitors.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::PointerTapEvent;

// The standard display's bottom zone, with a corner square at each end.
std::vector<PinGuardZone> bottomZones() {
    const PinDisplay display{"display-1", {{0, 0}, {1440, 900}}, true};
    return SystemDockPin::guardZones(std::span(&display, 1), "", DockEdge::bottom, {},
                                     SystemDockPin::guardDepth);
}

TEST(SystemDockEdgeClampLift, OnlyALiftMovesThePoint) {
    const std::vector<PinGuardZone> zones = bottomZones();
    ASSERT_EQ(zones.size(), 1U);
    const double lift = zones[0].liftCoordinate;
    ASSERT_LT(lift, 900);
    struct Case {
        const char *what;
        Point point;
        std::optional<Point> to;
    };
    const Case cases[] = {
        {"in the strip", {700, 899}, Point{700, lift}},
        {"on the display's last row", {20, 900}, Point{20, lift}},
        {"in the left corner", {2, 899}, std::nullopt},
        {"in the right corner", {1438, 899}, std::nullopt},
        {"above the strip", {700, 800}, std::nullopt},
        {"on another display", {2000, 899}, std::nullopt},
    };
    for (const Case &row : cases) {
        EXPECT_EQ(SystemDockEdgeClamp::lift(row.point, zones), row.to) << row.what;
    }
    EXPECT_EQ(SystemDockEdgeClamp::lift({700, 899}, {}), std::nullopt);

    // The callback without its context, and with one, for events and notices alike.
    const PointerTapEvent inStrip{PointerTapEvent::Kind::leftDragged, {700, 899}};
    EXPECT_EQ(SystemDockEdgeClamp::callback({}, inStrip), inStrip.location);
    const auto context = std::make_shared<SystemDockEdgeClamp::Context>();
    context->setZones(zones);
    EXPECT_EQ(SystemDockEdgeClamp::callback(context, inStrip), (Point{700, lift}));
    const PointerTapEvent notice{PointerTapEvent::Kind::disabledByTimeout, {700, 899}};
    EXPECT_EQ(SystemDockEdgeClamp::callback(context, notice), notice.location);
}

// A tap that records what the context asks of it.
class RecordingTap final : public platform::PointerTap {
  public:
    void setEnabled(bool) override {}
    bool isEnabled() const override { return false; }
    void run() override {}
    void invalidate() override {}
};

TEST(SystemDockEdgeClampContext, BeginsOnlyForTheRecordedTapAndDetachesOnce) {
    std::vector<std::string> switched;
    SystemDockEdgeClamp::Context context(
        [&](platform::PointerTap &, bool on) { switched.push_back(on ? "on" : "off"); });
    const auto tap = std::make_shared<RecordingTap>();
    const auto other = std::make_shared<RecordingTap>();

    context.enable(); // nothing recorded: nothing to enable
    EXPECT_FALSE(context.begin(tap));
    context.attach(tap);
    EXPECT_FALSE(context.begin(other));
    EXPECT_FALSE(context.isRunning());
    EXPECT_TRUE(switched.empty());
    EXPECT_TRUE(context.begin(tap));
    EXPECT_TRUE(context.isRunning());
    context.enable();
    EXPECT_EQ(switched, (std::vector<std::string>{"on", "on"}));

    const auto detached = context.detach();
    EXPECT_EQ(detached.port, tap);
    EXPECT_TRUE(detached.wasRunning);
    EXPECT_FALSE(context.isRunning());
    const auto again = context.detach();
    EXPECT_EQ(again.port, nullptr);
    EXPECT_EQ(switched, (std::vector<std::string>{"on", "on", "off"}));

    // A thread that comes to begin after its clamp stopped ends without serving.
    context.attach(tap);
    context.detach();
    EXPECT_FALSE(context.begin(tap));
    EXPECT_FALSE(context.isRunning());
}

class SystemDockEdgeClampTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    SystemDockEdgeClampTest() : SimulatedRecord({.install = true}) {
        desktop->change(
            [](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
    }

    // Moves the simulated pointer to the point of the global display space and answers where it
    // went, in the same space (the standard display is 900 points high).
    Point moveTo(Point global) {
        input.moveTo({global.x, 900 - global.y});
        return {input.location().x, 900 - input.location().y};
    }
    std::size_t tapsAdded() const {
        std::size_t added = 0;
        for (const auto &call : desktop->log().calls("monitors")) {
            added += call.name == "addPointerTap" && call.result.empty() ? 1 : 0;
        }
        return added;
    }

    platform::sim::SimulatedEventMonitors &monitors =
        static_cast<platform::sim::SimulatedEventMonitors &>(*platform->monitors);
    platform::sim::Input input{*platform, *desktop};
    // Released before the record.
    std::unique_ptr<SystemDockEdgeClamp> clamp = std::make_unique<SystemDockEdgeClamp>();
};

TEST_F(SystemDockEdgeClampTest, UpdatesStartAndStopOneTapOnItsOwnThread) {
    const std::vector<PinGuardZone> zones = bottomZones();
    const double lift = zones[0].liftCoordinate;
    clamp->stop(); // inactive: nothing
    EXPECT_FALSE(clamp->thread());

    clamp->update(zones, /*trusted=*/false);
    EXPECT_FALSE(clamp->isActive());
    clamp->update({}, true);
    EXPECT_FALSE(clamp->isActive());
    EXPECT_EQ(tapsAdded(), 0U);

    clamp->update(zones, true);
    ASSERT_TRUE(clamp->isActive());
    ASSERT_TRUE(clamp->thread());
    EXPECT_EQ(clamp->thread()->name, "Moorlane.SystemDockEdgeClamp");
    // Only a lift moves the pointer; a corner and the rest of the screen let it through.
    EXPECT_EQ(moveTo({700, 899.5}), (Point{700, lift}));
    EXPECT_TRUE(clamp->context()->isRunning());
    EXPECT_EQ(moveTo({1, 899.5}), (Point{1, 899.5}));
    EXPECT_EQ(moveTo({700, 400}), (Point{700, 400}));
    input.down();
    EXPECT_EQ(moveTo({800, 899}), (Point{800, lift}));
    input.up();

    // New zones reach the running tap; no second tap or thread is made.
    const auto *firstThread = clamp->thread()->state.get();
    clamp->update({}, true);
    EXPECT_FALSE(clamp->isActive());
    EXPECT_TRUE(clamp->thread()->ranLoop());
    EXPECT_EQ(moveTo({700, 899.5}), (Point{700, 899.5}));
    clamp->update(zones, true);
    const auto *secondThread = clamp->thread()->state.get();
    EXPECT_NE(secondThread, firstThread);
    std::vector<PinGuardZone> moved = zones;
    moved[0].liftCoordinate = lift - 10;
    clamp->update(moved, true);
    EXPECT_EQ(clamp->thread()->state.get(), secondThread);
    EXPECT_EQ(tapsAdded(), 2U);
    EXPECT_EQ(moveTo({700, 899.5}), (Point{700, lift - 10}));

    // Losing the trust stops it, zones or not; so does releasing the clamp.
    clamp->update(zones, false);
    EXPECT_FALSE(clamp->isActive());
    EXPECT_FALSE(clamp->context()->isRunning());
    EXPECT_EQ(monitors.pointerTapCount(), 0U);
    clamp->update(zones, true);
    clamp.reset();
    EXPECT_EQ(monitors.pointerTapCount(), 0U);
    EXPECT_EQ(moveTo({700, 899.5}), (Point{700, 899.5}));
}

TEST_F(SystemDockEdgeClampTest, ARefusedTapLeavesItInactiveUntilTheNextUpdate) {
    desktop->change([](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = false; });
    clamp->update(bottomZones(), true);
    EXPECT_FALSE(clamp->isActive());
    EXPECT_FALSE(clamp->thread());
    desktop->change([](platform::sim::DesktopWorld &world) { world.accessibilityTrusted = true; });
    clamp->update(bottomZones(), true);
    EXPECT_TRUE(clamp->isActive());
}

TEST_F(SystemDockEdgeClampTest, EitherDisabledNoticeEnablesTheTapAgain) {
    const std::vector<PinGuardZone> zones = bottomZones();
    clamp->update(zones, true);
    for (const auto notice :
         {PointerTapEvent::Kind::disabledByTimeout, PointerTapEvent::Kind::disabledByUserInput}) {
        monitors.disablePointerTaps(notice);
        EXPECT_EQ(moveTo({600, 899.5}), (Point{600, zones[0].liftCoordinate}));
    }
}

TEST_F(SystemDockEdgeClampTest, AStopRightAfterTheStartEndsTheThreadEitherWay) {
    // Whether the thread began serving or not, the stop ends it and leaves no tap behind.
    for (int round = 0; round < 20; ++round) {
        clamp->update(bottomZones(), true);
        clamp->stop();
        ASSERT_FALSE(clamp->isActive());
        EXPECT_FALSE(clamp->context()->isRunning());
        EXPECT_EQ(monitors.pointerTapCount(), 0U);
    }
    EXPECT_EQ(moveTo({700, 899.5}), (Point{700, 899.5}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
