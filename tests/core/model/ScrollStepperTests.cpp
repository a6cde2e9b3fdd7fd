#include "core/model/ScrollStepper.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

ScrollSample precise(double dy, double time) {
    return {.deltaY = dy, .precise = true, .time = time};
}

ScrollSample wheel(double dy, double time) { return {.deltaY = dy, .time = time}; }

struct Fed {
    ScrollSample sample;
    int step;
    double accumulated;
};

void play(const char *name, const std::vector<Fed> &run) {
    ScrollStepper stepper;
    for (std::size_t i = 0; i < run.size(); ++i) {
        EXPECT_EQ(stepper.feed(run[i].sample), run[i].step)
            << ::testing::Message() << name << ", sample " << i;
        EXPECT_EQ(stepper.accumulated(), run[i].accumulated)
            << ::testing::Message() << name << ", sample " << i;
    }
}

TEST(ScrollStepper, GathersPreciseScrollingIntoStepsNoCloserThanTheInterval) {
    play("three of 15 step once", {{precise(15, 0), 0, 15},
                                   {precise(15, 0.01), 0, 30},
                                   {precise(15, 0.02), 1, 0},
                                   {precise(15, 0.03), 0, 15}});
    play("held at 40 until the interval passed",
         {{precise(45, 0), 1, 0}, {precise(50, 0.05), 0, 40}, {precise(1, 0.12), 1, 0}});
    play("a change of direction drops what was gathered",
         {{precise(30, 0), 0, 30}, {precise(-10, 0.01), 0, -10}, {precise(-30, 0.02), -1, 0}});
    play("a pause, a gesture's start or its end drops it too",
         {{precise(30, 0), 0, 30},
          {precise(20, 0.6), 0, 20},
          {{.deltaY = 5, .precise = true, .began = true, .time = 0.7}, 0, 5},
          {{.deltaY = 30, .precise = true, .ended = true, .time = 0.8}, 0, 0}});
}

TEST(ScrollStepper, WheelNotchesStepAtOnceAndUnusableSamplesNever) {
    play("wheel", {{wheel(1, 0), 1, 0}, {wheel(1, 0.1), 0, 0}, {wheel(-1, 0.22), -1, 0}});
    play("inverted", {{{.deltaY = 1, .inverted = true, .time = 0}, -1, 0}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<ScrollSample> unusable = {{.deltaX = 5, .deltaY = 4, .time = 0},
                                                {.deltaY = 3, .momentum = true, .time = 0},
                                                {.deltaY = 0, .time = 0},
                                                {.deltaY = nan, .time = 0},
                                                {.deltaX = inf, .deltaY = 1, .time = 0}};
    for (const ScrollSample &sample : unusable) {
        ScrollStepper stepper;
        EXPECT_EQ(stepper.feed(sample), 0)
            << ::testing::Message() << sample.deltaX << ", " << sample.deltaY;
    }
    // Equal magnitudes count as vertical.
    ScrollStepper stepper;
    EXPECT_EQ(stepper.feed({.deltaX = -2, .deltaY = 2, .time = 0}), 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
