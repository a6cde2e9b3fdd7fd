// The termination signals of the application: SIGTERM, SIGINT and SIGHUP end it in order, on the
// main loop, and a stuck main thread cannot keep it alive.
//
//     signals.blockEarly({SIGTERM, SIGINT, SIGHUP});    // first thing in main(), before threads
//     Subscription taken = signals.takeOver(
//         {SIGTERM, SIGINT, SIGHUP},
//         [weak](int) { if (auto self = weak.lock()) self->quit(); },
//         Signals::ExitWatchdog{.seconds = 2.0, .status = 0});  // armed when the first arrives
//     signals.armExitWatchdog(2.0, 0);                  // ends the process 2 s later regardless
//
// A signal is never ignored: an ignored signal is discarded before anything could read it, so
// the three signals are blocked in every thread and read apart from the main thread, which a
// long task or a wait may hold up: there the watchdog is armed at once, and the main loop then
// hears of the signal. Main thread only, except the watchdog, which runs apart from it.
#pragma once

#include "platform/runtime/Subscription.h"

#include <functional>
#include <initializer_list>
#include <optional>

namespace moorlane::platform {

class Signals {
  public:
    // The bound a signal sets on the process's life: its end `seconds` after the first arrival,
    // with `status`.
    struct ExitWatchdog {
        double seconds = 0;
        int status = 0;
        bool operator==(const ExitWatchdog &) const = default;
    };

    virtual ~Signals() = default;

    // Blocks the signals in the calling thread, and so in every thread started from it later:
    // call before any thread exists.
    virtual void blockEarly(std::initializer_list<int> signals) = 0;
    // Delivers each arrival of the signals (which blockEarly blocked) to `onMain`, on the main
    // loop, until the subscription ends. With `watchdog`, the first arrival arms the exit
    // watchdog where it is read, before the main loop hears of it, so a busy main thread cannot
    // delay the bound.
    virtual Subscription takeOver(std::initializer_list<int> signals,
                                  std::function<void(int signal)> onMain,
                                  std::optional<ExitWatchdog> watchdog = std::nullopt) = 0;
    // Ends the process with the status `seconds` from now, whatever the main thread is doing. A
    // second arming keeps the first deadline.
    virtual void armExitWatchdog(double seconds, int status) = 0;
};

} // namespace moorlane::platform
