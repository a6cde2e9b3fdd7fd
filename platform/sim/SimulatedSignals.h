// Signals on virtual time: the test delivers them, handlers run on the simulated main loop, and
// the exit watchdog records when it would have ended the process instead of ending it.
//
//     SimulatedSignals signals(time.mainLoop(), time.clock(), log);
//     auto taken = signals.takeOver({SIGTERM}, [&](int) { quit(); },
//                                   Signals::ExitWatchdog{.seconds = 2.0, .status = 0});
//     signals.deliver(SIGTERM);            // the watchdog is armed now; the handler runs on the
//     time.advance(2.0);                   // next turn of the loop
//     signals.watchdogExit();              // {0, <the moment>}
//
// Logged under "signals": "blockEarly" {numbers}, "deliver" {number} (result "taken" or
// "not taken"), "exit" {status} at the watchdog's moment. Main thread only.
#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/CallLog.h"
#include "platform/system/Signals.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace moorlane::platform::sim {

class SimulatedSignals final : public Signals {
  public:
    struct WatchdogExit {
        int status = 0;
        double at = 0; // monotonic seconds
        bool operator==(const WatchdogExit &) const = default;
    };

    SimulatedSignals(MainLoop &loop, Clock &clock, CallLog &log)
        : loop_(loop), clock_(clock), log_(log) {}

    void blockEarly(std::initializer_list<int> signals) override;
    Subscription takeOver(std::initializer_list<int> signals,
                          std::function<void(int signal)> onMain,
                          std::optional<ExitWatchdog> watchdog = std::nullopt) override;
    void armExitWatchdog(double seconds, int status) override;

    // Sends the signal to the process: a taker with a watchdog arms it at once, as the real
    // signals' own thread does, and each handler that took it over runs on the main loop.
    // False when nothing took it over (the process would have ended).
    bool deliver(int signal);
    // When and with what the watchdog ended the process; nothing while it has not.
    std::optional<WatchdogExit> watchdogExit() const { return *exit_; }
    const std::set<int> &blocked() const { return blocked_; }

  private:
    struct Taker {
        std::set<int> signals;
        std::shared_ptr<std::function<void(int)>> onMain;
        std::optional<ExitWatchdog> watchdog;
    };

    MainLoop &loop_;
    Clock &clock_;
    CallLog &log_;
    std::set<int> blocked_;
    std::shared_ptr<std::map<int, Taker>> takers_ = std::make_shared<std::map<int, Taker>>();
    int nextTaker_ = 0;
    bool armed_ = false;
    std::shared_ptr<std::optional<WatchdogExit>> exit_ =
        std::make_shared<std::optional<WatchdogExit>>();
};

} // namespace moorlane::platform::sim
