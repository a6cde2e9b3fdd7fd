/*
 * Keeps a running sum of bytes allocated and freed, with its highest value, in process-wide
 * atomics that during() resets, switches on and reads back. The sum is fed by sanitizer hooks or
 * by the global operator new and delete at the end, whichever the build selects. Both feeds go
 * through allocated() and freed(), which leave the sum alone while counting is off. Calls to
 * during() share these counters, so they must neither nest nor overlap.
 */
#include "tests/weather/AllocationPeak.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOORLANE_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MOORLANE_SANITIZER_HOOKS 1
#endif
#endif

#ifdef MOORLANE_SANITIZER_HOOKS
// The sanitizers' runtime has these; not every compiler ships the header that declares them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *,
                                                                  std::size_t),
                                                         void (*)(const volatile void *));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void *);
#else
#include <malloc.h>
#endif

namespace moorlane::AllocationPeak {
namespace internal {

std::atomic<bool> counting{false};
// Drops below zero when the measured code frees blocks that existed before it began, which is why
// the sum is signed.
std::atomic<long long> current{0};
std::atomic<long long> highest{0};

void allocated(std::size_t bytes) {
    if (!counting.load(std::memory_order_relaxed)) {
        return;
    }
    const long long now =
        current.fetch_add(static_cast<long long>(bytes)) + static_cast<long long>(bytes);
    long long seen = highest.load();
    // A failed exchange reloads seen, so the test repeats against the newer peak: with now at 150
    // and seen at 100, another thread's 200 ends the loop and stays.
    while (now > seen && !highest.compare_exchange_weak(seen, now)) {
    }
}

void freed(std::size_t bytes) {
    if (counting.load(std::memory_order_relaxed)) {
        current.fetch_sub(static_cast<long long>(bytes));
    }
}

#ifdef MOORLANE_SANITIZER_HOOKS
void mallocHook(const volatile void *, std::size_t bytes) { allocated(bytes); }
void freeHook(const volatile void *pointer) {
    if (pointer != nullptr) {
        freed(__sanitizer_get_allocated_size(pointer));
    }
}
#endif

} // namespace internal

std::size_t during(const std::function<void()> &code) {
#ifdef MOORLANE_SANITIZER_HOOKS
    // Hooks cannot be taken back, so they are installed once and count only while asked.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(internal::mallocHook, internal::freeHook) != 0;
    if (!installed) {
        std::abort();
    }
#endif
    internal::current = 0;
    internal::highest = 0;
    internal::counting = true;
    code();
    internal::counting = false;
    // Allocating 100 bytes, freeing them and then allocating 60 gives 100, not 160.
    return static_cast<std::size_t>(internal::highest.load());
}

} // namespace moorlane::AllocationPeak

#ifndef MOORLANE_SANITIZER_HOOKS
// Without a sanitizer's allocator the count is kept here. Sizes are what malloc reserved, so a
// block is counted the same when it is freed.
void *operator new(std::size_t bytes) {
    // malloc(0) may return null, which the next test would take for exhausted memory.
    void *pointer = std::malloc(bytes == 0 ? 1 : bytes);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    moorlane::AllocationPeak::internal::allocated(malloc_usable_size(pointer));
    return pointer;
}
void *operator new[](std::size_t bytes) { return operator new(bytes); }
void operator delete(void *pointer) noexcept {
    if (pointer != nullptr) {
        // The size has to be read before free, while the block still exists.
        moorlane::AllocationPeak::internal::freed(malloc_usable_size(pointer));
        std::free(pointer);
    }
}
void operator delete[](void *pointer) noexcept { operator delete(pointer); }
void operator delete(void *pointer, std::size_t) noexcept { operator delete(pointer); }
void operator delete[](void *pointer, std::size_t) noexcept { operator delete(pointer); }
#endif
