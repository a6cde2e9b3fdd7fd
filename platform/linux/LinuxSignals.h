// The termination signals on Linux: blocked with pthread_sigmask before any thread exists, read
// from a signalfd by a thread of their own (which arms the exit watchdog when asked, then hands
// the signal to the main loop), and a watchdog thread that ends the process on time.
//
//     LinuxSignals signals(loop);
//     signals.blockEarly({SIGTERM, SIGINT, SIGHUP});
//     auto taken = signals.takeOver({SIGTERM, SIGINT, SIGHUP}, [&](int) { loop.quit(0); });
#pragma once

#include "platform/runtime/MainLoop.h"
#include "platform/system/Signals.h"

#include <atomic>

namespace moorlane::platform {

class LinuxSignals final : public Signals {
  public:
    // The loop and this object must outlive the subscriptions of takeOver.
    explicit LinuxSignals(MainLoop &loop) : loop_(&loop) {}
    // Without a loop yet: blockEarly works at once, before the loop (or any thread) exists;
    // takeOver needs attach first.
    LinuxSignals() = default;
    void attach(MainLoop &loop) { loop_ = &loop; }

    void blockEarly(std::initializer_list<int> signals) override;
    // Throws std::system_error when the kernel refuses the signalfd or the reading thread.
    Subscription takeOver(std::initializer_list<int> signals,
                          std::function<void(int signal)> onMain,
                          std::optional<ExitWatchdog> watchdog = std::nullopt) override;
    // Throws std::system_error when no thread can be started.
    void armExitWatchdog(double seconds, int status) override;

  private:
    MainLoop *loop_ = nullptr;
    std::atomic<bool> watchdogArmed_{false};
};

} // namespace moorlane::platform
