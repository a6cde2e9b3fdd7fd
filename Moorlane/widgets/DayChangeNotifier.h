// Announces the turn of the calendar day: a one-shot at the next local midnight of the clock's
// time zone posts `SystemEvent::dayChanged`. It is armed again after it fires and whenever the
// clock is set, the time zone changes or the machine wakes, since each moves the next midnight
// (the main loop's delays run on the monotonic clock, which knows nothing of either).
//
//     DayChangeNotifier days(*platform.clock, *platform.mainLoop, *platform.systemEvents);
//     events.subscribe(SystemEvent::dayChanged, [weak](const auto &) { ... });
//
// Main thread only; the clock, the loop and the events outlive the notifier.
#pragma once

#include "platform/runtime/Subscription.h"
#include "platform/runtime/WorkItem.h"

#include <optional>
#include <vector>

namespace moorlane {

namespace platform {
class Clock;
class MainLoop;
class SystemEvents;
} // namespace platform

class DayChangeNotifier {
  public:
    DayChangeNotifier(platform::Clock &clock, platform::MainLoop &loop,
                      platform::SystemEvents &events);
    ~DayChangeNotifier();
    DayChangeNotifier(const DayChangeNotifier &) = delete;
    DayChangeNotifier &operator=(const DayChangeNotifier &) = delete;

    // The wall time (Unix seconds) of the midnight it waits for; nothing when the calendar
    // could not place the clock's time.
    std::optional<double> nextTurn() const { return nextTurn_; }

  private:
    void arm();

    platform::Clock &clock_;
    platform::MainLoop &loop_;
    platform::SystemEvents &events_;
    std::vector<platform::Subscription> rearm_;
    platform::WorkItem pending_;
    std::optional<double> nextTurn_;
};

} // namespace moorlane
