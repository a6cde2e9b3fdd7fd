// How the macOS Dock is hidden through its own preferences and given back with the user's own
// values, decided as values: each call answers one `Step` (which preference to set, keep or
// remove, what to remember or forget, whether to restart the macOS Dock) from what its
// preferences say now and what was remembered. Nothing here reads or writes a preference; the
// executor applies a step in this order: remember, animations, the three auto-hide values,
// forget, restart (a refused write ends the step).
//
//     const SystemDockPlan::State now{.autohide = false, .delay = 0.5};
//     SystemDockPlan::Step hide = SystemDockPlan::step(now, std::nullopt, /*hide=*/true);
//     // hide.autohide == true, hide.delay == DelayChange::set(1000), hide.remember == now,
//     // hide.restartDock: the macOS Dock takes the values only when it starts again
//     SystemDockPlan::finishHide(hidden, remembered);   // later: the slow time modifier too
//     SystemDockPlan::step(hidden, remembered, /*hide=*/false);   // the user's values back
//
// A macOS Dock is hidden by this system exactly when auto-hide is on with a reveal delay of
// `hiddenDelay`; the values this system writes are never remembered as the user's.
#pragma once

#include <optional>

namespace moorlane {

struct SystemDockPlan {
    SystemDockPlan() = delete;

    // The reveal delay written while the docks hide the macOS Dock, and the mark of such a hide.
    static constexpr double hiddenDelay = 1000;
    // The auto-hide time modifier written once the hide has taken effect.
    static constexpr double hiddenTimeModifier = 1000;

    // The preferences "no-bouncing" and "launchanim"; absent when not set.
    struct Animations {
        std::optional<bool> noBouncing{};
        std::optional<bool> launchAnimation{};

        // What is written while the macOS Dock is hidden.
        static const Animations suppressed;

        bool operator==(const Animations &) const = default;
    };

    // What the preferences say now, or what was remembered of them.
    struct State {
        bool autohide = false;
        // "autohide-delay" in seconds; absent when not set.
        std::optional<double> delay{};
        // "autohide-time-modifier"; absent when not set.
        std::optional<double> timeModifier{};
        // Absent when not known (not remembered, or not reported by the reader).
        std::optional<Animations> animations{};

        bool operator==(const State &) const = default;
    };

    // What to do with one numeric preference.
    class DelayChange {
      public:
        enum class Kind { set, keep, remove };

        static DelayChange set(double value) { return DelayChange(Kind::set, value); }
        static DelayChange keep() { return DelayChange(Kind::keep, 0); }
        // Deletes the preference, so the macOS Dock falls back to its built-in default.
        static DelayChange remove() { return DelayChange(Kind::remove, 0); }

        Kind kind() const { return kind_; }
        // The value to write; 0 unless kind() is set.
        double value() const { return value_; }

        bool operator==(const DelayChange &) const = default;

      private:
        DelayChange(Kind kind, double value) : kind_(kind), value_(value) {}
        Kind kind_;
        double value_;
    };

    // One change to apply; the default value is the empty step, which changes nothing.
    struct Step {
        // Written to "autohide" when present.
        std::optional<bool> autohide{};
        DelayChange delay = DelayChange::keep();
        DelayChange timeModifier = DelayChange::keep();
        // Stored as the remembered user values when present, replacing what was remembered.
        std::optional<State> remember{};
        // Clear the remembered values after applying.
        bool forget = false;
        // Restart the macOS Dock after applying, so that it takes the new values.
        bool restartDock = false;
        // Both animation preferences written when present (an absent member removes one).
        std::optional<Animations> animations{};

        bool operator==(const Step &) const = default;
    };

    // The launch decision.
    struct StartDecision {
        enum class Kind {
            // Not to be hidden; `restore`: it is hidden by this system now and goes back.
            keepVisible,
            hide,
            // Already hidden by this system: it stays so, taken over as the confirmed choice.
            adoptAndHide,
            // Wanted but not confirmed by the user yet.
            ask,
            // Wanted, but this process cannot control the macOS Dock.
            unavailable
        };

        Kind kind = Kind::keepVisible;
        bool restore = false;

        static StartDecision keepVisible(bool restore) { return {Kind::keepVisible, restore}; }
        static StartDecision hide() { return {Kind::hide, false}; }
        static StartDecision adoptAndHide() { return {Kind::adoptAndHide, false}; }
        static StartDecision ask() { return {Kind::ask, false}; }
        static StartDecision unavailable() { return {Kind::unavailable, false}; }

        bool operator==(const StartDecision &) const = default;
    };

    // Auto-hide on with a delay of exactly hiddenDelay; nothing else counts.
    static bool isHiddenByUs(const State &state);
    static bool isHiddenByThisEdition(const State &current, const std::optional<State> &saved);

    // The next step towards hidden (`hide` true) or towards the user's values.
    static Step step(const State &current, const std::optional<State> &saved, bool hide);
    // The second half of a hide, once the macOS Dock has taken the first: the slow time modifier.
    static Step finishHide(const State &current, const std::optional<State> &saved);
    // A restart after the macOS Dock ignored the hidden values.
    static Step restartIgnoredHide(const State &current, const std::optional<State> &saved);
    // Visible whatever was remembered: the way out when nothing is known to restore.
    static Step forceVisible(const State &current, const std::optional<State> &saved);

    // `marker`: the user's recorded confirmation; `hiddenByUs`: absent when the preferences
    // could not be read.
    static StartDecision startDecision(bool fileWantsHide, std::optional<bool> marker,
                                       std::optional<bool> hiddenByUs, bool canHide);

    // Fewer than 3 restarts so far and at least 4 seconds since `ignoredSince` (monotonic); a
    // difference that is not a number gives false.
    static bool shouldRestartIgnoredHide(double ignoredSince, double now, int attempts);
};

inline constexpr SystemDockPlan::Animations SystemDockPlan::Animations::suppressed{
    .noBouncing = true, .launchAnimation = false};

} // namespace moorlane
