#include "platform/linux/LinuxQueues.h"

#include "platform/linux/LinuxSemaphore.h"
#include "platform/linux/LinuxSerialQueue.h"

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

std::shared_ptr<Semaphore> LinuxQueues::semaphore() { return std::make_shared<LinuxSemaphore>(); }

} // namespace moorlane::platform
