/*
 * Checks how a set of conditions and a time become a cadence for each poll: off, steady, or a
 * short burst that ends at a given time. The main table starts from conditions in which everything
 * is wanted, changes a few per case and states which cadences differ from the full set. The last
 * test covers the timer tolerance, the poll names and the equality of conditions.
 */
#include "core/plans/PollPlan.h"

#include <gtest/gtest.h>

#include <functional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Poll = PollPlan::Poll;
using Burst = PollPlan::Burst;
using Steady = PollPlan::Steady;
using Conditions = PollPlan::Conditions;

// The conditions not set here keep their defaults: the screens are awake, the session is active
// and the macOS Dock is not hidden by us. The cases flip those one at a time.
Conditions everythingWanted() {
    Conditions c;
    c.anyDockOnScreen = true;
    c.anyDockSuppressedByFullScreen = true;
    c.anyDockSuppressedBySystemDock = true;
    c.anyDockHovered = true;
    c.anyTrashTileOnScreen = true;
    c.trashAvailable = true;
    c.badgesWanted = true;
    c.avoidSystemDock = true;
    // The burst lasts three seconds from this moment, so it ends at 13: a poll at 12.9 is still in
    // it, one at 13 is not.
    c.pointerPushingAtEdgeSince = 10;
    c.windowPresenceWanted = true;
    c.windowOverlapWanted = true;
    c.avoiderFallbackWanted = true;
    c.configurationBackupsWanted = true;
    return c;
}

TEST(PollPlan, CadencesOfEachPoll) {
    // The cadences with everything wanted while the burst runs. It needs an entry for each poll,
    // since the loop below looks them up with at(), which throws on a missing key.
    const std::map<Poll, PollPlan::Cadence> all = {
        {Poll::environment, Steady{5, 1}},
        {Poll::systemDock, Burst{0.15, 13}},
        {Poll::badges, Steady{2, 0.5}},
        {Poll::trash, Steady{5, 1}},
        {Poll::hoverReconcile, Steady{0.25, 0.05}},
        {Poll::avoiderFallback, Steady{2, 0.5}},
        {Poll::windowPresence, Steady{2, 0.2}},
        {Poll::configurationBackups, Steady{3600, 360}},
        {Poll::windowOverlap, Steady{1, 0.2}},
    };
    const struct {
        const char *name;
        std::function<void(Conditions &)> change;
        double now;
        std::map<Poll, PollPlan::Cadence> expected; // polls not named are off
    } cases[] = {
        {"defaults", [](Conditions &c) { c = {}; }, 12, {}},
        {"everything wanted, inside the burst", [](Conditions &) {}, 12.9, all},
        {"screens asleep", [](Conditions &c) { c.screensAwake = false; }, 12, {}},
        {"session inactive", [](Conditions &c) { c.sessionActive = false; }, 12, {}},
        {"burst over at its end", [](Conditions &) {}, 13, {{Poll::systemDock, Steady{2, 0.5}}}},
        {"no burst while we hid the macOS Dock",
         [](Conditions &c) { c.systemDockHiddenByUs = true; },
         11,
         {{Poll::systemDock, Steady{2, 0.5}}}},
        {"no burst while the docks replace the macOS Dock",
         [](Conditions &c) { c.avoidSystemDock = false; },
         11,
         {{Poll::systemDock, Steady{2, 0.5}}}},
        {"no burst without a push",
         [](Conditions &c) { c.pointerPushingAtEdgeSince.reset(); },
         11,
         {{Poll::systemDock, Steady{2, 0.5}}}},
        {"suppressed by the macOS Dock only",
         [](Conditions &c) {
             // With the docks hidden by the macOS Dock alone, its poll must keep running to notice
             // when it goes away, here even in a burst, while the environment poll can stop.
             c.anyDockOnScreen = false;
             c.anyDockSuppressedByFullScreen = false;
         },
         11,
         {{Poll::environment, PollPlan::Off{}},
          {Poll::systemDock, Burst{0.15, 13}},
          {Poll::badges, PollPlan::Off{}},
          {Poll::windowOverlap, PollPlan::Off{}}}},
        {"suppressed by full screen only",
         [](Conditions &c) {
             // The mirror image: full screen alone keeps the environment poll going and turns the
             // macOS Dock poll off.
             c.anyDockOnScreen = false;
             c.anyDockSuppressedBySystemDock = false;
         },
         11,
         {{Poll::systemDock, PollPlan::Off{}},
          {Poll::badges, PollPlan::Off{}},
          {Poll::windowOverlap, PollPlan::Off{}}}},
        {"trash unreadable",
         [](Conditions &c) { c.trashAvailable = false; },
         11,
         {{Poll::trash, PollPlan::Off{}}}},
        {"no trash tile",
         [](Conditions &c) { c.anyTrashTileOnScreen = false; },
         11,
         {{Poll::trash, PollPlan::Off{}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, so that one case's change cannot leak into the next.
        Conditions conditions = everythingWanted();
        c.change(conditions);
        // Cases that change a few conditions list only what differs from `all`; the defaults
        // and the stopped cases list what stays on, which is nothing.
        const bool stopped = c.expected.empty();
        const auto cadences = PollPlan::cadences(conditions, c.now);
        // Polls that are off must be present in the result as well, or at() would throw in the
        // loop.
        ASSERT_EQ(cadences.size(), rawEnumEntries<Poll>().size());
        for (const auto &entry : rawEnumEntries<Poll>()) {
            SCOPED_TRACE(rawValue(entry.value));
            // The fallback is chosen first and a named entry then replaces it. For "no trash tile"
            // the trash poll becomes off, while badges keep Steady{2, 0.5} from the full table. An
            // empty list stands for everything off, so the case that changes nothing has to name
            // the full table.
            PollPlan::Cadence expected =
                stopped ? PollPlan::Cadence(PollPlan::Off{}) : all.at(entry.value);
            if (auto found = c.expected.find(entry.value); found != c.expected.end()) {
                expected = found->second;
            }
            EXPECT_EQ(cadences.at(entry.value), expected);
        }
    }
}

TEST(PollPlan, ToleranceAndPollNames) {
    // The tolerance is a tenth of the interval, but not below 0.02: a tenth of the burst's 0.15
    // would be 0.015, while 0.2 lands exactly on the floor.
    EXPECT_DOUBLE_EQ(PollPlan::tolerance(PollPlan::burstInterval), 0.02);
    EXPECT_DOUBLE_EQ(PollPlan::tolerance(0.2), 0.02);
    EXPECT_DOUBLE_EQ(PollPlan::tolerance(1), 0.1);
    EXPECT_DOUBLE_EQ(PollPlan::tolerance(5), 0.5);

    EXPECT_EQ(rawEnumEntries<Poll>().size(), 9u);
    // Pins a position in the declaration order as well as the name, so inserting a poll before
    // this one fails here.
    EXPECT_EQ(rawEnumEntries<Poll>()[7].value, Poll::configurationBackups);
    EXPECT_EQ(rawValue(Poll::hoverReconcile), "hoverReconcile");
    EXPECT_EQ(fromRaw<Poll>("windowOverlap"), Poll::windowOverlap);
    EXPECT_EQ(fromRaw<Poll>("dock"), std::nullopt);
    EXPECT_EQ(Conditions{}, Conditions{});
    EXPECT_NE(Conditions{}, everythingWanted());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
