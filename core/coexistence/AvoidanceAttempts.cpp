#include "core/coexistence/AvoidanceAttempts.h"

#include <limits>

namespace moorlane {

std::int64_t AvoidanceAttempts::arrived() {
    // Saturates rather than overflow: no run counts that far, and the last value stays latest.
    if (generation_ < std::numeric_limits<std::int64_t>::max()) {
        ++generation_;
    }
    return generation_;
}

bool AvoidanceAttempts::allows(std::int32_t pid, const Rect &frame) {
    auto found = tried_.find(pid);
    if (found != tried_.end() && found->second.frame == frame) {
        if (found->second.count >= limit) {
            return false;
        }
        ++found->second.count;
        return true;
    }
    tried_[pid] = Tried{frame, 1};
    return true;
}

} // namespace moorlane
