/*
 * Feeds scroll samples to a ScrollStepper and checks the steps of -1, 0 or 1 it answers with.
 * Precise samples add up until 40 points make a step, while a wheel notch steps at once; both obey
 * the same minimum interval since the last step. play() runs a list of samples through one stepper
 * and compares the step and the gathered distance after each. A random test then checks the limits
 * that hold for any input.
 */
#include "core/model/ScrollStepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

ScrollSample precise(double dy, double time) {
    return {.deltaY = dy, .precise = true, .time = time};
}

// With precise left at its default the sample counts as a wheel notch: its sign gives the step and
// its size is not gathered.
ScrollSample wheel(double dy, double time) { return {.deltaY = dy, .time = time}; }

// One row of a run: the sample, the step it must return and the distance gathered afterwards.
struct Fed {
    ScrollSample sample;
    int step;
    double accumulated;
};

void play(const char *name, const std::vector<Fed> &run) {
    // One stepper serves the whole run, so each row depends on those before it and their order
    // matters.
    ScrollStepper stepper;
    for (std::size_t i = 0; i < run.size(); ++i) {
        EXPECT_EQ(stepper.feed(run[i].sample), run[i].step)
            << ::testing::Message() << name << ", sample " << i;
        // An exact comparison works because the distances are small whole numbers, which doubles
        // add without rounding.
        EXPECT_EQ(stepper.accumulated(), run[i].accumulated)
            << ::testing::Message() << name << ", sample " << i;
    }
}

TEST(ScrollStepper, GathersPreciseScrollingIntoStepsNoCloserThanTheInterval) {
    // 15 + 15 + 15 = 45 passes 40 and gives one step. The 5 points left over are dropped, so the
    // next sample starts from 0.
    play("three of 15 step once", {{precise(15, 0), 0, 15},
                                   {precise(15, 0.01), 0, 30},
                                   {precise(15, 0.02), 1, 0},
                                   {precise(15, 0.03), 0, 15}});
    // The 50 points at 0.05 come too soon after the step at 0 and are cut to 40. That is enough
    // for one further step, which any small movement releases once the interval is over.
    play("held at 40 until the interval passed",
         {{precise(45, 0), 1, 0}, {precise(50, 0.05), 0, 40}, {precise(1, 0.12), 1, 0}});
    // After the turn -10 stands alone rather than 30 - 10 = 20. Reaching -40 exactly is enough for
    // a step.
    play("a change of direction drops what was gathered",
         {{precise(30, 0), 0, 30}, {precise(-10, 0.01), 0, -10}, {precise(-30, 0.02), -1, 0}});
    // The first sample of a gesture still counts, leaving 5, but the last one is discarded
    // together with what was gathered.
    play("a pause, a gesture's start or its end drops it too",
         {{precise(30, 0), 0, 30},
          {precise(20, 0.6), 0, 20},
          {{.deltaY = 5, .precise = true, .began = true, .time = 0.7}, 0, 5},
          {{.deltaY = 30, .precise = true, .ended = true, .time = 0.8}, 0, 0}});
    play("held at -40 while the interval runs, then a step back", {{precise(-45, 0), -1, 0},
                                                                   {precise(-30, 0.03), 0, -30},
                                                                   {precise(-30, 0.06), 0, -40},
                                                                   {precise(-5, 0.09), 0, -40},
                                                                   {precise(-1, 0.125), -1, 0}});
    play("a gesture's end drops even the held step",
         {{precise(45, 0), 1, 0},
          {{.deltaY = 50, .precise = true, .ended = true, .time = 0.05}, 0, 0},
          {precise(10, 0.2), 0, 10}});
    play("an inverted device gathers the other way",
         {{{.deltaY = 25, .precise = true, .inverted = true, .time = 0}, 0, -25},
          {{.deltaY = 25, .precise = true, .inverted = true, .time = 0.01}, -1, 0}});
    // Sideways means that the horizontal part is larger, here 40 against 30. The 30 points
    // gathered earlier survive both samples, so 10 more complete the step.
    play("momentum and sideways samples leave what was gathered",
         {{precise(30, 0), 0, 30},
          {{.deltaY = 30, .precise = true, .momentum = true, .time = 0.01}, 0, 30},
          {{.deltaX = 40, .deltaY = 30, .precise = true, .time = 0.02}, 0, 30},
          {precise(10, 0.03), 1, 0}});
    // The notch at 0.01 starts the interval for precise scrolling too, so the 40 points reached at
    // 0.1 are held back.
    play("a wheel notch steps without touching the gathered distance",
         {{precise(30, 0), 0, 30}, {wheel(-3, 0.01), -1, 30}, {precise(10, 0.1), 0, 40}});
    // Only 0.01 seconds pass, so no pause can explain the drop; 30 + 15 would otherwise have made
    // a step.
    play("a gesture's start drops what came before it",
         {{precise(30, 0), 0, 30},
          {{.deltaY = 15, .precise = true, .began = true, .time = 0.01}, 0, 15}});
}

TEST(ScrollStepper, WheelNotchesStepAtOnceAndUnusableSamplesNever) {
    // The notch at 0.1 comes too early and is lost, not held for later as precise distance is.
    play("wheel", {{wheel(1, 0), 1, 0}, {wheel(1, 0.1), 0, 0}, {wheel(-1, 0.22), -1, 0}});
    play("inverted", {{{.deltaY = 1, .inverted = true, .time = 0}, -1, 0}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<ScrollSample> unusable = {{.deltaX = 5, .deltaY = 4, .time = 0},
                                                {.deltaY = 3, .momentum = true, .time = 0},
                                                {.deltaY = 0, .time = 0},
                                                {.deltaY = nan, .time = 0},
                                                {.deltaX = inf, .deltaY = 1, .time = 0}};
    // Each sample gets a new stepper, so a 0 cannot come from the interval after an earlier step.
    for (const ScrollSample &sample : unusable) {
        ScrollStepper stepper;
        EXPECT_EQ(stepper.feed(sample), 0)
            << ::testing::Message() << sample.deltaX << ", " << sample.deltaY;
    }
    // Equal magnitudes count as vertical.
    ScrollStepper stepper;
    EXPECT_EQ(stepper.feed({.deltaX = -2, .deltaY = 2, .time = 0}), 1);
}

// Whatever the samples, no two steps come less than the interval apart.
TEST(ScrollStepper, RandomStreamsNeverStepTwiceWithinTheInterval) {
    // The fixed seed gives the same streams on every run with the same standard library.
    std::mt19937 random(20260105);
    std::uniform_real_distribution<double> delta(-60, 60);
    std::uniform_int_distribution<int> gap(0, 20); // 1/64 s each, 0 to 0.3125 s
    std::bernoulli_distribution rare(0.1);
    for (int stream = 0; stream < 200; ++stream) {
        ScrollStepper stepper;
        double time = 0;
        // -1 stands for no step yet; real times start at 0.
        double lastStep = -1;
        for (int i = 0; i < 200; ++i) {
            // Multiples of 1/64 are exact in binary, so the differences compared with the interval
            // carry no rounding error.
            time += gap(random) / 64.0;
            // A braced list is evaluated from left to right, so the order of the members fixes
            // which random draw goes where.
            const ScrollSample sample{.deltaX = rare(random) ? delta(random) : 0,
                                      .deltaY = delta(random),
                                      .precise = !rare(random),
                                      .began = rare(random),
                                      .ended = rare(random),
                                      .momentum = rare(random),
                                      .inverted = rare(random),
                                      .time = time};
            const int step = stepper.feed(sample);
            ASSERT_TRUE(step == -1 || step == 0 || step == 1);
            // Holds while a step is waiting as well, since the gathered distance is cut to the
            // size of one step.
            ASSERT_LE(std::abs(stepper.accumulated()), ScrollStepper::pointsPerStep);
            if (step != 0) {
                if (lastStep >= 0) {
                    ASSERT_GE(time - lastStep, ScrollStepper::minimumInterval)
                        << "stream " << stream << ", sample " << i;
                }
                lastStep = time;
            }
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
