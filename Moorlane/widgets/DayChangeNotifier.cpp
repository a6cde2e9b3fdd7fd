/*
 * Keeps at most one delayed call pending for the next midnight: the constructor, the subscribed
 * system events and the call itself all go through arm(), which replaces it.
 */
#include "Moorlane/widgets/DayChangeNotifier.h"

#include "core/widgets/LocaleFormat.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

namespace moorlane {

DayChangeNotifier::DayChangeNotifier(platform::Clock &clock, platform::MainLoop &loop,
                                     platform::SystemEvents &events)
    : clock_(clock), loop_(loop), events_(events) {
    using platform::SystemEvent;
    for (const SystemEvent event :
         {SystemEvent::systemClockChanged, SystemEvent::timeZoneChanged, SystemEvent::didWake}) {
        rearm_.push_back(events_.subscribe(event, [this](const auto &) { arm(); }));
    }
    arm();
}

DayChangeNotifier::~DayChangeNotifier() {
    // The subscriptions and the pending call hold a bare this. Dropping the subscriptions first
    // leaves no event to arm a new call after the cancel.
    rearm_.clear();
    pending_.cancel();
}

void DayChangeNotifier::arm() {
    pending_.cancel();
    const double now = clock_.wall();
    nextTurn_ =
        LocaleFormat::endOfDay(now, {.identifier = "gregorian", .timeZone = clock_.timeZone()});
    // With no midnight to wait for, nothing is pending until a subscribed event arms again.
    if (!nextTurn_) {
        return;
    }
    pending_ = loop_.postAfter(
        *nextTurn_ - now,
        [this, turn = *nextTurn_] {
            // A wall clock a little behind the monotonic one waits out the rest.
            if (clock_.wall() >= turn) {
                events_.post(platform::SystemEvent::dayChanged);
            }
            // If the wall clock is still 2 seconds short, nothing was posted and this waits those
            // 2 seconds.
            arm();
        },
        platform::RunLoopModes::common);
}

} // namespace moorlane
