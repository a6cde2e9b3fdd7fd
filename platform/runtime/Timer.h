// The handle of a repeating timer. The timer fires until stop() is called or
// the handle is destroyed; a stopped timer never fires again, even when its
// next firing was already due.
//
//     Timer poll = loop.startRepeating(2.0, 0.2, [weak] { ... });
//     poll.interval();    // 2.0
//     poll.stop();
//
// Move-only. Stop it on the thread of the loop it runs on.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace moorlane::platform {

class Timer {
  public:
    // What the loop and the handle share.
    struct State {
        State(double interval, double tolerance) : interval(interval), tolerance(tolerance) {}
        const double interval;
        const double tolerance;
        std::atomic<bool> stopped{false};
    };

    Timer() = default;
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Timer(Timer &&) noexcept = default;
    Timer &operator=(Timer &&other) noexcept {
        if (this != &other) {
            stop();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;
    ~Timer() { stop(); }

    void stop() {
        if (state_) {
            state_->stopped = true;
        }
    }
    bool isRunning() const { return state_ && !state_->stopped; }
    double interval() const { return state_ ? state_->interval : 0; }
    double tolerance() const { return state_ ? state_->tolerance : 0; }

  private:
    std::shared_ptr<State> state_;
};

} // namespace moorlane::platform
