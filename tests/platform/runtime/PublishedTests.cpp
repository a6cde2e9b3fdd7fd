/*
 * Checks when subscribers hear of a change and what they can see at that moment, using callbacks
 * that append to a list which is then compared. An onWillChange callback runs while value() still
 * gives the old value; an onChange callback runs once on subscribing and again after each store.
 * With a loop passed to onChange, later deliveries wait until that loop runs, which virtual time
 * drives by hand. A callback is heard only until its Subscription is reset, so the tests keep each
 * one in a named variable.
 */
#include "platform/runtime/Published.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(PublishedTests, SetAnnouncesBeforeItStoresAndTellsAfter) {
    Published<int> generation{1};
    std::vector<std::string> events;
    // The callback reads the stored value beside the announced one, so "will 1->2" proves that the
    // store had not happened yet.
    Subscription will = generation.onWillChange([&](const int &next) {
        events.push_back("will " + std::to_string(generation.value()) + "->" +
                         std::to_string(next));
    });
    Subscription did = generation.onChange(
        [&](const int &value) { events.push_back("did " + std::to_string(value)); });
    // The current value at subscription.
    EXPECT_EQ(events, std::vector<std::string>{"did 1"});

    generation.set(2);
    generation.set(2); // set always announces, even an equal value
    EXPECT_EQ(events,
              (std::vector<std::string>{"did 1", "will 1->2", "did 2", "will 2->2", "did 2"}));
    EXPECT_EQ(*generation, 2);
}

TEST(PublishedTests, SetIfChangedAnnouncesOnlyOnADifference) {
    Published<std::string> mode{"notConnected"};
    int announced = 0;
    Subscription will = mode.onWillChange([&](const std::string &) { ++announced; });
    EXPECT_FALSE(mode.setIfChanged("notConnected"));
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(mode.setIfChanged("connected"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(mode.value(), "connected");
}

TEST(PublishedTests, DeferredObserversHearLaterValuesOnALaterTurn) {
    sim::VirtualTime time;
    Published<int> count{0};
    std::vector<int> heard;
    Subscription deferred =
        count.onChange([&](const int &v) { heard.push_back(v); }, &time.mainLoop());
    EXPECT_EQ(heard, std::vector<int>{0}); // at subscription, at once

    count.set(1);
    count.set(2);
    EXPECT_EQ(heard, std::vector<int>{0});
    time.runUntilIdle();
    // Each value as it was set, in order.
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2}));

    // A delivery whose subscription ended before it ran is dropped.
    count.set(3);
    // The delivery of 3 is already queued here, so the loop has to notice the ended subscription
    // when it gets to it.
    deferred.reset();
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2}));
}

TEST(PublishedTests, ObserversMayEndSubscriptionsWhileBeingTold) {
    Published<int> value{0};
    std::vector<std::string> heard;
    // Declared before first because that callback captures it by reference and runs at once on
    // subscribing, when second is still empty and reset has nothing to end.
    Subscription second;
    Subscription first = value.onChange([&](const int &v) {
        heard.push_back("first " + std::to_string(v));
        second.reset(); // ends the other before its turn
    });
    second = value.onChange([&](const int &v) { heard.push_back("second " + std::to_string(v)); });
    // Drops "first 0" and "second 0", heard on subscribing, so that only the effect of set(1) is
    // compared.
    heard.clear();
    value.set(1);
    EXPECT_EQ(heard, std::vector<std::string>{"first 1"});

    // Ending a subscription after its value is gone is safe.
    auto owned = std::make_unique<Published<int>>(5);
    Subscription late = owned->onChange([](const int &) {});
    owned.reset();
    late.reset();
}

TEST(PublishedTests, ASubjectTellsItsSubscribersInOrderUntilTheyEnd) {
    Subject barsDidRebuild;
    std::vector<std::string> heard;
    Subscription a = barsDidRebuild.subscribe([&] { heard.push_back("a"); });
    Subscription b = barsDidRebuild.subscribe([&] { heard.push_back("b"); });
    barsDidRebuild.send();
    a.reset();
    barsDidRebuild.send();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "b"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
