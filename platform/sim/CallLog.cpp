#include "platform/sim/CallLog.h"

#include "platform/runtime/Clock.h"

namespace moorlane::platform::sim {

void CallLog::setClock(const Clock *clock, std::function<std::string()> label) {
    const std::lock_guard lock(mutex_);
    clock_ = clock;
    label_ = std::move(label);
}

void CallLog::record(LoggedCall call) {
    const std::lock_guard lock(mutex_);
    if (clock_ != nullptr) {
        if (!call.time) {
            call.time = clock_->monotonic();
        }
        if (call.queue.empty()) {
            call.queue = label_ ? label_() : "main";
        }
    }
    calls_.push_back(std::move(call));
}

std::vector<LoggedCall> CallLog::calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<LoggedCall> CallLog::calls(std::string_view seam) const {
    const std::lock_guard lock(mutex_);
    std::vector<LoggedCall> found;
    for (const auto &call : calls_) {
        if (call.seam == seam) {
            found.push_back(call);
        }
    }
    return found;
}

} // namespace moorlane::platform::sim
