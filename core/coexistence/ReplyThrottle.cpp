#include "core/coexistence/ReplyThrottle.h"

#include <algorithm>

namespace moorlane {

std::optional<double> ReplyThrottle::request(double now) {
    if (pending_) {
        return std::nullopt;
    }
    pending_ = true;
    if (!lastReply_) {
        return 0.0;
    }
    return std::max(interval - (now - *lastReply_), 0.0);
}

void ReplyThrottle::replied(double now) {
    pending_ = false;
    lastReply_ = now;
}

} // namespace moorlane
