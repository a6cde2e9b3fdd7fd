// The termination signals of the application: SIGTERM, SIGINT and SIGHUP end it in order, on the
// main loop, and a stuck main thread cannot keep it alive.
//
//     signals.blockEarly({SIGTERM, SIGINT, SIGHUP});    // first thing in main(), before threads
//     Subscription taken = signals.takeOver({SIGTERM, SIGINT, SIGHUP},
//                                           [weak](int) { if (auto self = weak.lock())
//                                           self->quit(); });
//     signals.armExitWatchdog(2.0, 0);                  // ends the process 2 s later regardless
//
// A signal is never ignored: an ignored signal is discarded before anything could read it, so
// the three signals are blocked in every thread and read from the main loop instead. Main thread
// only, except the watchdog, which runs apart from it.
#pragma once

#include "platform/runtime/Subscription.h"

#include <functional>
#include <initializer_list>

namespace moorlane::platform {

class Signals {
  public:
    virtual ~Signals() = default;

    // Blocks the signals in the calling thread, and so in every thread started from it later:
    // call before any thread exists.
    virtual void blockEarly(std::initializer_list<int> signals) = 0;
    // Delivers each arrival of the signals (which blockEarly blocked) to `onMain`, on the main
    // loop, until the subscription ends.
    virtual Subscription takeOver(std::initializer_list<int> signals,
                                  std::function<void(int signal)> onMain) = 0;
    // Ends the process with the status `seconds` from now, whatever the main thread is doing. A
    // second arming keeps the first deadline.
    virtual void armExitWatchdog(double seconds, int status) = 0;
};

} // namespace moorlane::platform
