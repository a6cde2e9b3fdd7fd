#include "platform/runtime/LanePool.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace moorlane::platform {

struct LanePool::State : std::enable_shared_from_this<LanePool::State> {
    State(int threads, int hardCap, MakeLane makeLane)
        : threads(std::max(threads, 1)), hardCap(std::max(hardCap, std::max(threads, 1))),
          makeLane(std::move(makeLane)) {}

    // The task a lane's thread runs now, so that releaseSlot knows whose slot
    // it frees.
    struct Slot {
        const State *pool = nullptr;
        bool released = false;
    };
    static thread_local Slot *current;

    const int threads;
    const int hardCap;
    const MakeLane makeLane;

    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    std::vector<std::shared_ptr<SerialQueue>> lanes;
    std::vector<bool> laneBusy;
    int counted = 0; // running tasks that count against `threads`
    int running = 0; // lanes busy, released tasks included
    bool stopping = false;

    // Starts a lane for each queued task that may run now. Under `mutex`.
    // Lanes are made (and their threads started) here, once each.
    std::vector<std::pair<std::shared_ptr<SerialQueue>, std::size_t>> startable() {
        std::vector<std::pair<std::shared_ptr<SerialQueue>, std::size_t>> started;
        std::size_t waiting = tasks.size();
        while (!stopping && waiting > 0 && counted < threads && running < hardCap) {
            std::size_t lane = 0;
            while (lane < laneBusy.size() && laneBusy[lane]) {
                ++lane;
            }
            if (lane == lanes.size()) {
                lanes.push_back(makeLane());
                laneBusy.push_back(false);
            }
            laneBusy[lane] = true;
            ++counted;
            ++running;
            --waiting;
            started.emplace_back(lanes[lane], lane);
        }
        return started;
    }

    // Outside `mutex`: a simulated lane may run the item at once.
    void dispatch(std::vector<std::pair<std::shared_ptr<SerialQueue>, std::size_t>> started) {
        for (auto &[queue, lane] : started) {
            queue->async([weak = weak_from_this(), lane = lane] {
                if (const auto state = weak.lock()) {
                    state->runOne(lane);
                }
            });
        }
    }

    // One item of lane `lane`: the oldest queued task, then the lane is free
    // again and what waited for a slot starts.
    void runOne(std::size_t lane) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex);
            if (!tasks.empty() && !stopping) {
                task = std::move(tasks.front());
                tasks.pop_front();
            }
        }
        Slot slot{this, false};
        if (task) {
            Slot *const outer = std::exchange(current, &slot);
            try {
                task();
            } catch (...) {
                current = outer;
                finish(lane, slot);
                throw;
            }
            current = outer;
            // What the task captured goes before its slot is given back.
            task = nullptr;
        }
        finish(lane, slot);
    }

    void finish(std::size_t lane, const Slot &slot) {
        std::vector<std::pair<std::shared_ptr<SerialQueue>, std::size_t>> started;
        {
            std::lock_guard lock(mutex);
            if (!slot.released) {
                --counted;
            }
            --running;
            laneBusy[lane] = false;
            started = startable();
        }
        dispatch(std::move(started));
    }

    void release() {
        Slot *const slot = current;
        if (slot == nullptr || slot->pool != this || slot->released) {
            return;
        }
        std::vector<std::pair<std::shared_ptr<SerialQueue>, std::size_t>> started;
        {
            std::lock_guard lock(mutex);
            slot->released = true;
            --counted;
            started = startable();
        }
        dispatch(std::move(started));
    }
};

thread_local LanePool::State::Slot *LanePool::State::current = nullptr;

LanePool::LanePool(int threads, int hardCap, MakeLane makeLane)
    : state_(std::make_shared<State>(threads, hardCap, std::move(makeLane))) {}

LanePool::~LanePool() {
    std::vector<std::shared_ptr<SerialQueue>> lanes;
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped = std::move(state_->tasks);
        lanes = std::move(state_->lanes);
    }
    // The lanes end here (their queued items dropped), outside the lock: a
    // task still running may be finishing and take it.
}

void LanePool::submit(std::function<void()> task) {
    std::vector<std::pair<std::shared_ptr<SerialQueue>, std::size_t>> started;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) {
            return;
        }
        state_->tasks.push_back(std::move(task));
        started = state_->startable();
    }
    state_->dispatch(std::move(started));
}

void LanePool::releaseSlot() { state_->release(); }

} // namespace moorlane::platform
