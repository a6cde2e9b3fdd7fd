// The clocks every time, delay and deadline is read from. Passed in rather
// than read from the system, so that tests run on virtual time.
//
//     double deadline = clock.monotonic() + 5.0;
//     while (clock.monotonic() < deadline) ...
//     backup.createdAt = clock.wall();
//
// Safe on any thread.
#pragma once

#include <string>

namespace moorlane::platform {

class Clock {
  public:
    virtual ~Clock() = default;

    // Seconds of the media clock: steady, stops while the machine sleeps.
    virtual double monotonic() const = 0;
    // Seconds of system uptime. The same source as monotonic() on Linux; the
    // simulation can set the two apart to catch code that mixes them.
    virtual double uptime() const = 0;
    // Seconds that keep running while the machine sleeps.
    virtual double continuous() const = 0;
    // Unix seconds of the wall clock: backups, notices, day keys. May jump.
    virtual double wall() const = 0;
    // The IANA name of the local time zone ("Europe/Berlin"), "UTC" when none
    // can be found.
    virtual std::string timeZone() const = 0;
};

} // namespace moorlane::platform
