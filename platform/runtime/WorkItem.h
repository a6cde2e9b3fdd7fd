// The handle of one scheduled piece of work (a delayed main-loop item, a
// delayed queue item). Cancelling it before it starts means it never runs;
// cancelling it after it ran, while it runs, or twice does nothing.
//
//     WorkItem retry = loop.postAfter(0.25, [weak] { ... });
//     retry.pending();     // true until it starts or is cancelled
//     retry.cancel();
//
// Copies share the same work. Safe on any thread. A default WorkItem stands
// for no work: never pending, and cancel does nothing.
#pragma once

#include <atomic>
#include <memory>

namespace moorlane::platform {

class WorkItem {
  public:
    // The state a scheduler and the handles share.
    class State {
      public:
        // Called by the scheduler just before running the work: true when it
        // may run (it was not cancelled), after which it no longer is pending.
        bool begin() {
            int expected = pending;
            return phase_.compare_exchange_strong(expected, started);
        }
        void cancel() {
            int expected = pending;
            phase_.compare_exchange_strong(expected, cancelled);
        }
        bool isPending() const { return phase_.load() == pending; }

      private:
        enum : int { pending, started, cancelled };
        std::atomic<int> phase_{pending};
    };

    WorkItem() = default;
    explicit WorkItem(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void cancel() {
        if (state_) {
            state_->cancel();
        }
    }
    bool pending() const { return state_ && state_->isPending(); }

  private:
    std::shared_ptr<State> state_;
};

} // namespace moorlane::platform
