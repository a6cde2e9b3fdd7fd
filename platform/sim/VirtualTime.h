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
// Threads. Exactly one simulated thread runs at a time, and the next to run
// is chosen by due time, then by submission. Main-loop items run on the
// thread that drives the time (the one that made the VirtualTime); each
// serial queue runs its items on a thread of its own, one at a time, handed
// the turn by the driving thread and handing it back when the item ends or
// blocks. A blocking call inside an item (a semaphore wait, a sync onto
// another queue) is a yield point: time moves on while the item is blocked,
// and work of other lanes that falls due meanwhile runs, so a main-loop
// deadline overtakes a queue item that waits: a main item that gives a
// queue item 3 s returns at +3 s even when that item waits 10 s, and the
// queue item goes on at +10 s. isMainThread() is true on the driving thread
// only. Work may be posted from other real threads; it runs in its lane.
//
// The test's own waits run on the driving thread too (a semaphore wait, a
// sync onto a queue): main-loop items that fall due meanwhile run inside
// them, as if the test were a thread of its own. Such an item shares the
// test's stack, so a wait of it may not reach beyond the test's deadline
// (std::logic_error). A wait on the driving thread without a deadline that
// nothing is left to end is std::logic_error too.
//
// Work due at "never" (an infinite delay) never runs, and the clock cannot be
// driven there (std::invalid_argument). A repeating timer whose firings were
// missed while the main loop was busy fires once and keeps its rhythm, as
// the real loop does. What a queue item throws is rethrown to the driving
// call (advance, a wait). A queue item still blocked when the VirtualTime
// ends is never resumed: its thread is left waiting, so nothing of the
// finished test runs again.
//
// Modes: the main loop's own turns take work posted for the default mode;
// runNested(mode) on the driving thread takes main-loop work of that mode
// (and queue work as usual) until it is finished, moving the clock as far as
// that takes, past what the test asked to advance if need be.
//
// Gates. gate(name) is a latch, one per name, that a simulated call waits on
// until the test opens it: a queue item held there is a blocked item like any
// other (time and the other lanes go on); a wait on the driving thread runs
// the main loop's due work meanwhile, so something scheduled must open it.
// Once open it stays open.
//
//     auto held = time.gate("ax");
//     queue->async([&] { held->wait(); done = true; });
//     time.advance(5);                // the item waits; main work runs
//     held->open();
//     time.runUntilIdle();            // done
//
// Worker pools (Queues::pool) run each task as an item of a lane of their
// own, named after the pool: a task that blocks is a blocked item like any
// other. Not simulated here (yet): overriding the monotonic clock with NaN
// or steps back.
#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace moorlane::platform::sim {

// A latch of the virtual time (VirtualTime::gate).
class Gate {
  public:
    virtual ~Gate() = default;
    // Lets every waiter go on, at the current moment; any thread.
    virtual void open() = 0;
    virtual bool isOpen() const = 0;
    // Blocks the calling simulated thread until the gate is open.
    virtual void wait() = 0;
    virtual const std::string &name() const = 0;
};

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

    // The clock, loop, queues and gates live as long as the VirtualTime.
    Clock &clock();
    MainLoop &mainLoop();
    Queues &queues();

    // Monotonic seconds now, and the same in nanoseconds.
    double now() const;
    std::int64_t nowNanoseconds() const;

    // Runs everything that falls due up to now + seconds, in time order, each
    // at its own due time, then leaves the clock there. Negative, NaN or
    // beyond the clock's range (about 292 years) is a programming error
    // (std::invalid_argument).
    void advance(double seconds);
    void advanceTo(double monotonic);
    // Runs everything due now, including what that work posts for now.
    void runUntilIdle();
    // The simulated thread running now: "main" on the driving thread, a queue's label on its
    // thread, empty on any other.
    std::string currentLabel() const;

    // Wall time from now on reads `unixSeconds` and moves with the clock.
    void setWall(double unixSeconds);
    void setTimeZone(std::string name);
    // uptime() = monotonic() + offset, so code that mixes the two shows it.
    void setUptimeOffset(double seconds);
    // continuous() = monotonic() + offset: time the machine spent asleep.
    void setContinuousOffset(double seconds);

    // The gate of that name, closed until opened; the same object for the same name.
    std::shared_ptr<Gate> gate(std::string_view name);

    // Scheduled work that may still run (not cancelled, not stopped).
    std::size_t pendingCount() const;

    class Scheduler;

  private:
    std::unique_ptr<Scheduler> scheduler_;
};

} // namespace moorlane::platform::sim
