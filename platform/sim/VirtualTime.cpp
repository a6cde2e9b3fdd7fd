#include "platform/sim/VirtualTime.h"

#include "platform/runtime/LanePool.h"
#include "platform/runtime/Nanoseconds.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace moorlane::platform::sim {

namespace {

// A monotonic deadline in seconds as nanoseconds: NaN gives 0 (long past),
// anything beyond the range gives never.
std::int64_t instantNanoseconds(double seconds) {
    if (std::isnan(seconds) || seconds <= 0) {
        return 0;
    }
    return delayNanoseconds(seconds);
}

using Key = std::pair<std::int64_t, std::uint64_t>; // due, submission

// One main loop or one serial queue: runs one item at a time. A queue's
// items run on the lane's own thread, the main loop's on the driving thread.
struct Lane {
    // An item of the lane is running or blocked. Guarded by the baton's mutex.
    bool busy = false;
    // For a queue's thread: the item handed to it, what it threw, and whether
    // the thread is to end.
    std::function<void()> next;
    std::exception_ptr failure;
    bool stopping = false;
    std::condition_variable wake;
    // The queue's label; empty for the main loop.
    std::string label;
};

// Who runs: the driving thread, or the one queue thread it handed its turn
// to. Queue threads keep it alive, since one that is blocked inside an item
// when the virtual time ends stays blocked on it.
struct Baton {
    std::mutex mutex;
    std::condition_variable driverWake;
    const Lane *holder = nullptr; // nullptr: the driving thread runs
};

// The lane whose thread this is, for a queue's thread.
thread_local const Lane *currentQueueLane = nullptr;

} // namespace

class VirtualTime::Scheduler {
  public:
    struct Entry {
        Lane *lane = nullptr;
        // Plain work, or the shared state of a WorkItem that holds it.
        std::function<void()> work;
        std::shared_ptr<WorkItem::State> item;
        std::shared_ptr<Timer::State> timer;
        std::shared_ptr<std::function<void()>> fire;
        std::int64_t interval = 0;
        // For main-loop work: the modes it runs in (timers in all of them).
        RunLoopModes modes = RunLoopModes::common;
    };

    explicit Scheduler(const Start &start);
    ~Scheduler();

    std::int64_t now() const { return now_.load(); }
    Baton &baton() { return *baton_; }
    const std::shared_ptr<Baton> &sharedBaton() const { return baton_; }

    void schedule(std::int64_t due, Entry entry) {
        std::lock_guard lock(baton_->mutex);
        entries_.emplace(Key{due, nextSequence_++}, std::move(entry));
    }

    // Runs one piece of work due by `limit`: a readable descriptor of the
    // main loop first, else the earliest of the entries whose lane is free
    // and the blocked queue items that may go on. False when there is none.
    // Main-loop work runs when its modes include the default mode, or, in a
    // nested run of the main loop (`nested`), when they include that mode:
    // the main lane is busy with the item that runs the nested loop then.
    bool runOne(std::int64_t limit, std::optional<RunLoopModes> nested = std::nullopt);
    // Inside a nested run of the main loop (a work item of it drives the time), the work of
    // that run's mode: the default mode's waits until the nested run ends.
    void runUntil(std::int64_t limit) {
        const std::optional<RunLoopModes> nested =
            nestedModes.empty() ? std::nullopt : std::optional<RunLoopModes>(nestedModes.back());
        while (runOne(limit, nested)) {
        }
        moveClockTo(limit);
    }
    // The modes of the nested runs of the main loop under way, innermost last.
    std::vector<RunLoopModes> nestedModes;

    // Blocks the calling simulated thread until `ready` (called with the
    // baton's mutex held) holds, or until the deadline: false then. On the
    // driving thread other work runs meanwhile; a queue's thread hands its
    // turn back and is resumed when `on` is signalled or the deadline comes.
    bool block(const void *on, std::int64_t deadline, const std::function<bool()> &ready);
    // Lets the blocked threads waiting on `on` go on at the current moment.
    // Called with the baton's mutex held.
    void wakeWaitersOn(const void *on);

    bool onDrivingThread() const { return std::this_thread::get_id() == drivingThread_; }

    std::size_t pendingCount() const;

    // Descriptors watched by the simulated main loop.
    std::uint64_t watch(int fd, std::function<void()> readable) {
        const std::uint64_t id = nextWatchId_++;
        watches_.emplace(id,
                         Watch{fd, std::make_shared<std::function<void()>>(std::move(readable))});
        return id;
    }
    void unwatch(std::uint64_t id) { watches_.erase(id); }

    // Clock settings, read by the simulated clock.
    std::atomic<double> wallAnchor{0}; // wall = anchor + monotonic
    std::atomic<double> uptimeOffset{0};
    std::atomic<double> continuousOffset{0};
    std::string timeZone;
    mutable std::mutex timeZoneMutex;

    Lane mainLane;
    std::mutex gatesMutex;
    std::map<std::string, std::shared_ptr<Gate>, std::less<>> gates; // guarded by gatesMutex
    std::unique_ptr<Clock> clock;
    std::unique_ptr<MainLoop> mainLoop;
    std::unique_ptr<Queues> queues;

  private:
    struct Watch {
        int fd;
        std::shared_ptr<std::function<void()>> readable;
    };
    // A queue's thread blocked inside an item.
    struct Waiter {
        Lane *lane;
        const void *on;
        Key wake; // its deadline, or the moment it was signalled
    };

    bool runReadable(bool nested);
    void runMainEntry(std::int64_t due, Entry &entry);
    // Gives the turn to a queue's thread and waits until it gives it back.
    void handTo(Lane &lane, std::unique_lock<std::mutex> &lock);
    void moveClockTo(std::int64_t moment) {
        std::int64_t current = now_.load();
        while (current < moment && !now_.compare_exchange_weak(current, moment)) {
        }
    }

    const std::shared_ptr<Baton> baton_ = std::make_shared<Baton>();
    std::atomic<std::int64_t> now_;
    std::map<Key, Entry> entries_;  // guarded by the baton's mutex
    std::vector<Waiter *> waiters_; // guarded by the baton's mutex
    std::uint64_t nextSequence_ = 0;
    std::map<std::uint64_t, Watch> watches_;
    std::uint64_t nextWatchId_ = 1;
    std::vector<std::int64_t>
        drivingDeadlines_; // of the waits on the driving thread, outermost first
    const std::thread::id drivingThread_ = std::this_thread::get_id();
};

namespace {

// Marks the main lane busy for one item; an item of a nested run leaves it
// as the item around it had it.
class LaneTurn {
  public:
    explicit LaneTurn(Lane &lane) : lane_(lane), before_(lane.busy) { lane_.busy = true; }
    ~LaneTurn() { lane_.busy = before_; }
    LaneTurn(const LaneTurn &) = delete;
    LaneTurn &operator=(const LaneTurn &) = delete;

  private:
    Lane &lane_;
    bool before_;
};

class SimClock final : public Clock {
  public:
    explicit SimClock(VirtualTime::Scheduler &scheduler) : scheduler_(scheduler) {}
    double monotonic() const override { return static_cast<double>(scheduler_.now()) / 1e9; }
    double uptime() const override { return monotonic() + scheduler_.uptimeOffset.load(); }
    double continuous() const override { return monotonic() + scheduler_.continuousOffset.load(); }
    double wall() const override { return scheduler_.wallAnchor.load() + monotonic(); }
    std::string timeZone() const override {
        std::lock_guard lock(scheduler_.timeZoneMutex);
        return scheduler_.timeZone;
    }

  private:
    VirtualTime::Scheduler &scheduler_;
};

class SimMainLoop final : public MainLoop {
  public:
    explicit SimMainLoop(VirtualTime::Scheduler &scheduler) : scheduler_(scheduler) {}

    void post(std::function<void()> work, RunLoopModes modes) override {
        VirtualTime::Scheduler::Entry entry;
        entry.lane = &scheduler_.mainLane;
        entry.work = std::move(work);
        entry.modes = modes;
        scheduler_.schedule(scheduler_.now(), std::move(entry));
    }
    WorkItem postAfter(double seconds, std::function<void()> work, RunLoopModes modes) override {
        return postAtNanoseconds(addSaturating(scheduler_.now(), delayNanoseconds(seconds)),
                                 std::move(work), modes);
    }
    WorkItem postAt(double monotonicDeadline, std::function<void()> work) override {
        return postAtNanoseconds(instantNanoseconds(monotonicDeadline), std::move(work),
                                 RunLoopModes::defaultMode);
    }
    Timer startRepeating(double interval, double tolerance, std::function<void()> fire) override {
        if (!(interval > 0) || !std::isfinite(interval)) {
            throw std::invalid_argument("startRepeating: the interval must be positive and finite");
        }
        // Simulated timers fire exactly when due; the tolerance is kept only
        // for the handle.
        auto timer = std::make_shared<Timer::State>(interval, tolerance > 0 ? tolerance : 0);
        VirtualTime::Scheduler::Entry entry;
        entry.lane = &scheduler_.mainLane;
        entry.timer = timer;
        entry.fire = std::make_shared<std::function<void()>>(std::move(fire));
        entry.interval = std::max<std::int64_t>(delayNanoseconds(interval), 1);
        scheduler_.schedule(addSaturating(scheduler_.now(), entry.interval), std::move(entry));
        return Timer(timer);
    }
    Subscription watchReadable(int fd, std::function<void()> readable) override {
        const std::uint64_t id = scheduler_.watch(fd, std::move(readable));
        return Subscription([&scheduler = scheduler_, id] { scheduler.unwatch(id); });
    }
    // Queue items run on threads of their own, so the driving thread is the
    // main thread.
    bool isMainThread() const override { return scheduler_.onDrivingThread(); }
    void runNested(RunLoopModes mode, const std::function<bool()> &finished) override {
        if (!scheduler_.onDrivingThread()) {
            throw std::logic_error("runNested is called on the main thread");
        }
        // The nested run moves the clock as far as it must: a modal alert held open for 10 s
        // returns 10 s later, whatever the test had asked to advance.
        scheduler_.nestedModes.push_back(mode);
        struct Pop {
            std::vector<RunLoopModes> &modes;
            ~Pop() { modes.pop_back(); }
        } pop{scheduler_.nestedModes};
        while (!quitRequested_ && !finished()) {
            if (!scheduler_.runOne(neverNanoseconds, mode)) {
                throw std::logic_error(
                    "simulated nested run: nothing is left to run and it is not finished");
            }
        }
    }
    int run() override {
        quitRequested_ = false;
        while (!quitRequested_) {
            if (!scheduler_.runOne(neverNanoseconds)) {
                throw std::logic_error(
                    "simulated main loop: nothing is left to run and quit was not called");
            }
        }
        return quitStatus_;
    }
    void quit(int status) override {
        quitStatus_ = status;
        quitRequested_ = true;
    }

  private:
    WorkItem postAtNanoseconds(std::int64_t due, std::function<void()> work, RunLoopModes modes) {
        auto item = std::make_shared<WorkItem::State>(std::move(work));
        VirtualTime::Scheduler::Entry entry;
        entry.lane = &scheduler_.mainLane;
        entry.item = item;
        entry.modes = modes;
        // A deadline in the past queues behind the work already due.
        scheduler_.schedule(std::max(due, scheduler_.now()), std::move(entry));
        return WorkItem(item);
    }

    VirtualTime::Scheduler &scheduler_;
    std::atomic<bool> quitRequested_{false};
    std::atomic<int> quitStatus_{0};
};

class SimSemaphore final : public Semaphore {
  public:
    explicit SimSemaphore(VirtualTime::Scheduler &scheduler) : scheduler_(scheduler) {}

    void signal() override {
        std::lock_guard lock(scheduler_.baton().mutex);
        ++count_;
        scheduler_.wakeWaitersOn(this);
    }
    bool wait(double monotonicDeadline) override {
        return scheduler_.block(this, instantNanoseconds(monotonicDeadline), [this] {
            if (count_ == 0) {
                return false;
            }
            --count_;
            return true;
        });
    }

  private:
    VirtualTime::Scheduler &scheduler_;
    std::uint64_t count_ = 0; // guarded by the baton's mutex
};

class SimGate final : public Gate {
  public:
    SimGate(VirtualTime::Scheduler &scheduler, std::string name)
        : scheduler_(scheduler), name_(std::move(name)) {}

    void open() override {
        std::lock_guard lock(scheduler_.baton().mutex);
        open_ = true;
        scheduler_.wakeWaitersOn(this);
    }
    bool isOpen() const override {
        std::lock_guard lock(scheduler_.baton().mutex);
        return open_;
    }
    void wait() override {
        scheduler_.block(this, neverNanoseconds, [this] { return open_; });
    }
    const std::string &name() const override { return name_; }

  private:
    VirtualTime::Scheduler &scheduler_;
    const std::string name_;
    bool open_ = false; // guarded by the baton's mutex
};

class SimSerialQueue final : public SerialQueue {
  public:
    SimSerialQueue(VirtualTime::Scheduler &scheduler, std::string label)
        : scheduler_(scheduler), label_(std::move(label)), baton_(scheduler.sharedBaton()) {
        lane_->label = label_;
        thread_ = std::thread([baton = baton_, lane = lane_] { serve(*baton, *lane); });
    }
    ~SimSerialQueue() override {
        bool blocked = false;
        {
            std::lock_guard lock(baton_->mutex);
            lane_->stopping = true;
            blocked = lane_->busy;
        }
        lane_->wake.notify_all();
        if (blocked) {
            // An item still waits for something that will never come now; it
            // is never resumed, so nothing of the test it belongs to runs
            // again. Its thread keeps the lane and the baton it waits on.
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    SimSerialQueue(const SimSerialQueue &) = delete;
    SimSerialQueue &operator=(const SimSerialQueue &) = delete;

    void async(std::function<void()> work) override {
        VirtualTime::Scheduler::Entry entry;
        entry.lane = lane_.get();
        entry.work = std::move(work);
        scheduler_.schedule(scheduler_.now(), std::move(entry));
    }
    WorkItem asyncAfter(double seconds, std::function<void()> work) override {
        auto item = std::make_shared<WorkItem::State>(std::move(work));
        VirtualTime::Scheduler::Entry entry;
        entry.lane = lane_.get();
        entry.item = item;
        scheduler_.schedule(addSaturating(scheduler_.now(), delayNanoseconds(seconds)),
                            std::move(entry));
        return WorkItem(item);
    }
    void syncIfNeeded(const std::function<void()> &work) override {
        if (isCurrent()) {
            work();
            return;
        }
        // Queued behind what is due before it, and waited for like any
        // blocking call: other lanes go on meanwhile.
        auto finished = std::make_shared<SimSemaphore>(scheduler_);
        auto failure = std::make_shared<std::exception_ptr>();
        async([&work, finished, failure] {
            try {
                work();
            } catch (...) {
                *failure = std::current_exception();
            }
            finished->signal();
        });
        finished->wait(INFINITY);
        if (*failure) {
            std::rethrow_exception(*failure);
        }
    }
    bool isCurrent() const override { return currentQueueLane == lane_.get(); }
    const std::string &label() const override { return label_; }

  private:
    // The queue's thread: runs each item the driving thread hands it, then
    // hands the turn back.
    static void serve(Baton &baton, Lane &lane) {
        currentQueueLane = &lane;
        std::unique_lock lock(baton.mutex);
        while (true) {
            lane.wake.wait(lock, [&] { return baton.holder == &lane || lane.stopping; });
            if (lane.stopping) {
                return;
            }
            std::function<void()> work = std::exchange(lane.next, nullptr);
            lock.unlock();
            std::exception_ptr failure;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // What the work held may post or signal while it goes: not under
            // the lock.
            work = nullptr;
            lock.lock();
            lane.failure = failure;
            lane.busy = false;
            baton.holder = nullptr;
            baton.driverWake.notify_all();
        }
    }

    VirtualTime::Scheduler &scheduler_;
    const std::string label_;
    // Held, so that a queue a test keeps beyond the VirtualTime still ends
    // its thread cleanly.
    const std::shared_ptr<Baton> baton_;
    const std::shared_ptr<Lane> lane_ = std::make_shared<Lane>();
    std::thread thread_;
};

class SimQueues final : public Queues {
  public:
    explicit SimQueues(VirtualTime::Scheduler &scheduler) : scheduler_(scheduler) {}

    std::shared_ptr<SerialQueue> serial(std::string_view label) override {
        std::lock_guard lock(mutex_);
        auto &queue = serials_[std::string(label)];
        if (!queue) {
            queue = std::make_shared<SimSerialQueue>(scheduler_, std::string(label));
        }
        return queue;
    }
    // A pool's threads are lanes of their own under the baton, named after
    // the pool, so its tasks run one simulated thread at a time like any
    // queue item and block on virtual time.
    std::shared_ptr<WorkerPool> pool(std::string_view label, int threads, int hardCap) override {
        std::lock_guard lock(mutex_);
        auto &pool = pools_[std::string(label)];
        if (!pool) {
            pool = std::make_shared<LanePool>(
                threads, hardCap, [&scheduler = scheduler_, name = std::string(label)] {
                    return std::make_shared<SimSerialQueue>(scheduler, name);
                });
        }
        return pool;
    }
    std::shared_ptr<Semaphore> semaphore() override {
        return std::make_shared<SimSemaphore>(scheduler_);
    }

  private:
    VirtualTime::Scheduler &scheduler_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<SerialQueue>> serials_;
    std::map<std::string, std::shared_ptr<WorkerPool>> pools_;
};

} // namespace

VirtualTime::Scheduler::Scheduler(const Start &start)
    : timeZone(start.timeZone), now_(instantNanoseconds(start.monotonic)) {
    wallAnchor = start.wall - static_cast<double>(now_.load()) / 1e9;
    clock = std::make_unique<SimClock>(*this);
    mainLoop = std::make_unique<SimMainLoop>(*this);
    queues = std::make_unique<SimQueues>(*this);
}

VirtualTime::Scheduler::~Scheduler() {
    // The queues' threads end first, while everything they may touch exists.
    queues.reset();
}

bool VirtualTime::Scheduler::runReadable(bool nested) {
    if ((mainLane.busy && !nested) || watches_.empty()) {
        return false;
    }
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    for (const auto &[id, watch] : watches_) {
        fds.push_back(pollfd{watch.fd, POLLIN, 0});
        ids.push_back(id);
    }
    if (poll(fds.data(), fds.size(), 0) <= 0) {
        return false;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const auto found = watches_.find(ids[i]);
        if (found == watches_.end()) {
            continue;
        }
        const auto readable = found->second.readable;
        LaneTurn turn(mainLane);
        (*readable)();
        return true;
    }
    return false;
}

bool VirtualTime::Scheduler::runOne(std::int64_t limit, std::optional<RunLoopModes> nested) {
    if (!onDrivingThread()) {
        throw std::logic_error("virtual time is driven from the thread that made it");
    }
    if (runReadable(nested.has_value())) {
        return true;
    }
    std::unique_lock lock(baton_->mutex);
    // Work due at "never" never runs, however far the time is driven.
    const auto runnable = [&](const Key &key) {
        return key.first <= limit && key.first < neverNanoseconds;
    };
    const auto waits = [&](const Entry &candidate) {
        if (candidate.lane != &mainLane) {
            return candidate.lane->busy;
        }
        if (nested) {
            return !includes(candidate.modes, *nested);
        }
        return candidate.lane->busy || !includes(candidate.modes, RunLoopModes::defaultMode);
    };
    auto entry = entries_.begin();
    while (entry != entries_.end() && runnable(entry->first) && waits(entry->second)) {
        ++entry;
    }
    const bool entryRuns = entry != entries_.end() && runnable(entry->first);
    const auto waiter =
        std::min_element(waiters_.begin(), waiters_.end(),
                         [](const Waiter *a, const Waiter *b) { return a->wake < b->wake; });
    const bool waiterRuns = waiter != waiters_.end() && runnable((*waiter)->wake) &&
                            (!entryRuns || (*waiter)->wake < entry->first);
    if (waiterRuns) {
        Lane &lane = *(*waiter)->lane;
        moveClockTo((*waiter)->wake.first);
        waiters_.erase(waiter);
        handTo(lane, lock);
        return true;
    }
    if (!entryRuns) {
        return false;
    }
    const std::int64_t due = entry->first.first;
    Entry taken = std::move(entry->second);
    entries_.erase(entry);
    moveClockTo(due);
    if (taken.lane == &mainLane) {
        lock.unlock();
        runMainEntry(due, taken);
        return true;
    }
    if (taken.item && !taken.item->begin(taken.work)) {
        return true;
    }
    taken.lane->busy = true;
    taken.lane->next = std::move(taken.work);
    handTo(*taken.lane, lock);
    return true;
}

void VirtualTime::Scheduler::handTo(Lane &lane, std::unique_lock<std::mutex> &lock) {
    baton_->holder = &lane;
    lane.wake.notify_all();
    baton_->driverWake.wait(lock, [&] { return baton_->holder == nullptr; });
    if (auto failure = std::exchange(lane.failure, nullptr)) {
        // What a queue item threw reaches the test that drives the time.
        lock.unlock();
        std::rethrow_exception(failure);
    }
}

void VirtualTime::Scheduler::runMainEntry(std::int64_t due, Entry &entry) {
    if (entry.timer) {
        if (entry.timer->stopped) {
            return;
        }
        // Missed firings are not made up, as on the real loop: the next one
        // is the first multiple of the interval after now.
        const std::int64_t periods = (now() - due) / entry.interval + 1;
        Entry next;
        next.lane = entry.lane;
        next.timer = entry.timer;
        next.fire = entry.fire;
        next.interval = entry.interval;
        next.modes = entry.modes;
        schedule(periods > neverNanoseconds / entry.interval
                     ? neverNanoseconds
                     : addSaturating(due, periods * entry.interval),
                 std::move(next));
        LaneTurn turn(*entry.lane);
        (*entry.fire)();
        return;
    }
    if (entry.item && !entry.item->begin(entry.work)) {
        return;
    }
    LaneTurn turn(*entry.lane);
    entry.work();
}

bool VirtualTime::Scheduler::block(const void *on, std::int64_t deadline,
                                   const std::function<bool()> &ready) {
    if (onDrivingThread()) {
        // A wait of the test itself lets main-loop items run meanwhile, and
        // such an item may wait too, on this same stack: it could not return
        // before the inner wait did, so it may not reach beyond the outer one.
        if (!drivingDeadlines_.empty() && deadline > drivingDeadlines_.back()) {
            throw std::logic_error("simulated wait on the main thread reaches beyond the wait of "
                                   "the test it runs inside");
        }
        drivingDeadlines_.push_back(deadline);
        struct Nested {
            std::vector<std::int64_t> &deadlines;
            ~Nested() { deadlines.pop_back(); }
        } nested{drivingDeadlines_};
        while (true) {
            {
                std::lock_guard lock(baton_->mutex);
                if (ready()) {
                    return true;
                }
            }
            if (deadline <= now()) {
                return false;
            }
            if (!runOne(deadline)) {
                if (deadline == neverNanoseconds) {
                    throw std::logic_error(
                        "simulated wait without a deadline, and nothing is left that could end it");
                }
                moveClockTo(deadline);
            }
        }
    }
    Lane *lane = const_cast<Lane *>(currentQueueLane);
    if (lane == nullptr) {
        throw std::logic_error("simulated wait on a thread that is not the virtual time's");
    }
    // Held here, not read through the scheduler: a thread still blocked when
    // the virtual time ends keeps waiting on it.
    const std::shared_ptr<Baton> baton = baton_;
    std::unique_lock lock(baton->mutex);
    while (true) {
        if (ready()) {
            return true;
        }
        if (deadline <= now()) {
            return false;
        }
        // The turn goes back to the driving thread until the driver resumes
        // this thread: when `on` is signalled, or at the deadline (never, for
        // an infinite one).
        Waiter waiter{lane, on, Key{deadline, nextSequence_++}};
        waiters_.push_back(&waiter);
        baton->holder = nullptr;
        baton->driverWake.notify_all();
        lane->wake.wait(lock, [&] { return baton->holder == lane; });
    }
}

void VirtualTime::Scheduler::wakeWaitersOn(const void *on) {
    for (Waiter *waiter : waiters_) {
        if (waiter->on == on) {
            waiter->wake = std::min(waiter->wake, Key{now(), nextSequence_++});
        }
    }
}

std::size_t VirtualTime::Scheduler::pendingCount() const {
    std::lock_guard lock(baton_->mutex);
    std::size_t count = 0;
    for (const auto &[key, entry] : entries_) {
        const bool cancelled = entry.item && !entry.item->isPending();
        const bool stopped = entry.timer && entry.timer->stopped;
        count += (cancelled || stopped) ? 0 : 1;
    }
    return count;
}

VirtualTime::VirtualTime() : VirtualTime(Start{}) {}
VirtualTime::VirtualTime(const Start &start) : scheduler_(std::make_unique<Scheduler>(start)) {}
VirtualTime::~VirtualTime() = default;

Clock &VirtualTime::clock() { return *scheduler_->clock; }
MainLoop &VirtualTime::mainLoop() { return *scheduler_->mainLoop; }
Queues &VirtualTime::queues() { return *scheduler_->queues; }

double VirtualTime::now() const { return static_cast<double>(scheduler_->now()) / 1e9; }
std::int64_t VirtualTime::nowNanoseconds() const { return scheduler_->now(); }

namespace {

// A moment the clock can reach: "never" cannot be, or the clock would be
// stuck there with everything scheduled after it due at once.
std::int64_t reachable(std::int64_t target, const char *what) {
    if (target >= neverNanoseconds) {
        throw std::invalid_argument(std::string(what) + ": beyond the range of the virtual clock");
    }
    return target;
}

} // namespace

void VirtualTime::advance(double seconds) {
    if (!(seconds >= 0)) {
        throw std::invalid_argument("VirtualTime::advance: time only moves forward");
    }
    scheduler_->runUntil(reachable(addSaturating(scheduler_->now(), delayNanoseconds(seconds)),
                                   "VirtualTime::advance"));
}

void VirtualTime::advanceTo(double monotonic) {
    const std::int64_t target = instantNanoseconds(monotonic);
    if (std::isnan(monotonic) || target < scheduler_->now()) {
        throw std::invalid_argument("VirtualTime::advanceTo: time only moves forward");
    }
    scheduler_->runUntil(reachable(target, "VirtualTime::advanceTo"));
}

void VirtualTime::runUntilIdle() { scheduler_->runUntil(scheduler_->now()); }

std::string VirtualTime::currentLabel() const {
    if (currentQueueLane != nullptr) {
        return currentQueueLane->label;
    }
    return scheduler_->onDrivingThread() ? "main" : "";
}

void VirtualTime::setWall(double unixSeconds) { scheduler_->wallAnchor = unixSeconds - now(); }

void VirtualTime::setTimeZone(std::string name) {
    std::lock_guard lock(scheduler_->timeZoneMutex);
    scheduler_->timeZone = std::move(name);
}

void VirtualTime::setUptimeOffset(double seconds) { scheduler_->uptimeOffset = seconds; }
void VirtualTime::setContinuousOffset(double seconds) { scheduler_->continuousOffset = seconds; }

std::shared_ptr<Gate> VirtualTime::gate(std::string_view name) {
    std::lock_guard lock(scheduler_->gatesMutex);
    const auto found = scheduler_->gates.find(name);
    if (found != scheduler_->gates.end()) {
        return found->second;
    }
    auto made = std::make_shared<SimGate>(*scheduler_, std::string(name));
    scheduler_->gates.emplace(std::string(name), made);
    return made;
}

std::size_t VirtualTime::pendingCount() const { return scheduler_->pendingCount(); }

} // namespace moorlane::platform::sim
