/*
 * Keeps recorded calls in order under one mutex, stamping them on the way in once a clock is set
 * and dropping the oldest once a limit is set. Queries return copies, so a caller can go through
 * them while other threads record.
 */
#include "platform/sim/CallLog.h"

#include "platform/runtime/Clock.h"

#include <algorithm>

namespace moorlane::platform::sim {

void CallLog::setClock(const Clock *clock, std::function<std::string()> label) {
    const std::lock_guard lock(mutex_);
    clock_ = clock;
    label_ = std::move(label);
}

void CallLog::keepLatest(std::size_t count) {
    const std::lock_guard lock(mutex_);
    retention_ = std::max<std::size_t>(count, 1);
    while (calls_.size() > *retention_) {
        calls_.pop_front();
    }
}

std::optional<std::size_t> CallLog::retention() const {
    const std::lock_guard lock(mutex_);
    return retention_;
}

void CallLog::record(LoggedCall call) {
    const std::lock_guard lock(mutex_);
    if (clock_ != nullptr) {
        if (!call.time) {
            call.time = clock_->monotonic();
        }
        if (call.queue.empty()) {
            // The label function runs with the mutex held, so it must not call back into this log.
            // A queue the caller filled in is kept.
            call.queue = label_ ? label_() : "main";
        }
    }
    calls_.push_back(std::move(call));
    // One removal is enough: keepLatest() has already trimmed the list, and a call adds one entry.
    if (retention_ && calls_.size() > *retention_) {
        calls_.pop_front();
    }
}

std::vector<LoggedCall> CallLog::calls() const {
    const std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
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
