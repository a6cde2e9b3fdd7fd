/*
 * Runs pairs of callables through alongside(), both apart and one after the other, and checks
 * which errors come back and which thread each callable ran on. With apart set, the first goes to
 * another thread and the second stays on the caller's, unless other work already runs apart.
 * WorkApart keeps track of that work.
 */
#include "foundation/Alongside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// What alongside() rethrew, or "none".
template <class First, class Second> std::string thrown(bool apart, First first, Second second) {
    try {
        alongside(apart, first, second);
    } catch (const std::exception &error) {
        // Copies the message into the returned string before the exception object goes away.
        return error.what();
    }
    return "none";
}

TEST(Alongside, BothRunToTheEndAndTheFirstOnesErrorWins) {
    for (const bool apart : {true, false}) {
        SCOPED_TRACE(apart ? "apart" : "one after the other");
        bool firstRan = false;
        bool secondRan = false;
        const auto fails = [](const char *what) { throw std::runtime_error(what); };
        EXPECT_EQ(thrown(
                      apart, [&] { firstRan = true; }, [&] { secondRan = true; }),
                  "none");
        EXPECT_TRUE(firstRan && secondRan);

        // Both fail, and the first one's error is expected in either mode, whichever was thrown
        // earlier in time.
        EXPECT_EQ(thrown(
                      apart, [&] { fails("first"); }, [&] { fails("second"); }),
                  "first");
        EXPECT_EQ(thrown(
                      apart, [] {}, [&] { fails("second"); }),
                  "second");
        // When apart, this error starts on another thread and must be carried over to the caller;
        // an exception that leaves a std::thread's function ends the program.
        EXPECT_EQ(thrown(
                      apart, [&] { fails("first"); }, [] {}),
                  "first");
    }
}

TEST(Alongside, ApartTheFirstRunsOnAnotherThreadAndIsWaitedFor) {
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id firstOn;
    std::thread::id secondOn;
    // Set at the very end of the first callable, so finding it true shows that alongside() did not
    // return early.
    std::atomic<bool> firstEnded = false;
    alongside(
        true,
        [&] {
            firstOn = std::this_thread::get_id();
            // Still running when the second has ended: alongside must wait for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            firstEnded = true;
        },
        [&] { secondOn = std::this_thread::get_id(); });
    EXPECT_TRUE(firstEnded);
    EXPECT_NE(firstOn, caller);
    EXPECT_EQ(secondOn, caller);

    alongside(
        false, [&] { firstOn = std::this_thread::get_id(); }, [] {});
    // firstOn still held the other thread's id from the call before, so equality shows that it was
    // written anew on this thread.
    EXPECT_EQ(firstOn, caller);

    // While other work runs apart, no further thread is started; once it has ended, again, and
    // the thread started counts as work apart while it runs.
    {
        // Stands for work running elsewhere until the end of this block; apart is requested below,
        // yet the first callable stays on the caller's thread.
        const WorkApart other;
        alongside(
            true, [&] { firstOn = std::this_thread::get_id(); }, [] {});
        EXPECT_EQ(firstOn, caller);
    }
    bool countedWhileRunning = false;
    alongside(
        true,
        [&] {
            firstOn = std::this_thread::get_id();
            countedWhileRunning = WorkApart::any();
        },
        [] {});
    EXPECT_NE(firstOn, caller);
    EXPECT_TRUE(countedWhileRunning);
    // The count must be back down by the time alongside() returns, or later calls would no longer
    // start a thread.
    EXPECT_FALSE(WorkApart::any());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
