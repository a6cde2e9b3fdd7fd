/*
 * Hands out queues and pools by label, made on first request and returned again after that. One
 * mutex covers both lookup and creation, so two threads asking at once cannot get two queues for
 * one label.
 */
#include "platform/linux/LinuxQueues.h"

#include "platform/linux/LinuxSemaphore.h"
#include "platform/linux/LinuxSerialQueue.h"
#include "platform/runtime/LanePool.h"

namespace moorlane::platform {

std::shared_ptr<SerialQueue> LinuxQueues::serial(std::string_view label) {
    std::lock_guard lock(mutex_);
    const auto found = serials_.find(label);
    if (found != serials_.end()) {
        return found->second;
    }
    auto queue = std::make_shared<LinuxSerialQueue>(std::string(label));
    serials_.emplace(std::string(label), queue);
    return queue;
}

// threads and hardCap count only when the label is new: pool("x", 4, 8) after pool("x", 2, 2)
// returns the first pool unchanged.
std::shared_ptr<WorkerPool> LinuxQueues::pool(std::string_view label, int threads, int hardCap) {
    std::lock_guard lock(mutex_);
    const auto found = pools_.find(label);
    if (found != pools_.end()) {
        return found->second;
    }
    // Each of the pool's threads is a serial queue named after the pool.
    auto pool = std::make_shared<LanePool>(threads, hardCap, [name = std::string(label)] {
        return std::make_shared<LinuxSerialQueue>(name);
    });
    pools_.emplace(std::string(label), pool);
    return pool;
}

std::shared_ptr<Semaphore> LinuxQueues::semaphore() { return std::make_shared<LinuxSemaphore>(); }

} // namespace moorlane::platform
