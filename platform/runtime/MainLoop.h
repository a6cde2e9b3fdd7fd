// The main thread's run loop: all state and windows belong to it. Work is
// posted to it from anywhere, delayed, repeated, or woken by a readable
// descriptor.
//
//     loop.post([weak] { if (auto self = weak.lock()) self->apply(); });
//     WorkItem later = loop.postAfter(0.08, reload);
//     WorkItem daily = loop.postAfterWithTolerance(86400, 600, check);   // up to 600 s late
//     Timer tick = loop.startRepeating(1.0, 0.1, poll);
//     Subscription signals = loop.watchReadable(signalFd, drainSignals);
//     int status = loop.run();            // until quit(status)
//
// Ordering: items run in the order of their due times; items due at the same
// time run first in, first out. Nothing posted ever runs inside the call
// that posts it: work already due, or due in the past, runs on a later turn.
// A timer fires within [due, due + tolerance], so timers with tolerance
// share wake-ups. A repeating timer first fires one interval after it starts.
//
// Modes (RunLoopModes.h): run() turns in the default mode. runNested(mode)
// turns the loop inside a call, taking only work whose modes include `mode`
// until `finished` holds; repeating timers and watched descriptors run in
// every mode, posted work in the default mode unless it names others.
//
// post() and quit() are safe on any thread; everything else is called on
// the main thread.
#pragma once

#include "platform/runtime/RunLoopModes.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/Timer.h"
#include "platform/runtime/WorkItem.h"

#include <functional>

namespace moorlane::platform {

class MainLoop {
  public:
    virtual ~MainLoop() = default;

    virtual void post(std::function<void()> work,
                      RunLoopModes modes = RunLoopModes::defaultMode) = 0;
    // A delay that is NaN or negative counts as 0; an infinite one never
    // falls due.
    virtual WorkItem postAfter(double seconds, std::function<void()> work,
                               RunLoopModes modes = RunLoopModes::defaultMode) = 0;
    // The same, allowed to run up to `tolerance` seconds late so that it can share a wake-up
    // (negative or NaN counts as 0). A loop that keeps no tolerance runs it when due.
    virtual WorkItem postAfterWithTolerance(double seconds, double tolerance,
                                            std::function<void()> work,
                                            RunLoopModes modes = RunLoopModes::defaultMode) {
        (void)tolerance;
        return postAfter(seconds, std::move(work), modes);
    }
    // At a deadline on the monotonic clock. A deadline that has passed
    // (or NaN) runs on the next turn, never inline.
    virtual WorkItem postAt(double monotonicDeadline, std::function<void()> work) = 0;
    // The interval must be a positive finite number of seconds; anything else
    // is a programming error (std::invalid_argument). A tolerance that is
    // negative or NaN counts as 0.
    virtual Timer startRepeating(double interval, double tolerance, std::function<void()> fire) = 0;
    // Calls `readable` on the main loop while the descriptor has data
    // (level-triggered: the callback must drain it). The descriptor stays
    // the caller's; it must stay open while the subscription lives.
    virtual Subscription watchReadable(int fd, std::function<void()> readable) = 0;
    // Calls `signalled` when the descriptor reports a priority event (the mount table's change
    // notice); an empty subscription where the loop cannot watch for one.
    virtual Subscription watchPriority(int fd, std::function<void()> signalled) {
        (void)fd;
        (void)signalled;
        return {};
    }

    // Turns the loop in `mode` until `finished` holds (asked before every
    // turn), or until quit() was called (run() then ends after it). On the
    // main thread, from inside a piece of work: a modal alert or a menu that
    // stays open while time passes.
    virtual void runNested(RunLoopModes mode, const std::function<bool()> &finished) = 0;

    virtual bool isMainThread() const = 0;
    // Runs turns until quit() is called and gives its status. Not reentrant.
    virtual int run() = 0;
    // Ends run() after the turn in progress.
    virtual void quit(int status) = 0;
};

} // namespace moorlane::platform
