// The handle of one scheduled piece of work (a delayed main-loop item, a
// delayed queue item). Cancelling it before it starts means it never runs;
// cancelling it after it ran, while it runs, or twice does nothing.
//
//     WorkItem retry = loop.postAfter(0.25, [weak] { ... });
//     retry.pending();     // true until it starts or is cancelled
//     retry.cancel();      // the work and what it holds are released now
//
// Copies share the same work. Safe on any thread. A default WorkItem stands
// for no work: never pending, and cancel does nothing. Cancelling releases
// the work's function (and what it captured) at once, on the cancelling
// thread, rather than when it would have fallen due, which for an infinite
// delay is never.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace moorlane::platform {

class WorkItem {
  public:
    // The work and its phase, shared by a scheduler and the handles. Whoever
    // wins the one change away from `pending` owns the work: the scheduler
    // runs it, a cancel drops it. So neither needs a lock.
    class State {
      public:
        explicit State(std::function<void()> work) : work_(std::move(work)) {}

        // Called by the scheduler when the item falls due: true and the work
        // when it may run (it no longer is pending), false when cancelled.
        bool begin(std::function<void()> &work) {
            int expected = pending;
            if (!phase_.compare_exchange_strong(expected, started)) {
                return false;
            }
            work = std::exchange(work_, nullptr);
            return true;
        }
        void cancel() {
            int expected = pending;
            if (phase_.compare_exchange_strong(expected, cancelled)) {
                const std::function<void()> dropped = std::exchange(work_, nullptr);
            }
        }
        bool isPending() const { return phase_.load() == pending; }

      private:
        enum : int { pending, started, cancelled };
        std::atomic<int> phase_{pending};
        std::function<void()> work_;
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
