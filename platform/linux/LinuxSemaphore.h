// A counting semaphore over a condition variable that waits on the monotonic
// clock (the clock LinuxClock::monotonic reads), so deadlines computed from
// that clock are met as given.
#pragma once

#include "platform/runtime/Semaphore.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace moorlane::platform {

class LinuxSemaphore final : public Semaphore {
  public:
    void signal() override;
    bool wait(double monotonicDeadline) override;

  private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    std::uint64_t count_ = 0;
};

} // namespace moorlane::platform
