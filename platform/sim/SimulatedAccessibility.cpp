/*
 * Keeps what a test reads back: announcements and notices go into vectors, display options into a
 * bool array indexed by the enum, and each accepted call is also written to the shared call log.
 */
#include "platform/sim/SimulatedAccessibility.h"

#include "platform/desktop/SystemEvents.h"
#include "platform/sim/CallLog.h"

#include <string>

namespace moorlane::platform::sim {

void SimulatedAccessibility::announce(const std::string &text, int priority) {
    announcements_.push_back({text, priority});
    keepTail(announcements_, log_);
    log_.record({"accessibility", "announce", {text, std::to_string(priority)}});
}

void SimulatedAccessibility::post(AccessibleElement &element, AccessibleNotification notification) {
    Notice notice{.notification = notification,
                  .role = element.role(),
                  .identifier = element.identifier(),
                  .label = element.label(),
                  .value = element.value()};
    // Must come before the move below, which leaves notice.identifier unspecified.
    log_.record(
        {"accessibility", "post", {std::string(rawValue(notification)), notice.identifier}});
    notices_.push_back(std::move(notice));
    keepTail(notices_, log_);
}

void SimulatedAccessibility::setDisplayOption(DisplayOption option, bool on) {
    bool &current = options_[static_cast<std::size_t>(option)];
    if (current == on) {
        return;
    }
    // Stored before the event is posted, so a listener reading the option back sees the new value.
    current = on;
    // Same order as DisplayOption: reduceTransparency is 2, so names[2]. A new enumerator needs an
    // entry here and a larger options_.
    static constexpr const char *names[] = {"reduceMotion", "increaseContrast",
                                            "reduceTransparency", "differentiateWithoutColor"};
    log_.record({"accessibility",
                 "displayOption",
                 {names[static_cast<std::size_t>(option)], on ? "true" : "false"}});
    // Null when constructed without events; the change is then only stored and logged.
    if (events_) {
        events_->post(SystemEvent::accessibilityDisplayOptionsChanged);
    }
}

} // namespace moorlane::platform::sim
