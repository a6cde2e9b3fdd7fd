#include "platform/linux/LinuxSerialQueue.h"

#include "platform/runtime/Nanoseconds.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

namespace moorlane::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               SteadyClock::now().time_since_epoch())
        .count();
}

} // namespace

struct LinuxSerialQueue::State {
    // Immediate and delayed items in one order, by due time and then by
    // submission: an item already due never overtakes one submitted before
    // it (asyncAfter(0), then async, run in that order), which is what lets
    // syncIfNeeded wait for everything queued before it.
    struct Entry {
        std::int64_t due;
        std::uint64_t sequence;
        // One of the two: plain work, or the shared state of a WorkItem.
        std::function<void()> work;
        std::shared_ptr<WorkItem::State> item;
    };
    struct Later {
        bool operator()(const Entry &a, const Entry &b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    explicit State(std::string label) : label(std::move(label)) {}

    const std::string label;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Entry> heap; // the earliest first
    std::uint64_t nextSequence = 0;
    bool stopping = false;

    static thread_local const State *current;

    void enqueue(std::int64_t delay, std::function<void()> work,
                 std::shared_ptr<WorkItem::State> item) {
        {
            std::lock_guard lock(mutex);
            // The clock is read under the lock, so that due times never run
            // backwards against the submission order.
            heap.push_back(Entry{addSaturating(steadyNanoseconds(), delay), nextSequence++,
                                 std::move(work), std::move(item)});
            std::push_heap(heap.begin(), heap.end(), Later{});
        }
        changed.notify_one();
    }

    void serve() {
        current = this;
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (heap.empty()) {
                changed.wait(lock);
                continue;
            }
            Entry &first = heap.front();
            // A cancelled item has let go of its work already; its place
            // goes now rather than at its due time.
            const bool cancelled = first.item && !first.item->isPending();
            if (!cancelled && first.due > steadyNanoseconds()) {
                if (first.due == neverNanoseconds) {
                    changed.wait(lock);
                } else {
                    changed.wait_until(
                        lock, SteadyClock::time_point(std::chrono::nanoseconds(first.due)));
                }
                continue;
            }
            std::pop_heap(heap.begin(), heap.end(), Later{});
            Entry entry = std::move(heap.back());
            heap.pop_back();
            lock.unlock();
            if (!entry.item || entry.item->begin(entry.work)) {
                entry.work();
            }
            entry = Entry{};
            lock.lock();
        }
    }
};

thread_local const LinuxSerialQueue::State *LinuxSerialQueue::State::current = nullptr;

LinuxSerialQueue::LinuxSerialQueue(std::string label)
    : state_(std::make_shared<State>(std::move(label))) {
    thread_ = std::thread([state = state_] { state->serve(); });
    pthread_setname_np(thread_.native_handle(), state_->label.substr(0, 15).c_str());
}

LinuxSerialQueue::~LinuxSerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_one();
    if (thread_.get_id() == std::this_thread::get_id()) {
        // The thread owns the state too, and ends after the item in progress.
        thread_.detach();
    } else {
        thread_.join();
    }
}

void LinuxSerialQueue::async(std::function<void()> work) {
    state_->enqueue(0, std::move(work), nullptr);
}

WorkItem LinuxSerialQueue::asyncAfter(double seconds, std::function<void()> work) {
    auto item = std::make_shared<WorkItem::State>(std::move(work));
    state_->enqueue(delayNanoseconds(seconds), {}, item);
    return WorkItem(item);
}

void LinuxSerialQueue::syncIfNeeded(const std::function<void()> &work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    async([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool LinuxSerialQueue::isCurrent() const { return State::current == state_.get(); }

const std::string &LinuxSerialQueue::label() const { return state_->label; }

} // namespace moorlane::platform
