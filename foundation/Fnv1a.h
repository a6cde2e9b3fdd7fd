// 64-bit FNV-1a, a fast non-cryptographic hash for hash tables and for
// identifiers derived from short keys. Not for anything an attacker chooses
// to collide; use Sha256 there.
//
//     std::uint64_t h = fnv1a64(std::string_view("dock"));
//     h = fnv1a64(moreBytes, h); // continues over a second piece
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace moorlane {

inline constexpr std::uint64_t fnv1a64OffsetBasis = 14695981039346656037ull;
inline constexpr std::uint64_t fnv1a64Prime = 1099511628211ull;

// The state is unsigned so the multiplication wraps modulo 2^64 as the
// algorithm requires; a signed state would make overflow undefined.
constexpr std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes,
                                std::uint64_t state = fnv1a64OffsetBasis) {
    for (std::uint8_t byte : bytes) {
        state ^= byte;
        state *= fnv1a64Prime;
    }
    return state;
}

constexpr std::uint64_t fnv1a64(std::string_view text, std::uint64_t state = fnv1a64OffsetBasis) {
    for (char c : text) {
        state ^= static_cast<unsigned char>(c);
        state *= fnv1a64Prime;
    }
    return state;
}

} // namespace moorlane
