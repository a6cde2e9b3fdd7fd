// Display links: simulated ticks every 1/60 s of virtual time while resumed, none while paused,
// on through a nested menu-tracking run; real ticks from the shared timerfd on the real loop.
#include "platform/windows/DisplayLink.h"

#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxDisplayLinks.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/SimulatedDisplayLinks.h"
#include "platform/sim/VirtualTime.h"
#include "platform/windows/View.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(DisplayLink, SimulatedLinksTickEverySixtiethOfASecondWhileResumed) {
    sim::VirtualTime time;
    sim::SimulatedDisplayLinks links(time.mainLoop(), time.clock());
    View view;
    std::vector<double> ticks;
    std::vector<double> others;
    auto link = links.make(view, [&](double now) { ticks.push_back(now); });
    auto other = links.make(view, [&](double now) { others.push_back(now); });
    // What a watch of the ticks sees: each tick once the links had theirs.
    std::vector<std::size_t> watched;
    Subscription watch = links.watchTicks([&] { watched.push_back(ticks.size()); });
    EXPECT_TRUE(link->paused());
    const double start = time.clock().monotonic();
    time.advance(0.1);
    EXPECT_TRUE(ticks.empty());

    link->resume();
    const double resumed = time.clock().monotonic();
    time.advance(3.5 / 60);
    ASSERT_EQ(ticks.size(), 3U);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i], resumed + static_cast<double>(i + 1) / 60, 1e-9);
    }
    EXPECT_TRUE(others.empty());
    EXPECT_EQ(watched, (std::vector<std::size_t>{1, 2, 3}));
    watch.reset();

    // A menu tracks: the ticks go on inside the nested run.
    std::size_t duringMenu = 0;
    time.mainLoop().post([&] {
        const std::size_t before = ticks.size();
        time.mainLoop().runNested(RunLoopModes::eventTracking,
                                  [&] { return time.clock().monotonic() >= resumed + 0.2; });
        duringMenu = ticks.size() - before;
    });
    time.advance(0.25);
    EXPECT_GE(duringMenu, 5U);

    link->pause();
    const std::size_t paused = ticks.size();
    time.advance(1);
    EXPECT_EQ(ticks.size(), paused);
    EXPECT_EQ(watched.size(), 3U) << "an ended watch was called";
    EXPECT_GT(time.clock().monotonic(), start);
}

TEST(DisplayLink, RealLinksTickOnTheRealLoopWithinABoundedWait) {
    LinuxMainLoop loop;
    LinuxClock clock;
    LinuxDisplayLinks links(loop, clock);
    View view;
    std::vector<double> ticks;
    auto link = links.make(view, [&](double now) {
        ticks.push_back(now);
        if (ticks.size() == 3) {
            loop.quit(0);
        }
    });
    link->resume();
    // Three frames take 50 ms; two seconds is a failure, not a slow machine.
    loop.postAfter(2, [&] { loop.quit(1); });
    EXPECT_EQ(loop.run(), 0);
    ASSERT_EQ(ticks.size(), 3U);
    EXPECT_LT(ticks[0], ticks[2]);
    link->pause();
    EXPECT_TRUE(link->paused());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
