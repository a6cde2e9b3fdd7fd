// Reads for a menu on the menu-reads pool: the getter waits at most until the deadline of
// virtual time, a read held by a hung application is overtaken by it, and a late value still
// reaches the main loop.
#include "Moorlane/menus/MenuReads.h"

#include "platform/runtime/Clock.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Holds what the single-read tests share. The helper fixes the deadline at now plus
// MenuReads::wait when it is called, not when the getter runs, and its tell closure writes to the
// fixture through this, so a held read has to be let go before the test ends.
struct MenuReadsFixture : ::testing::Test {
    platform::sim::VirtualTime time;
    std::vector<std::string> told;
    std::function<std::string()> start(std::function<std::string()> read) {
        return MenuReads::start<std::string>(
            time.queues(), time.mainLoop(), time.now() + MenuReads::wait, "fallback",
            [this](const std::string &value) { told.push_back(value); }, std::move(read));
    }
};

TEST_F(MenuReadsFixture, AFastReadGivesItsValueAtOnce) {
    const double begin = time.now();
    auto getter = start([] { return std::string("windows"); });
    EXPECT_EQ(getter(), "windows");
    // Strictly less: a getter that sat out the deadline would show exactly the full wait here.
    EXPECT_LT(time.now() - begin, MenuReads::wait);
    // The value is told through the main loop, even when the getter already returned it, so the
    // loop has to run before told is looked at.
    time.runUntilIdle();
    EXPECT_EQ(told, std::vector<std::string>{"windows"});
}

TEST_F(MenuReadsFixture, AHeldReadIsOvertakenByTheDeadlineAndTellsLater) {
    auto gate = time.gate("hung application");
    const double begin = time.now();
    auto getter = start([gate] {
        gate->wait();
        return std::string("late");
    });
    EXPECT_EQ(getter(), "fallback");
    // The tolerance covers rounding, since the deadline is a sum of doubles.
    EXPECT_NEAR(time.now() - begin, MenuReads::wait, 1e-9);
    // The fallback goes to the getter's caller and is not told.
    EXPECT_TRUE(told.empty());

    gate->open();
    time.advance(1);
    EXPECT_EQ(told, std::vector<std::string>{"late"});
}

TEST_F(MenuReadsFixture, APastDeadlineDoesNotWait) {
    auto gate = time.gate("never");
    // The deadline lies one second back and the tell function is empty. The read hangs on its
    // gate, so -1 can come only from the fallback.
    auto getter =
        MenuReads::start<int>(time.queues(), time.mainLoop(), time.now() - 1, -1, {}, [gate] {
            gate->wait();
            return 1;
        });
    const double begin = time.now();
    EXPECT_EQ(getter(), -1);
    EXPECT_EQ(time.now(), begin);
    // Lets the held read end while the fixture still exists.
    gate->open();
    time.runUntilIdle();
}

TEST_F(MenuReadsFixture, AHungApplicationHoldsOneWorker) {
    MenuReads::SharedReads<std::string> reads;
    auto gate = time.gate("hung");
    std::atomic<int> started = 0;
    // The reads run on a worker, hence the atomic counter. The closure refers to a local of the
    // test, so the gate is opened below before that local goes.
    auto read = [&started, gate] {
        ++started;
        gate->wait();
        return std::string("windows");
    };
    auto tell = [this](const std::string &value) { told.push_back(value); };
    std::vector<std::function<std::string()>> getters;
    for (int menu = 0; menu < 5; ++menu) {
        // All five menus use the key 42, so they join one read; each still has its own getter and
        // its own tell.
        getters.push_back(reads.start(time.queues(), time.mainLoop(), 42,
                                      time.now() + MenuReads::wait, "none", tell, read));
    }
    // Another application is not held up by the hung one.
    auto other = reads.start(time.queues(), time.mainLoop(), 7, time.now() + MenuReads::wait,
                             "none", {}, [] { return std::string("other"); });
    EXPECT_EQ(other(), "other");
    for (auto &getter : getters) {
        EXPECT_EQ(getter(), "none");
    }
    EXPECT_EQ(started, 1);

    gate->open();
    time.advance(1);
    // One run of the read tells five times, once for each menu that joined it.
    EXPECT_EQ(told, std::vector<std::string>(5, "windows"));
    // Once it ended, the next menu reads afresh.
    auto again = reads.start(time.queues(), time.mainLoop(), 42, time.now() + MenuReads::wait,
                             "none", {}, read);
    EXPECT_EQ(again(), "windows");
    EXPECT_EQ(started, 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
