// The one animation rule of a dock bar: each time constant, the snap to the target, the steps a
// frame tick and the watchdog take, and how many frames each animation needs to settle.
#include "core/layout/BarAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr double frame = 1.0 / 60;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(BarAnimation, EachValueApproachesItsTargetWithItsOwnTimeConstant) {
    struct Case {
        const char *what;
        double progress;
        double target;
        double dt;
        BarAnimation::TimeConstants tau;
        double expected;
    };
    const Case cases[] = {
        {"magnify rising", 0, 1, frame, BarAnimation::magnify, 0.6708070121920944},
        {"magnify falling", 1, 0, frame, BarAnimation::magnify, 0.5737534207374327},
        {"slide rising", 0, 1, frame, BarAnimation::slide, 0.39652490388284045},
        {"slide falling", 1, 0, frame, BarAnimation::slide, 0.788127627745311},
        {"longest tick", 0.5, 1, 0.05, BarAnimation::magnify, 0.9821630033263737},
        // Lands 0.0023 short: within 0.004, so exactly on the target.
        {"watchdog's longest step snaps", 0, 1, 0.2, BarAnimation::slide, 1},
        {"already there", 0.3, 0.3, frame, BarAnimation::slide, 0.3},
        {"closer than the snap distance", 0.9961, 1, 0, BarAnimation::magnify, 1},
        {"no time passed", 0.5, 1, 0, BarAnimation::magnify, 0.5},
        {"a clock that went backwards", 0.5, 1, -0.03, BarAnimation::magnify, 0.5},
        {"a step that is not a number", 0.5, 0, nan, BarAnimation::slide, 0.5},
        {"an endless step", 0.5, 0, inf, BarAnimation::slide, 0.5},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(BarAnimation::approach(c.progress, c.target, c.dt, c.tau), c.expected, 1e-12)
            << c.what;
    }
}

TEST(BarAnimation, FramesUntilEachAnimationSettlesAtSixtyHertz) {
    struct Case {
        const char *what;
        double from;
        double to;
        BarAnimation::TimeConstants tau;
        int frames;
    };
    const Case cases[] = {
        {"magnify in", 0, 1, BarAnimation::magnify, 5},
        {"magnify out", 1, 0, BarAnimation::magnify, 10},
        {"slide in", 0, 1, BarAnimation::slide, 11},
        {"slide out", 1, 0, BarAnimation::slide, 24},
    };
    for (const Case &c : cases) {
        double p = c.from;
        int frames = 0;
        while (p != c.to && frames < 1000) {
            const double next = BarAnimation::approach(p, c.to, frame, c.tau);
            // Never past the target, always closer.
            ASSERT_LE(std::abs(c.to - next), std::abs(c.to - p)) << c.what;
            p = next;
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.what;
    }
}

TEST(BarAnimation, FrameAndWatchdogSteps) {
    struct Tick {
        double lastTick;
        double now;
        double step;
    };
    const Tick ticks[] = {
        {0, 12.5, frame},    // the first tick after the clock resumed
        {12.5, 12.52, 0.02}, // the time since the last tick
        {12.5, 13.5, 0.05},  // a late tick steps at most 0.05 s
        {12.5, 12.4, 0},     // a clock that went backwards steps nothing
        {12.5, nan, frame},  // a broken timestamp still moves the animation on
    };
    for (const Tick &t : ticks) {
        EXPECT_NEAR(BarAnimation::frameStep(t.lastTick, t.now), t.step, 1e-12)
            << t.lastTick << " -> " << t.now;
    }
    struct Watch {
        double lastStep;
        double now;
        std::optional<double> step;
    };
    const Watch watches[] = {
        {10, 10.05, std::nullopt},                // the frame clock runs: nothing to catch up
        {10, 10.09, std::nullopt},                // exactly 0.09 s is not a stall yet
        {10, 10.15, 0.15},         {10, 13, 0.2}, // a long stall steps at most 0.2 s
        {10, nan, std::nullopt},
    };
    for (const Watch &w : watches) {
        const auto step = BarAnimation::catchUpStep(w.lastStep, w.now);
        ASSERT_EQ(step.has_value(), w.step.has_value()) << w.now;
        if (step) {
            EXPECT_NEAR(*step, *w.step, 1e-9) << w.now;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
