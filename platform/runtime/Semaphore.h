// A counting semaphore with deadlines on the monotonic clock. Waiting on one
// nobody signals is also how polling code sleeps, so that the simulation can
// run the sleep on virtual time.
//
//     auto done = queues.semaphore();
//     queue->async([&] { work(); done->signal(); });
//     if (!done->wait(clock.monotonic() + 3.0)) ...  // timed out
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
