// Where serial queues, worker pools and semaphores come from, so that a test's simulated
// platform hands out simulated ones.
//
//     std::shared_ptr<SerialQueue> queue = queues.serial("Moorlane.volumes");
//     std::shared_ptr<WorkerPool> lister = queues.pool("Moorlane.FolderLister", 4, 8);
//     std::shared_ptr<Semaphore> answered = queues.semaphore();
//
// Safe on any thread.
#pragma once

#include "platform/runtime/Semaphore.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/WorkerPool.h"

#include <memory>
#include <string_view>

namespace moorlane::platform {

class Queues {
  public:
    virtual ~Queues() = default;

    // One queue per label: the same label gives the same queue.
    virtual std::shared_ptr<SerialQueue> serial(std::string_view label) = 0;
    // One pool per label, made with the sizes of its first call (see
    // WorkerPool.h).
    virtual std::shared_ptr<WorkerPool> pool(std::string_view label, int threads, int hardCap) = 0;
    // Shared, so that work queued elsewhere can hold it as long as it may
    // still signal (see Semaphore.h).
    virtual std::shared_ptr<Semaphore> semaphore() = 0;
};

} // namespace moorlane::platform
