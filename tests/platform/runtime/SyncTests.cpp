/*
 * Exercises the helpers that decide whether and how often a callback runs: weakly ties it to an
 * owner's life, OnceCompletion lets one caller through, CancelToken runs handlers on cancelling,
 * and Debouncer folds many pokes into one run. Each test counts or lists the calls its callbacks
 * receive. Only the completion race uses real threads; the debouncer runs on virtual time, so its
 * moments can be worked out exactly.
 */
#include "platform/runtime/Sync.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

struct Owner {
    std::vector<int> seen;
};

TEST(SyncTests, WeaklyRunsOnlyWhileTheOwnerLivesAndNeverKeepsItAlive) {
    auto owner = std::make_shared<Owner>();
    auto add = weakly(owner, [](Owner &o, int value) { o.seen.push_back(value); });
    // Adding 10 keeps a live answer apart from the expired one: two values seen give 12, an empty
    // owner would give 10, and 0 comes only from a lost owner.
    auto count = weakly(std::weak_ptr<Owner>(owner), [](Owner &o) { return o.seen.size() + 10; });
    add(1);
    add(2);
    EXPECT_EQ(owner->seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(count(), 12u);
    // Both wrappers still exist here, so a count of 1 shows that neither holds a strong reference.
    EXPECT_EQ(owner.use_count(), 1);

    const std::weak_ptr<Owner> watch = owner;
    owner.reset();
    EXPECT_TRUE(watch.expired());
    add(3); // nothing to reach, nothing happens
    EXPECT_EQ(count(), 0u);

    // Through a std::function, as loops and observers hold it.
    auto again = std::make_shared<Owner>();
    std::function<bool(int)> keep = weakly(again, [](Owner &o, int v) {
        o.seen.push_back(v);
        return true;
    });
    EXPECT_TRUE(keep(7));
    again.reset();
    EXPECT_FALSE(keep(8));
}

TEST(SyncTests, TheFirstCompletionWinsOnAnyThread) {
    std::vector<std::string> delivered;
    auto reply = std::make_shared<OnceCompletion<std::string>>(
        [&](std::string value) { delivered.push_back(std::move(value)); });
    EXPECT_FALSE(reply->isCompleted());
    EXPECT_TRUE(reply->complete("answer"));
    EXPECT_FALSE(reply->complete("time-out"));
    EXPECT_TRUE(reply->isCompleted());
    EXPECT_EQ(delivered, std::vector<std::string>{"answer"});

    // Racing threads: exactly one delivery, however they interleave.
    for (int round = 0; round < 20; ++round) {
        // Counted separately: deliveries is how often the callback ran, winners how many
        // complete() calls returned true. Both are atomic because the racers write them
        // concurrently.
        std::atomic<int> deliveries{0};
        std::atomic<int> winners{0};
        OnceCompletion<void> once([&] { ++deliveries; });
        std::vector<std::thread> racers;
        for (int i = 0; i < 4; ++i) {
            racers.emplace_back([&] {
                if (once.complete()) {
                    ++winners;
                }
            });
        }
        for (auto &racer : racers) {
            // Joining comes before the counts are read and before once, which the threads use by
            // reference, leaves scope.
            racer.join();
        }
        EXPECT_EQ(deliveries.load(), 1);
        EXPECT_EQ(winners.load(), 1);
    }
}

TEST(SyncTests, ACancelTokenRunsEachHandlerOnceAndLateOnesAtOnce) {
    CancelToken token;
    // Copies share one state: cancelling through copy runs the handlers that were registered on
    // token.
    CancelToken copy = token;
    std::vector<std::string> ran;
    token.onCancel([&] { ran.push_back("first"); });
    token.onCancel([&] {
        ran.push_back("second");
        // A handler may ask the token while it is cancelled.
        EXPECT_TRUE(token.isCancelled());
    });
    EXPECT_FALSE(copy.isCancelled());
    EXPECT_TRUE(ran.empty());

    copy.cancel();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    token.cancel();
    EXPECT_EQ(ran.size(), 2u);

    token.onCancel([&] { ran.push_back("late"); });
    EXPECT_EQ(ran.back(), "late");
    EXPECT_TRUE(token.isCancelled());
}

TEST(SyncTests, ADebouncerRunsOnceAfterTheLastPoke) {
    sim::VirtualTime time;
    const double start = time.now();
    std::vector<double> ranAt;
    {
        Debouncer rebuild(time.mainLoop(), 0.1, [&] { ranAt.push_back(time.now() - start); });
        // Ten pokes within 50 ms: one run, 0.1 s after the last.
        for (int i = 0; i < 10; ++i) {
            rebuild.poke();
            time.advance(0.005);
        }
        EXPECT_TRUE(rebuild.isPending());
        // The pokes fell at 0, 0.005 up to 0.045 and the clock stood at 0.05 after the loop, so it
        // is now 0.0999 and the run is due at 0.145.
        time.advance(0.0499);
        EXPECT_TRUE(ranAt.empty());
        time.advance(0.1);
        ASSERT_EQ(ranAt.size(), 1u);
        // A run timed from the first poke would show 0.1 here. The tolerance absorbs rounding from
        // the repeated 0.005 steps.
        EXPECT_NEAR(ranAt[0], 0.045 + 0.1, 1e-9);
        EXPECT_FALSE(rebuild.isPending());

        rebuild.poke();
        rebuild.cancel();
        time.advance(1.0);
        EXPECT_EQ(ranAt.size(), 1u);

        // Destroyed with a run pending: the run is dropped.
        rebuild.poke();
    }
    time.advance(1.0);
    EXPECT_EQ(ranAt.size(), 1u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
