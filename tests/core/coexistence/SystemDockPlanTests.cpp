/*
 * Tests two planners that only compute values. The first takes the Dock's current preferences and
 * the optionally remembered ones and returns a step saying what to write, remember, forget and
 * restart; a table checks single steps, and a simulated executor then feeds each result into the
 * next call. A hide has two phases: step sets auto-hide and the mark delay, and finishHide adds
 * the slow time modifier afterwards. Further tables cover the decision at start and the pacing of
 * restarts. The second planner, AppActivationPlan, flips between regular and accessory for the
 * length of one release.
 */
#include "core/coexistence/AppActivationPlan.h"
#include "core/coexistence/SystemDockPlan.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using HidePlan = SystemDockPlan;
using PlanState = HidePlan::State;
using PlanStep = HidePlan::Step;
using PlanAnimations = HidePlan::Animations;
using PlanChange = HidePlan::DelayChange;
using PlanDecision = HidePlan::StartDecision;

// This delay together with auto-hide is how a hidden Dock is recognised, so a planner must never
// remember it as the user's own value.
constexpr double hiddenMark = HidePlan::hiddenDelay;
// Written only once a hide is finished. It plays no part in recognising a hidden Dock.
constexpr double slowMark = HidePlan::hiddenTimeModifier;
constexpr std::optional<double> noValue = std::nullopt;
// Has to differ from the suppressed set, because several rows expect a restart purely from that
// difference.
const PlanAnimations ownAnimations{.noBouncing = false, .launchAnimation = true};
const PlanAnimations suppressedAnimations = PlanAnimations::suppressed;

// An empty delay or time modifier stands for a preference that is not set, and empty animations
// for ones that are not known. The planner treats unknown animations differently from suppressed
// ones.
PlanState dockState(bool autohide, std::optional<double> delay, std::optional<double> timeModifier,
                    std::optional<PlanAnimations> animations = std::nullopt) {
    return PlanState{autohide, delay, timeModifier, animations};
}

std::string describePlanChange(const PlanChange &change) {
    // There is no default label, so a compiler that checks enum switches can point out a new kind.
    // The value is read only for set, the one kind that carries a number here.
    switch (change.kind()) {
    case PlanChange::Kind::set:
        return "set(" + std::to_string(change.value()) + ")";
    case PlanChange::Kind::keep:
        return "keep";
    case PlanChange::Kind::remove:
        break;
    }
    return "remove";
}

// Used only in failure messages. For the remembered state and the animations it prints that they
// are present, not what they hold, so steps that differ only there read the same.
std::string describePlanStep(const PlanStep &step) {
    std::string text = "autohide=";
    text += step.autohide ? (*step.autohide ? "true" : "false") : "-";
    text += " delay=" + describePlanChange(step.delay);
    text += " timeModifier=" + describePlanChange(step.timeModifier);
    text += step.remember ? " remember" : "";
    text += step.forget ? " forget" : "";
    text += step.restartDock ? " restart" : "";
    text += step.animations ? " animations" : "";
    return text;
}

// Lets one table drive all the planner calls. Hide and restore are the same function, step, with
// its last argument true or false.
enum class PlanCall { hide, restore, finish, restartIgnored, forceVisible };

PlanStep callHidePlan(PlanCall call, const PlanState &current,
                      const std::optional<PlanState> &saved) {
    switch (call) {
    case PlanCall::hide:
        return HidePlan::step(current, saved, true);
    case PlanCall::restore:
        return HidePlan::step(current, saved, false);
    case PlanCall::finish:
        return HidePlan::finishHide(current, saved);
    case PlanCall::restartIgnored:
        return HidePlan::restartIgnoredHide(current, saved);
    case PlanCall::forceVisible:
        break;
    }
    // Stands after the switch so that the function returns on every path; forceVisible gets here
    // through its break.
    return HidePlan::forceVisible(current, saved);
}

// Auto-hide and the exact mark delay are both required; a near value, a missing one and NaN all
// fail. The time modifier and the animations do not matter, because a half finished hide still has
// the user's modifier.
TEST(SystemDockPlan, HiddenByUsIsAutoHideWithTheMarkDelay) {
    const struct {
        PlanState state;
        bool hidden;
    } cases[] = {
        {dockState(true, hiddenMark, noValue), true},
        {dockState(true, hiddenMark, 0.7, ownAnimations),
         true}, // any time modifier, any animations
        {dockState(true, hiddenMark, slowMark), true},
        {dockState(false, hiddenMark, slowMark), false},
        {dockState(true, 999.5, slowMark), false},
        {dockState(true, noValue, slowMark), false},
        {dockState(true, std::numeric_limits<double>::quiet_NaN(), noValue), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HidePlan::isHiddenByUs(c.state), c.hidden);
        // This stricter check also wants a remembered state, whatever it holds. The same marks
        // with nothing remembered are not taken as this edition's hide.
        EXPECT_EQ(HidePlan::isHiddenByThisEdition(c.state, dockState(false, 0.5, noValue)),
                  c.hidden);
        EXPECT_FALSE(HidePlan::isHiddenByThisEdition(c.state, std::nullopt));
    }
}

// Every rule of hiding, restoring, finishing, restarting after an ignored hide and forcing the
// macOS Dock visible, one row each.
TEST(SystemDockPlan, StepTable) {
    // The state after the first phase of a hide: marks in place, no slow modifier yet.
    const PlanState hidden = dockState(true, hiddenMark, noValue, suppressedAnimations);
    // The state after finishHide.
    const PlanState hiddenSlow = dockState(true, hiddenMark, slowMark, suppressedAnimations);
    // The remembered state in most rows. Its 0.5 and 0.7 are easy to tell from the marks in an
    // expected step, where they mean that a remembered number was used.
    const PlanState user = dockState(false, 0.5, 0.7, ownAnimations);
    const PlanState userNoAnimations = dockState(false, 0.5, 0.7);
    // Missing numbers must come back as missing: restoring this state removes both preferences
    // where the one above sets them.
    const PlanState userNoNumbers = dockState(false, noValue, noValue, ownAnimations);

    // Takes the fields in the order PlanStep declares them, so that a row has to spell out each
    // one and none is left to a default unnoticed.
    const auto step = [](std::optional<bool> autohide, PlanChange delay, PlanChange timeModifier,
                         std::optional<PlanState> remember, bool forget, bool restart,
                         std::optional<PlanAnimations> animations) {
        return PlanStep{autohide, delay, timeModifier, remember, forget, restart, animations};
    };
    // A step that writes nothing, remembers nothing and does not restart the Dock.
    const PlanStep empty{};
    const PlanChange keep = PlanChange::keep();
    const PlanChange remove = PlanChange::remove();

    // Hiding a visible Dock remembers the current state, but a mark found in it is replaced by the
    // remembered number or, with none, left empty. So a delay mark over a remembered 0.5 is saved
    // as 0.5. A Dock already hidden is only completed: missing animations are filled in, and a
    // restart comes only if animations still need suppressing. In that case a slow modifier first
    // goes back to the user's 0.7.
    const struct {
        const char *name;
        // Restoring with something remembered always forgets it, yet restarts only if a value
        // really changes. Auto-hide is written back only from a hidden state. With nothing
        // remembered, a hidden Dock is left alone, and only stray marks are removed.
        PlanCall call;
        PlanState current;
        // Empty means nothing was remembered. Finishing then does nothing, while an ignored hide
        // still restarts and removes the slow modifier, and forceVisible still shows a hidden Dock
        // by writing auto-hide false.
        std::optional<PlanState> saved;
        // The forced rows remove any delay, even the user's 0.5, but keep a modifier of 0.7
        // because it is not the slow mark. They always forget, and they restart only when
        // something changes.
        PlanStep expected;
    } rows[] = {
        // Hiding.
        {"hidden, nothing remembered: nothing to complete", PlanCall::hide, hidden, std::nullopt,
         empty},
        {"hidden, remembered without animations, current ones fill them in and are suppressed",
         PlanCall::hide, dockState(true, hiddenMark, slowMark, ownAnimations), userNoAnimations,
         step(std::nullopt, keep, PlanChange::set(0.7), user, false, true, suppressedAnimations)},
        {"hidden, remembered, animations not yet suppressedAnimations, user's time modifier",
         PlanCall::hide, dockState(true, hiddenMark, noValue, ownAnimations), user,
         step(std::nullopt, keep, keep, std::nullopt, false, true, suppressedAnimations)},
        {"hidden, remembered without animations, current suppressedAnimations: filled, no restart",
         PlanCall::hide, hidden, userNoAnimations,
         step(std::nullopt, keep, keep, dockState(false, 0.5, 0.7, suppressedAnimations), false,
              false, std::nullopt)},
        {"hidden, remembered with animations, current suppressed", PlanCall::hide, hiddenSlow, user,
         empty},
        {"hidden, remembered, current animations unknown", PlanCall::hide,
         dockState(true, hiddenMark, slowMark), userNoAnimations, empty},
        {"visible, nothing remembered", PlanCall::hide, user, std::nullopt,
         step(true, PlanChange::set(hiddenMark), keep, user, false, true, suppressedAnimations)},
        {"visible without animations: none written, none remembered", PlanCall::hide,
         userNoAnimations, std::nullopt,
         step(true, PlanChange::set(hiddenMark), keep, userNoAnimations, false, true,
              std::nullopt)},
        {"marks never remembered: the remembered numbers stand in for them", PlanCall::hide,
         dockState(false, hiddenMark, slowMark, suppressedAnimations), user,
         step(true, PlanChange::set(hiddenMark), PlanChange::set(0.7), user, false, true,
              suppressedAnimations)},
        {"marks with nothing remembered: none stands in, the slow modifier removed", PlanCall::hide,
         dockState(false, hiddenMark, slowMark, suppressedAnimations), std::nullopt,
         step(true, PlanChange::set(hiddenMark), remove,
              dockState(false, noValue, noValue, suppressedAnimations), false, true,
              suppressedAnimations)},
        {"already suppressedAnimations animations are written again; remembered without animations",
         PlanCall::hide, dockState(true, 0.2, noValue, suppressedAnimations), userNoAnimations,
         step(true, PlanChange::set(hiddenMark), keep,
              dockState(true, 0.2, noValue, suppressedAnimations), false, true,
              suppressedAnimations)},
        // Restoring, nothing remembered.
        {"restore: hidden, nothing remembered", PlanCall::restore, hiddenSlow, std::nullopt, empty},
        {"restore: the mark delay without auto-hide", PlanCall::restore,
         dockState(false, hiddenMark, 0.3), std::nullopt,
         step(std::nullopt, remove, remove, std::nullopt, true, true, std::nullopt)},
        {"restore: only the slow time modifier", PlanCall::restore, dockState(true, 0.5, slowMark),
         std::nullopt, step(std::nullopt, keep, remove, std::nullopt, false, true, std::nullopt)},
        {"restore: the user's own values", PlanCall::restore, user, std::nullopt, empty},
        // Restoring what was remembered.
        {"restore: hidden, remembered values written back", PlanCall::restore, hiddenSlow, user,
         step(false, PlanChange::set(0.5), PlanChange::set(0.7), std::nullopt, true, true,
              ownAnimations)},
        {"restore: hidden, remembered numbers absent are removed", PlanCall::restore, hiddenSlow,
         userNoNumbers, step(false, remove, remove, std::nullopt, true, true, ownAnimations)},
        {"restore: mark delay without auto-hide", PlanCall::restore,
         dockState(false, hiddenMark, 0.3), user,
         step(std::nullopt, PlanChange::set(0.5), PlanChange::set(0.7), std::nullopt, true, true,
              ownAnimations)},
        {"restore: slow time modifier only", PlanCall::restore,
         dockState(true, 0.5, slowMark, ownAnimations), user,
         step(std::nullopt, keep, PlanChange::set(0.7), std::nullopt, true, true, ownAnimations)},
        {"restore: nothing to write still forgets", PlanCall::restore, user, user,
         step(std::nullopt, keep, keep, std::nullopt, true, false, ownAnimations)},
        {"restore: remembered animations differ from suppressedAnimations ones", PlanCall::restore,
         dockState(false, 0.5, 0.7, suppressedAnimations), user,
         step(std::nullopt, keep, keep, std::nullopt, true, true, ownAnimations)},
        {"restore: remembered animations against unknown ones", PlanCall::restore, userNoAnimations,
         user, step(std::nullopt, keep, keep, std::nullopt, true, true, ownAnimations)},
        {"restore: no remembered animations", PlanCall::restore, user, userNoAnimations,
         step(std::nullopt, keep, keep, std::nullopt, true, false, std::nullopt)},
        // Finishing a hide.
        {"finish: hidden and remembered, no time modifier", PlanCall::finish, hidden, user,
         step(std::nullopt, keep, PlanChange::set(slowMark), std::nullopt, false, true,
              std::nullopt)},
        {"finish: hidden and remembered, the user's time modifier", PlanCall::finish,
         dockState(true, hiddenMark, 0.7), user,
         step(std::nullopt, keep, PlanChange::set(slowMark), std::nullopt, false, true,
              std::nullopt)},
        {"finish: already slow", PlanCall::finish, hiddenSlow, user, empty},
        {"finish: nothing remembered", PlanCall::finish, hidden, std::nullopt, empty},
        {"finish: not hidden", PlanCall::finish, dockState(false, hiddenMark, noValue), user,
         empty},
        // Restarting after an ignored hide.
        {"ignored: the slow modifier goes back to the remembered one", PlanCall::restartIgnored,
         hiddenSlow, user,
         step(std::nullopt, keep, PlanChange::set(0.7), std::nullopt, false, true, std::nullopt)},
        {"ignored: the slow modifier removed with nothing remembered", PlanCall::restartIgnored,
         hiddenSlow, std::nullopt,
         step(std::nullopt, keep, remove, std::nullopt, false, true, std::nullopt)},
        {"ignored: no slow modifier, restart only", PlanCall::restartIgnored, hidden, user,
         step(std::nullopt, keep, keep, std::nullopt, false, true, std::nullopt)},
        // Forcing the macOS Dock visible.
        {"force: hidden with nothing remembered", PlanCall::forceVisible, hiddenSlow, std::nullopt,
         step(false, remove, remove, std::nullopt, true, true, std::nullopt)},
        {"force: any delay removed", PlanCall::forceVisible, dockState(false, 0.5, 0.7),
         std::nullopt, step(std::nullopt, remove, keep, std::nullopt, true, true, std::nullopt)},
        {"force: nothing to change", PlanCall::forceVisible, userNoNumbers, std::nullopt,
         step(std::nullopt, keep, keep, std::nullopt, true, false, std::nullopt)},
        {"force: remembered animations differ", PlanCall::forceVisible,
         dockState(false, noValue, noValue, suppressedAnimations), user,
         step(std::nullopt, keep, keep, std::nullopt, true, true, ownAnimations)},
        {"force: remembered animations already in force", PlanCall::forceVisible, userNoNumbers,
         user, step(std::nullopt, keep, keep, std::nullopt, true, false, ownAnimations)},
    };
    for (const auto &row : rows) {
        const PlanStep actual = callHidePlan(row.call, row.current, row.saved);
        // The row name and both steps are printed because a bare mismatch would not show which
        // field differs.
        EXPECT_EQ(actual, row.expected) << row.name << "\n  actual:   " << describePlanStep(actual)
                                        << "\n  expected: " << describePlanStep(row.expected);
    }
}

// The executor's order, applied to one preference set and one remembered record.
void applyPlanStep(const PlanStep &step, PlanState &preferences,
                   std::optional<PlanState> &remembered) {
    // Remembering copies the record out of the step before any preference changes. The restart
    // flag has no effect in this simulation, so tests that care about it check it on the step
    // itself.
    if (step.remember) {
        remembered = step.remember;
    }
    // An empty field means leave as it is, here and for auto-hide, not clear it.
    if (step.animations) {
        preferences.animations = step.animations;
    }
    if (step.autohide) {
        preferences.autohide = *step.autohide;
    }
    // Keep matches neither branch and leaves the value alone. That differs from remove, which
    // empties the preference.
    const auto apply = [](const PlanChange &change, std::optional<double> &value) {
        if (change.kind() == PlanChange::Kind::set) {
            value = change.value();
        } else if (change.kind() == PlanChange::Kind::remove) {
            value.reset();
        }
    };
    apply(step.delay, preferences.delay);
    apply(step.timeModifier, preferences.timeModifier);
    // Comes last, so a step that both remembers and forgets would end with nothing remembered.
    if (step.forget) {
        remembered.reset();
    }
}

// Runs a whole life cycle in which each call sees the state left by the one before. The user's
// time modifier is absent, so the test also shows that a missing value survives hiding, a restart
// and restoring without turning into a number.
TEST(SystemDockPlan, HidesAndRestoresThroughThePlanAlone) {
    const PlanState own = dockState(false, 0.25, noValue, ownAnimations);
    PlanState preferences = own;
    std::optional<PlanState> remembered;

    applyPlanStep(HidePlan::step(preferences, remembered, true), preferences, remembered);
    // Half hidden: the user's values remembered, the time modifier still theirs.
    EXPECT_EQ(preferences, dockState(true, hiddenMark, noValue, suppressedAnimations));
    // The remembered record holds the delay of 0.25 and the original animations, not the marks
    // just written to the preferences.
    EXPECT_EQ(remembered, own);
    // Already true before finishHide, since the first phase has written auto-hide, the mark delay
    // and the record.
    EXPECT_TRUE(HidePlan::isHiddenByThisEdition(preferences, remembered));

    applyPlanStep(HidePlan::finishHide(preferences, remembered), preferences, remembered);
    EXPECT_EQ(preferences, dockState(true, hiddenMark, slowMark, suppressedAnimations));
    EXPECT_EQ(HidePlan::finishHide(preferences, remembered), PlanStep{}); // done once

    // The macOS Dock ignored the hide: restart with the user's modifier, then finish again.
    const PlanStep restart = HidePlan::restartIgnoredHide(preferences, remembered);
    EXPECT_TRUE(restart.restartDock);
    applyPlanStep(restart, preferences, remembered);
    // The remembered modifier is absent, so the slow one is removed rather than set. The mark
    // delay stays, which lets finishHide apply again.
    EXPECT_EQ(preferences.timeModifier, std::nullopt);
    applyPlanStep(HidePlan::finishHide(preferences, remembered), preferences, remembered);
    EXPECT_EQ(preferences, dockState(true, hiddenMark, slowMark, suppressedAnimations));

    // Hiding again takes the hide over without recording the marks as the user's.
    applyPlanStep(HidePlan::step(preferences, remembered, true), preferences, remembered);
    // If the marks were recorded here, the restore below would write them back as the user's
    // values and the Dock would stay hidden.
    EXPECT_EQ(remembered, own);

    const PlanStep restore = HidePlan::step(preferences, remembered, false);
    EXPECT_TRUE(restore.restartDock);
    applyPlanStep(restore, preferences, remembered);
    // Auto-hide goes from true to false, the delay from the mark to 0.25, and the slow modifier is
    // removed, which gives back the state the test began with.
    EXPECT_EQ(preferences, own);
    EXPECT_EQ(remembered, std::nullopt);
    // A second restore finds no marks and no record, so it asks for no writes and no restart.
    EXPECT_EQ(HidePlan::step(preferences, remembered, false), PlanStep{});
}

TEST(SystemDockPlan, StartDecisionTable) {
    // Means that the marker or the hidden state is unknown. The rows treat an unknown hidden state
    // like a Dock that is not hidden.
    const std::optional<bool> absent;
    // The questions are settled in order. If the file does not want a hide, the answer is
    // keepVisible, even when hiding is impossible, with true only for a Dock known to be hidden by
    // us. Next, a hide that cannot be done is unavailable. Then a true marker means hide; without
    // one, a hidden Dock is adopted and anything else leads to asking.
    const struct {
        bool fileWantsHide;
        bool canHide;
        std::optional<bool> marker;
        std::optional<bool> hiddenByUs;
        PlanDecision expected;
    } rows[] = {
        {false, true, true, true, PlanDecision::keepVisible(true)},
        {false, false, absent, true, PlanDecision::keepVisible(true)},
        {false, true, true, false, PlanDecision::keepVisible(false)},
        {false, false, false, absent, PlanDecision::keepVisible(false)},
        {true, false, true, true, PlanDecision::unavailable()},
        {true, false, absent, absent, PlanDecision::unavailable()},
        {true, true, true, absent, PlanDecision::hide()},
        {true, true, true, true, PlanDecision::hide()},
        {true, true, false, true, PlanDecision::adoptAndHide()},
        {true, true, absent, true, PlanDecision::adoptAndHide()},
        {true, true, false, false, PlanDecision::ask()},
        {true, true, absent, absent, PlanDecision::ask()},
    };
    for (const auto &row : rows) {
        const PlanDecision actual =
            HidePlan::startDecision(row.fileWantsHide, row.marker, row.hiddenByUs, row.canHide);
        // An absent value prints as false in this message, so the two kinds of row look alike on
        // failure.
        EXPECT_EQ(actual, row.expected)
            << "wants " << row.fileWantsHide << " can " << row.canHide << " marker "
            << row.marker.value_or(false) << " hidden " << row.hiddenByUs.value_or(false);
    }
}

TEST(SystemDockPlan, IgnoredHideRestartsArePaced) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // The time since the hide must reach 4: from 10 to 14 passes and from 10 to 13.9, only
        // 3.9, does not. NaN on either side refuses a restart.
        double since, now;
        // Counts the restarts already made. Two still allow another and three do not, even though
        // enough time has passed.
        int attempts;
        bool restart;
    } cases[] = {
        {10, 14, 2, true},  {10, 13.9, 2, false}, {10, 14, 3, false},
        {10, 100, 0, true}, {nan, 14, 0, false},  {10, nan, 0, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HidePlan::shouldRestartIgnoredHide(c.since, c.now, c.attempts), c.restart)
            << c.since << " " << c.now << " " << c.attempts;
    }
}

// Outside a release the policy follows settingsOpen. A release reverses the policy it started from
// and holds it until endHeldSpaceRelease, and begin returns false while one is running, so calls
// must come in pairs.
TEST(AppActivationPlan, PolicyFlipsForOneReleaseAtATime) {
    AppActivationPlan plan;
    EXPECT_FALSE(plan.isRegularApp());

    // From accessory: regular while releasing.
    EXPECT_TRUE(plan.beginHeldSpaceRelease());
    // True only for a release that began as accessory. One that began as regular reports
    // releasingFromRegular instead.
    EXPECT_TRUE(plan.releasingHeldSpace());
    EXPECT_TRUE(plan.isRegularApp());
    EXPECT_FALSE(plan.beginHeldSpaceRelease());
    plan.settingsOpen = true; // opening the window during the release changes nothing yet
    EXPECT_TRUE(plan.isRegularApp());
    plan.endHeldSpaceRelease();
    EXPECT_FALSE(plan.releasingHeldSpace());
    // The window opened during the release counts from here on, so the app stays regular instead
    // of falling back to accessory.
    EXPECT_TRUE(plan.isRegularApp());

    // From regular (the settings window open): accessory while releasing.
    const AppActivationPlan before = plan;
    EXPECT_TRUE(plan.beginHeldSpaceRelease());
    EXPECT_TRUE(plan.releasingFromRegular());
    EXPECT_FALSE(plan.releasingHeldSpace());
    EXPECT_FALSE(plan.isRegularApp());
    // Works on a copy so that the refused call cannot disturb the running release. The equality
    // check then shows that a refusal changes no compared field.
    AppActivationPlan refused = plan;
    EXPECT_FALSE(refused.beginHeldSpaceRelease());
    EXPECT_EQ(refused, plan);
    plan.endHeldSpaceRelease();
    // Beginning and ending a release leaves no trace in the plan, so another one can start from
    // the same state.
    EXPECT_EQ(plan, before);

    // With no release running, closing the window takes effect at once.
    plan.settingsOpen = false;
    EXPECT_FALSE(plan.isRegularApp());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
