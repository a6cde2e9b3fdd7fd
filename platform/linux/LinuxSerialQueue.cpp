#include "platform/linux/LinuxSerialQueue.h"

#include "platform/runtime/Nanoseconds.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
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
    struct Task {
        std::function<void()> work;
        std::shared_ptr<WorkItem::State> item;
    };
    struct Delayed {
        std::int64_t due;
        std::uint64_t sequence;
        Task task;
    };
    struct Later {
        bool operator()(const Delayed &a, const Delayed &b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    explicit State(std::string label) : label(std::move(label)) {}

    const std::string label;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task> ready;
    std::vector<Delayed> delayed; // a heap, the earliest first
    std::uint64_t nextSequence = 0;
    bool stopping = false;

    static thread_local const State *current;

    void enqueue(Task task) {
        {
            std::lock_guard lock(mutex);
            ready.push_back(std::move(task));
        }
        changed.notify_one();
    }

    void enqueueAfter(std::int64_t delay, Task task) {
        {
            std::lock_guard lock(mutex);
            delayed.push_back(Delayed{addSaturating(steadyNanoseconds(), delay), nextSequence++,
                                      std::move(task)});
            std::push_heap(delayed.begin(), delayed.end(), Later{});
        }
        changed.notify_one();
    }

    void serve() {
        current = this;
        std::unique_lock lock(mutex);
        while (true) {
            const std::int64_t now = steadyNanoseconds();
            while (!delayed.empty() && delayed.front().due <= now) {
                std::pop_heap(delayed.begin(), delayed.end(), Later{});
                ready.push_back(std::move(delayed.back().task));
                delayed.pop_back();
            }
            if (stopping) {
                return;
            }
            if (ready.empty()) {
                if (delayed.empty() || delayed.front().due == neverNanoseconds) {
                    changed.wait(lock);
                } else {
                    changed.wait_until(lock, SteadyClock::time_point(
                                                 std::chrono::nanoseconds(delayed.front().due)));
                }
                continue;
            }
            Task task = std::move(ready.front());
            ready.pop_front();
            lock.unlock();
            if (!task.item || task.item->begin()) {
                task.work();
            }
            task = Task{};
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
    state_->enqueue(State::Task{std::move(work), nullptr});
}

WorkItem LinuxSerialQueue::asyncAfter(double seconds, std::function<void()> work) {
    auto item = std::make_shared<WorkItem::State>();
    state_->enqueueAfter(delayNanoseconds(seconds), State::Task{std::move(work), item});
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
