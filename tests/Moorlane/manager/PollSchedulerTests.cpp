// The poll scheduler on virtual time: timers kept while their cadence holds and replaced when it
// changes, tolerances, bursts and their end, shutdown; and the conditions computed from the
// manager's facts.
#include "Moorlane/manager/PollConditions.h"
#include "Moorlane/manager/PollScheduler.h"

#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Poll = PollPlan::Poll;

// The clock is declared before the scheduler, which runs on its loop, and so is destroyed after
// it. The time function captures `this`, so an object of this type must stay where it was made.
struct Scheduled {
    platform::sim::VirtualTime time;
    std::shared_ptr<PollScheduler> scheduler =
        PollScheduler::make(time.mainLoop(), [this] { return time.now(); });

    // A poll that has never fired has no entry in the map; that reads as 0.
    int fired(Poll poll) const {
        const auto found = scheduler->fireCount().find(poll);
        return found == scheduler->fireCount().end() ? 0 : found->second;
    }
};

// The smallest conditions under which polls run: just the environment and the macOS Dock.
PollPlan::Conditions onScreen() {
    PollPlan::Conditions conditions;
    conditions.anyDockOnScreen = true;
    return conditions;
}

// A dock on screen avoiding the macOS Dock, the pointer pushing at an edge since `since`.
PollPlan::Conditions pushingSince(double since) {
    auto conditions = onScreen();
    conditions.avoidSystemDock = true;
    conditions.pointerPushingAtEdgeSince = since;
    return conditions;
}

// Applying equal conditions must not restart a timer. Otherwise a manager that applies often could
// push a slow poll back for ever.
TEST(PollSchedulerTests, UnchangedConditionsKeepEveryTimerAndItsPhase) {
    Scheduled s;
    int environmentRuns = 0;
    s.scheduler->handlers[Poll::environment] = [&] { ++environmentRuns; };
    s.scheduler->apply(onScreen());
    EXPECT_EQ(s.scheduler->timers().size(), 2u); // environment and the macOS Dock
    s.time.advance(3);
    s.scheduler->apply(onScreen());
    // Still due 5 s after the first apply (within its 1 s tolerance), not 5 s after the second.
    s.time.advance(3);
    EXPECT_EQ(environmentRuns, 1);
    EXPECT_EQ(s.fired(Poll::environment), 1);
    // At 6 s the macOS Dock poll has been due at 2, 4 and 6 s. A restart at 3 s would have left
    // only the firing at 5 s after the first.
    EXPECT_EQ(s.fired(Poll::systemDock), 3);

    // Badges join; the running timers keep their phase.
    auto withBadges = onScreen();
    withBadges.badgesWanted = true;
    s.scheduler->apply(withBadges);
    EXPECT_EQ(s.scheduler->timers().size(), 3u);
    // This ends at 10.5 s. The environment's second firing is due at 10 s, counted from the first
    // apply; had the badges' arrival at 6 s restarted it, it would be due at 11 s and be missed.
    s.time.advance(4.5);
    EXPECT_EQ(s.fired(Poll::environment), 2);
    EXPECT_EQ(s.fired(Poll::badges), 2);
}

TEST(PollSchedulerTests, ScreensAsleepTurnEveryPollOff) {
    Scheduled s;
    auto everything = onScreen();
    everything.configurationBackupsWanted = true;
    everything.anyDockHovered = true;
    everything.windowPresenceWanted = true;
    s.scheduler->apply(everything);
    // The two polls of any dock on screen, and one each for backups, hover and window presence.
    EXPECT_EQ(s.scheduler->timers().size(), 5u);
    everything.screensAwake = false;
    s.scheduler->apply(everything);
    EXPECT_TRUE(s.scheduler->timers().empty());
    // The timers are gone, but the polls may still be listed with a cadence, which then has to be
    // `Off`.
    for (const auto &[poll, cadence] : s.scheduler->cadences()) {
        EXPECT_TRUE(std::holds_alternative<PollPlan::Off>(cadence)) << rawValue(poll);
    }
    s.time.advance(10);
    EXPECT_TRUE(s.scheduler->fireCount().empty());
}

TEST(PollSchedulerTests, TolerancesAreAtLeastATenthOfTheInterval) {
    Scheduled s;
    // The push makes the macOS Dock poll burst, which is why its interval below is 0.15 s and not
    // the steady 2 s. Its tolerance of 0.02 s is above a tenth of that, 0.015 s.
    auto conditions = pushingSince(s.time.now());
    conditions.configurationBackupsWanted = true;
    conditions.anyDockHovered = true;
    s.scheduler->apply(conditions);
    const auto &timers = s.scheduler->timers();
    EXPECT_DOUBLE_EQ(timers.at(Poll::configurationBackups).tolerance(), 360);
    EXPECT_DOUBLE_EQ(timers.at(Poll::environment).tolerance(), 1);
    EXPECT_DOUBLE_EQ(timers.at(Poll::hoverReconcile).tolerance(), 0.05);
    EXPECT_DOUBLE_EQ(timers.at(Poll::systemDock).interval(), 0.15);
    EXPECT_DOUBLE_EQ(timers.at(Poll::systemDock).tolerance(), 0.02);
}

TEST(PollSchedulerTests, ABurstFallsBackToTheSteadyCadenceAfterItsEnd) {
    Scheduled s;
    const double start = s.time.now();
    auto pushing = pushingSince(start);
    s.scheduler->apply(pushing);
    // A burst lasts 3 s from the start of the push, not from the time the conditions are applied.
    EXPECT_EQ(s.scheduler->burstUntil(), start + 3);
    EXPECT_TRUE(s.scheduler->burstEndPending());
    s.time.advance(3.0);
    const int burstFirings = s.fired(Poll::systemDock);
    // 3 s at 0.15 s make 20 firings at most; the lower bound leaves room for some that come late.
    EXPECT_GE(burstFirings, 18);
    EXPECT_LE(burstFirings, 20);
    // Nothing is applied here: at 3.06 s the scheduler has gone back to the steady cadence by
    // itself, through its pending burst end.
    s.time.advance(0.06);
    EXPECT_EQ(s.scheduler->cadences().at(Poll::systemDock),
              PollPlan::Cadence(PollPlan::Steady{2, 0.5}));
    EXPECT_FALSE(s.scheduler->burstUntil());
    EXPECT_FALSE(s.scheduler->burstEndPending());
    // From the end of the burst near 3 s the steady poll is due near 5 s and 7 s, and the next
    // would be near 9 s. Stopping at 7.56 s gives exactly two more.
    s.time.advance(4.5);
    EXPECT_EQ(s.fired(Poll::systemDock), burstFirings + 2);

    // The macOS Dock we hid cannot slide in: no burst.
    pushing.pointerPushingAtEdgeSince = s.time.now();
    pushing.systemDockHiddenByUs = true;
    s.scheduler->apply(pushing);
    EXPECT_FALSE(s.scheduler->burstUntil());
}

TEST(PollSchedulerTests, ABurstEndMovedByLessThanAQuarterSecondIsKept) {
    Scheduled s;
    const double start = s.time.now();
    auto pushing = pushingSince(start);
    s.scheduler->apply(pushing);
    s.time.advance(0.3);
    // Would end the burst at 3.2 s, only 0.2 s later than planned, so the end stays at 3 s and its
    // timer is not replaced.
    pushing.pointerPushingAtEdgeSince = start + 0.2;
    s.scheduler->apply(pushing);
    EXPECT_EQ(s.scheduler->burstUntil(), start + 3);
    // The new end is compared with the one kept, 3 s, not with the one last asked for. 3.25 s is a
    // full quarter second later and is taken; measured from 3.2 s it would be just 0.05 s and be
    // dropped, and small steps could add up unnoticed.
    pushing.pointerPushingAtEdgeSince = start + 0.25;
    s.scheduler->apply(pushing);
    EXPECT_EQ(s.scheduler->burstUntil(), start + 3.25);
    // The old end never runs: at 3.05 the burst goes on.
    s.time.advanceTo(start + 3.1);
    EXPECT_TRUE(
        std::holds_alternative<PollPlan::Burst>(s.scheduler->cadences().at(Poll::systemDock)));
    // 0.06 s after the moved end, the steady cadence is back.
    s.time.advanceTo(start + 3.31);
    EXPECT_TRUE(
        std::holds_alternative<PollPlan::Steady>(s.scheduler->cadences().at(Poll::systemDock)));
}

TEST(PollSchedulerTests, InvalidateAllStopsEverythingAndTheNextApplyStartsAnew) {
    Scheduled s;
    int hoverRuns = 0;
    s.scheduler->handlers[Poll::hoverReconcile] = [&] { ++hoverRuns; };
    auto hovered = pushingSince(s.time.now());
    hovered.anyDockHovered = true;
    s.scheduler->apply(hovered);
    s.time.advance(0.3);
    EXPECT_EQ(hoverRuns, 1);
    // Clears timers, cadences and the pending burst end, but keeps the last conditions and the
    // firing counts: the hover count still reads 1 afterwards.
    s.scheduler->invalidateAll();
    EXPECT_TRUE(s.scheduler->timers().empty());
    EXPECT_TRUE(s.scheduler->cadences().empty());
    EXPECT_FALSE(s.scheduler->burstEndPending());
    EXPECT_TRUE(s.scheduler->lastConditions());
    s.time.advance(5);
    EXPECT_EQ(hoverRuns, 1);
    EXPECT_EQ(s.fired(Poll::hoverReconcile), 1);

    // A poll without a handler still counts.
    s.scheduler->fire(Poll::trash);
    EXPECT_EQ(s.fired(Poll::trash), 1);
    // The same conditions as before. With the cadences cleared nothing counts as unchanged, so the
    // timers are made again.
    s.scheduler->apply(hovered);
    s.time.advance(0.3);
    EXPECT_EQ(hoverRuns, 2);
}

TEST(PollSchedulerTests, TimersHoldTheSchedulerWeakly) {
    Scheduled s;
    s.scheduler->apply(onScreen());
    std::weak_ptr<PollScheduler> weak = s.scheduler;
    // Drops the only strong reference. A timer callback that owned the scheduler would keep it
    // alive, and the weak pointer would not expire.
    s.scheduler.reset();
    EXPECT_TRUE(weak.expired());
    // Runs past the times the polls were due, when a timer left behind would call into the
    // destroyed scheduler.
    s.time.advance(10);
}

// ---- Conditions ----

PollConditions::Facts factsWithDock() {
    // One dock with Accessibility trusted and the macOS Dock's preferences readable, so that
    // badges and the Trash are available. Tests start from here and change one thing at a time.
    PollConditions::Facts facts;
    facts.settings.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "D1"})};
    RuntimeFacts trusted;
    trusted.accessibilityTrusted = true;
    trusted.systemDockPreferencesReadable = true;
    facts.environment = RuntimeEnvironment(trusted);
    return facts;
}

// On screen and hovered are separate: a parked panel is not on screen, yet counts as hovered with
// the pointer in it. A label that is only flashed is no hover. A Trash tile counts only if its own
// panel is shown; another shown panel does not help.
TEST(PollConditionsTests, PanelsDecideOnScreenHoverAndTrash) {
    using Panel = PollConditions::Panel;
    struct Case {
        const char *name;
        std::vector<Panel> panels;
        bool onScreen, hovered, trash;
    };
    const Case cases[] = {
        {"no panel", {}, false, false, false},
        {"a parked panel", {{.parked = true}}, false, false, false},
        {"a shown panel", {{}}, true, false, false},
        {"a parked panel the pointer is in",
         {{.parked = true, .pointerInside = true}},
         false,
         true,
         false},
        {"an expanded panel", {{.expanded = true}}, true, true, false},
        {"a hover label", {{.hoverLabelVisible = true}}, true, true, false},
        {"a flashed notice",
         {{.hoverLabelVisible = true, .hoverLabelFlashing = true}},
         true,
         false,
         false},
        {"a Trash tile on a parked bar",
         {{.parked = true, .showsTrashTile = true}},
         false,
         false,
         false},
        {"a Trash tile on a shown bar",
         {{.parked = true}, {.showsTrashTile = true}},
         true,
         false,
         true},
    };
    for (const Case &c : cases) {
        // Made anew for each row, so no panel state is carried over.
        auto facts = factsWithDock();
        facts.panels = c.panels;
        const auto conditions = PollConditions::compute(facts);
        EXPECT_EQ(conditions.anyDockOnScreen, c.onScreen) << c.name;
        EXPECT_EQ(conditions.anyDockHovered, c.hovered) << c.name;
        EXPECT_EQ(conditions.anyTrashTileOnScreen, c.trash) << c.name;
    }
}

TEST(PollConditionsTests, SettingsEnvironmentAndDisplaysDecideTheRest) {
    auto facts = factsWithDock();
    // Checked first, because without these capabilities the badge and Trash conditions would be
    // false for a reason this test is not about.
    ASSERT_TRUE(facts.environment.usable(Capability::badges).isAvailable());
    ASSERT_TRUE(facts.environment.usable(Capability::trash).isAvailable());
    auto conditions = PollConditions::compute(facts);
    EXPECT_TRUE(conditions.badgesWanted);
    EXPECT_TRUE(conditions.trashAvailable);
    EXPECT_FALSE(conditions.windowOverlapWanted);
    EXPECT_TRUE(conditions.avoidSystemDock);

    using Facts = PollConditions::Facts;
    using Conditions = PollPlan::Conditions;
    // Each row names one change to the base facts and, by member pointer, the one condition to
    // read afterwards. The changes are plain function pointers, so their lambdas cannot capture
    // anything.
    struct Case {
        const char *name;
        void (*change)(Facts &);
        bool Conditions::*flag;
        bool expected;
    };
    const Case cases[] = {
        {"a dock fades when overlapped", [](Facts &f) { f.settings.fadeWhenOverlapped = true; },
         &Conditions::windowOverlapWanted, true},
        {"fading with reduced transparency",
         [](Facts &f) {
             // The overlap condition is false in the base facts, so the rows that expect false
             // switch fading on first; without that they would pass whatever else they changed.
             f.settings.fadeWhenOverlapped = true;
             f.reduceTransparency = true;
         },
         &Conditions::windowOverlapWanted, false},
        {"fading with increased contrast",
         [](Facts &f) {
             f.settings.fadeWhenOverlapped = true;
             f.increaseContrast = true;
         },
         &Conditions::windowOverlapWanted, false},
        {"fading without docks",
         [](Facts &f) {
             f.settings.fadeWhenOverlapped = true;
             f.settings.docks.clear();
         },
         &Conditions::windowOverlapWanted, false},
        {"badges without docks", [](Facts &f) { f.settings.docks.clear(); },
         &Conditions::badgesWanted, false},
        {"displays still being set up", [](Facts &f) { f.displayLifecycleReady = false; },
         &Conditions::screensAwake, false},
        {"screens asleep", [](Facts &f) { f.screensAwake = false; }, &Conditions::screensAwake,
         false},
        {"the avoider lost its observer", [](Facts &f) { f.avoiderObserverMissing = true; },
         &Conditions::avoiderFallbackWanted, true},
        {"the avoider lost its observer, windows not kept clear",
         [](Facts &f) {
             // The missing observer alone would ask for the fallback, as the row above shows, so
             // here the setting has to outweigh it.
             f.avoiderObserverMissing = true;
             f.settings.keepWindowsClear = false;
         },
         &Conditions::avoiderFallbackWanted, false},
    };
    for (const Case &c : cases) {
        // Works on a copy, so the base facts stay as they are for the next row.
        Facts changed = facts;
        c.change(changed);
        EXPECT_EQ(PollConditions::compute(changed).*c.flag, c.expected) << c.name;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
