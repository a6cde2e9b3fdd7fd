#include "core/settings/DisplayLifecycle.h"

#include <algorithm>
#include <stdexcept>

namespace moorlane {

std::shared_ptr<DisplayLifecycle> DisplayLifecycle::make(Timing timing) {
    if (!timing.now || !timing.schedule) {
        throw std::invalid_argument("DisplayLifecycle needs a clock and a scheduler");
    }
    return std::make_shared<DisplayLifecycle>(Key(), std::move(timing));
}

DisplayLifecycle::DisplayLifecycle(Key, Timing timing) : timing_(std::move(timing)) {}

DisplayLifecycle::~DisplayLifecycle() { cancelPending(); }

void DisplayLifecycle::cancelPending() {
    if (cancel_) {
        // Cleared before the call, so a cancel function that re-enters sees nothing pending.
        Cancel cancel = std::move(cancel_);
        cancel_ = nullptr;
        cancel();
    }
}

void DisplayLifecycle::receive(Event event) {
    if (stopped_) {
        return;
    }
    cancelPending();
    ++generation_;
    ready_ = false;

    switch (event) {
    case Event::screensChanged:
        break;
    case Event::systemSleep:
        systemAwake_ = false;
        break;
    case Event::systemWake:
        systemAwake_ = true;
        quietUntil_ = timing_.now() + wakeQuietPeriod_;
        break;
    case Event::screensSleep:
        screensAwake_ = false;
        break;
    case Event::screensWake:
        screensAwake_ = true;
        quietUntil_ = timing_.now() + wakeQuietPeriod_;
        break;
    case Event::sessionResigned:
        sessionActive_ = false;
        break;
    case Event::sessionActive:
        sessionActive_ = true;
        quietUntil_ = timing_.now() + wakeQuietPeriod_;
        break;
    case Event::terminate:
        stopped_ = true;
        return;
    }

    // Held: the event that makes all three true again schedules.
    if (!systemAwake_ || !screensAwake_ || !sessionActive_) {
        return;
    }

    const std::uint64_t scheduledGeneration = generation_;
    const double delay = std::max(quietPeriod_, quietUntil_ - timing_.now());
    std::weak_ptr<DisplayLifecycle> weak = weak_from_this();
    cancel_ = timing_.schedule(delay, [weak, scheduledGeneration] {
        if (auto lifecycle = weak.lock()) {
            lifecycle->settled(scheduledGeneration);
        }
    });
}

void DisplayLifecycle::settled(std::uint64_t scheduledGeneration) {
    // A scheduler that fails to cancel may still run an action a newer event replaced.
    if (stopped_ || generation_ != scheduledGeneration) {
        return;
    }
    cancel_ = nullptr;
    ready_ = true;
    // A copy: reconcile may replace itself while it runs.
    if (auto reconcile = reconcile_) {
        reconcile();
    }
}

} // namespace moorlane
