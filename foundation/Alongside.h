// Two independent pieces of work on two processors: `first` on a thread of its own while the
// calling thread runs `second`.
//
//     alongside(apart, [&] { settings.validateTabs(); }, [&] { proof = measure(settings); });
//
// Both always run to their end. What they throw is rethrown once both have ended, `first`'s
// before `second`'s: the error the two would give one after the other, as long as `second` has no
// effect that outlives a failure of `first` (it only computes what the caller then drops). With
// `apart` false, while other work of the process runs apart (WorkApart), or when no thread can
// be started, they simply run one after the other. The thread's heap is asked for huge pages
// (ThreadHeap.h): the work that is split is a near-limit document's.
#pragma once

#include "foundation/ThreadHeap.h"

#include <atomic>
#include <exception>
#include <future>
#include <system_error>

namespace moorlane {

// Counts, while it lives, a piece of work that runs on a thread of its own beside the work of the
// calling thread. alongside() starts no thread while one is counted: the work it would split
// then takes turns on the processors with the work already apart instead of finishing sooner.
class WorkApart {
  public:
    WorkApart() { running().fetch_add(1, std::memory_order_relaxed); }
    ~WorkApart() { running().fetch_sub(1, std::memory_order_relaxed); }
    WorkApart(const WorkApart &) = delete;
    WorkApart &operator=(const WorkApart &) = delete;

    static bool any() { return running().load(std::memory_order_relaxed) > 0; }

  private:
    static std::atomic<int> &running() {
        static std::atomic<int> count{0};
        return count;
    }
};

template <class First, class Second> void alongside(bool apart, First &&first, Second &&second) {
    // `first` is waited for on every path, so it may be taken by reference.
    std::future<void> firstDone;
    if (apart && !WorkApart::any()) {
        try {
            firstDone = std::async(std::launch::async, [&first] {
                const WorkApart counted;
                adviseHugePagesForThisThreadsHeap();
                first();
            });
        } catch (const std::system_error &) {
        }
    }
    if (!firstDone.valid()) {
        first();
        second();
        return;
    }
    std::exception_ptr secondFailure;
    try {
        second();
    } catch (...) {
        secondFailure = std::current_exception();
    }
    firstDone.get();
    if (secondFailure) {
        std::rethrow_exception(secondFailure);
    }
}

} // namespace moorlane
