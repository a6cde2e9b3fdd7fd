#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/linux/LinuxSemaphore.h"
#include "platform/linux/LinuxSerialQueue.h"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Bounded waits: a fault fails the test after this instead of hanging it.
constexpr double safetyNet = 5.0;

class LinuxQueuesTest : public ::testing::Test {
  protected:
    // Waits until everything queued on `queue` so far has run.
    void drain(SerialQueue &queue) {
        auto done = queues.semaphore();
        queue.async([&] { done->signal(); });
        ASSERT_TRUE(done->wait(clock.monotonic() + safetyNet));
    }

    LinuxClock clock;
    LinuxQueues queues;
};

TEST_F(LinuxQueuesTest, OneQueuePerLabel) {
    auto first = queues.serial("Moorlane.volumes");
    EXPECT_EQ(queues.serial("Moorlane.volumes"), first);
    EXPECT_NE(queues.serial("Moorlane.media"), first);
    EXPECT_EQ(first->label(), "Moorlane.volumes");
}

TEST_F(LinuxQueuesTest, RunsItemsInOrderOneAtATimeOffTheCallingThread) {
    auto queue = queues.serial("org.moorlane.test");
    std::vector<int> seen;
    std::atomic<int> running{0};
    bool overlapped = false;
    bool offCaller = true;
    bool current = true;
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            overlapped |= running.fetch_add(1) != 0;
            offCaller &= std::this_thread::get_id() != caller;
            current &= queue->isCurrent();
            seen.push_back(i);
            running.fetch_sub(1);
        });
    }
    drain(*queue);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    }
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(offCaller);
    EXPECT_TRUE(current);
    EXPECT_FALSE(queue->isCurrent());
}

TEST_F(LinuxQueuesTest, SyncIfNeededRunsInlineOnTheQueueAndWaitsFromOutside) {
    auto queue = queues.serial("org.moorlane.test");
    std::vector<std::string> order;
    queue->async([&] {
        order.push_back("queued first");
        // On the queue itself: inline, or this would wait for itself forever.
        queue->syncIfNeeded([&] { order.push_back("inline"); });
        order.push_back("queued first ends");
    });
    queue->syncIfNeeded([&] {
        EXPECT_TRUE(queue->isCurrent());
        order.push_back("sync from outside");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"queued first", "inline", "queued first ends",
                                               "sync from outside"}));
}

TEST_F(LinuxQueuesTest, SyncPassesTheExceptionToTheCaller) {
    auto queue = queues.serial("org.moorlane.test");
    EXPECT_THROW(queue->syncIfNeeded([] { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    bool ranAfter = false;
    queue->syncIfNeeded([&] { ranAfter = true; });
    EXPECT_TRUE(ranAfter);
}

TEST_F(LinuxQueuesTest, DelayedItemsRunByDeadlineAndCancelledOnesNever) {
    auto queue = queues.serial("org.moorlane.test");
    std::mutex mutex;
    std::vector<std::string> order;
    const auto record = [&](std::string what) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(what));
    };
    auto done = queues.semaphore();
    // The queue is held busy until everything is scheduled and cancelled, so a test thread
    // that is descheduled for a while cannot let the cancelled item fall due first.
    auto gate = queues.semaphore();
    queue->async([&] {
        ASSERT_TRUE(gate->wait(clock.monotonic() + safetyNet));
        record("now");
    });
    queue->asyncAfter(0.03, [&] {
        record("30ms");
        done->signal();
    });
    queue->asyncAfter(0.01, [&] { record("10ms"); });
    WorkItem cancelled = queue->asyncAfter(0.02, [&] { record("cancelled"); });
    cancelled.cancel();
    gate->signal();
    ASSERT_TRUE(done->wait(clock.monotonic() + safetyNet));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "10ms", "30ms"}));
}

TEST_F(LinuxQueuesTest, ImmediateAndDelayedItemsRunInOneOrder) {
    auto queue = queues.serial("org.moorlane.test");
    auto gate = queues.semaphore();
    std::vector<std::string> order;
    // Everything below is submitted while the queue is busy, so all of it is
    // due by the time the queue looks again.
    queue->async([&] { ASSERT_TRUE(gate->wait(clock.monotonic() + safetyNet)); });
    queue->asyncAfter(0, [&] { order.push_back("after 0"); });
    queue->async([&] { order.push_back("async"); });
    gate->signal();
    queue->syncIfNeeded([&] { order.push_back("sync"); });
    EXPECT_EQ(order, (std::vector<std::string>{"after 0", "async", "sync"}));
}

TEST_F(LinuxQueuesTest, QueueWhoseLastOwnerIsItsOwnItemEndsCleanly) {
    auto queue = std::make_shared<LinuxSerialQueue>("org.moorlane.own");
    std::weak_ptr<LinuxSerialQueue> weak = queue;
    auto done = queues.semaphore();
    // The item holds the last reference: the queue is destroyed on its own
    // thread when the item is released, which must neither deadlock nor
    // touch freed state.
    queue->async([held = queue, &done] { done->signal(); });
    queue->asyncAfter(60, [] { ADD_FAILURE() << "dropped items never run"; });
    queue.reset();
    ASSERT_TRUE(done->wait(clock.monotonic() + safetyNet));
    const double deadline = clock.monotonic() + safetyNet;
    while (!weak.expired() && clock.monotonic() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(weak.expired());
}

TEST_F(LinuxQueuesTest, SemaphoreCountsSignalsAndHonoursDeadlines) {
    auto semaphore = queues.semaphore();
    semaphore->signal();
    semaphore->signal();
    EXPECT_TRUE(semaphore->wait(clock.monotonic() - 1)); // past: no wait, a signal is there
    EXPECT_TRUE(semaphore->wait(std::nan("")));
    EXPECT_FALSE(semaphore->wait(clock.monotonic() - 1));

    const double start = clock.monotonic();
    EXPECT_FALSE(semaphore->wait(start + 0.02));
    EXPECT_GE(clock.monotonic(), start + 0.02);

    std::thread signaller([&] { semaphore->signal(); });
    EXPECT_TRUE(semaphore->wait(INFINITY));
    signaller.join();
}

TEST_F(LinuxQueuesTest, AWaiterMayDestroyTheSemaphoreAsSoonAsItsWaitReturns) {
    // The signal runs on the queue's thread while the waiter returns and frees
    // the semaphore; nothing of it may be touched after the count is visible.
    auto queue = queues.serial("org.moorlane.test");
    for (int round = 0; round < 300; ++round) {
        auto semaphore = std::make_unique<LinuxSemaphore>();
        queue->async([raw = semaphore.get()] { raw->signal(); });
        ASSERT_TRUE(semaphore->wait(clock.monotonic() + safetyNet));
        semaphore.reset();
    }
    drain(*queue);
}

TEST_F(LinuxQueuesTest, WorkThatSignalsAfterTheWaiterGaveUpStillHasItsSemaphore) {
    auto queue = queues.serial("org.moorlane.test");
    auto gate = queues.semaphore();
    std::weak_ptr<Semaphore> watched;
    {
        std::shared_ptr<Semaphore> answered = queues.semaphore();
        watched = answered;
        queue->async([this, gate, answered] {
            ASSERT_TRUE(gate->wait(clock.monotonic() + safetyNet));
            answered->signal();
        });
        // The budget is spent: the waiter gives up and its scope ends.
        EXPECT_FALSE(answered->wait(clock.monotonic() - 1));
    }
    EXPECT_FALSE(watched.expired());
    gate->signal();
    drain(*queue);
    EXPECT_TRUE(watched.expired());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
