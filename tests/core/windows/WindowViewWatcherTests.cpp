#include "core/windows/WindowViewWatcher.h"

#include "platform/Platform.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Stop = WindowViewWatcher::Stop;
using Pids = std::set<std::int32_t>;

// A watcher over a model whose fetches answer at once, on virtual time, with observations the
// test refuses or holds at will.
struct WatcherRig {
    platform::sim::VirtualTime time;
    int fetches = 0;
    std::shared_ptr<WindowViewModel> model = WindowViewModel::create(
        {.fetch =
             [this](const std::function<void(std::vector<WindowViewRecord>)> &done) {
                 ++fetches;
                 done({});
             },
         .activate = [](const std::string &) { return false; }});
    std::map<std::int32_t, int> observes;
    std::map<std::int32_t, int> stops;
    std::map<std::int32_t, std::function<void()>> fired;
    Pids refusing;
    // Attaches complete inside the call unless held.
    bool holdAttaches = false;
    std::vector<std::pair<std::function<Stop()>, std::function<void(Stop)>>> held;
    std::shared_ptr<WindowViewWatcher> watcher = WindowViewWatcher::create(
        model, {.observe = [this](std::int32_t pid, std::function<void()> changed) -> Stop {
                    ++observes[pid];
                    if (refusing.contains(pid)) {
                        return {};
                    }
                    fired[pid] = std::move(changed);
                    return [this, pid] { ++stops[pid]; };
                },
                .schedule =
                    [this](double delay, std::function<void()> work) {
                        time.mainLoop().postAfter(delay, std::move(work));
                    },
                .attach =
                    [this](std::function<Stop()> work, std::function<void(Stop)> done) {
                        if (holdAttaches) {
                            held.emplace_back(std::move(work), std::move(done));
                        } else {
                            done(work());
                        }
                    },
                .now = [this] { return time.now(); }});

    void completeHeld() {
        auto attaches = std::move(held);
        held.clear();
        for (auto &[work, done] : attaches) {
            done(work());
        }
    }
};

TEST(WindowViewWatcher, DebouncesABurstIntoOneRefreshAndRestsForTheCooldown) {
    WatcherRig rig;
    const double start = rig.time.now();
    for (int i = 0; i < 10; ++i) {
        rig.watcher->signal();
        rig.time.advance(1.0 / 256); // ten signals within 40 ms
    }
    rig.time.advanceTo(start + 0.1 - 1.0 / 1024);
    EXPECT_EQ(rig.fetches, 0);
    rig.time.advanceTo(start + 0.1);
    EXPECT_EQ(rig.fetches, 1);
    rig.time.advanceTo(start + 1);
    EXPECT_EQ(rig.fetches, 1); // what came during the debounce was read by that refresh

    // A signal during the cooldown: one more refresh a debounce after the cooldown ends.
    const double second = rig.time.now();
    rig.watcher->signal();
    rig.time.advanceTo(second + 0.1);
    EXPECT_EQ(rig.fetches, 2);
    rig.time.advanceTo(second + 0.25);
    rig.watcher->signal();
    rig.watcher->signal();
    rig.time.advanceTo(second + 0.35);
    EXPECT_EQ(rig.fetches, 2);
    rig.time.advanceTo(second + 0.45 - 1.0 / 1024);
    EXPECT_EQ(rig.fetches, 2);
    rig.time.advanceTo(second + 0.45);
    EXPECT_EQ(rig.fetches, 3);
    rig.time.advance(5);
    EXPECT_EQ(rig.fetches, 3);

    // An observed process's change signals through its callback.
    rig.watcher->sync({4});
    rig.fired.at(4)();
    rig.time.advance(0.1);
    EXPECT_EQ(rig.fetches, 4);
}

TEST(WindowViewWatcher, ObservesExactlyTheWantedProcesses) {
    WatcherRig rig;
    rig.watcher->sync({1, 2});
    EXPECT_EQ(rig.watcher->observed(), (Pids{1, 2}));
    rig.watcher->sync({2});
    EXPECT_EQ(rig.stops, (std::map<std::int32_t, int>{{1, 1}}));
    EXPECT_EQ(rig.observes, (std::map<std::int32_t, int>{{1, 1}, {2, 1}}));
    EXPECT_EQ(rig.watcher->observed(), (Pids{2}));
    rig.watcher->sync({2, 3});
    EXPECT_EQ(rig.observes[2], 1);
    EXPECT_EQ(rig.watcher->observed(), (Pids{2, 3}));
    // Released: every observation ends, once.
    rig.watcher.reset();
    EXPECT_EQ(rig.stops, (std::map<std::int32_t, int>{{1, 1}, {2, 1}, {3, 1}}));
}

TEST(WindowViewWatcher, RetriesARefusedProcessAfterGrowingWaits) {
    WatcherRig rig;
    rig.refusing = {5};
    const double waits[] = {5, 10, 20, 40, 60, 60, 60};
    int attempts = 0;
    rig.watcher->sync({5, 6});
    ++attempts;
    EXPECT_EQ(rig.watcher->unobserved(), (Pids{5}));
    EXPECT_EQ(rig.watcher->observed(), (Pids{6}));
    for (const double wait : waits) {
        const double refusedAt = rig.time.now();
        rig.time.advanceTo(refusedAt + wait - 1.0 / 64);
        rig.watcher->sync({5, 6});
        EXPECT_EQ(rig.observes[5], attempts) << "before the wait of " << wait;
        rig.time.advanceTo(refusedAt + wait);
        rig.watcher->sync({5, 6});
        ++attempts;
        EXPECT_EQ(rig.observes[5], attempts) << "after the wait of " << wait;
    }
    EXPECT_EQ(rig.observes[6], 1);
    // Accepted at last: observed, no longer refused.
    rig.refusing.clear();
    rig.time.advance(60);
    rig.watcher->sync({5, 6});
    EXPECT_EQ(rig.watcher->observed(), (Pids{5, 6}));
    EXPECT_TRUE(rig.watcher->unobserved().empty());
    // A process no longer wanted loses its refusal, and starts afresh when wanted again.
    rig.refusing = {7};
    rig.watcher->sync({7});
    rig.watcher->sync({});
    EXPECT_TRUE(rig.watcher->unobserved().empty());
    rig.watcher->sync({7});
    EXPECT_EQ(rig.observes[7], 2);
}

TEST(WindowViewWatcher, EndsObservationsThatArriveTooLate) {
    WatcherRig rig;
    rig.holdAttaches = true;
    rig.watcher->sync({1, 2});
    rig.watcher->sync({1, 2}); // in flight: not attached twice
    EXPECT_EQ(rig.held.size(), 2u);
    rig.watcher->sync({1});
    rig.completeHeld();
    EXPECT_EQ(rig.stops, (std::map<std::int32_t, int>{{2, 1}})); // 2 left the wanted set
    EXPECT_EQ(rig.watcher->observed(), (Pids{1}));

    rig.watcher->sync({1, 3});
    ASSERT_EQ(rig.held.size(), 1u);
    rig.watcher->stop();
    EXPECT_EQ(rig.stops[1], 1);
    rig.completeHeld(); // 3 arrives after stop()
    EXPECT_EQ(rig.stops[3], 1);
    EXPECT_TRUE(rig.watcher->observed().empty());

    // After stop() the same processes attach afresh.
    rig.watcher->sync({3});
    ASSERT_EQ(rig.held.size(), 1u);
    rig.watcher.reset(); // released with the attach in flight
    rig.completeHeld();
    EXPECT_EQ(rig.stops[3], 2);

    // A refusal that arrives late is simply dropped.
    WatcherRig refused;
    refused.holdAttaches = true;
    refused.refusing = {8};
    refused.watcher->sync({8});
    refused.watcher->stop();
    refused.completeHeld();
    EXPECT_TRUE(refused.watcher->unobserved().empty());
}

TEST(WindowViewWatcher, StopCancelsTimersInFlight) {
    WatcherRig rig;
    rig.watcher->signal();
    rig.watcher->stop();
    rig.time.advance(1);
    EXPECT_EQ(rig.fetches, 0);
    // During the cooldown: the watcher is no longer busy after stop(), so a signal counts.
    rig.watcher->signal();
    rig.time.advance(0.125);
    EXPECT_EQ(rig.fetches, 1);
    rig.watcher->stop();
    rig.watcher->signal();
    rig.time.advance(0.1);
    EXPECT_EQ(rig.fetches, 2);
    // Released with a timer in flight: nothing runs.
    rig.watcher->signal();
    rig.watcher.reset();
    rig.time.advance(1);
    EXPECT_EQ(rig.fetches, 2);
}

TEST(WindowViewWatcher, TicksRefreshOncePerMinuteOrEveryTickWhileAProcessIsUnobserved) {
    WatcherRig rig;
    struct Tick {
        double at;
        int fetches;
    };
    const Tick quiet[] = {{1000, 0}, {1030, 0}, {1059, 0}, {1060, 1}, {1119, 1}, {1120, 2}};
    for (const Tick &t : quiet) {
        rig.watcher->tick(t.at);
        EXPECT_EQ(rig.fetches, t.fetches) << t.at;
    }
    rig.refusing = {9};
    rig.watcher->sync({9});
    for (const double at : {1121.0, 1122.0, 1122.5}) {
        const int before = rig.fetches;
        rig.watcher->tick(at);
        EXPECT_EQ(rig.fetches, before + 1) << at;
    }
    // stop() forgets the last tick: the next only records its time.
    rig.watcher->stop();
    const int before = rig.fetches;
    rig.watcher->tick(5000);
    rig.watcher->tick(5059);
    EXPECT_EQ(rig.fetches, before);
}

// The default attach runs the observation on the serial queue "WindowViewWatcher.attach" and
// completes on the main loop; the default clock is the uptime, not the media clock.
TEST(WindowViewWatcher, AttachesOffTheMainThreadByDefault) {
    platform::TemporaryFolder temp;
    platform::sim::VirtualTime time;
    time.setUptimeOffset(500);
    auto desktop = platform::sim::Desktop::of(platform::sim::DesktopWorld::standard());
    auto record = platform::sim::makePlatform(time, *desktop, temp.path());
    platform::ScopedPlatform installed(*record);

    EXPECT_EQ(WindowViewWatcher::Source::uptime(), time.clock().uptime());
    EXPECT_NE(WindowViewWatcher::Source::uptime(), time.now());

    std::vector<std::string> observedOn;
    std::vector<std::string> stoppedOn;
    auto model = WindowViewModel::create({.fetch = [](const auto &done) { done({}); },
                                          .activate = [](const std::string &) { return false; }});
    auto watcher = WindowViewWatcher::create(
        model, {.observe = [&](std::int32_t pid, const std::function<void()> &) -> Stop {
                    observedOn.push_back(time.currentLabel());
                    if (pid == 2) {
                        return {};
                    }
                    return [&] { stoppedOn.push_back(time.currentLabel()); };
                },
                .schedule =
                    [&](double delay, std::function<void()> work) {
                        time.mainLoop().postAfter(delay, std::move(work));
                    }});
    watcher->sync({1, 2});
    EXPECT_TRUE(observedOn.empty()); // not within the call
    EXPECT_TRUE(watcher->observed().empty());
    time.runUntilIdle();
    EXPECT_EQ(observedOn,
              (std::vector<std::string>{"WindowViewWatcher.attach", "WindowViewWatcher.attach"}));
    EXPECT_EQ(watcher->observed(), (Pids{1}));
    EXPECT_EQ(watcher->unobserved(), (Pids{2}));
    // The refusal's retry time is on the uptime: 5 s of it later the process is tried again.
    time.advance(5 - 1.0 / 64);
    watcher->sync({1, 2});
    time.runUntilIdle();
    EXPECT_EQ(observedOn.size(), 2u);
    time.advance(1.0 / 64);
    watcher->sync({1, 2});
    time.runUntilIdle();
    EXPECT_EQ(observedOn.size(), 3u);
    // An observation stopped by the watcher is stopped on the main thread.
    watcher->sync({});
    EXPECT_EQ(stoppedOn, (std::vector<std::string>{"main"}));
    // An attach still on the queue when the watcher stops is ended when it arrives.
    watcher->sync({1});
    watcher->stop();
    time.runUntilIdle();
    EXPECT_EQ(stoppedOn, (std::vector<std::string>{"main", "main"}));
    EXPECT_TRUE(watcher->observed().empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
