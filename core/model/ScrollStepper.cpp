/*
 * Gathers precise vertical deltas until they make a step, while a notched wheel steps directly.
 * Both kinds share lastStep_, so the minimum interval holds across them.
 */
#include "core/model/ScrollStepper.h"

#include <cmath>
#include <limits>

namespace moorlane {

// Minus infinity makes the first sample's step due at once, whatever its time.
ScrollStepper::ScrollStepper()
    : lastStep_(-std::numeric_limits<double>::infinity()),
      lastSample_(-std::numeric_limits<double>::infinity()) {}

int ScrollStepper::feed(const ScrollSample &sample) {
    if (sample.began || sample.time - lastSample_ > staleAfter) {
        accumulated_ = 0;
    }
    // Momentum and sideways samples refresh this too, so they postpone staleness although they
    // gather nothing.
    lastSample_ = sample.time;
    int step = 0;
    const bool usable = !sample.momentum && std::isfinite(sample.deltaX) &&
                        std::isfinite(sample.deltaY) && sample.deltaY != 0 &&
                        std::abs(sample.deltaX) <= std::abs(sample.deltaY);
    if (usable) {
        const double dy = sample.inverted ? -sample.deltaY : sample.deltaY;
        const bool due = sample.time - lastStep_ >= minimumInterval;
        if (sample.precise) {
            // A change of direction drops what was gathered the other way.
            const double kept =
                accumulated_ != 0 && (accumulated_ > 0) != (dy > 0) ? 0 : accumulated_;
            // With 30 gathered, a delta of -15 leaves -15, not 15.
            accumulated_ = kept + dy;
            if (std::abs(accumulated_) >= pointsPerStep) {
                if (due) {
                    step = accumulated_ > 0 ? 1 : -1;
                    accumulated_ = 0;
                    lastStep_ = sample.time;
                } else {
                    // Held at one step's worth, so the step comes as soon as the interval passed.
                    accumulated_ = accumulated_ < 0 ? -pointsPerStep : pointsPerStep;
                }
            }
        } else if (due) {
            // A notch counts once whatever its size; one arriving too early is not held.
            step = dy > 0 ? 1 : -1;
            lastStep_ = sample.time;
        }
    }
    // Cleared last, so the ending sample can still complete a step.
    if (sample.ended) {
        accumulated_ = 0;
    }
    return step;
}

} // namespace moorlane
