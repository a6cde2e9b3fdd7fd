#include "core/coexistence/SystemDockPlan.h"

namespace moorlane {

namespace {

using Plan = SystemDockPlan;
using Change = Plan::DelayChange;

constexpr double H = Plan::hiddenDelay;
constexpr double T = Plan::hiddenTimeModifier;

// A remembered number goes back as it was: written when there was one, else removed so that the
// macOS Dock's own default applies again.
Change restoreChange(std::optional<double> remembered) {
    return remembered ? Change::set(*remembered) : Change::remove();
}

std::optional<double> rememberedTimeModifier(const std::optional<Plan::State> &saved) {
    return saved ? saved->timeModifier : std::nullopt;
}

// The user's values read from the current ones: a value that is this system's own mark stands
// for the remembered one, so a hide taken over twice never records 1000 as the user's choice.
Plan::State userValues(const Plan::State &current, const std::optional<Plan::State> &saved) {
    Plan::State values;
    values.autohide = current.autohide;
    values.delay = current.delay == H ? (saved ? saved->delay : std::nullopt) : current.delay;
    values.timeModifier =
        current.timeModifier == T ? rememberedTimeModifier(saved) : current.timeModifier;
    values.animations =
        current.animations == Plan::Animations::suppressed && saved && saved->animations
            ? saved->animations
            : current.animations;
    return values;
}

Plan::Step hideStep(const Plan::State &current, const std::optional<Plan::State> &saved) {
    Plan::Step step;
    if (Plan::isHiddenByUs(current)) {
        if (!saved) {
            return step; // nothing known of the user's values to complete
        }
        // An earlier hide is taken over: fill in animations it could not remember.
        if (!saved->animations && current.animations) {
            Plan::State remembered = *saved;
            remembered.animations = current.animations;
            step.remember = remembered;
        }
        if (current.animations && *current.animations != Plan::Animations::suppressed) {
            step.animations = Plan::Animations::suppressed;
            step.restartDock = true;
            // The restart must not run with the slow time modifier.
            if (current.timeModifier == T) {
                step.timeModifier = restoreChange(saved->timeModifier);
            }
        }
        return step;
    }
    step.autohide = true;
    step.delay = Change::set(H);
    step.timeModifier =
        current.timeModifier == T ? restoreChange(rememberedTimeModifier(saved)) : Change::keep();
    step.remember = userValues(current, saved);
    step.restartDock = true;
    if (current.animations) {
        step.animations = Plan::Animations::suppressed;
    }
    return step;
}

Plan::Step restoreStep(const Plan::State &current, const std::optional<Plan::State> &saved) {
    Plan::Step step;
    const bool hidden = Plan::isHiddenByUs(current);
    if (!saved) {
        if (hidden) {
            return step; // nothing known to restore; forceVisible is the way out
        }
        if (current.delay == H) {
            step.delay = Change::remove();
            step.timeModifier = Change::remove();
            step.forget = true;
            step.restartDock = true;
        } else if (current.timeModifier == T) {
            step.timeModifier = Change::remove();
            step.restartDock = true;
        }
        return step;
    }
    step.forget = true;
    step.animations = saved->animations;
    if (hidden) {
        step.autohide = saved->autohide;
        step.delay = restoreChange(saved->delay);
        step.timeModifier = restoreChange(saved->timeModifier);
        step.restartDock = true;
        return step;
    }
    if (current.delay == H) {
        step.delay = restoreChange(saved->delay);
        step.timeModifier = restoreChange(saved->timeModifier);
        step.restartDock = true;
    } else if (current.timeModifier == T) {
        step.timeModifier = restoreChange(saved->timeModifier);
        step.restartDock = true;
    }
    if (saved->animations && saved->animations != current.animations) {
        step.restartDock = true;
    }
    return step;
}

} // namespace

bool SystemDockPlan::isHiddenByUs(const State &state) {
    return state.autohide && state.delay == hiddenDelay;
}

bool SystemDockPlan::isHiddenByThisEdition(const State &current,
                                           const std::optional<State> &saved) {
    return isHiddenByUs(current) && saved.has_value();
}

SystemDockPlan::Step SystemDockPlan::step(const State &current, const std::optional<State> &saved,
                                          bool hide) {
    return hide ? hideStep(current, saved) : restoreStep(current, saved);
}

SystemDockPlan::Step SystemDockPlan::finishHide(const State &current,
                                                const std::optional<State> &saved) {
    Step step;
    if (isHiddenByUs(current) && saved && current.timeModifier != T) {
        step.timeModifier = Change::set(T);
        step.restartDock = true;
    }
    return step;
}

SystemDockPlan::Step SystemDockPlan::restartIgnoredHide(const State &current,
                                                        const std::optional<State> &saved) {
    Step step;
    step.restartDock = true;
    if (current.timeModifier == T) {
        step.timeModifier = restoreChange(rememberedTimeModifier(saved));
    }
    return step;
}

SystemDockPlan::Step SystemDockPlan::forceVisible(const State &current,
                                                  const std::optional<State> &saved) {
    Step step;
    if (current.autohide) {
        step.autohide = false;
    }
    if (current.delay) {
        step.delay = Change::remove();
    }
    if (current.timeModifier == T) {
        step.timeModifier = Change::remove();
    }
    step.forget = true;
    if (saved) {
        step.animations = saved->animations;
    }
    const bool changes = step.autohide.has_value() || step.delay != Change::keep() ||
                         step.timeModifier != Change::keep();
    const bool animationsDiffer =
        saved && saved->animations && saved->animations != current.animations;
    step.restartDock = changes || animationsDiffer;
    return step;
}

SystemDockPlan::StartDecision SystemDockPlan::startDecision(bool fileWantsHide,
                                                            std::optional<bool> marker,
                                                            std::optional<bool> hiddenByUs,
                                                            bool canHide) {
    const bool hidden = hiddenByUs.value_or(false);
    if (!fileWantsHide) {
        return StartDecision::keepVisible(hidden);
    }
    if (!canHide) {
        return StartDecision::unavailable();
    }
    if (marker.value_or(false)) {
        return StartDecision::hide();
    }
    return hidden ? StartDecision::adoptAndHide() : StartDecision::ask();
}

bool SystemDockPlan::shouldRestartIgnoredHide(double ignoredSince, double now, int attempts) {
    return attempts < 3 && now - ignoredSince >= 4;
}

} // namespace moorlane
