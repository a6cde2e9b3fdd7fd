/*
 * Adds kernel-backed clock, time zone and wake events to a wrapped event source, which holds the
 * subscribers and delivers the posts. The constructor sets up three independent triggers: a timer
 * descriptor watched by the loop, a folder watch and a repeating check. Their callbacks capture
 * this object and end in post(), so the destructor has to take them down before the members they
 * use disappear.
 */
#include "platform/linux/LinuxSystemEvents.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace moorlane::platform {

namespace {

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

LinuxSystemEvents::LinuxSystemEvents(std::unique_ptr<SystemEvents> desktop, MainLoop &loop,
                                     FileWatch &watch, LinuxSystemEventSources sources)
    : desktop_(std::move(desktop)), watch_(watch), sources_(std::move(sources)) {
    // Empty readings get their kernel defaults before anything below uses them; the first wake
    // baseline already calls two of them.
    if (!sources_.readTimer) {
        sources_.readTimer = [](int fd, void *buffer, std::size_t size) {
            return ::read(fd, buffer, size);
        };
    }
    if (!sources_.bootTime) {
        sources_.bootTime = [] { return clockSeconds(CLOCK_BOOTTIME); };
    }
    if (!sources_.monotonic) {
        sources_.monotonic = [] { return clockSeconds(CLOCK_MONOTONIC); };
    }
    clockTimer_ = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (clockTimer_ < 0) {
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
    }
    armClockTimer();
    clockReadable_ = loop.watchReadable(clockTimer_, [this] { readClockTimer(); });

    // /etc/localtime is replaced rather than written (a new link, a renamed file): its folder is
    // watched for the name.
    const std::string zoneName = sources_.localtime.filename().native();
    zoneWatch_ = watch_.watchFolder(sources_.localtime.parent_path(), Deliver{},
                                    [this, zoneName](const FileChange &change) {
                                        // The watch covers the whole folder, so changes to its
                                        // other entries arrive here too and are dropped by name.
                                        if (change.rawName == zoneName) {
                                            post(SystemEvent::timeZoneChanged);
                                        }
                                    });

    // The starting gap already contains any sleep since boot, so only sleep after this point can
    // count as a wake.
    lastGap_ = sources_.bootTime() - sources_.monotonic();
    wakeTimer_ = loop.startRepeating(sources_.wakeCheckInterval, sources_.wakeCheckInterval / 10,
                                     [this] { checkWake(); });
}

// The callbacks are stopped first and the descriptor closed last, so the loop is not left watching
// a number that the system may hand to another file.
LinuxSystemEvents::~LinuxSystemEvents() {
    wakeTimer_.stop();
    if (zoneWatch_) {
        watch_.cancel(*zoneWatch_);
    }
    clockReadable_.reset();
    close(clockTimer_);
}

Subscription LinuxSystemEvents::subscribe(SystemEvent event,
                                          std::function<void(const SystemEventInfo &)> onMain) {
    return desktop_->subscribe(event, std::move(onMain));
}

void LinuxSystemEvents::post(SystemEvent event, SystemEventInfo info) {
    desktop_->post(event, std::move(info));
}

void LinuxSystemEvents::armClockTimer() {
    // A deadline years ahead that is never meant to come: the timer exists to be cancelled
    // when someone sets the clock.
    itimerspec spec{};
    // The deadline is an absolute wall-clock time, now plus 315360000 seconds.
    // TFD_TIMER_CANCEL_ON_SET takes effect only for an absolute timer on a realtime clock, so the
    // two flags belong together.
    spec.it_value.tv_sec = static_cast<time_t>(clockSeconds(CLOCK_REALTIME)) + 10 * 365 * 86400;
    timerfd_settime(clockTimer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

// Handles one readiness report. The descriptor is non-blocking, so a report with nothing to read
// fails with another error and returns without arming or posting.
void LinuxSystemEvents::readClockTimer() {
    std::uint64_t expirations = 0;
    while (true) {
        const ssize_t got = sources_.readTimer(clockTimer_, &expirations, sizeof expirations);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == ECANCELED) {
            // The clock was set; the cancelled timer stays readable until it is armed again.
            armClockTimer();
            // Posted after arming, so that a second clock change during the post is caught as
            // well.
            post(SystemEvent::systemClockChanged);
        } else if (got == static_cast<ssize_t>(sizeof expirations)) {
            // A full read means the deadline really came: the timer is set ahead again, and no
            // event is posted because nobody set the clock.
            armClockTimer();
        }
        return;
    }
}

void LinuxSystemEvents::checkWake() {
    // CLOCK_BOOTTIME runs on during suspend and CLOCK_MONOTONIC does not, so their difference
    // grows by the time slept. From 10.0 to 40.0 is 30 seconds of sleep and posts a wake; from
    // 10.0 to 11.5 stays under the limit.
    const double gap = sources_.bootTime() - sources_.monotonic();
    if (lastGap_ && gap - *lastGap_ > LinuxSystemEventSources::wakeGap) {
        post(SystemEvent::didWake);
    }
    // Moved at every check, so one sleep is reported once and small growths do not add up over
    // many checks.
    lastGap_ = gap;
}

} // namespace moorlane::platform
