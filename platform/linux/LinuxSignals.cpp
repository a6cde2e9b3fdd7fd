#include "platform/linux/LinuxSignals.h"

#include "platform/runtime/Nanoseconds.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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
                                    std::function<void(int signal)> onMain,
                                    std::optional<ExitWatchdog> watchdog) {
    if (loop_ == nullptr) {
        throw std::logic_error("LinuxSignals::takeOver before a main loop was attached");
    }
    const sigset_t set = setOf(signals);
    const int fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "signalfd");
    }
    const int stop = eventfd(0, EFD_CLOEXEC);
    if (stop < 0) {
        const int code = errno;
        close(fd);
        throw std::system_error(code, std::generic_category(), "eventfd");
    }
    auto deliver = std::make_shared<std::function<void(int)>>(std::move(onMain));
    MainLoop &loop = *loop_;
    // Not on the main loop: a main thread busy for a minute, or stuck in a wait, would hold the
    // signal unread and the watchdog unarmed. The thread inherits the blocked mask, so the
    // signals still reach only the signalfd.
    const auto readSignals = [this, fd, stop, deliver, &loop, watchdog] {
        pollfd ready[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
        while (true) {
            if (poll(ready, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (ready[1].revents != 0) {
                return;
            }
            // Each arrival is one record; a signal sent twice before it is read may arrive
            // once, as the kernel merges pending signals of one kind.
            signalfd_siginfo info{};
            if (::read(fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
                continue;
            }
            const int signal = static_cast<int>(info.ssi_signo);
            if (watchdog) {
                try {
                    armExitWatchdog(watchdog->seconds, watchdog->status);
                } catch (const std::exception &) {
                    // No thread to spare: the main loop's quit is all that is left.
                }
            }
            loop.post([deliver, signal] { (*deliver)(signal); }, RunLoopModes::common);
        }
    };
    std::shared_ptr<std::thread> reader;
    try {
        reader = std::make_shared<std::thread>(readSignals);
    } catch (...) {
        close(fd);
        close(stop);
        throw;
    }
    return Subscription([reader, fd, stop] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto told = write(stop, &one, sizeof one);
        reader->join();
        close(fd);
        close(stop);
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
