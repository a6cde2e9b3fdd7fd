#include "platform/sim/SimulatedAccessibility.h"

#include "platform/sim/CallLog.h"

#include <string>

namespace moorlane::platform::sim {

void SimulatedAccessibility::announce(const std::string &text, int priority) {
    announcements_.push_back({text, priority});
    log_.record({"accessibility", "announce", {text, std::to_string(priority)}});
}

} // namespace moorlane::platform::sim
