/*
 * Keeps a table of takers and turns a delivered signal into handlers posted on the main loop.
 * takeOver() adds an entry and returns a subscription that erases it; deliver() walks the table
 * and, for a matching entry, arms the watchdog before posting the handler. The watchdog is a
 * single timer per object, and its result lands in a shared exit record.
 */
#include "platform/sim/SimulatedSignals.h"

#include <string>

namespace moorlane::platform::sim {

void SimulatedSignals::blockEarly(std::initializer_list<int> signals) {
    std::vector<std::string> numbers;
    for (const int signal : signals) {
        blocked_.insert(signal);
        numbers.push_back(std::to_string(signal));
    }
    log_.record({"signals", "blockEarly", std::move(numbers)});
}

Subscription SimulatedSignals::takeOver(std::initializer_list<int> signals,
                                        std::function<void(int signal)> onMain,
                                        std::optional<ExitWatchdog> watchdog) {
    const int id = nextTaker_++;
    (*takers_)[id] = Taker{std::set<int>(signals),
                           std::make_shared<std::function<void(int)>>(std::move(onMain)), watchdog};
    // The weak pointer makes ending the subscription harmless after this object is gone.
    return Subscription([weak = std::weak_ptr(takers_), id] {
        if (const auto takers = weak.lock()) {
            takers->erase(id);
        }
    });
}

bool SimulatedSignals::deliver(int signal) {
    bool taken = false;
    for (const auto &[id, taker] : *takers_) {
        if (taker.signals.contains(signal)) {
            taken = true;
            // The countdown starts at delivery, so a handler that runs late does not postpone it.
            if (taker.watchdog) {
                armExitWatchdog(taker.watchdog->seconds, taker.watchdog->status);
            }
            // Handed over as the real signals' thread does: on a later turn, in every mode.
            loop_.post([onMain = taker.onMain, signal] { (*onMain)(signal); },
                       RunLoopModes::common);
        }
    }
    log_.record({"signals", "deliver", {std::to_string(signal)}, taken ? "taken" : "not taken"});
    return taken;
}

void SimulatedSignals::armExitWatchdog(double seconds, int status) {
    // The first arming wins: after (2.0, 0), a call with (1.0, 1) changes neither moment nor
    // status.
    if (armed_) {
        return;
    }
    armed_ = true;
    // The timer shares the exit record but only borrows the clock and the log, which must still
    // exist when it fires.
    loop_.postAfter(
        seconds,
        [exit = exit_, &clock = clock_, &log = log_, status] {
            if (!*exit) {
                *exit = WatchdogExit{status, clock.monotonic()};
                log.record({"signals", "exit", {std::to_string(status)}});
            }
        },
        RunLoopModes::common);
}

} // namespace moorlane::platform::sim
