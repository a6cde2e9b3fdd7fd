// The one rule by which a dock bar's animated values (magnification and slide progress) follow
// their targets, and the time steps its frame clock and watchdog hand to it. A value moves by a
// first-order exponential approach, p ← p + (1 − e^(−dt/τ)) × (g − p), with its own time
// constant rising and falling, and lands exactly on the target once it is closer than
// `snapDistance`, so an animation settles in finite time.
//
//     double dt = BarAnimation::frameStep(lastTick, now);        // 1/60 on the first tick
//     magnify = BarAnimation::approach(magnify, target, dt, BarAnimation::magnify);
//     if (auto late = BarAnimation::catchUpStep(lastStep, now))   // the frame clock stalled
//         slide = BarAnimation::approach(slide, slideTarget, *late, BarAnimation::slide);
//
// Pure functions of their arguments; any thread.
#pragma once

#include <optional>

namespace moorlane::BarAnimation {

// Seconds: τ while the value rises towards a larger target, and while it falls.
struct TimeConstants {
    double rising = 0;
    double falling = 0;
};

inline constexpr TimeConstants magnify{.rising = 0.015, .falling = 0.03};
inline constexpr TimeConstants slide{.rising = 0.033, .falling = 0.07};

// Closer than this to its target, a value takes the target.
inline constexpr double snapDistance = 0.004;
// The step of the first tick after the frame clock resumes, and the longest step a tick gives.
inline constexpr double firstFrameStep = 1.0 / 60;
inline constexpr double longestFrameStep = 0.05;
// The watchdog fires every 0.1 s (within 0.02 s); it steps only after a stall longer than
// `stallSeconds`, by at most `longestCatchUp`.
inline constexpr double watchdogInterval = 0.1;
inline constexpr double watchdogTolerance = 0.02;
inline constexpr double stallSeconds = 0.09;
inline constexpr double longestCatchUp = 0.2;

// One step of `dt` seconds from `progress` towards `target`. A step that is not a positive
// finite number moves nothing: a clock that goes backwards must not push a value away from
// its target.
double approach(double progress, double target, double dt, TimeConstants tau);

// The step of a frame tick at `now`, after a tick at `lastTick` (0: none since the clock
// resumed): 1/60 s on the first tick, else the time since the last one, at most 0.05 s and
// never negative.
double frameStep(double lastTick, double now);

// The watchdog's step at `now` when the last step was at `lastStep`: nothing unless more than
// 0.09 s passed, then that time, at most 0.2 s.
std::optional<double> catchUpStep(double lastStep, double now);

} // namespace moorlane::BarAnimation
