#include "platform/linux/LinuxSemaphore.h"

#include <chrono>
#include <cmath>

namespace moorlane::platform {

void LinuxSemaphore::signal() {
    // Notified under the lock: once it is released, a waiter may take the
    // count, return and destroy the semaphore, so nothing of it may be
    // touched after the unlock.
    std::lock_guard lock(mutex_);
    ++count_;
    signalled_.notify_one();
}

bool LinuxSemaphore::wait(double monotonicDeadline) {
    std::unique_lock lock(mutex_);
    const auto available = [this] { return count_ > 0; };
    if (std::isnan(monotonicDeadline)) {
        // Nothing to wait for: only a signal already given counts.
    } else if (monotonicDeadline >= 9.0e9) {
        signalled_.wait(lock, available);
    } else if (monotonicDeadline > 0) {
        // steady_clock is CLOCK_MONOTONIC here, the clock of the deadline.
        const auto deadline = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(monotonicDeadline)));
        signalled_.wait_until(lock, deadline, available);
    }
    if (!available()) {
        return false;
    }
    --count_;
    return true;
}

} // namespace moorlane::platform
