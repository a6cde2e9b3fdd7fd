/*
 * Moves animated values towards their targets; frameStep and catchUpStep measure the seconds that
 * a caller then hands to approach as dt.
 */
#include "core/layout/BarAnimation.h"

#include <algorithm>
#include <cmath>

namespace moorlane::BarAnimation {

double approach(double progress, double target, double dt, TimeConstants tau) {
    // Comes before the check of dt, so a value this close settles even on a zero step.
    if (std::abs(target - progress) < snapDistance) {
        return target;
    }
    if (!(dt > 0) || !std::isfinite(dt)) {
        return progress;
    }
    const double constant = target > progress ? tau.rising : tau.falling;
    // With a positive constant the factor stays below 1, so the value cannot overshoot: from 0 to
    // 1 with dt 1/60 and τ 0.015 it reaches about 0.67.
    const double next = progress + (1 - std::exp(-dt / constant)) * (target - progress);
    return std::abs(target - next) < snapDistance ? target : next;
}

double frameStep(double lastTick, double now) {
    if (lastTick == 0) {
        return firstFrameStep;
    }
    const double elapsed = now - lastTick;
    // NaN (a broken clock) takes the first tick's step rather than none, so the animation
    // still ends.
    if (std::isnan(elapsed)) {
        return firstFrameStep;
    }
    return std::clamp(elapsed, 0.0, longestFrameStep);
}

std::optional<double> catchUpStep(double lastStep, double now) {
    const double elapsed = now - lastStep;
    // Negated so that a NaN elapsed time gives no step.
    if (!(elapsed > stallSeconds)) {
        return std::nullopt;
    }
    return std::min(elapsed, longestCatchUp);
}

} // namespace moorlane::BarAnimation
