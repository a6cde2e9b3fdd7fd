#include "core/windows/CaptureGate.h"
#include "core/windows/ThumbnailCache.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Cache = ThumbnailCache<int, std::string>;
using Freshness = Cache::Freshness;

TEST(ThumbnailCache, AgesPicturesThroughFreshStaleAndMissing) {
    struct Case {
        double now;
        Freshness expected;
    };
    const Case cases[] = {
        {100, Freshness::fresh}, {102, Freshness::fresh},     {102.015625, Freshness::stale},
        {160, Freshness::stale}, {160.5, Freshness::missing}, {99, Freshness::fresh},
    };
    Cache cache;
    cache.store("picture", 7, 100);
    for (const Case &c : cases) {
        EXPECT_EQ(cache.freshness(7, c.now), c.expected) << c.now;
    }
    EXPECT_EQ(cache.freshness(8, 100), Freshness::missing);
    EXPECT_EQ(cache.value(7, 160), "picture"); // stale is still shown
    EXPECT_EQ(cache.value(7, 160.5), std::nullopt);
    EXPECT_EQ(cache.count(), 0u); // read when missing: gone
    cache.store("again", 7, 200);
    EXPECT_EQ(cache.value(7, std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(ThumbnailCache, EvictsTheLeastRecentlyUsedAndOfTiesTheFirstStored) {
    Cache cache;
    for (int key = 0; key < 40; ++key) {
        cache.store("p" + std::to_string(key), key, 100 + key);
    }
    ASSERT_EQ(cache.value(0, 150), "p0"); // a read protects it
    cache.store("p40", 40, 151);
    EXPECT_EQ(cache.count(), 40u);
    EXPECT_EQ(cache.freshness(0, 151), Freshness::stale);
    EXPECT_EQ(cache.freshness(1, 151), Freshness::missing); // used longest ago
    // Storing again replaces without growing.
    cache.store("p40 again", 40, 152);
    EXPECT_EQ(cache.count(), 40u);
    EXPECT_EQ(cache.value(40, 152), "p40 again");

    // All stored at one time: the first stored goes, whatever the keys' order in the map.
    Cache tied;
    for (int key = 100; key > 59; --key) {
        tied.store("t", key, 5);
    }
    EXPECT_EQ(tied.count(), 40u);
    EXPECT_EQ(tied.freshness(100, 5), Freshness::missing);
    EXPECT_EQ(tied.freshness(99, 5), Freshness::fresh);
    EXPECT_EQ(tied.freshness(60, 5), Freshness::fresh);
}

TEST(ThumbnailCache, ExpiresOldPicturesAndEverythingAfterTwoIdleMinutes) {
    // The last store is at 100, of a picture older than the others.
    const auto filled = [] {
        Cache cache;
        cache.store("kept", 2, 160);
        cache.store("newer", 3, 190);
        cache.store("old", 1, 100);
        return cache;
    };
    Cache cache = filled();
    cache.expire(220);
    EXPECT_EQ(cache.freshness(1, 220), Freshness::missing);
    EXPECT_EQ(cache.count(), 2u); // captured at 160 and 190
    cache.expire(220.5);
    EXPECT_EQ(cache.count(), 0u);

    // A read is a use too.
    cache = filled();
    ASSERT_EQ(cache.value(3, 200), "newer");
    cache.expire(320);
    EXPECT_EQ(cache.count(), 0u); // all older than a minute, though not idle
    cache = filled();
    ASSERT_EQ(cache.value(3, 200), "newer");
    cache.expire(250);
    EXPECT_EQ(cache.count(), 1u);

    // A new cache expires nothing and keeps no time of use.
    Cache fresh;
    fresh.expire(1e9);
    fresh.store("p", 1, 1e9 + 1);
    fresh.expire(1e9 + 2);
    EXPECT_EQ(fresh.count(), 1u);

    cache = filled();
    cache.remove([](int key) { return key % 2 == 1; });
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.value(2, 190), "kept");
    cache.removeAll();
    EXPECT_EQ(cache.count(), 0u);
}

using Gate = CaptureGate;
using Kind = Gate::State::Kind;

TEST(CaptureGate, ListsOneAtATimeAndCapturesBesideAListing) {
    Gate gate(false);
    EXPECT_EQ(gate.state(0), Gate::State{Kind::ready});
    EXPECT_TRUE(gate.mayList(true, 0));
    gate.listingBegan();
    EXPECT_EQ(gate.state(0), Gate::State{Kind::waiting});
    EXPECT_FALSE(gate.mayList(true, 0));
    EXPECT_TRUE(gate.mayCapture(true, 0));
    EXPECT_FALSE(gate.isPaused(0));
    gate.listingEnded(Gate::Outcome::success, 1);
    EXPECT_TRUE(gate.mayList(true, 1));
    // A capture's end leaves a listing in flight alone.
    gate.listingBegan();
    gate.captureEnded(Gate::Outcome::success, 2);
    EXPECT_TRUE(gate.listingInFlight());
}

TEST(CaptureGate, QuietPeriodsDoubleFromAMinuteToAnHour) {
    struct Failure {
        double at;
        double quietUntil;
    };
    Gate gate(false);
    const Failure failures[] = {{0, 60},      {100, 220},    {300, 540},
                                {600, 1080},  {1100, 2060},  {2100, 4020},
                                {4100, 7700}, {7700, 11300}, {11300, 14900}};
    for (const Failure &f : failures) {
        gate.captureEnded(Gate::Outcome::failure, f.at);
        EXPECT_EQ(gate.state(f.at), (Gate::State{Kind::cooling, f.quietUntil})) << f.at;
        EXPECT_TRUE(gate.isPaused(f.quietUntil - 0.015625));
        EXPECT_FALSE(gate.mayCapture(true, f.quietUntil - 0.015625));
        EXPECT_FALSE(gate.mayList(true, f.quietUntil - 0.015625));
        EXPECT_TRUE(gate.mayCapture(true, f.quietUntil));
        EXPECT_TRUE(gate.mayList(true, f.quietUntil));
        EXPECT_EQ(gate.state(f.quietUntil), Gate::State{Kind::ready});
    }
    // Failures far past the seventeenth still wait one hour.
    for (int i = 0; i < 100; ++i) {
        gate.listingBegan();
        gate.listingEnded(Gate::Outcome::failure, 20000);
    }
    EXPECT_EQ(gate.failures(), 109);
    EXPECT_EQ(gate.state(20000), (Gate::State{Kind::cooling, 23600}));
    gate.listingBegan();
    gate.listingEnded(Gate::Outcome::success, 20001);
    EXPECT_EQ(gate.failures(), 0);
    EXPECT_EQ(gate.state(20001), Gate::State{Kind::ready});
    EXPECT_FALSE(gate.listingInFlight());
}

TEST(CaptureGate, ADeclineHoldsUntilResumedOrAccessIsFoundMissing) {
    Gate gate(false);
    gate.captureEnded(Gate::Outcome::failure, 0);
    gate.captureEnded(Gate::Outcome::declinedByUser, 10);
    EXPECT_EQ(gate.failures(), 1); // a decline changes nothing else
    for (const double now : {10.0, 100.0, 1e6}) {
        EXPECT_EQ(gate.state(now), Gate::State{Kind::declined});
        EXPECT_TRUE(gate.isPaused(now));
        EXPECT_FALSE(gate.mayList(true, now));
        EXPECT_FALSE(gate.mayCapture(true, now));
    }
    Gate resumed = gate;
    resumed.listingBegan();
    resumed.resume();
    EXPECT_EQ(resumed.state(10), Gate::State{Kind::waiting}); // the listing flag stays
    EXPECT_EQ(resumed.failures(), 0);
    EXPECT_TRUE(resumed.mayCapture(true, 10));

    // Asking without access clears the gate and says no, to both questions.
    Gate denied = gate;
    EXPECT_FALSE(denied.mayList(false, 10));
    EXPECT_EQ(denied, Gate(false));
    denied.captureEnded(Gate::Outcome::declinedByUser, 10);
    EXPECT_FALSE(denied.mayCapture(false, 10));
    EXPECT_EQ(denied, Gate(false));
    EXPECT_TRUE(denied.mayCapture(true, 10));
    // A gate made declined (remembered across launches) starts so.
    EXPECT_EQ(Gate(true).state(0), Gate::State{Kind::declined});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
