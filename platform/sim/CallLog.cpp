#include "platform/sim/CallLog.h"

namespace moorlane::platform::sim {

void CallLog::record(LoggedCall call) {
    const std::lock_guard lock(mutex_);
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
