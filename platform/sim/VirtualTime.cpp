#include "platform/sim/VirtualTime.h"

#include "platform/runtime/Nanoseconds.h"

#include <poll.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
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

// One main loop or one serial queue: runs one item at a time.
struct Lane {
    bool busy = false;
};

} // namespace

class VirtualTime::Scheduler {
  public:
    struct Entry {
        Lane *lane = nullptr;
        std::function<void()> work;
        std::shared_ptr<WorkItem::State> item;
        std::shared_ptr<Timer::State> timer;
        std::shared_ptr<std::function<void()>> fire;
        std::int64_t interval = 0;
    };
    using Key = std::pair<std::int64_t, std::uint64_t>; // due, submission

    explicit Scheduler(const Start &start);
    ~Scheduler();

    std::int64_t now() const { return now_.load(); }

    void schedule(std::int64_t due, Entry entry) {
        std::lock_guard lock(mutex_);
        entries_.emplace(Key{due, nextSequence_++}, std::move(entry));
    }

    // Runs one piece of work due by `limit` whose lane is free: a readable
    // descriptor of the main loop first, else the earliest entry. False when
    // there is none.
    bool runOne(std::int64_t limit);
    void runUntil(std::int64_t limit) {
        while (runOne(limit)) {
        }
        std::int64_t current = now_.load();
        while (current < limit && !now_.compare_exchange_weak(current, limit)) {
        }
    }
    // Runs the entries of one lane that are due now, in order.
    void drainLane(Lane &lane);
    void runOnLane(Lane &lane, const std::function<void()> &work);

    bool onDrivingThread() const { return std::this_thread::get_id() == drivingThread_; }
    const Lane *innermostLane() const { return running_.empty() ? nullptr : running_.back(); }

    std::size_t pendingCount() const;

    // Descriptors watched by the simulated main loop.
    std::uint64_t watch(int fd, std::function<void()> readable) {
        const std::uint64_t id = nextWatchId_++;
        watches_.emplace(id,
                         Watch{fd, std::make_shared<std::function<void()>>(std::move(readable))});
        return id;
    }
    void unwatch(std::uint64_t id) { watches_.erase(id); }

    mutable std::mutex mutex_;

    // Clock settings, read by the simulated clock.
    std::atomic<double> wallAnchor{0}; // wall = anchor + monotonic
    std::atomic<double> uptimeOffset{0};
    std::atomic<double> continuousOffset{0};
    std::string timeZone;
    mutable std::mutex timeZoneMutex;

    Lane mainLane;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<MainLoop> mainLoop;
    std::unique_ptr<Queues> queues;

  private:
    struct Watch {
        int fd;
        std::shared_ptr<std::function<void()>> readable;
    };

    bool runReadable();
    void runEntry(std::int64_t due, Entry &entry);

    std::atomic<std::int64_t> now_;
    std::map<Key, Entry> entries_; // guarded by mutex_
    std::uint64_t nextSequence_ = 0;
    std::map<std::uint64_t, Watch> watches_;
    std::uint64_t nextWatchId_ = 1;
    std::vector<Lane *> running_;
    const std::thread::id drivingThread_ = std::this_thread::get_id();
};

namespace {

// Marks a lane busy and on top of the running stack for one item.
class LaneTurn {
  public:
    LaneTurn(Lane &lane, std::vector<Lane *> &running) : lane_(lane), running_(running) {
        lane_.busy = true;
        running_.push_back(&lane_);
    }
    ~LaneTurn() {
        running_.pop_back();
        lane_.busy = false;
    }
    LaneTurn(const LaneTurn &) = delete;
    LaneTurn &operator=(const LaneTurn &) = delete;

  private:
    Lane &lane_;
    std::vector<Lane *> &running_;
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

    void post(std::function<void()> work) override {
        VirtualTime::Scheduler::Entry entry;
        entry.lane = &scheduler_.mainLane;
        entry.work = std::move(work);
        scheduler_.schedule(scheduler_.now(), std::move(entry));
    }
    WorkItem postAfter(double seconds, std::function<void()> work) override {
        return postAtNanoseconds(addSaturating(scheduler_.now(), delayNanoseconds(seconds)),
                                 std::move(work));
    }
    WorkItem postAt(double monotonicDeadline, std::function<void()> work) override {
        return postAtNanoseconds(instantNanoseconds(monotonicDeadline), std::move(work));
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
    bool isMainThread() const override {
        if (!scheduler_.onDrivingThread()) {
            return false;
        }
        const Lane *lane = scheduler_.innermostLane();
        return lane == nullptr || lane == &scheduler_.mainLane;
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
    WorkItem postAtNanoseconds(std::int64_t due, std::function<void()> work) {
        auto item = std::make_shared<WorkItem::State>();
        VirtualTime::Scheduler::Entry entry;
        entry.lane = &scheduler_.mainLane;
        entry.work = std::move(work);
        entry.item = item;
        // A deadline in the past queues behind the work already due.
        scheduler_.schedule(std::max(due, scheduler_.now()), std::move(entry));
        return WorkItem(item);
    }

    VirtualTime::Scheduler &scheduler_;
    std::atomic<bool> quitRequested_{false};
    std::atomic<int> quitStatus_{0};
};

class SimSerialQueue final : public SerialQueue {
  public:
    SimSerialQueue(VirtualTime::Scheduler &scheduler, std::string label)
        : scheduler_(scheduler), label_(std::move(label)) {}

    void async(std::function<void()> work) override {
        VirtualTime::Scheduler::Entry entry;
        entry.lane = &lane_;
        entry.work = std::move(work);
        scheduler_.schedule(scheduler_.now(), std::move(entry));
    }
    WorkItem asyncAfter(double seconds, std::function<void()> work) override {
        auto item = std::make_shared<WorkItem::State>();
        VirtualTime::Scheduler::Entry entry;
        entry.lane = &lane_;
        entry.work = std::move(work);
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
        if (lane_.busy) {
            // The queue's item is blocked further down this very stack; a real
            // caller would wait for it, which one driving thread cannot do.
            throw std::logic_error("simulated queue " + label_ +
                                   ": sync while one of its items is blocked");
        }
        // A real serial queue runs what was queued before the sync first.
        scheduler_.drainLane(lane_);
        scheduler_.runOnLane(lane_, work);
    }
    bool isCurrent() const override {
        return scheduler_.onDrivingThread() && scheduler_.innermostLane() == &lane_;
    }
    const std::string &label() const override { return label_; }

  private:
    VirtualTime::Scheduler &scheduler_;
    const std::string label_;
    Lane lane_;
};

class SimSemaphore final : public Semaphore {
  public:
    explicit SimSemaphore(VirtualTime::Scheduler &scheduler) : scheduler_(scheduler) {}

    void signal() override {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    bool wait(double monotonicDeadline) override {
        const std::int64_t deadline = instantNanoseconds(monotonicDeadline);
        while (true) {
            if (take()) {
                return true;
            }
            if (deadline <= scheduler_.now()) {
                return false;
            }
            if (!scheduler_.runOne(deadline)) {
                if (deadline == neverNanoseconds) {
                    throw std::logic_error(
                        "simulated semaphore: waits without a deadline and nothing can signal it");
                }
                scheduler_.runUntil(deadline);
            }
        }
    }

  private:
    bool take() {
        std::lock_guard lock(mutex_);
        if (count_ == 0) {
            return false;
        }
        --count_;
        return true;
    }

    VirtualTime::Scheduler &scheduler_;
    std::mutex mutex_;
    std::uint64_t count_ = 0;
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
    std::unique_ptr<Semaphore> semaphore() override {
        return std::make_unique<SimSemaphore>(scheduler_);
    }

  private:
    VirtualTime::Scheduler &scheduler_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<SerialQueue>> serials_;
};

} // namespace

VirtualTime::Scheduler::Scheduler(const Start &start)
    : timeZone(start.timeZone), now_(instantNanoseconds(start.monotonic)) {
    wallAnchor = start.wall - static_cast<double>(now_.load()) / 1e9;
    clock = std::make_unique<SimClock>(*this);
    mainLoop = std::make_unique<SimMainLoop>(*this);
    queues = std::make_unique<SimQueues>(*this);
}

VirtualTime::Scheduler::~Scheduler() = default;

bool VirtualTime::Scheduler::runReadable() {
    if (mainLane.busy || watches_.empty()) {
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
        LaneTurn turn(mainLane, running_);
        (*readable)();
        return true;
    }
    return false;
}

bool VirtualTime::Scheduler::runOne(std::int64_t limit) {
    if (!onDrivingThread()) {
        throw std::logic_error("virtual time is driven from the thread that made it");
    }
    if (runReadable()) {
        return true;
    }
    Key key;
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.begin();
        while (found != entries_.end() && found->first.first <= limit && found->second.lane->busy) {
            ++found;
        }
        if (found == entries_.end() || found->first.first > limit) {
            return false;
        }
        key = found->first;
        entry = std::move(found->second);
        entries_.erase(found);
    }
    std::int64_t current = now_.load();
    while (current < key.first && !now_.compare_exchange_weak(current, key.first)) {
    }
    runEntry(key.first, entry);
    return true;
}

void VirtualTime::Scheduler::runEntry(std::int64_t due, Entry &entry) {
    if (entry.timer) {
        if (entry.timer->stopped) {
            return;
        }
        Entry next;
        next.lane = entry.lane;
        next.timer = entry.timer;
        next.fire = entry.fire;
        next.interval = entry.interval;
        schedule(addSaturating(due, entry.interval), std::move(next));
        LaneTurn turn(*entry.lane, running_);
        (*entry.fire)();
        return;
    }
    if (entry.item && !entry.item->begin()) {
        return;
    }
    LaneTurn turn(*entry.lane, running_);
    entry.work();
}

void VirtualTime::Scheduler::drainLane(Lane &lane) {
    while (true) {
        Key key;
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            auto found = entries_.begin();
            while (found != entries_.end() && found->first.first <= now_.load() &&
                   found->second.lane != &lane) {
                ++found;
            }
            if (found == entries_.end() || found->first.first > now_.load()) {
                return;
            }
            key = found->first;
            entry = std::move(found->second);
            entries_.erase(found);
        }
        runEntry(key.first, entry);
    }
}

void VirtualTime::Scheduler::runOnLane(Lane &lane, const std::function<void()> &work) {
    LaneTurn turn(lane, running_);
    work();
}

std::size_t VirtualTime::Scheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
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

void VirtualTime::advance(double seconds) {
    if (!(seconds >= 0)) {
        throw std::invalid_argument("VirtualTime::advance: time only moves forward");
    }
    scheduler_->runUntil(addSaturating(scheduler_->now(), delayNanoseconds(seconds)));
}

void VirtualTime::advanceTo(double monotonic) {
    const std::int64_t target = instantNanoseconds(monotonic);
    if (std::isnan(monotonic) || target < scheduler_->now()) {
        throw std::invalid_argument("VirtualTime::advanceTo: time only moves forward");
    }
    scheduler_->runUntil(target);
}

void VirtualTime::runUntilIdle() { scheduler_->runUntil(scheduler_->now()); }

void VirtualTime::setWall(double unixSeconds) { scheduler_->wallAnchor = unixSeconds - now(); }

void VirtualTime::setTimeZone(std::string name) {
    std::lock_guard lock(scheduler_->timeZoneMutex);
    scheduler_->timeZone = std::move(name);
}

void VirtualTime::setUptimeOffset(double seconds) { scheduler_->uptimeOffset = seconds; }
void VirtualTime::setContinuousOffset(double seconds) { scheduler_->continuousOffset = seconds; }

std::size_t VirtualTime::pendingCount() const { return scheduler_->pendingCount(); }

} // namespace moorlane::platform::sim
