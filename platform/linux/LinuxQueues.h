// The real queues: one LinuxSerialQueue or pool per label, made on first use and
// kept for the life of the process's platform; semaphores on the monotonic
// clock.
//
//     LinuxQueues queues;
//     queues.serial("Moorlane.media")->async(...);
#pragma once

#include "platform/runtime/Queues.h"

#include <map>
#include <mutex>
#include <string>

namespace moorlane::platform {

class LinuxQueues final : public Queues {
  public:
    std::shared_ptr<SerialQueue> serial(std::string_view label) override;
    std::shared_ptr<WorkerPool> pool(std::string_view label, int threads, int hardCap) override;
    std::shared_ptr<Semaphore> semaphore() override;

  private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<SerialQueue>, std::less<>> serials_;
    std::map<std::string, std::shared_ptr<WorkerPool>, std::less<>> pools_;
};

} // namespace moorlane::platform
