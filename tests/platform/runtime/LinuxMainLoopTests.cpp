/*
 * Runs a real LinuxMainLoop on the test's own thread and checks the order, timing, cancellation
 * and lifetime of posted work, timers and descriptor watches. A test queues its work first,
 * including something that calls quit(), and then enters the loop, mostly through the fixture's
 * run(), which hands back the quit status. Callbacks note what happened in `order` or in locals
 * captured by reference, which are examined once the loop has returned. Elapsed times are checked
 * only against lower bounds, so a slow machine does not fail them.
 */
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxMainLoop.h"

#include <gtest/gtest.h>

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Every test's loop gives up after this, so a fault fails the test instead of
// hanging it.
constexpr double safetyNet = 5.0;
// Differs from the statuses the tests quit with (0, 3 and 7), so a timeout shows up as a wrong
// status.
constexpr int gaveUp = 99;

class LinuxMainLoopTest : public ::testing::Test {
  protected:
    // Cancelling the safety item afterwards keeps its quit from ending a later run of the same
    // loop.
    int run() {
        safety_ = loop.postAfter(safetyNet, [this] { loop.quit(gaveUp); });
        const int status = loop.run();
        safety_.cancel();
        return status;
    }

    LinuxMainLoop loop;
    LinuxClock clock;
    std::vector<std::string> order;

  private:
    WorkItem safety_;
};

TEST_F(LinuxMainLoopTest, ItemsDueTogetherRunFirstInFirstOut) {
    for (int i = 0; i < 5; ++i) {
        // Alternating the two calls shows that they share one order: with separate queues, all
        // "post" entries could come before the "after" ones.
        loop.post([this, i] { order.push_back("post" + std::to_string(i)); });
        loop.postAfter(0, [this, i] { order.push_back("after" + std::to_string(i)); });
    }
    loop.post([this] { loop.quit(0); });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"post0", "after0", "post1", "after1", "post2",
                                               "after2", "post3", "after3", "post4", "after4"}));
}

TEST_F(LinuxMainLoopTest, DelayedItemsRunInOrderOfTheirDeadlines) {
    // Taken before anything is scheduled, so the lower bound at the end holds. The items are
    // posted latest first, so posting order cannot produce the expected result by chance.
    const double start = clock.monotonic();
    loop.postAfter(0.15, [this] {
        order.push_back("150ms");
        loop.quit(0);
    });
    loop.postAt(start + 0.08, [this] { order.push_back("80ms"); });
    loop.postAfter(0.01, [this] { order.push_back("10ms"); });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"10ms", "80ms", "150ms"}));
    EXPECT_GE(clock.monotonic() - start, 0.15);
}

TEST_F(LinuxMainLoopTest, PastDeadlinesAndZeroDelaysRunOnALaterTurnNeverInline) {
    // "first ends" must come before everything posted here, which shows that even an overdue item
    // is not run inside the posting call. A deadline 100 seconds back gains no precedence over
    // "second", and NaN counts as due now.
    loop.post([this] {
        order.push_back("first");
        loop.postAt(clock.monotonic() - 100, [this] { order.push_back("past postAt"); });
        loop.postAfter(-1, [this] { order.push_back("negative delay"); });
        loop.postAt(std::nan(""), [this] { order.push_back("NaN deadline"); });
        loop.post([this] { loop.quit(0); });
        order.push_back("first ends");
    });
    // Already due when the past deadline is posted, so it runs first.
    loop.post([this] { order.push_back("second"); });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first ends", "second", "past postAt",
                                               "negative delay", "NaN deadline"}));
}

TEST_F(LinuxMainLoopTest, CancelledItemsNeverRun) {
    bool ran = false;
    // Due at 5 ms while the loop runs until 10 ms, so a cancel that did nothing would set `ran`.
    // The second cancel() below shows that repeating it is harmless.
    WorkItem item = loop.postAfter(0.005, [&] { ran = true; });
    WorkItem cancelledWhileDue = loop.postAfter(0, [&] { ran = true; });
    EXPECT_TRUE(item.pending());
    item.cancel();
    item.cancel();
    cancelledWhileDue.cancel();
    EXPECT_FALSE(item.pending());
    WorkItem ranItem = loop.postAfter(0.01, [this] { loop.quit(0); });
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ranItem.pending());
    ranItem.cancel(); // after it ran: nothing
    EXPECT_FALSE(WorkItem().pending());
}

TEST_F(LinuxMainLoopTest, CancelledItemsAndStoppedTimersLetGoOfWhatTheyHold) {
    auto itemHeld = std::make_shared<int>(1);
    auto timerHeld = std::make_shared<int>(2);
    const std::weak_ptr<int> itemWatch = itemHeld;
    const std::weak_ptr<int> timerWatch = timerHeld;
    WorkItem never = loop.postAfter(INFINITY, [itemHeld] {});
    Timer hourly = loop.startRepeating(3600, 0, [timerHeld] {});
    // From here the closures hold the only strong references, so an expired weak pointer proves
    // that the loop destroyed the closure.
    itemHeld.reset();
    timerHeld.reset();
    never.cancel();
    EXPECT_TRUE(itemWatch.expired()); // at once, not when it would have been due
    hourly.stop();
    loop.post([this] { loop.quit(0); });
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(timerWatch.expired()); // by the next turn, not an hour later
}

TEST_F(LinuxMainLoopTest, AnItemCanCancelAnotherDueInTheSameTurn) {
    bool secondRan = false;
    WorkItem second;
    // Captures `second` by reference, so it cancels the item assigned on the next line, which is
    // already due when this one runs.
    loop.post([&] { second.cancel(); });
    second = loop.postAfter(0, [&] { secondRan = true; });
    loop.postAfter(0.005, [this] { loop.quit(0); });
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(secondRan);
}

TEST_F(LinuxMainLoopTest, RepeatingTimerFiresOneIntervalAfterStartUntilStopped) {
    std::vector<double> firings;
    const double start = clock.monotonic();
    Timer timer = loop.startRepeating(0.01, 0, [&] {
        firings.push_back(clock.monotonic());
        if (firings.size() == 3) {
            timer.stop();
            // Three more intervals pass before the loop ends, enough for a fourth firing to show
            // if stop() failed from within the timer's own callback.
            loop.postAfter(0.03, [this] { loop.quit(0); });
        }
    });
    EXPECT_DOUBLE_EQ(timer.interval(), 0.01);
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(firings.size(), 3u);
    EXPECT_GE(firings[0] - start, 0.01);
    EXPECT_GE(firings[1] - start, 0.02);
    EXPECT_GE(firings[2] - start, 0.03);
    EXPECT_FALSE(timer.isRunning());
}

TEST_F(LinuxMainLoopTest, DestroyingTheTimerStopsIt) {
    int fired = 0;
    {
        Timer timer = loop.startRepeating(0.001, 0, [&] { ++fired; });
    }
    // Moving must carry the running timer along, and assigning an empty Timer must then stop it.
    // Nothing fires before run(), so any count would come from a timer that outlived its handle.
    Timer moved;
    {
        Timer original = loop.startRepeating(0.001, 0, [&] { ++fired; });
        moved = std::move(original);
    }
    moved = Timer();
    loop.postAfter(0.02, [this] { loop.quit(0); });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(fired, 0);
}

TEST_F(LinuxMainLoopTest, TimerToleranceLetsTimersShareAWakeUp) {
    // Due at 10 ms with 40 ms of slack, and an item due at 30 ms: one wake-up
    // at 30 ms serves both, the timer first, since it was due first.
    const double start = clock.monotonic();
    double timerFiredAt = 0;
    Timer timer = loop.startRepeating(0.01, 0.04, [&] {
        timerFiredAt = clock.monotonic();
        order.push_back("timer");
        timer.stop();
    });
    EXPECT_DOUBLE_EQ(timer.tolerance(), 0.04);
    loop.postAfter(0.03, [&] { order.push_back("item"); });
    // Later than the end of the timer's window at 10 + 40 = 50 ms, so the timer has to have fired
    // by then.
    loop.postAfter(0.06, [this] { loop.quit(0); });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "item"}));
    EXPECT_GE(timerFiredAt - start, 0.03);
}

TEST_F(LinuxMainLoopTest, RefusesIntervalsThatCannotRepeat) {
    // NaN is listed because every ordered comparison with it is false, so a plain "interval <= 0"
    // check would let it through.
    for (double interval : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        EXPECT_THROW(loop.startRepeating(interval, 0, [] {}), std::invalid_argument) << interval;
    }
}

TEST_F(LinuxMainLoopTest, PostFromAnotherThreadWakesTheLoop) {
    std::thread::id ranOn;
    // Both flags start as the opposite of what is expected, so a callback that never ran fails the
    // test.
    bool mainSeenByItem = false;
    bool mainSeenByThread = true;
    std::thread poster([&] {
        mainSeenByThread = loop.isMainThread();
        loop.post([&] {
            ranOn = std::this_thread::get_id();
            mainSeenByItem = loop.isMainThread();
            loop.quit(7);
        });
    });
    // EXPECT and not ASSERT: a failure must still reach join(), since destroying a joinable
    // std::thread ends the program.
    EXPECT_EQ(run(), 7);
    poster.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(mainSeenByItem);
    EXPECT_FALSE(mainSeenByThread);
}

TEST_F(LinuxMainLoopTest, QuitFromAnotherThreadEndsRun) {
    // The thread may call quit() before run() has entered the loop, and the status has to arrive
    // in either case.
    std::thread quitter([&] { loop.quit(3); });
    EXPECT_EQ(run(), 3);
    quitter.join();
}

TEST_F(LinuxMainLoopTest, ReadableDescriptorCallsBackUntilTheSubscriptionEnds) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
    int reads = 0;
    Subscription readable;
    readable = loop.watchReadable(pipeFds[0], [&] {
        char byte;
        // The pipe is non-blocking, so this loop ends when the pipe is empty instead of hanging
        // the callback.
        while (read(pipeFds[0], &byte, 1) == 1) {
            ++reads;
        }
        // Ends the watch from inside its own callback. The "y" written next stays unread in the
        // pipe, so a watch that was still alive would be called again and raise `reads` to 2.
        readable.reset();
        // Written after the end: must not call back again.
        ASSERT_EQ(write(pipeFds[1], "y", 1), 1);
        loop.postAfter(0.02, [this] { loop.quit(0); });
    });
    ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(readable.active());
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(LinuxMainLoopTest, AnExceptionLeavesRunAndKeepsTheRestOfTheTurn) {
    loop.post([] { throw std::runtime_error("boom"); });
    loop.post([this] { order.push_back("after the throw"); });
    loop.postAfter(0.01, [this] { loop.quit(0); });
    // Calls the loop directly, because an exception would skip the cancel() in the fixture's
    // run(). The quit posted above stays queued and ends the second run.
    EXPECT_THROW(loop.run(), std::runtime_error);
    EXPECT_TRUE(order.empty());
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(order, std::vector<std::string>{"after the throw"});
}

TEST_F(LinuxMainLoopTest, ANestedRunTakesOnlyItsModesWorkWhileTimersKeepFiring) {
    int fired = 0;
    Timer ticks = loop.startRepeating(0.005, 0, [&] { ++fired; });
    loop.post([&] {
        order.push_back("menu opens");
        loop.post([&] { order.push_back("default work"); });
        // Posted after "default work" but expected before it: the nested run takes the
        // eventTracking and common items and leaves the default one for the outer loop.
        loop.post([&] { order.push_back("late menu entry"); }, RunLoopModes::eventTracking);
        loop.post([&] { order.push_back("common work"); }, RunLoopModes::common);
        const int firedBefore = fired;
        // The nested run can end only after two more ticks, so its return proves that timers fire
        // during it.
        loop.runNested(RunLoopModes::eventTracking, [&] { return fired >= firedBefore + 2; });
        order.push_back("menu closes");
    });
    loop.postAfter(0.05, [&] { loop.quit(0); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"menu opens", "late menu entry", "common work",
                                               "menu closes", "default work"}));
}

// Work that fell due in the same turn as the work that opens a menu runs while the menu tracks,
// as its modes allow, and in its order: it is not held back until the menu closes (a press that
// opened a menu would otherwise wait for the picture of it that was posted just before it).
TEST_F(LinuxMainLoopTest, ANestedRunTakesTheWorkItsTurnHadTakenAsDue) {
    // Shorter than the 5 second safety net, so if the drawing is held back the nested run ends
    // first and the test fails on the order, which shows what went wrong.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool drawn = false;
    // Turns the nested run until its deadline should the work it waits for never come to it.
    Timer ticks = loop.startRepeating(0.01, 0, [] {});
    loop.post([&] {
        order.push_back("menu opens");
        loop.runNested(RunLoopModes::eventTracking,
                       [&] { return drawn || std::chrono::steady_clock::now() > until; });
        order.push_back("menu closes");
    });
    loop.post(
        [&] {
            drawn = true;
            order.push_back("the menu drawn");
        },
        RunLoopModes::common);
    loop.post([&] { order.push_back("default work"); });
    loop.post([&] { loop.quit(0); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"menu opens", "the menu drawn", "menu closes",
                                               "default work"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
