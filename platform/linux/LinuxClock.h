// The real clocks: CLOCK_MONOTONIC for media time and uptime, CLOCK_BOOTTIME
// for continuous time, CLOCK_REALTIME for the wall; the time zone from TZ,
// else the link /etc/localtime, else /etc/timezone.
//
//     LinuxClock clock;
//     clock.monotonic();       // seconds since boot, not counting sleep
#pragma once

#include "platform/runtime/Clock.h"

namespace moorlane::platform {

class LinuxClock final : public Clock {
  public:
    double monotonic() const override;
    double uptime() const override;
    double continuous() const override;
    double wall() const override;
    std::string timeZone() const override;
};

} // namespace moorlane::platform
