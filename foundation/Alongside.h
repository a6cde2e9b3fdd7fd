// Two independent pieces of work on two processors: `first` on a thread of its own while the
// calling thread runs `second`.
//
//     alongside(apart, [&] { settings.validateTabs(); }, [&] { proof = measure(settings); });
//
// Both always run to their end. What they throw is rethrown once both have ended, `first`'s
// before `second`'s: the error the two would give one after the other, as long as `second` has no
// effect that outlives a failure of `first` (it only computes what the caller then drops). With
// `apart` false, or when no thread can be started, they simply run one after the other.
#pragma once

#include <exception>
#include <future>
#include <system_error>

namespace moorlane {

template <class First, class Second> void alongside(bool apart, First &&first, Second &&second) {
    // `first` is waited for on every path, so it may be taken by reference.
    std::future<void> firstDone;
    if (apart) {
        try {
            firstDone = std::async(std::launch::async, [&first] { first(); });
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
