// Combining hashes of several fields into one, in field order.
#pragma once

#include <cstddef>
#include <functional>

namespace moorlane {

inline void hashCombine(std::size_t &seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class... T> std::size_t hashFields(const T &...fields) {
    std::size_t seed = 0;
    (hashCombine(seed, std::hash<T>{}(fields)), ...);
    return seed;
}

} // namespace moorlane
