/*
 * Holds one waiting action: scheduling stores it and queues a callback that takes it out and runs
 * it, while cancelling or destroying the object drops both the queued work and the action.
 */
#include "Moorlane/docks/DelayedDockHide.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

DelayedDockHide::DelayedDockHide(double delay, Enqueue enqueue)
    : delay(clamped(delay)), enqueue(std::move(enqueue)),
      self_(std::make_shared<DelayedDockHide *>(this)) {}

DelayedDockHide::~DelayedDockHide() { cancel(); }

double DelayedDockHide::clamped(double requested) {
    // Infinity becomes 0 here, not the maximum, and NaN has to be caught because std::clamp would
    // let it through.
    if (!std::isfinite(requested)) {
        return 0;
    }
    return std::clamp(requested, minimumDelay, maximumDelay);
}

void DelayedDockHide::cancel() {
    pending.cancel();
    pending = {};
    action = nullptr;
}

void DelayedDockHide::schedule(std::function<void()> next) {
    cancel();
    action = std::move(next);
    if (!enqueue) {
        return;
    }
    pending = enqueue(delay, [weak = std::weak_ptr<DelayedDockHide *>(self_)] {
        const auto alive = weak.lock();
        if (!alive) {
            return;
        }
        DelayedDockHide &hide = **alive;
        hide.pending = {};
        // Cleared before it runs: the action may schedule the next wait.
        const std::function<void()> run = std::exchange(hide.action, nullptr);
        if (run) {
            run();
        }
    });
}

void DelayedDockHide::update(double newDelay) {
    const double next = clamped(newDelay);
    if (next == delay) {
        return;
    }
    delay = next;
    if (action) {
        // Passes a copy, because schedule cancels first and that empties `action`. While an action
        // runs, `action` is already empty, so a new delay does not start it again.
        schedule(std::function<void()>(action));
    }
}

} // namespace moorlane
