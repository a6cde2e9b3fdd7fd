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

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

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

// Starts `read` on the menu-reads pool; the getter, called once on the main thread, waits until
// the deadline (monotonic; a past one does not wait) and gives the read's value or `fallback`.
template <class T>
std::function<T()> start(platform::Queues &queues, platform::MainLoop &loop, double deadline,
                         T fallback, std::function<void(const T &)> onReady,
                         std::function<T()> read) {
    auto slot = std::make_shared<ReadSlot<T>>();
    // Each side holds the semaphore: a read that ends after the getter gave up signals safely.
    std::shared_ptr<platform::Semaphore> done = queues.semaphore();
    queues.pool(poolLabel, poolThreads, poolHardCap)
        ->submit([slot, done, &loop, onReady = std::move(onReady), read = std::move(read)] {
            T value = read();
            slot->store(value);
            done->signal();
            if (onReady) {
                loop.post([onReady, value = std::move(value)] { onReady(value); },
                          platform::RunLoopModes::defaultMode |
                              platform::RunLoopModes::eventTracking);
            }
        });
    return [slot, done, deadline, fallback = std::move(fallback)] {
        // The slot decides, not whether the wait timed out.
        done->wait(deadline);
        return slot->take().value_or(fallback);
    };
}

} // namespace MenuReads
} // namespace moorlane
