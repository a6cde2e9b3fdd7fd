// Reads of other applications for a menu being built: each runs on the shared menu-reads pool
// and fills a slot; the menu waits for it until one deadline at most and then takes the value
// or the fallback, so a slow application never holds the menu up for more than a tenth of a
// second. A read that ends later may still tell the caller, on the main loop in the default
// and event-tracking modes, so late entries reach a menu that is open and tracking.
//
//     const double deadline = clock.monotonic() + MenuReads::wait;
//     auto entries = MenuReads::start<Entries>(queues, loop, deadline, Entries::none(),
//                                              onReady, [app] { return read(app); });
//     Entries shown = entries();           // at most until the deadline
#pragma once

#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/Semaphore.h"
#include "platform/runtime/WorkerPool.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace moorlane {

// Shared by one read and its getter; lives as long as either holds it.
template <class T> class ReadSlot {
  public:
    void store(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    std::optional<T> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(value_, std::nullopt);
    }

  private:
    std::mutex mutex_;
    std::optional<T> value_;
};

namespace MenuReads {

inline constexpr const char *poolLabel = "org.moorlane.menu-reads";
inline constexpr int poolThreads = 4;
// Threads in all once hung reads gave their slots up.
inline constexpr int poolHardCap = 8;
// How long a menu waits for its reads.
inline constexpr double wait = 0.1;

namespace internal {

// One getter's side of a read.
template <class T> struct Waiter {
    std::shared_ptr<ReadSlot<T>> slot = std::make_shared<ReadSlot<T>>();
    // Each side holds the semaphore: a read that ends after the getter gave up signals safely.
    std::shared_ptr<platform::Semaphore> done;
    std::function<void(const T &)> onReady;
};

template <class T> void deliver(const Waiter<T> &waiter, const T &value, platform::MainLoop &loop) {
    waiter.slot->store(value);
    waiter.done->signal();
    if (waiter.onReady) {
        loop.post([onReady = waiter.onReady, value] { onReady(value); },
                  platform::RunLoopModes::defaultMode | platform::RunLoopModes::eventTracking);
    }
}

template <class T> std::function<T()> getter(const Waiter<T> &waiter, double deadline, T fallback) {
    return [slot = waiter.slot, done = waiter.done, deadline, fallback = std::move(fallback)] {
        // The slot decides, not whether the wait timed out.
        done->wait(deadline);
        return slot->take().value_or(fallback);
    };
}

} // namespace internal

// Starts `read` on the menu-reads pool; the getter, called once on the main thread, waits until
// the deadline (monotonic; a past one does not wait) and gives the read's value or `fallback`.
template <class T>
std::function<T()> start(platform::Queues &queues, platform::MainLoop &loop, double deadline,
                         T fallback, std::function<void(const T &)> onReady,
                         std::function<T()> read) {
    internal::Waiter<T> waiter{.done = queues.semaphore(), .onReady = std::move(onReady)};
    queues.pool(poolLabel, poolThreads, poolHardCap)
        ->submit(
            [waiter, &loop, read = std::move(read)] { internal::deliver(waiter, read(), loop); });
    return internal::getter(waiter, deadline, std::move(fallback));
}

// Reads of one kind keyed by process: a read for a process that already has one in flight
// joins it instead of taking another worker, so a hung application holds one worker, not all.
template <class T> class SharedReads {
  public:
    std::function<T()> start(platform::Queues &queues, platform::MainLoop &loop, std::int32_t pid,
                             double deadline, T fallback, std::function<void(const T &)> onReady,
                             std::function<T()> read) {
        internal::Waiter<T> waiter{.done = queues.semaphore(), .onReady = std::move(onReady)};
        auto result = internal::getter(waiter, deadline, std::move(fallback));
        std::lock_guard lock(state_->mutex);
        auto [entry, isNew] = state_->inFlight.try_emplace(pid);
        entry->second.push_back(std::move(waiter));
        if (isNew) {
            queues.pool(poolLabel, poolThreads, poolHardCap)
                ->submit([state = state_, pid, &loop, read = std::move(read)] {
                    const T value = read();
                    std::vector<internal::Waiter<T>> joined;
                    {
                        std::lock_guard lock(state->mutex);
                        joined = std::move(state->inFlight[pid]);
                        state->inFlight.erase(pid);
                    }
                    for (const auto &waiter : joined) {
                        internal::deliver(waiter, value, loop);
                    }
                });
        }
        return result;
    }

  private:
    struct State {
        std::mutex mutex;
        std::map<std::int32_t, std::vector<internal::Waiter<T>>> inFlight;
    };
    // Shared with the reads in flight, which may end after this object.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace MenuReads
} // namespace moorlane
