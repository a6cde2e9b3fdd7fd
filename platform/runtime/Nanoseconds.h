// Seconds as the schedulers count them: whole nanoseconds in 64 bits, with
// the outside's doubles converted once, range-checked, so that no NaN or
// infinity reaches an integer conversion.
//
//     std::int64_t delay = delayNanoseconds(seconds);   // NaN, -1 -> 0; inf -> neverNanoseconds
//     std::int64_t due = addSaturating(now, delay);
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace moorlane::platform {

// A moment that never comes: what an infinite delay is due at.
inline constexpr std::int64_t neverNanoseconds = std::numeric_limits<std::int64_t>::max();

// NaN and negatives give 0; delays beyond about 285 years (infinity
// included) give neverNanoseconds.
inline std::int64_t delayNanoseconds(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    if (seconds >= 9.0e9) {
        return neverNanoseconds;
    }
    return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

// a + b, held at neverNanoseconds rather than overflowing; b is not negative.
inline std::int64_t addSaturating(std::int64_t a, std::int64_t b) {
    return a > neverNanoseconds - b ? neverNanoseconds : a + b;
}

} // namespace moorlane::platform
