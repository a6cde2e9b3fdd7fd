// The handle of something that keeps calling back until it is ended: a
// watched descriptor, a file watch, an observer. Destroying it or calling
// reset() ends it, once.
//
//     Subscription readable = loop.watchReadable(fd, [this] { drain(); });
//     ...
//     readable.reset();          // no more calls from here on
//
// Move-only. The ending function is run on the thread that resets the
// subscription; subscriptions of main-thread services end on the main thread.
#pragma once

#include <functional>
#include <utility>

namespace moorlane::platform {

class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}

    Subscription(Subscription &&other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
    Subscription &operator=(Subscription &&other) noexcept {
        if (this != &other) {
            reset();
            end_ = std::exchange(other.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto end = std::exchange(end_, nullptr)) {
            end();
        }
    }
    bool active() const { return static_cast<bool>(end_); }

  private:
    std::function<void()> end_;
};

} // namespace moorlane::platform
