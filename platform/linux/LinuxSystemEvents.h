// The system events that Linux has real sources for, added to the simulated desktop's: the wall
// clock set (a timerfd on CLOCK_REALTIME that the kernel cancels when the clock is set), the time
// zone changed (the file watch on /etc/localtime) and the machine woken (the time spent asleep,
// CLOCK_BOOTTIME less CLOCK_MONOTONIC, grew by more than 2 s between two checks). Everything
// else comes from the desktop it wraps, and every subscription and post goes to it.
//
//     LinuxSystemEvents events(std::make_unique<sim::DesktopSystemEvents>(desktop), loop, watch);
//     events.subscribe(SystemEvent::timeZoneChanged, [&](const SystemEventInfo &) { ... });
//
// The sources' paths and readings can be replaced, so that tests re-root /etc/localtime and
// inject a cancelled timer or a gap in the clocks.
#pragma once

#include "foundation/Path.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/files/FileWatch.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Timer.h"

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace moorlane::platform {

// Where the real sources look, and the readings tests replace.
struct LinuxSystemEventSources {
    Path localtime = "/etc/localtime";
    // Seconds between two checks for a wake.
    double wakeCheckInterval = 5;
    // A gap that grew by more than this was sleep.
    static constexpr double wakeGap = 2;
    // The read of the clock-change timer (read(2) by default).
    std::function<ssize_t(int fd, void *buffer, std::size_t size)> readTimer{};
    // Seconds of CLOCK_BOOTTIME and of CLOCK_MONOTONIC (the kernel's by default).
    std::function<double()> bootTime{};
    std::function<double()> monotonic{};
};

class LinuxSystemEvents final : public SystemEvents {
  public:
    // The loop and the watch must outlive the events. Throws std::system_error when the kernel
    // refuses the timer.
    LinuxSystemEvents(std::unique_ptr<SystemEvents> desktop, MainLoop &loop, FileWatch &watch,
                      LinuxSystemEventSources sources = {});
    ~LinuxSystemEvents() override;
    LinuxSystemEvents(const LinuxSystemEvents &) = delete;
    LinuxSystemEvents &operator=(const LinuxSystemEvents &) = delete;

    Subscription subscribe(SystemEvent event,
                           std::function<void(const SystemEventInfo &)> onMain) override;
    void post(SystemEvent event, SystemEventInfo info = {}) override;

    // What the loop runs when the clock timer is readable, and at every wake check.
    void readClockTimer();
    void checkWake();

  private:
    void armClockTimer();

    std::unique_ptr<SystemEvents> desktop_;
    FileWatch &watch_;
    LinuxSystemEventSources sources_;
    int clockTimer_ = -1;
    Subscription clockReadable_;
    std::optional<WatchId> zoneWatch_;
    Timer wakeTimer_;
    std::optional<double> lastGap_;
};

} // namespace moorlane::platform
