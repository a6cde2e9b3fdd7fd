// How often each poll of the running system runs, decided from a few conditions and the current
// monotonic time. Polls run only while something on screen needs them and all stop while the
// screens sleep or the session is inactive; the scheduler keeps one timer per poll that is not
// off and replaces a timer only when its cadence changes.
//
//     PollPlan::Conditions conditions;
//     conditions.anyDockOnScreen = true;
//     auto cadences = PollPlan::cadences(conditions, clock());
//     cadences.at(PollPlan::Poll::environment)   // Steady{5, 1}
//     cadences.at(PollPlan::Poll::trash)         // Off{}
#pragma once

#include "foundation/RawEnum.h"

#include <map>
#include <optional>
#include <variant>

namespace moorlane {

struct PollPlan {
    PollPlan() = delete;

    // The fast macOS Dock poll after the pointer starts pushing against an edge, in seconds.
    static constexpr double burstInterval = 0.15;
    static constexpr double burstLength = 3;

    enum class Poll {
        environment,
        systemDock,
        badges,
        trash,
        hoverReconcile,
        avoiderFallback,
        windowPresence,
        configurationBackups,
        windowOverlap,
    };

    // Fire every `interval` seconds until the monotonic time `until`.
    struct Burst {
        double interval;
        double until;
        bool operator==(const Burst &) const = default;
    };
    // Fire every `interval` seconds; the timer may be late by up to `tolerance` seconds.
    struct Steady {
        double interval;
        double tolerance;
        bool operator==(const Steady &) const = default;
    };
    struct Off {
        bool operator==(const Off &) const = default;
    };
    using Cadence = std::variant<Burst, Steady, Off>;

    // Filled by the scheduler on every evaluation; times are monotonic seconds.
    struct Conditions {
        bool anyDockOnScreen = false;
        bool anyDockSuppressedByFullScreen = false;
        bool anyDockSuppressedBySystemDock = false;
        bool anyDockHovered = false;
        bool anyTrashTileOnScreen = false;
        bool trashAvailable = false;
        bool badgesWanted = false;
        // The docks avoid the macOS Dock instead of replacing it.
        bool avoidSystemDock = false;
        bool systemDockHiddenByUs = false;
        bool screensAwake = true;
        bool sessionActive = true;
        std::optional<double> pointerPushingAtEdgeSince;
        bool windowPresenceWanted = false;
        bool windowOverlapWanted = false;
        bool avoiderFallbackWanted = false;
        bool configurationBackupsWanted = false;

        bool operator==(const Conditions &) const = default;
    };

    // One cadence for every poll.
    static std::map<Poll, Cadence> cadences(const Conditions &conditions, double now);
    // The lateness allowed to a burst timer: a tenth of its interval, at least 0.02 seconds.
    static double tolerance(double interval);
};

template <> struct RawEnumTable<PollPlan::Poll> {
    static constexpr RawEnumEntry<PollPlan::Poll> entries[] = {
        MOORLANE_RAW_CASE(PollPlan::Poll, environment),
        MOORLANE_RAW_CASE(PollPlan::Poll, systemDock),
        MOORLANE_RAW_CASE(PollPlan::Poll, badges),
        MOORLANE_RAW_CASE(PollPlan::Poll, trash),
        MOORLANE_RAW_CASE(PollPlan::Poll, hoverReconcile),
        MOORLANE_RAW_CASE(PollPlan::Poll, avoiderFallback),
        MOORLANE_RAW_CASE(PollPlan::Poll, windowPresence),
        MOORLANE_RAW_CASE(PollPlan::Poll, configurationBackups),
        MOORLANE_RAW_CASE(PollPlan::Poll, windowOverlap)};
};

} // namespace moorlane
