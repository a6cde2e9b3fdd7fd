#include "platform/linux/LinuxMainLoop.h"

#include "platform/runtime/Nanoseconds.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace moorlane::platform {

namespace {

constexpr std::int64_t never = neverNanoseconds;
constexpr std::uint64_t wakeId = 1;
constexpr std::uint64_t timerId = 2;

std::int64_t nowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

[[noreturn]] void throwErrno(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void drain(int fd) {
    std::uint64_t count = 0;
    while (read(fd, &count, sizeof count) > 0) {
    }
}

} // namespace

struct LinuxMainLoop::State {
    struct Entry {
        std::int64_t due = 0;
        std::uint64_t sequence = 0;
        std::int64_t wake = 0; // the latest moment it may run: due + tolerance
        // Plain work, or the shared state of a WorkItem that holds it.
        std::function<void()> work;
        std::shared_ptr<WorkItem::State> item;
        // Repeating timers share one function between their firings.
        std::shared_ptr<Timer::State> timer;
        std::shared_ptr<std::function<void()>> fire;
        std::int64_t interval = 0;
        std::int64_t tolerance = 0;
        // Repeating timers run in every mode.
        RunLoopModes modes = RunLoopModes::common;
    };
    // std::push_heap keeps the greatest element first, so "greater" is "later".
    struct Later {
        bool operator()(const Entry &a, const Entry &b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    struct Watch {
        int fd;
        std::shared_ptr<std::function<void()>> readable;
    };

    int epoll = -1;
    int wakeFd = -1;
    int timerFd = -1;
    std::thread::id mainThread = std::this_thread::get_id();

    std::mutex mutex;
    std::vector<Entry> heap; // guarded by mutex
    std::uint64_t nextSequence = 0;
    std::map<std::uint64_t, Watch> watches; // main thread only
    std::uint64_t nextWatchId = 3;
    std::int64_t armedWake = never;

    // The turns running on the main thread, the innermost last: the work each took as due and
    // has yet to run, from `next` on (main thread only).
    struct TurnInProgress {
        std::vector<Entry> *due = nullptr;
        std::size_t next = 0;
    };
    std::vector<TurnInProgress> turns;
    std::atomic<bool> quitRequested{false};
    std::atomic<int> quitStatus{0};
    bool running = false;

    ~State() {
        for (int fd : {timerFd, wakeFd, epoll}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    void schedule(Entry entry) {
        {
            std::lock_guard lock(mutex);
            entry.sequence = nextSequence++;
            heap.push_back(std::move(entry));
            std::push_heap(heap.begin(), heap.end(), Later{});
        }
        if (std::this_thread::get_id() != mainThread) {
            wake();
        }
    }

    WorkItem scheduleItem(std::int64_t due, std::function<void()> work, RunLoopModes modes,
                          std::int64_t tolerance = 0) {
        auto item = std::make_shared<WorkItem::State>(std::move(work));
        Entry entry;
        entry.due = due;
        entry.wake = addSaturating(due, tolerance);
        entry.item = item;
        entry.modes = modes;
        schedule(std::move(entry));
        return WorkItem(item);
    }

    void wake() const {
        const std::uint64_t one = 1;
        // A full counter already means a wake-up is pending.
        [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    }

    // The earliest moment some work of the mode must run; never when there is
    // none. Cancelled items and stopped timers leave the heap here, once per
    // turn, instead of waiting for their due time (never, for an infinite delay).
    std::int64_t earliestWake(RunLoopModes mode) {
        std::vector<Entry> ended;
        std::lock_guard lock(mutex);
        std::int64_t wake = never;
        const auto live = std::partition(heap.begin(), heap.end(), [](const Entry &entry) {
            return !(entry.item && !entry.item->isPending()) &&
                   !(entry.timer && entry.timer->stopped);
        });
        if (live != heap.end()) {
            // A stopped timer's function goes with its entry; it is destroyed
            // after the lock, since it may own anything.
            std::move(live, heap.end(), std::back_inserter(ended));
            heap.erase(live, heap.end());
            std::make_heap(heap.begin(), heap.end(), Later{});
        }
        for (const Entry &entry : heap) {
            if (includes(entry.modes, mode)) {
                wake = std::min(wake, entry.wake);
            }
        }
        return wake;
    }

    void arm(std::int64_t wake) {
        if (wake == armedWake) {
            return;
        }
        itimerspec spec{};
        if (wake != never) {
            // A zero it_value would disarm; the earliest real wake-up is 1 ns.
            const std::int64_t at = std::max<std::int64_t>(wake, 1);
            spec.it_value.tv_sec = static_cast<time_t>(at / 1'000'000'000);
            spec.it_value.tv_nsec = static_cast<long>(at % 1'000'000'000);
        }
        if (timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
            throwErrno("timerfd_settime");
        }
        armedWake = wake;
    }

    // The work of the mode due by now, in order; work of other modes stays.
    std::vector<Entry> takeDue(std::int64_t now, RunLoopModes mode) {
        std::vector<Entry> due;
        std::vector<Entry> waiting;
        std::lock_guard lock(mutex);
        while (!heap.empty() && heap.front().due <= now) {
            std::pop_heap(heap.begin(), heap.end(), Later{});
            (includes(heap.back().modes, mode) ? due : waiting).push_back(std::move(heap.back()));
            heap.pop_back();
        }
        for (Entry &entry : waiting) {
            heap.push_back(std::move(entry));
            std::push_heap(heap.begin(), heap.end(), Later{});
        }
        return due;
    }

    void putBack(std::vector<Entry> &entries, std::size_t from) {
        std::lock_guard lock(mutex);
        for (std::size_t i = from; i < entries.size(); ++i) {
            heap.push_back(std::move(entries[i]));
            std::push_heap(heap.begin(), heap.end(), Later{});
        }
    }

    void runEntry(Entry &entry, std::int64_t now) {
        if (entry.timer) {
            if (entry.timer->stopped) {
                return;
            }
            // Missed firings are not made up: the next one is the first
            // multiple of the interval after now, so the rhythm is kept.
            const std::int64_t late = now - entry.due;
            const std::int64_t periods = late / entry.interval + 1;
            Entry next;
            next.timer = entry.timer;
            next.fire = entry.fire;
            next.interval = entry.interval;
            next.tolerance = entry.tolerance;
            next.modes = entry.modes;
            next.due = periods > never / entry.interval
                           ? never
                           : addSaturating(entry.due, periods * entry.interval);
            next.wake = addSaturating(next.due, next.tolerance);
            schedule(std::move(next));
            (*entry.fire)();
            return;
        }
        if (entry.item && !entry.item->begin(entry.work)) {
            return;
        }
        entry.work();
    }

    void turn(RunLoopModes mode) {
        const std::int64_t wake = earliestWake(mode);
        const std::int64_t before = nowNanoseconds();
        int timeout = -1;
        if (wake <= before) {
            timeout = 0;
        } else {
            arm(wake);
        }
        epoll_event events[32];
        const int count = epoll_wait(epoll, events, 32, timeout);
        if (count < 0 && errno != EINTR) {
            throwErrno("epoll_wait");
        }
        std::vector<std::uint64_t> ready;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t id = events[i].data.u64;
            if (id == wakeId) {
                drain(wakeFd);
            } else if (id == timerId) {
                drain(timerFd);
                armedWake = never;
            } else {
                ready.push_back(id);
            }
        }
        for (std::uint64_t id : ready) {
            // An earlier callback of this turn may have ended this watch.
            const auto found = watches.find(id);
            if (found != watches.end()) {
                const auto readable = found->second.readable;
                (*readable)();
            }
        }
        const std::int64_t now = nowNanoseconds();
        std::vector<Entry> due = takeDue(now, mode);
        turns.push_back({&due, 0});
        struct Pop {
            std::vector<TurnInProgress> &turns;
            ~Pop() { turns.pop_back(); }
        } pop{turns};
        for (std::size_t i = 0; i < due.size(); ++i) {
            turns.back().next = i + 1;
            try {
                runEntry(due[i], now);
            } catch (...) {
                putBack(due, i + 1);
                throw;
            }
        }
    }

    // A nested run begins inside the work of a turn: the work that turn (and every turn outside
    // it) took as due but has not run yet goes back, in its order, so that the nested run takes
    // what its mode allows (a picture posted just before the press that opened a menu is drawn
    // while the menu tracks) and the outer turn ends after the work that nests.
    void yieldOuterTurns() {
        for (TurnInProgress &outer : turns) {
            putBack(*outer.due, outer.next);
            outer.due->resize(outer.next);
        }
    }
};

LinuxMainLoop::LinuxMainLoop() : state_(std::make_shared<State>()) {
    State &state = *state_;
    state.epoll = epoll_create1(EPOLL_CLOEXEC);
    if (state.epoll < 0) {
        throwErrno("epoll_create1");
    }
    state.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state.wakeFd < 0) {
        throwErrno("eventfd");
    }
    state.timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (state.timerFd < 0) {
        throwErrno("timerfd_create");
    }
    for (const auto &[fd, id] : {std::pair{state.wakeFd, wakeId}, {state.timerFd, timerId}}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        if (epoll_ctl(state.epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
            throwErrno("epoll_ctl");
        }
    }
}

LinuxMainLoop::~LinuxMainLoop() = default;

void LinuxMainLoop::post(std::function<void()> work, RunLoopModes modes) {
    State::Entry entry;
    entry.due = nowNanoseconds();
    entry.wake = entry.due;
    entry.work = std::move(work);
    entry.modes = modes;
    state_->schedule(std::move(entry));
}

WorkItem LinuxMainLoop::postAfter(double seconds, std::function<void()> work, RunLoopModes modes) {
    return state_->scheduleItem(addSaturating(nowNanoseconds(), delayNanoseconds(seconds)),
                                std::move(work), modes);
}

WorkItem LinuxMainLoop::postAfterWithTolerance(double seconds, double tolerance,
                                               std::function<void()> work, RunLoopModes modes) {
    return state_->scheduleItem(addSaturating(nowNanoseconds(), delayNanoseconds(seconds)),
                                std::move(work), modes, delayNanoseconds(tolerance > 0 ? tolerance : 0));
}

WorkItem LinuxMainLoop::postAt(double monotonicDeadline, std::function<void()> work) {
    // A deadline in the past is moved to now, so that it queues behind the
    // work already due instead of overtaking it. NaN counts as past.
    const std::int64_t now = nowNanoseconds();
    const std::int64_t due = monotonicDeadline > 0 ? delayNanoseconds(monotonicDeadline) : 0;
    return state_->scheduleItem(std::max(due, now), std::move(work), RunLoopModes::defaultMode);
}

Timer LinuxMainLoop::startRepeating(double interval, double tolerance, std::function<void()> fire) {
    if (!(interval > 0) || !std::isfinite(interval)) {
        throw std::invalid_argument("startRepeating: the interval must be positive and finite");
    }
    const double usableTolerance = tolerance > 0 ? tolerance : 0;
    auto timer = std::make_shared<Timer::State>(interval, usableTolerance);
    State::Entry entry;
    entry.interval = std::max<std::int64_t>(delayNanoseconds(interval), 1);
    entry.tolerance = delayNanoseconds(usableTolerance);
    entry.due = addSaturating(nowNanoseconds(), entry.interval);
    entry.wake = addSaturating(entry.due, entry.tolerance);
    entry.fire = std::make_shared<std::function<void()>>(std::move(fire));
    entry.timer = timer;
    state_->schedule(std::move(entry));
    return Timer(timer);
}

Subscription LinuxMainLoop::watchReadable(int fd, std::function<void()> readable) {
    return watch(fd, EPOLLIN, std::move(readable));
}

Subscription LinuxMainLoop::watchPriority(int fd, std::function<void()> signalled) {
    return watch(fd, EPOLLPRI, std::move(signalled));
}

Subscription LinuxMainLoop::watch(int fd, std::uint32_t events, std::function<void()> readable) {
    State &state = *state_;
    const std::uint64_t id = state.nextWatchId++;
    epoll_event event{};
    event.events = events;
    event.data.u64 = id;
    if (epoll_ctl(state.epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        throwErrno("watchReadable");
    }
    state.watches.emplace(
        id, State::Watch{fd, std::make_shared<std::function<void()>>(std::move(readable))});
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (const auto state = weak.lock()) {
            const auto found = state->watches.find(id);
            if (found != state->watches.end()) {
                // Fails harmlessly when the caller closed the descriptor first.
                epoll_ctl(state->epoll, EPOLL_CTL_DEL, found->second.fd, nullptr);
                state->watches.erase(found);
            }
        }
    });
}

void LinuxMainLoop::runNested(RunLoopModes mode, const std::function<bool()> &finished) {
    if (!isMainThread()) {
        throw std::logic_error("LinuxMainLoop::runNested is called on the main thread");
    }
    State &state = *state_;
    state.yieldOuterTurns();
    // A quit asked meanwhile stays asked, so that run() ends once this returns.
    while (!state.quitRequested && !finished()) {
        state.turn(mode);
    }
}

bool LinuxMainLoop::isMainThread() const {
    return std::this_thread::get_id() == state_->mainThread;
}

int LinuxMainLoop::run() {
    State &state = *state_;
    if (state.running) {
        throw std::logic_error("LinuxMainLoop::run is not reentrant");
    }
    state.running = true;
    struct Reset {
        State &state;
        ~Reset() { state.running = false; }
    } reset{state};
    while (!state.quitRequested) {
        state.turn(RunLoopModes::defaultMode);
    }
    state.quitRequested = false;
    return state.quitStatus;
}

void LinuxMainLoop::quit(int status) {
    state_->quitStatus = status;
    state_->quitRequested = true;
    state_->wake();
}

} // namespace moorlane::platform
