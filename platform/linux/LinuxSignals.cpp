#include "platform/linux/LinuxSignals.h"

#include "platform/runtime/Nanoseconds.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace moorlane::platform {

namespace {

sigset_t setOf(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : signals) {
        sigaddset(&set, signal);
    }
    return set;
}

} // namespace

void LinuxSignals::blockEarly(std::initializer_list<int> signals) {
    const sigset_t set = setOf(signals);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

Subscription LinuxSignals::takeOver(std::initializer_list<int> signals,
                                    std::function<void(int signal)> onMain) {
    if (loop_ == nullptr) {
        throw std::logic_error("LinuxSignals::takeOver before a main loop was attached");
    }
    const sigset_t set = setOf(signals);
    const int fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "signalfd");
    }
    auto deliver = std::make_shared<std::function<void(int)>>(std::move(onMain));
    Subscription watch = loop_->watchReadable(fd, [fd, deliver] {
        // Each arrival is one record; a signal sent twice before the loop reads may arrive once,
        // as the kernel merges pending signals of one kind.
        signalfd_siginfo info{};
        while (true) {
            const ssize_t got = read(fd, &info, sizeof info);
            if (got == static_cast<ssize_t>(sizeof info)) {
                (*deliver)(static_cast<int>(info.ssi_signo));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
    });
    return Subscription([watch = std::make_shared<Subscription>(std::move(watch)), fd] {
        watch->reset();
        close(fd);
    });
}

void LinuxSignals::armExitWatchdog(double seconds, int status) {
    if (watchdogArmed_.exchange(true)) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t due =
        addSaturating(static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec,
                      delayNanoseconds(seconds));
    // Apart from the main loop: a main thread stuck in a wait, a nested loop or a deadlock
    // never runs an item posted to it.
    std::thread([due, status] {
        const timespec deadline{static_cast<time_t>(due / 1'000'000'000),
                                static_cast<long>(due % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
        _exit(status);
    }).detach();
}

} // namespace moorlane::platform
