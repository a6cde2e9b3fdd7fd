#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Bounded waits on real threads: a fault fails the test instead of hanging it.
constexpr double safetyNet = 5.0;

struct Start {
    int task;
    double at;
    std::string label;
};

class SimulatedPoolTest : public ::testing::Test {
  protected:
    // A task that records when it starts and then blocks for `seconds` of
    // virtual time, as a slow read would.
    std::function<void()> slowTask(int task, double seconds) {
        return [this, task, seconds] {
            starts.push_back({task, time.now() - origin, time.currentLabel()});
            time.queues().semaphore()->wait(time.now() + seconds);
        };
    }

    sim::VirtualTime time;
    const double origin = time.now();
    std::vector<Start> starts; // written by one simulated thread at a time
};

TEST_F(SimulatedPoolTest, RunsAtMostThreadsAtOnceInSubmissionOrderOnItsOwnLanes) {
    const auto pool = time.queues().pool("Moorlane.FolderLister", 2, 8);
    EXPECT_EQ(time.queues().pool("Moorlane.FolderLister", 3, 3), pool); // one per label
    for (int task = 0; task < 5; ++task) {
        pool->submit(slowTask(task, 1.0));
    }
    time.advance(10);
    const std::vector<std::pair<int, double>> expected{
        {0, 0.0}, {1, 0.0}, {2, 1.0}, {3, 1.0}, {4, 2.0}};
    ASSERT_EQ(starts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "start " << i);
        EXPECT_EQ(starts[i].task, expected[i].first);
        EXPECT_DOUBLE_EQ(starts[i].at, expected[i].second);
        EXPECT_EQ(starts[i].label, "Moorlane.FolderLister");
    }
}

// An overdue task gives its slot up, so the queue moves on; the hard cap still bounds the
// threads, and releasing from outside a task or twice changes nothing.
TEST_F(SimulatedPoolTest, AReleasedSlotLetsTheNextTaskStartUpToTheHardCap) {
    const auto pool = time.queues().pool("org.moorlane.menu-reads", 1, 2);
    const auto overdue = [this, pool](int task, double before, double after) {
        return [this, pool, task, before, after] {
            starts.push_back({task, time.now() - origin, time.currentLabel()});
            time.queues().semaphore()->wait(time.now() + before);
            pool->releaseSlot();
            pool->releaseSlot();
            time.queues().semaphore()->wait(time.now() + after);
        };
    };
    pool->releaseSlot();
    pool->submit(overdue(0, 3.0, 10.0)); // runs 0..13, released at 3
    pool->submit(overdue(1, 1.0, 20.0)); // starts at 3, released at 4, runs to 24
    pool->submit(slowTask(2, 1.0));      // two threads busy until 13
    pool->submit(slowTask(3, 1.0));      // behind it: one counted slot
    time.advance(30);
    const std::vector<std::pair<int, double>> expected{{0, 0.0}, {1, 3.0}, {2, 13.0}, {3, 14.0}};
    ASSERT_EQ(starts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "start " << i);
        EXPECT_EQ(starts[i].task, expected[i].first);
        EXPECT_DOUBLE_EQ(starts[i].at, expected[i].second);
    }
}

class LinuxPoolTest : public ::testing::Test {
  protected:
    LinuxClock clock;
    LinuxQueues queues;
};

TEST_F(LinuxPoolTest, RealThreadsStayWithinTheLimitAndRunEveryTask) {
    const auto pool = queues.pool("Moorlane.FolderLister", 3, 6);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> finished{0};
    const auto done = queues.semaphore();
    constexpr int tasks = 60;
    for (int i = 0; i < tasks; ++i) {
        pool->submit([&, done] {
            const int now = running.fetch_add(1) + 1;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            running.fetch_sub(1);
            if (finished.fetch_add(1) + 1 == tasks) {
                done->signal();
            }
        });
    }
    ASSERT_TRUE(done->wait(clock.monotonic() + safetyNet));
    EXPECT_EQ(finished.load(), tasks);
    EXPECT_GE(most.load(), 1);
    EXPECT_LE(most.load(), 3);
}

TEST_F(LinuxPoolTest, OneThreadTakesTasksInOrderAndAReleasedSlotUnblocksTheQueue) {
    const auto pool = queues.pool("org.moorlane.test-pool", 1, 2);
    std::mutex mutex;
    std::vector<int> order;
    const auto later = queues.semaphore();
    const auto done = queues.semaphore();
    const auto firstDone = queues.semaphore();
    // The first task waits for the last one: only a released slot lets that run at all.
    pool->submit([&, later, firstDone] {
        pool->releaseSlot();
        const bool answered = later->wait(clock.monotonic() + safetyNet);
        {
            std::lock_guard lock(mutex);
            order.push_back(answered ? 0 : -1);
        }
        firstDone->signal();
    });
    for (int i = 1; i <= 20; ++i) {
        pool->submit([&, i, later, done] {
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            if (i == 20) {
                later->signal();
                done->signal();
            }
        });
    }
    ASSERT_TRUE(done->wait(clock.monotonic() + safetyNet));
    // The released task ends on its own thread.
    ASSERT_TRUE(firstDone->wait(clock.monotonic() + safetyNet));
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 21u);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i - 1)], i);
    }
    EXPECT_EQ(order.back(), 0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
