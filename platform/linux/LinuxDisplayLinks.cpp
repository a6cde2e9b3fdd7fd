/*
 * Turns expiries of one monotonic timerfd into tickAll calls on the main loop. Starting arms the
 * timer and watches its descriptor; stopping undoes both but keeps the descriptor for the next
 * start.
 */
#include "platform/linux/LinuxDisplayLinks.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace moorlane::platform {

LinuxDisplayLinks::LinuxDisplayLinks(MainLoop &loop, Clock &clock)
    : loop_(loop), clock_(clock),
      timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (timer_ < 0) {
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
    }
}

LinuxDisplayLinks::~LinuxDisplayLinks() {
    // The watch ends before the close, since the closed descriptor's number may be reused.
    watch_.reset();
    close(timer_);
}

void LinuxDisplayLinks::arm(bool on) {
    // At 60 frames per second this truncates to 16,666,666 ns; tv_nsec must stay below
    // 1,000,000,000.
    constexpr long frame = static_cast<long>(1'000'000'000 / framesPerSecond);
    // Left all zero, the spec disarms the timer.
    itimerspec spec{};
    if (on) {
        spec.it_interval.tv_nsec = frame;
        spec.it_value.tv_nsec = frame;
    }
    timerfd_settime(timer_, 0, &spec, nullptr);
}

void LinuxDisplayLinks::startTicking() {
    arm(true);
    watch_ = loop_.watchReadable(timer_, [this] {
        std::uint64_t expirations = 0;
        // Reading resets the expiry count; unread, the descriptor would stay readable.
        if (read(timer_, &expirations, sizeof expirations) != sizeof expirations) {
            return; // EAGAIN: already drained
        }
        tickAll(clock_.monotonic());
    });
}

void LinuxDisplayLinks::stopTicking() {
    arm(false);
    watch_.reset();
    // Drain an expiry that came in between, so a later start does not tick at once.
    std::uint64_t expirations = 0;
    (void)!read(timer_, &expirations, sizeof expirations);
}

} // namespace moorlane::platform
