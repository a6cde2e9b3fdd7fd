#include "core/coexistence/AppActivationPlan.h"
#include "core/coexistence/SystemDockPlan.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace moorlane {
namespace {

using Plan = SystemDockPlan;
using State = Plan::State;
using Step = Plan::Step;
using Animations = Plan::Animations;
using Change = Plan::DelayChange;
using Decision = Plan::StartDecision;

constexpr double H = Plan::hiddenDelay;
constexpr double T = Plan::hiddenTimeModifier;
constexpr std::optional<double> unset = std::nullopt;
const Animations userAnimations{.noBouncing = false, .launchAnimation = true};
const Animations suppressed = Animations::suppressed;

State dockState(bool autohide, std::optional<double> delay, std::optional<double> timeModifier,
                std::optional<Animations> animations = std::nullopt) {
    return State{autohide, delay, timeModifier, animations};
}

std::string describeChange(const Change &change) {
    switch (change.kind()) {
    case Change::Kind::set:
        return "set(" + std::to_string(change.value()) + ")";
    case Change::Kind::keep:
        return "keep";
    case Change::Kind::remove:
        break;
    }
    return "remove";
}

std::string describeStep(const Step &step) {
    std::string text = "autohide=";
    text += step.autohide ? (*step.autohide ? "true" : "false") : "-";
    text += " delay=" + describeChange(step.delay);
    text += " timeModifier=" + describeChange(step.timeModifier);
    text += step.remember ? " remember" : "";
    text += step.forget ? " forget" : "";
    text += step.restartDock ? " restart" : "";
    text += step.animations ? " animations" : "";
    return text;
}

enum class Call { hide, restore, finish, restartIgnored, forceVisible };

Step callPlan(Call call, const State &current, const std::optional<State> &saved) {
    switch (call) {
    case Call::hide:
        return Plan::step(current, saved, true);
    case Call::restore:
        return Plan::step(current, saved, false);
    case Call::finish:
        return Plan::finishHide(current, saved);
    case Call::restartIgnored:
        return Plan::restartIgnoredHide(current, saved);
    case Call::forceVisible:
        break;
    }
    return Plan::forceVisible(current, saved);
}

TEST(SystemDockPlan, HiddenByUsIsAutoHideWithTheMarkDelay) {
    const struct {
        State state;
        bool hidden;
    } cases[] = {
        {dockState(true, H, unset), true},
        {dockState(true, H, 0.7, userAnimations), true}, // any time modifier, any animations
        {dockState(true, H, T), true},
        {dockState(false, H, T), false},
        {dockState(true, 999.5, T), false},
        {dockState(true, unset, T), false},
        {dockState(true, std::numeric_limits<double>::quiet_NaN(), unset), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Plan::isHiddenByUs(c.state), c.hidden);
        EXPECT_EQ(Plan::isHiddenByThisEdition(c.state, dockState(false, 0.5, unset)), c.hidden);
        EXPECT_FALSE(Plan::isHiddenByThisEdition(c.state, std::nullopt));
    }
}

// Every rule of hiding, restoring, finishing, restarting after an ignored hide and forcing the
// macOS Dock visible, one row each.
TEST(SystemDockPlan, StepTable) {
    const State hidden = dockState(true, H, unset, suppressed);
    const State hiddenSlow = dockState(true, H, T, suppressed);
    const State user = dockState(false, 0.5, 0.7, userAnimations);
    const State userNoAnimations = dockState(false, 0.5, 0.7);
    const State userNoNumbers = dockState(false, unset, unset, userAnimations);

    const auto step = [](std::optional<bool> autohide, Change delay, Change timeModifier,
                         std::optional<State> remember, bool forget, bool restart,
                         std::optional<Animations> animations) {
        return Step{autohide, delay, timeModifier, remember, forget, restart, animations};
    };
    const Step empty{};
    const Change keep = Change::keep();
    const Change remove = Change::remove();

    const struct {
        const char *name;
        Call call;
        State current;
        std::optional<State> saved;
        Step expected;
    } rows[] = {
        // Hiding.
        {"hidden, nothing remembered: nothing to complete", Call::hide, hidden, std::nullopt,
         empty},
        {"hidden, remembered without animations, current ones fill them in and are suppressed",
         Call::hide, dockState(true, H, T, userAnimations), userNoAnimations,
         step(std::nullopt, keep, Change::set(0.7), user, false, true, suppressed)},
        {"hidden, remembered, animations not yet suppressed, user's time modifier", Call::hide,
         dockState(true, H, unset, userAnimations), user,
         step(std::nullopt, keep, keep, std::nullopt, false, true, suppressed)},
        {"hidden, remembered without animations, current suppressed: filled, no restart",
         Call::hide, hidden, userNoAnimations,
         step(std::nullopt, keep, keep, dockState(false, 0.5, 0.7, suppressed), false, false,
              std::nullopt)},
        {"hidden, remembered with animations, current suppressed", Call::hide, hiddenSlow, user,
         empty},
        {"hidden, remembered, current animations unknown", Call::hide, dockState(true, H, T),
         userNoAnimations, empty},
        {"visible, nothing remembered", Call::hide, user, std::nullopt,
         step(true, Change::set(H), keep, user, false, true, suppressed)},
        {"visible without animations: none written, none remembered", Call::hide, userNoAnimations,
         std::nullopt,
         step(true, Change::set(H), keep, userNoAnimations, false, true, std::nullopt)},
        {"marks never remembered: the remembered numbers stand in for them", Call::hide,
         dockState(false, H, T, suppressed), user,
         step(true, Change::set(H), Change::set(0.7), user, false, true, suppressed)},
        {"marks with nothing remembered: none stands in, the slow modifier removed", Call::hide,
         dockState(false, H, T, suppressed), std::nullopt,
         step(true, Change::set(H), remove, dockState(false, unset, unset, suppressed), false, true,
              suppressed)},
        {"already suppressed animations are written again; remembered without animations",
         Call::hide, dockState(true, 0.2, unset, suppressed), userNoAnimations,
         step(true, Change::set(H), keep, dockState(true, 0.2, unset, suppressed), false, true,
              suppressed)},
        // Restoring, nothing remembered.
        {"restore: hidden, nothing remembered", Call::restore, hiddenSlow, std::nullopt, empty},
        {"restore: the mark delay without auto-hide", Call::restore, dockState(false, H, 0.3),
         std::nullopt, step(std::nullopt, remove, remove, std::nullopt, true, true, std::nullopt)},
        {"restore: only the slow time modifier", Call::restore, dockState(true, 0.5, T),
         std::nullopt, step(std::nullopt, keep, remove, std::nullopt, false, true, std::nullopt)},
        {"restore: the user's own values", Call::restore, user, std::nullopt, empty},
        // Restoring what was remembered.
        {"restore: hidden, remembered values written back", Call::restore, hiddenSlow, user,
         step(false, Change::set(0.5), Change::set(0.7), std::nullopt, true, true, userAnimations)},
        {"restore: hidden, remembered numbers absent are removed", Call::restore, hiddenSlow,
         userNoNumbers, step(false, remove, remove, std::nullopt, true, true, userAnimations)},
        {"restore: mark delay without auto-hide", Call::restore, dockState(false, H, 0.3), user,
         step(std::nullopt, Change::set(0.5), Change::set(0.7), std::nullopt, true, true,
              userAnimations)},
        {"restore: slow time modifier only", Call::restore, dockState(true, 0.5, T, userAnimations),
         user,
         step(std::nullopt, keep, Change::set(0.7), std::nullopt, true, true, userAnimations)},
        {"restore: nothing to write still forgets", Call::restore, user, user,
         step(std::nullopt, keep, keep, std::nullopt, true, false, userAnimations)},
        {"restore: remembered animations differ from suppressed ones", Call::restore,
         dockState(false, 0.5, 0.7, suppressed), user,
         step(std::nullopt, keep, keep, std::nullopt, true, true, userAnimations)},
        {"restore: remembered animations against unknown ones", Call::restore, userNoAnimations,
         user, step(std::nullopt, keep, keep, std::nullopt, true, true, userAnimations)},
        {"restore: no remembered animations", Call::restore, user, userNoAnimations,
         step(std::nullopt, keep, keep, std::nullopt, true, false, std::nullopt)},
        // Finishing a hide.
        {"finish: hidden and remembered, no time modifier", Call::finish, hidden, user,
         step(std::nullopt, keep, Change::set(T), std::nullopt, false, true, std::nullopt)},
        {"finish: hidden and remembered, the user's time modifier", Call::finish,
         dockState(true, H, 0.7), user,
         step(std::nullopt, keep, Change::set(T), std::nullopt, false, true, std::nullopt)},
        {"finish: already slow", Call::finish, hiddenSlow, user, empty},
        {"finish: nothing remembered", Call::finish, hidden, std::nullopt, empty},
        {"finish: not hidden", Call::finish, dockState(false, H, unset), user, empty},
        // Restarting after an ignored hide.
        {"ignored: the slow modifier goes back to the remembered one", Call::restartIgnored,
         hiddenSlow, user,
         step(std::nullopt, keep, Change::set(0.7), std::nullopt, false, true, std::nullopt)},
        {"ignored: the slow modifier removed with nothing remembered", Call::restartIgnored,
         hiddenSlow, std::nullopt,
         step(std::nullopt, keep, remove, std::nullopt, false, true, std::nullopt)},
        {"ignored: no slow modifier, restart only", Call::restartIgnored, hidden, user,
         step(std::nullopt, keep, keep, std::nullopt, false, true, std::nullopt)},
        // Forcing the macOS Dock visible.
        {"force: hidden with nothing remembered", Call::forceVisible, hiddenSlow, std::nullopt,
         step(false, remove, remove, std::nullopt, true, true, std::nullopt)},
        {"force: any delay removed", Call::forceVisible, dockState(false, 0.5, 0.7), std::nullopt,
         step(std::nullopt, remove, keep, std::nullopt, true, true, std::nullopt)},
        {"force: nothing to change", Call::forceVisible, userNoNumbers, std::nullopt,
         step(std::nullopt, keep, keep, std::nullopt, true, false, std::nullopt)},
        {"force: remembered animations differ", Call::forceVisible,
         dockState(false, unset, unset, suppressed), user,
         step(std::nullopt, keep, keep, std::nullopt, true, true, userAnimations)},
        {"force: remembered animations already in force", Call::forceVisible, userNoNumbers, user,
         step(std::nullopt, keep, keep, std::nullopt, true, false, userAnimations)},
    };
    for (const auto &row : rows) {
        const Step actual = callPlan(row.call, row.current, row.saved);
        EXPECT_EQ(actual, row.expected) << row.name << "\n  actual:   " << describeStep(actual)
                                        << "\n  expected: " << describeStep(row.expected);
    }
}

// The executor's order, applied to one preference set and one remembered record.
void applyStep(const Step &step, State &preferences, std::optional<State> &remembered) {
    if (step.remember) {
        remembered = step.remember;
    }
    if (step.animations) {
        preferences.animations = step.animations;
    }
    if (step.autohide) {
        preferences.autohide = *step.autohide;
    }
    const auto apply = [](const Change &change, std::optional<double> &value) {
        if (change.kind() == Change::Kind::set) {
            value = change.value();
        } else if (change.kind() == Change::Kind::remove) {
            value.reset();
        }
    };
    apply(step.delay, preferences.delay);
    apply(step.timeModifier, preferences.timeModifier);
    if (step.forget) {
        remembered.reset();
    }
}

TEST(SystemDockPlan, HidesAndRestoresThroughThePlanAlone) {
    const State own = dockState(false, 0.25, unset, userAnimations);
    State preferences = own;
    std::optional<State> remembered;

    applyStep(Plan::step(preferences, remembered, true), preferences, remembered);
    // Half hidden: the user's values remembered, the time modifier still theirs.
    EXPECT_EQ(preferences, dockState(true, H, unset, suppressed));
    EXPECT_EQ(remembered, own);
    EXPECT_TRUE(Plan::isHiddenByThisEdition(preferences, remembered));

    applyStep(Plan::finishHide(preferences, remembered), preferences, remembered);
    EXPECT_EQ(preferences, dockState(true, H, T, suppressed));
    EXPECT_EQ(Plan::finishHide(preferences, remembered), Step{}); // done once

    // The macOS Dock ignored the hide: restart with the user's modifier, then finish again.
    const Step restart = Plan::restartIgnoredHide(preferences, remembered);
    EXPECT_TRUE(restart.restartDock);
    applyStep(restart, preferences, remembered);
    EXPECT_EQ(preferences.timeModifier, std::nullopt);
    applyStep(Plan::finishHide(preferences, remembered), preferences, remembered);
    EXPECT_EQ(preferences, dockState(true, H, T, suppressed));

    // Hiding again takes the hide over without recording the marks as the user's.
    applyStep(Plan::step(preferences, remembered, true), preferences, remembered);
    EXPECT_EQ(remembered, own);

    const Step restore = Plan::step(preferences, remembered, false);
    EXPECT_TRUE(restore.restartDock);
    applyStep(restore, preferences, remembered);
    EXPECT_EQ(preferences, own);
    EXPECT_EQ(remembered, std::nullopt);
    EXPECT_EQ(Plan::step(preferences, remembered, false), Step{});
}

TEST(SystemDockPlan, StartDecisionTable) {
    const std::optional<bool> absent;
    const struct {
        bool fileWantsHide;
        bool canHide;
        std::optional<bool> marker;
        std::optional<bool> hiddenByUs;
        Decision expected;
    } rows[] = {
        {false, true, true, true, Decision::keepVisible(true)},
        {false, false, absent, true, Decision::keepVisible(true)},
        {false, true, true, false, Decision::keepVisible(false)},
        {false, false, false, absent, Decision::keepVisible(false)},
        {true, false, true, true, Decision::unavailable()},
        {true, false, absent, absent, Decision::unavailable()},
        {true, true, true, absent, Decision::hide()},
        {true, true, true, true, Decision::hide()},
        {true, true, false, true, Decision::adoptAndHide()},
        {true, true, absent, true, Decision::adoptAndHide()},
        {true, true, false, false, Decision::ask()},
        {true, true, absent, absent, Decision::ask()},
    };
    for (const auto &row : rows) {
        const Decision actual =
            Plan::startDecision(row.fileWantsHide, row.marker, row.hiddenByUs, row.canHide);
        EXPECT_EQ(actual, row.expected)
            << "wants " << row.fileWantsHide << " can " << row.canHide << " marker "
            << row.marker.value_or(false) << " hidden " << row.hiddenByUs.value_or(false);
    }
}

TEST(SystemDockPlan, IgnoredHideRestartsArePaced) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double since, now;
        int attempts;
        bool restart;
    } cases[] = {
        {10, 14, 2, true},  {10, 13.9, 2, false}, {10, 14, 3, false},
        {10, 100, 0, true}, {nan, 14, 0, false},  {10, nan, 0, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Plan::shouldRestartIgnoredHide(c.since, c.now, c.attempts), c.restart)
            << c.since << " " << c.now << " " << c.attempts;
    }
}

TEST(AppActivationPlan, PolicyFlipsForOneReleaseAtATime) {
    AppActivationPlan plan;
    EXPECT_FALSE(plan.isRegularApp());

    // From accessory: regular while releasing.
    EXPECT_TRUE(plan.beginHeldSpaceRelease());
    EXPECT_TRUE(plan.releasingHeldSpace());
    EXPECT_TRUE(plan.isRegularApp());
    EXPECT_FALSE(plan.beginHeldSpaceRelease());
    plan.settingsOpen = true; // opening the window during the release changes nothing yet
    EXPECT_TRUE(plan.isRegularApp());
    plan.endHeldSpaceRelease();
    EXPECT_FALSE(plan.releasingHeldSpace());
    EXPECT_TRUE(plan.isRegularApp());

    // From regular (the settings window open): accessory while releasing.
    const AppActivationPlan before = plan;
    EXPECT_TRUE(plan.beginHeldSpaceRelease());
    EXPECT_TRUE(plan.releasingFromRegular());
    EXPECT_FALSE(plan.releasingHeldSpace());
    EXPECT_FALSE(plan.isRegularApp());
    AppActivationPlan refused = plan;
    EXPECT_FALSE(refused.beginHeldSpaceRelease());
    EXPECT_EQ(refused, plan);
    plan.endHeldSpaceRelease();
    EXPECT_EQ(plan, before);

    plan.settingsOpen = false;
    EXPECT_FALSE(plan.isRegularApp());
}

} // namespace
} // namespace moorlane
