// Steps through one application's windows in an order that holds for a session: raising a
// window reorders the caller's list, yet repeated steps must still visit every window once.
//
//     WindowCycle<WindowID> cycle;
//     std::optional<WindowID> next = cycle.step(+1, windows, focused, now);
//
// A session lasts while steps follow one another within `sessionTimeout` and the set of windows
// stays the same; a new session takes the caller's order and starts beside the focused window.
// Times are seconds on the caller's monotonic clock. `Element` is equatable and hashable.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

namespace moorlane {

template <class Element> class WindowCycle {
  public:
    static constexpr double sessionTimeout = 1.5;

    // `direction` > 0 steps forward, anything else back.
    std::optional<Element> step(int direction, const std::vector<Element> &windows,
                                const std::optional<Element> &focused, double now) {
        if (windows.empty()) {
            order_.clear();
            return std::nullopt;
        }
        if (now - lastStep_ > sessionTimeout || !sameWindows(windows)) {
            order_ = windows;
            index_ = 0;
            if (focused) {
                for (std::size_t i = 0; i < order_.size(); ++i) {
                    if (order_[i] == *focused) {
                        index_ = i;
                        break;
                    }
                }
            }
        }
        lastStep_ = now;
        const std::size_t count = order_.size();
        index_ = direction > 0 ? (index_ + 1) % count : (index_ + count - 1) % count;
        return order_[index_];
    }

    const std::vector<Element> &order() const { return order_; }

  private:
    bool sameWindows(const std::vector<Element> &windows) const {
        if (windows.size() != order_.size()) {
            return false;
        }
        const std::unordered_set<Element> kept(order_.begin(), order_.end());
        const std::unordered_set<Element> given(windows.begin(), windows.end());
        return kept == given;
    }

    std::vector<Element> order_;
    // Position in order_ of the window returned last; always below order_.size() when it is
    // not empty, as a session that changes the count starts afresh.
    std::size_t index_ = 0;
    double lastStep_ = -std::numeric_limits<double>::infinity();
};

} // namespace moorlane
