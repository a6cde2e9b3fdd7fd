// The delayed park of one dock: an action that runs once after a short wait unless it is
// cancelled or replaced first. The wait is made by an injected enqueue, so tests drive it with
// virtual time.
//
//     DelayedDockHide hide(0.1, after);      // after(delay, work) -> WorkItem
//     hide.schedule([weak] { ... });         // runs 0.1 s from now
//     hide.update(5);                        // clamped to 2 s; a waiting action starts again
//     hide.cancel();
//
// The scheduled work refers to this object weakly: once it is gone, nothing runs. Main thread
// only.
#pragma once

#include "platform/runtime/WorkItem.h"

#include <functional>
#include <memory>

namespace moorlane {

class DelayedDockHide {
  public:
    using Enqueue = std::function<platform::WorkItem(double delay, std::function<void()> work)>;

    static constexpr double minimumDelay = 0;
    static constexpr double maximumDelay = 2;

    DelayedDockHide(double delay, Enqueue enqueue);
    ~DelayedDockHide();
    DelayedDockHide(const DelayedDockHide &) = delete;
    DelayedDockHide &operator=(const DelayedDockHide &) = delete;

    // Drops the pending run and its action.
    void cancel();
    // Runs the action after `delay`, replacing whatever was waiting.
    void schedule(std::function<void()> next);
    // A delay that is not finite counts as 0; any other is held within 0 … 2 seconds. A change
    // restarts a waiting action with the new delay.
    void update(double newDelay);

    // The delay `update` would store for a requested one.
    static double clamped(double requested);

    double delay;
    platform::WorkItem pending;
    std::function<void()> action;
    Enqueue enqueue;

  private:
    // Stands for this object in the scheduled work, which must not outlive it.
    std::shared_ptr<DelayedDockHide *> self_;
};

} // namespace moorlane
