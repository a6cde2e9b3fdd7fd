/*
 * Starts each call with every poll off and then overwrites the entries whose condition holds. No
 * state is kept between calls, so equal conditions and times give equal plans.
 */
#include "core/plans/PollPlan.h"

#include <algorithm>

namespace moorlane {

std::map<PollPlan::Poll, PollPlan::Cadence> PollPlan::cadences(const Conditions &c, double now) {
    std::map<Poll, Cadence> plan;
    for (const auto &entry : rawEnumEntries<Poll>()) {
        plan.emplace(entry.value, Off{});
    }
    if (!c.screensAwake || !c.sessionActive) {
        return plan;
    }
    const auto set = [&plan](Poll poll, bool condition, Cadence cadence) {
        if (condition) {
            // Assignment replaces the Off entry already in the map; emplace would leave it.
            plan[poll] = cadence;
        }
    };
    set(Poll::configurationBackups, c.configurationBackupsWanted, Steady{3600, 360});
    set(Poll::environment, c.anyDockOnScreen || c.anyDockSuppressedByFullScreen, Steady{5, 1});
    if (c.anyDockOnScreen || c.anyDockSuppressedBySystemDock) {
        // While the pointer pushes where the macOS Dock may slide in, its arrival has to be seen
        // at once; a Dock we hid ourselves cannot slide in.
        const bool burst = c.avoidSystemDock && c.pointerPushingAtEdgeSince &&
                           !c.systemDockHiddenByUs &&
                           now < *c.pointerPushingAtEdgeSince + burstLength;
        // With a push since 100, the burst runs until 103, and from 103 on the steady 2 second
        // poll is back. The end depends on the push's start and not on now, so evaluations during
        // one burst yield equal cadences.
        plan[Poll::systemDock] =
            burst ? Cadence(Burst{burstInterval, *c.pointerPushingAtEdgeSince + burstLength})
                  : Cadence(Steady{2, 0.5});
    }
    set(Poll::badges, c.anyDockOnScreen && c.badgesWanted, Steady{2, 0.5});
    set(Poll::trash, c.anyTrashTileOnScreen && c.trashAvailable, Steady{5, 1});
    set(Poll::hoverReconcile, c.anyDockHovered, Steady{0.25, 0.05});
    set(Poll::windowOverlap, c.windowOverlapWanted && c.anyDockOnScreen, Steady{1, 0.2});
    set(Poll::windowPresence, c.windowPresenceWanted, Steady{2, 0.2});
    set(Poll::avoiderFallback, c.avoiderFallbackWanted, Steady{2, 0.5});
    return plan;
}

// 0.15 gives 0.02, since a tenth is only 0.015; 1 gives 0.1.
double PollPlan::tolerance(double interval) { return std::max(0.02, 0.1 * interval); }

} // namespace moorlane
