// The value a shared_ptr holds, made this holder's own for a change: a copy when other holders
// share it, a new value when there is none. For values whose copies share one object until one
// of them is changed (PresetList, TextMap).
//
//     Storage &storage = ownedForChange(storage_);   // storage_: std::shared_ptr<Storage>
#pragma once

#include <atomic>
#include <memory>

namespace moorlane {

template <class T> T &ownedForChange(std::shared_ptr<T> &shared) {
    if (!shared) {
        shared = std::make_shared<T>();
    } else if (shared.use_count() > 1) {
        shared = std::make_shared<T>(*shared);
    } else {
        // The count is read relaxed: what a holder on another thread read before it let go of
        // the value happens before this one changes it.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *shared;
}

} // namespace moorlane
