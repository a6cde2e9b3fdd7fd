// The most memory this process held allocated at once while a piece of code ran, above what it
// held when the code began: a check that a reader of outside data stays bounded by its input.
//
//     const std::size_t peak = AllocationPeak::during([&] { decodeForecast(body); });
//
// Counted by the sanitizers' allocation hooks in a sanitizer build (their allocator serves
// every malloc and operator new), and by a replaced operator new elsewhere. Allocations of every
// thread count, so the code measured should be the only thing running.
#pragma once

#include <cstddef>
#include <functional>

namespace moorlane::AllocationPeak {

std::size_t during(const std::function<void()> &code);

} // namespace moorlane::AllocationPeak
