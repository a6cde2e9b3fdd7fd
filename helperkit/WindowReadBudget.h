// Time limits for reading other applications through Accessibility, and the typed read of one
// attribute. A slow or hung application must not stall the caller: every call is bounded by
// the smaller of a per-call limit and the time left before one deadline.
//
//     WindowReadBudget budget(clock.uptime() + 0.5, 0.02, [&] { return clock.uptime(); });
//     if (auto seconds = budget.timeout()) ax.setMessagingTimeout(element, *seconds);
//     std::optional<std::string> title = axAttribute<std::string>(ax, element, "AXTitle");
#pragma once

#include "platform/desktop/AXClient.h"

#include <functional>
#include <optional>
#include <string_view>

namespace moorlane {

class WindowReadBudget {
  public:
    // `limit`: the deadline in seconds of uptime; `now`: the clock, by default the system's
    // uptime through the installed platform.
    WindowReadBudget(double limit, double perCall, std::function<double()> now = {});

    // The smaller of the per-call limit and the time left; nothing when no time is left.
    std::optional<double> timeout() const;
    double now() const { return now_(); }
    double deadline() const { return limit_; }

  private:
    double limit_;
    double perCall_;
    std::function<double()> now_;
};

// The attribute as T; nothing on any error or a value of another kind.
template <class T>
std::optional<T> axAttribute(platform::AXClient &ax, const platform::AXElement &element,
                             std::string_view name) {
    auto read = ax.copyAttribute(element, name);
    if (const auto *value = std::get_if<platform::AXValue>(&read)) {
        if (const T *typed = std::get_if<T>(value)) {
            return *typed;
        }
    }
    return std::nullopt;
}

// The budgeted form: the call is made only while time is left, after the element's messaging
// time-out was set to the budget's time-out; a failure to set it counts as a failed read.
template <class T>
std::optional<T> axAttribute(platform::AXClient &ax, const platform::AXElement &element,
                             std::string_view name, const WindowReadBudget &budget) {
    const std::optional<double> seconds = budget.timeout();
    if (!seconds || ax.setMessagingTimeout(element, *seconds) != platform::AXError::success) {
        return std::nullopt;
    }
    return axAttribute<T>(ax, element, name);
}

} // namespace moorlane
