// A counting semaphore with deadlines on the monotonic clock. Waiting on one
// nobody signals is also how polling code sleeps, so that the simulation can
// run the sleep on virtual time.
//
//     std::shared_ptr<Semaphore> done = queues.semaphore();
//     queue->async([done] { work(); done->signal(); });    // a copy: the work owns it too
//     if (!done->wait(clock.monotonic() + 3.0)) ...        // timed out; the work may still run
//
// The work and the waiter share the semaphore: after a time-out the waiter
// goes on while the work may signal at any later moment, so work queued
// elsewhere must never hold it by reference. A semaphore may be destroyed as
// soon as the last wait that needs it returned: signal() touches nothing of
// it after a waiter can see the count.
//
// Safe on any thread.
#pragma once

namespace moorlane::platform {

class Semaphore {
  public:
    virtual ~Semaphore() = default;

    virtual void signal() = 0;
    // Takes one signal, waiting for it until the deadline (monotonic
    // seconds): false when the deadline passed first. A deadline already past
    // (or NaN) does not wait; an infinite one waits without bound.
    virtual bool wait(double monotonicDeadline) = 0;
};

} // namespace moorlane::platform
