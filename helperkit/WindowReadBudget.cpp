#include "helperkit/WindowReadBudget.h"

#include "platform/Platform.h"
#include "platform/runtime/Clock.h"

#include <algorithm>

namespace moorlane {

WindowReadBudget::WindowReadBudget(double limit, double perCall, std::function<double()> now)
    : limit_(limit), perCall_(perCall), now_(std::move(now)) {
    if (!now_) {
        now_ = [] { return platform::Platform::current().clock->uptime(); };
    }
}

std::optional<double> WindowReadBudget::timeout() const {
    const double left = limit_ - now_();
    // NaN compares false: no time left.
    if (!(left > 0)) {
        return std::nullopt;
    }
    return std::min(perCall_, left);
}

} // namespace moorlane
