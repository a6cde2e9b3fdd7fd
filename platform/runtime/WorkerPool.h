// A named pool of worker threads for blocking reads that may run side by
// side (folder listings, menu reads): at most `threads` tasks at once, taken
// in the order they were submitted.
//
//     auto pool = queues.pool("Moorlane.FolderLister", 4, 8);
//     pool->submit([weak, url] { auto listing = read(url); mainLoop.post(...); });
//
// A task that runs long past its caller's deadline may call releaseSlot()
// from inside itself: it stops counting against `threads`, so the next
// queued task starts on another thread, up to `hardCap` threads in all.
// Called from anywhere but a task of this pool, or twice, it does nothing.
//
// Safe on any thread. Tasks still queued when the pool is destroyed are
// dropped, never run.
#pragma once

#include <functional>

namespace moorlane::platform {

class WorkerPool {
  public:
    virtual ~WorkerPool() = default;

    virtual void submit(std::function<void()> task) = 0;
    virtual void releaseSlot() = 0;
};

} // namespace moorlane::platform
