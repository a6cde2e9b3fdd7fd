// A named queue that runs its work one item at a time, in order, on its own
// thread: blocking reads, probes, anything that must stay off the main loop.
//
//     auto queue = queues.serial("Moorlane.diagnostics");
//     queue->async([weak] { ...; mainLoop.post(...); });
//     WorkItem retry = queue->asyncAfter(0.05, reopen);
//     queue->syncIfNeeded([&] { stopNow(); });   // inline when already on it
//
// Ordering: items run in the order of their due times, items due together
// in the order they were submitted; async is due at once, so an
// asyncAfter(0) submitted before an async runs before it.
//
// Safe on any thread. syncIfNeeded from another thread waits for the items
// due before it (everything submitted before it without a delay still to
// run out); calling it from a thread the queue itself waits on
// deadlocks, which is why code running on the queue gets its work inline.
#pragma once

#include "platform/runtime/WorkItem.h"

#include <functional>
#include <string>

namespace moorlane::platform {

class SerialQueue {
  public:
    virtual ~SerialQueue() = default;

    virtual void async(std::function<void()> work) = 0;
    // A delay that is NaN or negative counts as 0; an infinite one never
    // falls due.
    virtual WorkItem asyncAfter(double seconds, std::function<void()> work) = 0;
    // Runs `work` on the queue and returns when it has run; an exception it
    // throws reaches the caller.
    virtual void syncIfNeeded(const std::function<void()> &work) = 0;
    // True while the calling code runs as an item of this queue.
    virtual bool isCurrent() const = 0;
    virtual const std::string &label() const = 0;
};

} // namespace moorlane::platform
