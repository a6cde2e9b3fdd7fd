// Virtual time for tests: one clock counted in integer nanoseconds drives a
// simulated main loop, simulated serial queues and semaphores. Nothing moves
// until the test says so, and everything falls due in order, exactly.
//
//     sim::VirtualTime time;
//     MainLoop &loop = time.mainLoop();
//     loop.postAfter(1.0, [&] { fired = true; });
//     time.advance(0.999999999);      // not yet
//     time.advance(0.000000001);      // runs it, at exactly now() == start + 1.0
//     time.runUntilIdle();            // runs what is due now, and what that posts for now
//
// The clock starts at monotonic 1000 s (so that a deadline in the past is
// easy to write), wall time 2026-01-01T00:00:00Z, time zone "UTC".
//
// Threads. Everything runs on the thread that drives the time (the one that
// made the VirtualTime): main-loop items and queue items alike, one at a
// time, chosen by due time and then by submission. Each main loop and queue
// is a lane that runs one item at a time. A blocking call inside an item
// (a semaphore wait) is a yield point: time moves on inside the call and
// items of other lanes that fall due meanwhile run before it returns, while
// its own lane stays blocked, as a real thread would be. So a deadline on
// the main loop can overtake a queue item that waits. isMainThread() is true
// only while no queue item is running on top. Work may be posted to the
// main loop from other real threads; it runs on the driving thread.
//
// Not simulated here (yet): worker pools, gates that hold a background call,
// the call log, overriding the monotonic clock with NaN or steps back.
#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

#include <cstdint>
#include <memory>
#include <string>

namespace moorlane::platform::sim {

class VirtualTime {
  public:
    struct Start {
        double monotonic = 1000.0;
        double wall = 1767225600.0; // 2026-01-01T00:00:00Z
        std::string timeZone = "UTC";
    };

    VirtualTime();
    explicit VirtualTime(const Start &start);
    ~VirtualTime();
    VirtualTime(const VirtualTime &) = delete;
    VirtualTime &operator=(const VirtualTime &) = delete;

    // The clock, loop and queues live as long as the VirtualTime.
    Clock &clock();
    MainLoop &mainLoop();
    Queues &queues();

    // Monotonic seconds now, and the same in nanoseconds.
    double now() const;
    std::int64_t nowNanoseconds() const;

    // Runs everything that falls due up to now + seconds, in time order, each
    // at its own due time, then leaves the clock there. Negative or NaN is a
    // programming error (std::invalid_argument).
    void advance(double seconds);
    void advanceTo(double monotonic);
    // Runs everything due now, including what that work posts for now.
    void runUntilIdle();

    // Wall time from now on reads `unixSeconds` and moves with the clock.
    void setWall(double unixSeconds);
    void setTimeZone(std::string name);
    // uptime() = monotonic() + offset, so code that mixes the two shows it.
    void setUptimeOffset(double seconds);
    // continuous() = monotonic() + offset: time the machine spent asleep.
    void setContinuousOffset(double seconds);

    // Scheduled work that may still run (not cancelled, not stopped).
    std::size_t pendingCount() const;

    class Scheduler;

  private:
    std::unique_ptr<Scheduler> scheduler_;
};

} // namespace moorlane::platform::sim
