// The switcher host's shared state: its main-loop jobs on virtual time and its observers.
#include "Moorlane/switcher/WindowPanelSystemState.h"

#include "platform/runtime/MainLoop.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(WindowPanelSystemState, JobsRunAtTheirTimeNeverInsideTheCallAndCancelledOnesNever) {
    platform::sim::VirtualTime time;
    // The loop and the clock come from the same virtual time, so a job's time and the moment it
    // runs are measured alike. The clock holds a reference to time, which is therefore declared
    // first and destroyed last.
    const auto state =
        WindowPanelSystemState::make(time.mainLoop(), [&time] { return time.now(); });
    const double start = time.now();
    std::vector<std::string> ran;
    // Each job records its name and the offset at which it ran, so one list shows order, timing
    // and jobs that never ran.
    const auto at = [&](const char *name) {
        return [&ran, &time, start, name] {
            ran.push_back(std::string(name) + "@" + std::to_string(time.now() - start));
        };
    };
    state->schedule(start - 5, at("past"));
    // A time that is not a number cannot be waited for, so the job is treated as due at once, like
    // one in the past.
    state->schedule(NAN, at("not a number"));
    const Uuid later = state->schedule(start + 0.5, at("later"));
    const Uuid dropped = state->schedule(start + 0.2, at("dropped"));
    EXPECT_TRUE(ran.empty()) << "nothing runs inside schedule";
    EXPECT_EQ(state->pendingJobs(), 4u);

    state->cancelScheduled(dropped);
    // An unknown identifier is ignored: the count falls from 4 to 3 because of the dropped job
    // alone.
    state->cancelScheduled(Uuid::random());
    EXPECT_EQ(state->pendingJobs(), 3u);
    time.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"past@0.000000", "not a number@0.000000"}));
    time.advance(1);
    // Although the clock advances a whole second, the job sees its own due time of 0.5.
    EXPECT_EQ(ran.back(), "later@0.500000");
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(state->pendingJobs(), 0u);
    // A job that ran is no longer known.
    state->cancelScheduled(later);
    EXPECT_EQ(state->pendingJobs(), 0u);
}

TEST(WindowPanelSystemState, EndingTheObserversEndsEachOfThem) {
    platform::sim::VirtualTime time;
    const auto state =
        WindowPanelSystemState::make(time.mainLoop(), [&time] { return time.now(); });
    int ended = 0;
    state->observers.emplace_back([&ended] { ++ended; });
    state->observers.emplace_back([&ended] { ++ended; });
    state->endObservers();
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(state->observers.empty());
    // The first call emptied the list, so a second finds nothing and no observer is ended twice.
    state->endObservers();
    EXPECT_EQ(ended, 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
