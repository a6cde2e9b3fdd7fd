/*
 * Pins down how virtual time behaves for the main loop, serial queues, semaphores, gates, timers
 * and clocks. Posted work stays pending until the test drives the time with advance, advanceTo,
 * runUntilIdle, a wait or the loop's own run, and the clock then stands at an item's due time
 * while that item runs. Most tests record names or elapsed seconds from inside the work and
 * compare the sequence afterwards. Waits that nothing could end are expected to throw instead of
 * hanging.
 */
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

class VirtualTimeTest : public ::testing::Test {
  protected:
    // Seconds since the test's start, as seen by the work that runs.
    double elapsed() const { return time.now() - start; }

    // Must stay the first member: the loop reference and both start values below are taken from it
    // while the fixture is built.
    VirtualTime time;
    MainLoop &loop = time.mainLoop();
    const double start = time.now();
    const std::int64_t startNanoseconds = time.nowNanoseconds();
    std::vector<std::string> order;
};

TEST_F(VirtualTimeTest, StartsWhereTheTestSays) {
    // The three start values are the monotonic seconds, the wall clock seconds and the time zone,
    // in that order.
    VirtualTime custom(VirtualTime::Start{5.0, 1000.0, "Europe/Berlin"});
    EXPECT_EQ(custom.now(), 5.0);
    EXPECT_EQ(custom.clock().monotonic(), 5.0);
    EXPECT_EQ(custom.clock().wall(), 1000.0);
    EXPECT_EQ(custom.clock().timeZone(), "Europe/Berlin");
    EXPECT_EQ(time.now(), 1000.0);
    EXPECT_EQ(time.clock().wall(), 1767225600.0);
}

TEST_F(VirtualTimeTest, BoundariesAreExact) {
    std::vector<double> ranAt;
    loop.postAfter(1.0, [&] { ranAt.push_back(elapsed()); });
    loop.postAfter(2.000001, [&] { ranAt.push_back(elapsed()); });
    // The two steps add up to exactly 1,000,000,000 ns, so the first item is due at the second
    // step and not one step early or late.
    time.advance(0.999999999);
    EXPECT_TRUE(ranAt.empty());
    time.advance(0.000000001);
    ASSERT_EQ(ranAt.size(), 1u);
    EXPECT_EQ(time.nowNanoseconds() - startNanoseconds, 1'000'000'000);
    // This is 1 ns before the second item's due time of 2.000001 s.
    time.advanceTo(start + 2.000000999);
    EXPECT_EQ(ranAt.size(), 1u);
    time.advanceTo(start + 2.000001);
    ASSERT_EQ(ranAt.size(), 2u);
    // elapsed() subtracts two doubles near 1000, so a fraction like this one carries a rounding
    // error and is compared within 1 ns.
    EXPECT_NEAR(ranAt[1], 2.000001, 1e-9);
}

TEST_F(VirtualTimeTest, AdvanceRunsEachItemAtItsOwnTimeInOrder) {
    std::vector<double> ranAt;
    for (double delay : {3.0, 1.0, 2.0}) {
        loop.postAfter(delay, [&, delay] {
            ranAt.push_back(elapsed());
            order.push_back(std::to_string(static_cast<int>(delay)));
        });
    }
    time.advance(10);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ranAt, (std::vector<double>{1.0, 2.0, 3.0}));
    // The last item ran at 3 s, but the clock still goes on to the end of the advance.
    EXPECT_EQ(elapsed(), 10.0);
}

TEST_F(VirtualTimeTest, ItemsDueTogetherRunFirstInFirstOut) {
    for (int i = 0; i < 4; ++i) {
        // Both calls name the same moment, one relative and one absolute, and share a single order
        // of posting: no kind of call goes ahead of the other.
        loop.postAfter(1.0, [this, i] { order.push_back("after" + std::to_string(i)); });
        loop.postAt(start + 1.0, [this, i] { order.push_back("at" + std::to_string(i)); });
    }
    time.advance(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"after0", "at0", "after1", "at1", "after2", "at2",
                                               "after3", "at3"}));
}

TEST_F(VirtualTimeTest, NothingRunsInlineAndPastDeadlinesQueueBehindDueWork) {
    loop.post([this] {
        order.push_back("first");
        // A deadline 500 s in the past counts as due now. It goes behind "second", which was
        // queued before this item ran, and ahead of the work posted on the next line.
        loop.postAt(start - 500, [this] { order.push_back("past postAt"); });
        loop.post([this] { order.push_back("posted by first"); });
        order.push_back("first ends");
    });
    loop.post([this] { order.push_back("second"); });
    EXPECT_TRUE(order.empty());
    time.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first ends", "second", "past postAt",
                                               "posted by first"}));
    EXPECT_EQ(elapsed(), 0.0);
}

TEST_F(VirtualTimeTest, CancelledItemsNeverRun) {
    bool ran = false;
    WorkItem item = loop.postAfter(1, [&] { ran = true; });
    // The lambda reads item by reference when it runs at 0.5 s. The cancelled item leaves the
    // pending count at once, well before its due time of 1 s.
    loop.postAfter(0.5, [&] { item.cancel(); });
    EXPECT_EQ(time.pendingCount(), 2u);
    time.advance(0.5);
    EXPECT_FALSE(item.pending());
    EXPECT_EQ(time.pendingCount(), 0u);
    time.advance(1);
    EXPECT_FALSE(ran);
}

TEST_F(VirtualTimeTest, DelaysThatAreNotNumbersOrNeverDue) {
    bool ranNow = false;
    bool ranNever = false;
    // A delay that is not a number is treated like the negative one below: the work is due now and
    // runs without the clock moving.
    loop.postAfter(std::nan(""), [&] { ranNow = true; });
    loop.postAfter(-3, [&] { order.push_back("negative"); });
    // An infinite delay is accepted but never falls due, so the work stays unrun through the large
    // advance and the failed waits below.
    loop.postAfter(INFINITY, [&] { ranNever = true; });
    time.runUntilIdle();
    EXPECT_TRUE(ranNow);
    EXPECT_EQ(order, std::vector<std::string>{"negative"});
    time.advance(1e6);
    EXPECT_FALSE(ranNever);
    // Neither a wait without end nor the loop's run reaches it.
    EXPECT_THROW(time.queues().semaphore()->wait(INFINITY), std::logic_error);
    EXPECT_THROW(loop.run(), std::logic_error);
    EXPECT_FALSE(ranNever);
    // Time cannot go backwards: a negative step is refused, and so is advancing to start, which by
    // now lies 1e6 s in the past.
    EXPECT_THROW(time.advance(-1), std::invalid_argument);
    EXPECT_THROW(time.advance(std::nan("")), std::invalid_argument);
    EXPECT_THROW(time.advanceTo(start), std::invalid_argument);
    // The clock cannot be driven to "never" either.
    EXPECT_THROW(time.advance(1e10), std::invalid_argument);
    EXPECT_THROW(time.advanceTo(INFINITY), std::invalid_argument);
    EXPECT_FALSE(ranNever);
    // The refused calls left the clock where the last good advance put it.
    EXPECT_EQ(elapsed(), 1e6);
}

TEST_F(VirtualTimeTest, RepeatingTimerKeepsItsRhythmUntilStopped) {
    std::vector<double> firings;
    // The second argument, 0.05, does not show in the firings: they fall exactly on multiples of
    // 0.25.
    Timer timer = loop.startRepeating(0.25, 0.05, [&] { firings.push_back(elapsed()); });
    time.advance(1.0);
    EXPECT_EQ(firings, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    timer.stop();
    time.advance(1.0);
    EXPECT_EQ(firings.size(), 4u);
    EXPECT_THROW(loop.startRepeating(0, 0, [] {}), std::invalid_argument);
}

TEST_F(VirtualTimeTest, ATimerMissedWhileTheLoopWasBusyFiresOnceAndKeepsItsRhythm) {
    std::vector<double> firings;
    Timer timer = loop.startRepeating(1.0, 0, [&] { firings.push_back(elapsed()); });
    // The main thread is blocked from 0.5 s to 4.0 s: three and a half periods.
    auto nobody = time.queues().semaphore();
    // A wait inside a main item keeps other main work from running. The firings due at 1, 2 and 3
    // s are missed and together with the one at 4 s give a single firing, after which the rhythm
    // goes on at 5 and 6.
    loop.postAfter(0.5, [&] { EXPECT_FALSE(nobody->wait(time.now() + 3.5)); });
    time.advance(6);
    EXPECT_EQ(firings, (std::vector<double>{4.0, 5.0, 6.0}));
}

TEST_F(VirtualTimeTest, QueueItemsInterleaveWithMainItemsByDueTime) {
    auto queue = time.queues().serial("org.moorlane.windows");
    // Asking again with the same label returns the same queue, so separate callers share one order
    // of work.
    EXPECT_EQ(time.queues().serial("org.moorlane.windows"), queue);
    bool mainInQueueItem = true;
    bool currentInQueueItem = false;
    queue->asyncAfter(2, [&] {
        order.push_back("queue at 2");
        // The two flags start with the opposite of the expected values, so the checks at the end
        // also fail if this item never runs.
        mainInQueueItem = loop.isMainThread();
        currentInQueueItem = queue->isCurrent();
    });
    loop.postAfter(1, [&] { order.push_back("main at 1"); });
    loop.postAfter(3, [&] {
        order.push_back("main at 3");
        EXPECT_TRUE(loop.isMainThread());
        EXPECT_FALSE(queue->isCurrent());
    });
    // Posted last but due at once, so it comes first in the order.
    queue->async([&] { order.push_back("queue now"); });
    time.advance(5);
    EXPECT_EQ(order,
              (std::vector<std::string>{"queue now", "main at 1", "queue at 2", "main at 3"}));
    EXPECT_FALSE(mainInQueueItem);
    EXPECT_TRUE(currentInQueueItem);
}

TEST_F(VirtualTimeTest, SyncIfNeededRunsEarlierQueuedItemsFirstAndInlineOnTheQueue) {
    auto queue = time.queues().serial("org.moorlane.systemdock");
    queue->async([&] {
        order.push_back("queued");
        // The caller is already on the queue, so the work runs in place; waiting for its turn
        // behind the item that is running could never end.
        queue->syncIfNeeded([&] { order.push_back("inline"); });
    });
    queue->asyncAfter(1, [&] { order.push_back("later"); });
    queue->asyncAfter(0, [&] { order.push_back("after 0"); });
    queue->async([&] { order.push_back("async"); });
    // Called from outside the queue, this first runs what is already due in order of posting.
    // "later" is due at 1 s and is not waited for.
    queue->syncIfNeeded([&] {
        EXPECT_TRUE(queue->isCurrent());
        order.push_back("sync");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "inline", "after 0", "async", "sync"}));
    time.advance(1);
    EXPECT_EQ(order.back(), "later");
    // Work run through syncIfNeeded throws to its caller, while an async item has no caller left
    // and its exception comes out of the call that drives the time.
    EXPECT_THROW(queue->syncIfNeeded([] { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    queue->async([] { throw std::runtime_error("reaches the driver"); });
    EXPECT_THROW(time.runUntilIdle(), std::runtime_error);
}

TEST_F(VirtualTimeTest, AWaitingQueueItemIsOvertakenByMainWorkThatFallsDue) {
    auto queue = time.queues().serial("org.moorlane.catalog.ax");
    auto answered = time.queues().semaphore();
    bool got = false;
    double returnedAt = -1;
    queue->async([&] {
        order.push_back("ask");
        // A 3.0 s time-out; the answer comes at 1.0 s from the main loop.
        got = answered->wait(time.now() + 3.0);
        returnedAt = elapsed();
        order.push_back("answer");
    });
    queue->async([&] { order.push_back("queue waits its turn"); });
    loop.postAfter(1.0, [&] {
        order.push_back("main signals");
        answered->signal();
    });
    time.runUntilIdle();
    EXPECT_EQ(order, std::vector<std::string>{"ask"}); // blocked: nothing else is due yet
    time.advance(1.0);
    EXPECT_TRUE(got);
    EXPECT_EQ(returnedAt, 1.0);
    EXPECT_EQ(order,
              (std::vector<std::string>{"ask", "main signals", "answer", "queue waits its turn"}));
}

TEST_F(VirtualTimeTest, AMainBudgetEndsOnTimeWhileTheQueueItemItWaitsForStaysBlocked) {
    auto queue = time.queues().serial("org.moorlane.catalog.ax");
    auto hung = time.queues().semaphore(); // a call that never answers
    bool got = true;
    double budgetEndedAt = -1;
    double itemWentOnAt = -1;
    loop.post([&] {
        // Held by shared pointer and captured by value below: the main item gives up at 3 s and
        // drops its own pointer, while the queue item still signals at 10 s.
        std::shared_ptr<Semaphore> answered = time.queues().semaphore();
        queue->async([&, answered] {
            EXPECT_FALSE(hung->wait(time.now() + 10.0));
            itemWentOnAt = elapsed();
            answered->signal(); // long after the waiter gave up: it still exists
        });
        got = answered->wait(time.now() + 3.0);
        budgetEndedAt = elapsed();
    });
    // At 5 s the main wait has ended on its own deadline of 3 s, and the queue item is still
    // blocked until 10 s, which the second advance reaches.
    time.advance(5);
    EXPECT_FALSE(got);
    EXPECT_EQ(budgetEndedAt, 3.0);
    EXPECT_EQ(itemWentOnAt, -1);
    time.advance(5);
    EXPECT_EQ(itemWentOnAt, 10.0);
}

// A call held at a gate stays held however far time moves, while main work runs; it goes on
// at the moment the test opens the gate, and an open gate holds nobody.
TEST_F(VirtualTimeTest, AGateHoldsAQueueItemUntilTheTestOpensIt) {
    auto queue = time.queues().serial("org.moorlane.windows");
    const auto gate = time.gate("window list");
    EXPECT_EQ(time.gate("window list"), gate); // one per name
    EXPECT_NE(time.gate("other"), gate);
    double wentOnAt = -1;
    queue->async([&] {
        order.push_back("asks");
        // A gate's wait has no deadline, so advancing to 2.5 s does not end it; the ticks at 1 and
        // 2 s show that the main loop keeps running.
        gate->wait();
        wentOnAt = elapsed();
        order.push_back("answered");
    });
    queue->async([&] { order.push_back("next queue item"); });
    Timer ticking = loop.startRepeating(1.0, 0, [&] { order.push_back("tick"); });
    time.advance(2.5);
    EXPECT_EQ(order, (std::vector<std::string>{"asks", "tick", "tick"}));
    EXPECT_FALSE(gate->isOpen());
    ticking.stop();
    gate->open();
    time.runUntilIdle();
    // The item goes on at the time of the opening, since runUntilIdle does not move the clock.
    EXPECT_EQ(wentOnAt, 2.5);
    EXPECT_EQ(order,
              (std::vector<std::string>{"asks", "tick", "tick", "answered", "next queue item"}));
    // Open stays open: a later wait returns at once.
    queue->async([&] {
        gate->wait();
        order.push_back("again");
    });
    time.runUntilIdle();
    EXPECT_EQ(order.back(), "again");
}

// On the main thread a held call runs the loop's due work inside its wait, so a scheduled
// opening ends it; with nothing left that could open the gate the wait is a programming error.
TEST_F(VirtualTimeTest, AGateOnTheMainThreadWaitsForScheduledWork) {
    const auto gate = time.gate("alert");
    // Scheduled before the wait because nothing after gate->wait() in this function can run until
    // the gate opens. The wait itself carries the clock to 4 s.
    loop.postAfter(4.0, [&] { gate->open(); });
    gate->wait();
    EXPECT_EQ(elapsed(), 4.0);
    EXPECT_THROW(time.gate("never opened")->wait(), std::logic_error);
}

TEST_F(VirtualTimeTest, AQueueItemStillBlockedWhenTheTimeEndsNeverResumes) {
    bool resumed = false;
    {
        VirtualTime ending;
        auto queue = ending.queues().serial("org.moorlane.windows");
        auto nobody = ending.queues().semaphore();
        // The semaphore and the deadline are captured by value, and resumed lives outside the
        // block, so the test can still read it once the virtual time has been destroyed.
        queue->async([&resumed, nobody, deadline = ending.now() + 100] {
            nobody->wait(deadline);
            resumed = true;
        });
        // Runs the item up to its wait and no further, as the deadline 100 s ahead is not reached
        // before the block ends.
        ending.runUntilIdle();
    }
    EXPECT_FALSE(resumed);
}

TEST_F(VirtualTimeTest, AMainItemInsideAWaitOfTheTestMayNotWaitBeyondIt) {
    bool refused = false;
    loop.post([&] {
        try {
            // This item runs inside the test's own wait, which ends at 1 s. A deadline of 5 s
            // would hold the outer wait past its end, so it is refused with an exception, caught
            // here so that the outer wait can finish on time.
            time.queues().semaphore()->wait(time.now() + 5);
        } catch (const std::logic_error &) {
            refused = true;
        }
    });
    EXPECT_FALSE(time.queues().semaphore()->wait(time.now() + 1));
    EXPECT_TRUE(refused);
    EXPECT_EQ(elapsed(), 1.0);
}

TEST_F(VirtualTimeTest, SemaphoreTimesOutExactlyAtItsDeadline) {
    auto semaphore = time.queues().semaphore();
    EXPECT_FALSE(semaphore->wait(start - 1)); // past: no wait
    EXPECT_EQ(elapsed(), 0.0);
    EXPECT_FALSE(semaphore->wait(start + 0.1));
    EXPECT_EQ(time.nowNanoseconds() - startNanoseconds, 100'000'000);
    // The signal is given before anybody waits and is kept for the next wait, which uses it up.
    // The endless wait at the end therefore has nothing to take and throws.
    semaphore->signal();
    EXPECT_TRUE(semaphore->wait(start + 50)); // a signal given: no time passes
    EXPECT_EQ(time.nowNanoseconds() - startNanoseconds, 100'000'000);
    EXPECT_THROW(semaphore->wait(INFINITY), std::logic_error);
}

TEST_F(VirtualTimeTest, ClocksMoveTogetherAndCanBeSetApart) {
    const double wall = time.clock().wall();
    time.advance(2.5);
    EXPECT_EQ(time.clock().wall(), wall + 2.5);
    EXPECT_EQ(time.clock().uptime(), time.clock().monotonic());
    time.setUptimeOffset(100);
    time.setContinuousOffset(3600);
    // Setting the wall clock leaves now() alone, and later advances count on from the value set:
    // 1800000000 + 1 after one second.
    time.setWall(1800000000);
    time.setTimeZone("Asia/Tokyo");
    // Both offsets are measured against now(), so uptime and continuous time part from the
    // monotonic clock by 100 s and 3600 s.
    EXPECT_EQ(time.clock().uptime(), time.now() + 100);
    EXPECT_EQ(time.clock().continuous(), time.now() + 3600);
    EXPECT_EQ(time.clock().wall(), 1800000000.0);
    EXPECT_EQ(time.clock().timeZone(), "Asia/Tokyo");
    time.advance(1);
    EXPECT_EQ(time.clock().wall(), 1800000001.0);
}

TEST_F(VirtualTimeTest, RunEndsAtQuitAndRefusesToWaitForNothing) {
    loop.postAfter(4, [&] { loop.quit(5); });
    // run() moves the clock by itself to the item at 4 s and returns the value given to quit.
    // Called again with nothing scheduled it throws, as no work could end it.
    EXPECT_EQ(loop.run(), 5);
    EXPECT_EQ(elapsed(), 4.0);
    EXPECT_THROW(loop.run(), std::logic_error);
}

TEST_F(VirtualTimeTest, WorkPostedFromAnotherThreadRunsOnTheDrivingThread) {
    std::thread::id ranOn;
    std::thread poster([&] { loop.post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes sure that the post has happened before the loop is driven, and that the
    // thread has ended before its object is destroyed.
    poster.join();
    time.runUntilIdle();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(VirtualTimeTest, ReadableDescriptorsAreServedWhileTimeIsDriven) {
    int pipeFds[2];
    // The callback reads until read() no longer returns 1. With O_NONBLOCK the read after the last
    // byte fails at once; without it, it would block the driving thread while the write end is
    // open.
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
    int reads = 0;
    Subscription readable = loop.watchReadable(pipeFds[0], [&] {
        char byte;
        while (read(pipeFds[0], &byte, 1) == 1) {
            ++reads;
        }
    });
    time.runUntilIdle();
    EXPECT_EQ(reads, 0);
    ASSERT_EQ(write(pipeFds[1], "ab", 2), 2);
    time.runUntilIdle();
    EXPECT_EQ(reads, 2);
    // Ending the subscription stops the callback: the byte written next stays in the pipe and the
    // count remains 2. It also comes before the descriptors are closed, so the loop does not watch
    // a closed one.
    readable.reset();
    ASSERT_EQ(write(pipeFds[1], "c", 1), 1);
    time.runUntilIdle();
    EXPECT_EQ(reads, 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// A modal alert held open from +1 s to +6 s: the timer fires every second meanwhile, modal work
// runs at its time, default work waits until the alert has closed.
TEST(VirtualTimeModes, ANestedRunMovesTheClockAndHoldsBackDefaultWork) {
    VirtualTime time;
    MainLoop &loop = time.mainLoop();
    const double start = time.now();
    std::vector<std::string> order;
    // Seconds are cut to whole numbers for the text.
    const auto at = [&](const std::string &what) {
        order.push_back(what + " at " + std::to_string(static_cast<int>(time.now() - start)));
    };
    Timer ticks = loop.startRepeating(1.0, 0, [&] { at("tick"); });
    loop.postAfter(2.0, [&] { at("default"); });
    loop.postAfter(
        3.0, [&] { at("modal"); }, RunLoopModes::modalPanel);
    loop.postAfter(1.0, [&] {
        at("alert opens");
        bool closed = false;
        // The closing work is posted in the common modes so that it can run inside the nested
        // modal run; in the default mode it would be held back and the condition below would never
        // become true.
        loop.postAfter(
            5.0, [&] { closed = true; }, RunLoopModes::common);
        // Blocks this main item until the condition holds, while the clock moves from 1 s to 6 s
        // inside it.
        loop.runNested(RunLoopModes::modalPanel, [&] { return closed; });
        at("alert closes");
    });
    time.advance(1.5);
    // The nested run took the clock past the advance; what waited runs when the test goes on.
    EXPECT_EQ(time.now() - start, 6.0);
    time.runUntilIdle();
    ticks.stop();
    // "default" was due at 2 s but has to wait for the alert to close, so it runs at 6 s. The tick
    // due at 6 s comes behind it, after the nested run has ended.
    EXPECT_EQ(order, (std::vector<std::string>{"tick at 1", "alert opens at 1", "tick at 2",
                                               "modal at 3", "tick at 3", "tick at 4", "tick at 5",
                                               "alert closes at 6", "default at 6", "tick at 6"}));
    // A nested run that nothing can finish is a fault of the test, not a hang.
    EXPECT_THROW(loop.runNested(RunLoopModes::modalPanel, [] { return false; }), std::logic_error);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
