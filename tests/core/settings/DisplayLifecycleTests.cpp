/*
 * Drives DisplayLifecycle through display, sleep and session events on a fake clock and checks
 * when it asks for a reconciliation. ManualTimers supplies the clock and the scheduler, and
 * Fixture joins it to a lifecycle whose callback notes the fake time of each run. A test sends
 * events in ascending time order, then advances the clock so that scheduled actions fire. No real
 * time passes, so delays and run times are compared exactly.
 */
#include "core/settings/DisplayLifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Event = DisplayLifecycle::Event;

// A fake clock and a hand-run timer queue: actions run only when the test advances time.
class ManualTimers {
  public:
    double now = 0;
    // When false, a cancel is still counted but the action stays due, which shows whether the
    // lifecycle itself rejects a late action.
    bool cancelWorks = true;
    std::vector<double> delays; // every delay passed to schedule, in order
    int cancels = 0;

    DisplayLifecycle::Timing timing() {
        // The returned functions hold `this`, so the timers must stay in place and outlive any
        // lifecycle made with them.
        return {[this] { return now; },
                [this](double delay, std::function<void()> action) {
                    delays.push_back(delay);
                    // An index rather than a pointer: push_back may move the entries, and entries
                    // are never erased, so the index stays right.
                    const std::size_t id = timers_.size();
                    timers_.push_back({now + delay, std::move(action), false});
                    return DisplayLifecycle::Cancel([this, id] {
                        ++cancels;
                        if (cancelWorks) {
                            timers_[id].cancelled = true;
                        }
                    });
                }};
    }

    // An action that has run is marked cancelled too, so this counts just those that can still
    // fire.
    std::size_t pending() const {
        return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(),
                                                      [](const Timer &t) { return !t.cancelled; }));
    }

    // Advances the clock to `until`, running each due action at its own time, earliest first.
    void advanceTo(double until) {
        for (;;) {
            Timer *next = nullptr;
            for (Timer &timer : timers_) {
                // The strict comparison lets actions due at the same time run in the order they
                // were scheduled. The search restarts after each action, so one scheduled by an
                // action is found if it falls due by `until`.
                if (!timer.cancelled && timer.due <= until && (!next || timer.due < next->due)) {
                    next = &timer;
                }
            }
            if (!next) {
                break;
            }
            now = std::max(now, next->due);
            next->cancelled = true; // one-shot
            // Moved out before the call because the action may schedule again, which can
            // reallocate timers_ and leave `next` dangling.
            auto action = std::move(next->action);
            action();
        }
        now = until;
    }

  private:
    struct Timer {
        double due;
        std::function<void()> action;
        bool cancelled;
    };
    std::vector<Timer> timers_;
};

struct Fixture {
    // Declared before the lifecycle and so destroyed after it: releasing the lifecycle can call a
    // cancel that reaches into these timers.
    ManualTimers timers;
    std::shared_ptr<DisplayLifecycle> lifecycle;
    std::vector<double> reconciledAt;

    Fixture() {
        lifecycle = DisplayLifecycle::make(timers.timing());
        lifecycle->setReconcile([this] { reconciledAt.push_back(timers.now); });
    }
    // Actions due up to and including `time` run before the event arrives. An event at 12 after a
    // change at 10 therefore comes after the reconciliation at 12.
    void at(double time, Event event) {
        timers.advanceTo(time);
        lifecycle->receive(event);
    }
};

TEST(DisplayLifecycle, StartsReady) {
    Fixture f;
    EXPECT_TRUE(f.lifecycle->isReady());
    EXPECT_EQ(f.lifecycle->quietPeriod(), 2.0);
    EXPECT_EQ(f.lifecycle->wakeQuietPeriod(), 5.0);
    EXPECT_THROW(DisplayLifecycle::make({}), std::invalid_argument);
}

TEST(DisplayLifecycle, BurstsGiveOneReconciliationAfterTheQuietPeriods) {
    struct Step {
        double time;
        Event event;
    };
    // The delay runs to the later of two ends: the quiet period after this event and the wake
    // period after the last wake. With a wake at 100, a change at 101 compares 103 with 105 and
    // waits 4; a change at 104 compares 106 with 105 and waits 2. While asleep or inactive nothing
    // is scheduled, so such events add no delay.
    struct Case {
        const char *what;
        std::vector<Step> steps;
        std::vector<double> delays;
        std::vector<double> reconciledAt;
    };
    const Case cases[] = {
        {"one change", {{10, Event::screensChanged}}, {2}, {12}},
        {"a second change restarts the wait",
         {{10, Event::screensChanged}, {11, Event::screensChanged}},
         {2, 2},
         {13}},
        {"wake", {{100, Event::systemWake}}, {5}, {105}},
        {"a change late in the wake period waits the quiet period",
         {{100, Event::systemWake}, {104, Event::screensChanged}},
         {5, 2},
         {106}},
        {"a change early in the wake period waits for its end",
         {{100, Event::systemWake}, {101, Event::screensChanged}},
         {5, 4},
         {105}},
        {"screens wake", {{50, Event::screensWake}, {51, Event::screensChanged}}, {5, 4}, {55}},
        {"session active", {{50, Event::sessionActive}}, {5}, {55}},
        {"sleep holds until wake",
         {{10, Event::systemSleep}, {20, Event::screensChanged}, {30, Event::systemWake}},
         {5},
         {35}},
        {"screens asleep hold",
         {{10, Event::screensSleep}, {20, Event::screensChanged}, {30, Event::screensWake}},
         {5},
         {35}},
        {"an inactive session holds through a system wake",
         {{10, Event::sessionResigned}, {20, Event::systemWake}, {30, Event::sessionActive}},
         {5},
         {35}},
        {"sleeping while waiting cancels",
         {{10, Event::screensChanged}, {11, Event::systemSleep}},
         {2},
         {}},
        {"two separate settles",
         {{10, Event::screensChanged}, {20, Event::screensChanged}},
         {2, 2},
         {12, 22}},
    };
    for (const Case &c : cases) {
        Fixture f;
        for (const Step &step : c.steps) {
            f.at(step.time, step.event);
            EXPECT_FALSE(f.lifecycle->isReady()) << c.what << " at " << step.time;
        }
        // Far later than any due time in the table, so whatever was scheduled has run.
        f.timers.advanceTo(1000);
        EXPECT_EQ(f.timers.delays, c.delays) << c.what;
        EXPECT_EQ(f.reconciledAt, c.reconciledAt) << c.what;
        // A case that ends asleep has no reconciliation and must stay not ready.
        EXPECT_EQ(f.lifecycle->isReady(), !c.reconciledAt.empty()) << c.what;
    }
}

TEST(DisplayLifecycle, NotReadyUntilTheReconciliationRuns) {
    Fixture f;
    bool readyInside = false;
    f.lifecycle->setReconcile([&] { readyInside = f.lifecycle->isReady(); });
    f.at(10, Event::screensChanged);
    f.timers.advanceTo(11.999);
    EXPECT_FALSE(f.lifecycle->isReady());
    f.timers.advanceTo(12);
    EXPECT_TRUE(f.lifecycle->isReady());
    // The lifecycle turns ready before it calls back, so the callback can rely on isReady.
    EXPECT_TRUE(readyInside);
    EXPECT_EQ(f.timers.pending(), 0u);
}

TEST(DisplayLifecycle, TerminateStopsEverything) {
    Fixture f;
    f.at(10, Event::screensChanged);
    f.at(11, Event::terminate);
    EXPECT_EQ(f.timers.cancels, 1);
    EXPECT_EQ(f.timers.pending(), 0u);
    f.at(12, Event::screensChanged);
    f.at(13, Event::systemWake);
    f.timers.advanceTo(100);
    EXPECT_TRUE(f.reconciledAt.empty());
    EXPECT_FALSE(f.lifecycle->isReady());
    // The single delay is from the change at 10; the events after terminate schedule nothing.
    EXPECT_EQ(f.timers.delays.size(), 1u);
}

TEST(DisplayLifecycle, AStaleActionDoesNothing) {
    Fixture f;
    f.timers.cancelWorks = false; // a scheduler that failed to cancel
    f.at(10, Event::screensChanged);
    // Schedules an action for 13 while the one for 12 stays in the queue.
    f.at(11, Event::screensChanged);
    f.timers.advanceTo(12.5); // the first action fires, after a newer event
    EXPECT_TRUE(f.reconciledAt.empty());
    EXPECT_FALSE(f.lifecycle->isReady());
    f.timers.advanceTo(100);
    EXPECT_EQ(f.reconciledAt, std::vector<double>{13});

    // Also after terminate: the stopped lifecycle ignores it.
    Fixture g;
    g.timers.cancelWorks = false;
    g.at(10, Event::screensChanged);
    g.at(11, Event::terminate);
    g.timers.advanceTo(100);
    EXPECT_TRUE(g.reconciledAt.empty());
}

TEST(DisplayLifecycle, ZeroDelayStillGoesThroughTheScheduler) {
    Fixture f;
    f.lifecycle->setQuietPeriod(0);
    f.at(10, Event::screensChanged);
    EXPECT_EQ(f.timers.delays, std::vector<double>{0});
    EXPECT_TRUE(f.reconciledAt.empty()); // never inside receive
    EXPECT_FALSE(f.lifecycle->isReady());
    // The clock already stands at 10, but due actions run only inside advanceTo, and the limit is
    // inclusive.
    f.timers.advanceTo(10);
    EXPECT_EQ(f.reconciledAt, std::vector<double>{10});

    f.lifecycle->setWakeQuietPeriod(1);
    f.at(20, Event::systemWake);
    EXPECT_EQ(f.timers.delays.back(), 1);
}

TEST(DisplayLifecycle, ReleasingItCancelsAndAPendingActionDoesNotRunAgainstIt) {
    ManualTimers timers;
    int reconciled = 0;
    auto lifecycle = DisplayLifecycle::make(timers.timing());
    lifecycle->setReconcile([&] { ++reconciled; });
    lifecycle->receive(Event::screensChanged);
    // Drops the one strong reference, so the lifecycle is destroyed with an action pending.
    lifecycle.reset();
    EXPECT_EQ(timers.cancels, 1);
    EXPECT_EQ(timers.pending(), 0u);

    // The second round leaves the action in the queue after the lifecycle is gone, and running it
    // must be harmless.
    timers.cancelWorks = false;
    lifecycle = DisplayLifecycle::make(timers.timing());
    std::weak_ptr<DisplayLifecycle> weak = lifecycle;
    lifecycle->setReconcile([&] { ++reconciled; });
    lifecycle->receive(Event::screensChanged);
    lifecycle.reset();
    EXPECT_TRUE(weak.expired()); // the pending action does not keep it alive
    timers.advanceTo(100);
    EXPECT_EQ(reconciled, 0);
}

TEST(DisplayLifecycle, ReconcileMayReenter) {
    Fixture f;
    int runs = 0;
    f.lifecycle->setReconcile([&] {
        ++runs;
        // Replacing itself and sending an event from inside the reconciliation.
        f.lifecycle->setReconcile([&] { runs += 10; });
        // Uses a capture of the callback that was just replaced, so the lifecycle has to keep the
        // running callback alive until it returns.
        f.lifecycle->receive(Event::screensChanged);
    });
    f.at(10, Event::screensChanged);
    f.timers.advanceTo(12);
    EXPECT_EQ(runs, 1);
    // The event sent from inside at 12 makes the lifecycle wait again, until 14, instead of
    // reconciling in a nested call.
    EXPECT_FALSE(f.lifecycle->isReady());
    f.timers.advanceTo(14);
    // 1 from the first callback plus 10 from its replacement; running the first one again would
    // give 2.
    EXPECT_EQ(runs, 11);
    EXPECT_TRUE(f.lifecycle->isReady());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
