// What the system announces: sleep and wake, screens and sessions, Spaces, display changes,
// applications launched, quit, activated, hidden and shown, the clock, the time zone, the
// locale and the calendar day.
//
//     Subscription displays = events.subscribe(SystemEvent::screenParametersChanged,
//                                              [weak](const SystemEventInfo &) { ... });
//     for (auto &app : ...) if (info.application == app) ...   // the very same object
//
// Handlers run on the main loop, in the order the events happened. post() announces an event
// as the system would (the desktop's own changes, the clock and time-zone sources, tests).
#pragma once

#include "platform/runtime/Subscription.h"

#include <functional>
#include <memory>

namespace moorlane::platform {

class RunningApplication;

enum class SystemEvent {
    willSleep,
    didWake,
    screensDidSleep,
    screensDidWake,
    sessionDidResignActive,
    sessionDidBecomeActive,
    activeSpaceChanged,
    screenParametersChanged,
    applicationLaunched,
    applicationTerminated,
    applicationActivated,
    applicationHidden,
    applicationUnhidden,
    accessibilityDisplayOptionsChanged,
    systemClockChanged,
    timeZoneChanged,
    localeChanged,
    // The calendar day turned in the clock's time zone (posted by whoever keeps the day).
    dayChanged,
    appDidBecomeActive,
    appDidResignActive,
};

struct SystemEventInfo {
    // The application the event is about, for the workspace's events.
    std::shared_ptr<RunningApplication> application{};
};

class SystemEvents {
  public:
    virtual ~SystemEvents() = default;
    virtual Subscription subscribe(SystemEvent event,
                                   std::function<void(const SystemEventInfo &)> onMain) = 0;
    // Delivers the event to its subscribers on a later turn of the main loop. Any thread.
    virtual void post(SystemEvent event, SystemEventInfo info = {}) = 0;
};

} // namespace moorlane::platform
