// Byte-level UTF-8 checks for the JSON reader, writer and scanner, which validate text in the
// same pass that reads it instead of a separate pass per string.
#pragma once

#include "foundation/Unicode.h"

#include <cstddef>
#include <cstdint>

namespace moorlane::internal {

// The well-formed sequences of the Unicode standard (no overlong forms, no encoded surrogates,
// nothing above U+10FFFF). For a sequence starting at `p` (a byte of 0x80 or more, p < end):
// its length when it is well formed, otherwise 0 and the length of its longest well-formed
// prefix in `prefix` (at least 1), which is the part one replacement character stands for.
inline std::size_t utf8SequenceLength(const unsigned char *p, const unsigned char *end,
                                      std::size_t *prefix = nullptr, char32_t *scalar = nullptr) {
    const unicode::Decoded decoded = unicode::decodeAt(p, static_cast<std::size_t>(end - p));
    if (!decoded.valid) {
        if (prefix) {
            *prefix = decoded.length;
        }
        return 0;
    }
    if (scalar) {
        *scalar = decoded.scalar;
    }
    return decoded.length;
}

// Whether any of the eight bytes in `word` is below 0x20, a double quote, a backslash or 0x80
// and above: the bytes a JSON string cannot pass through unchecked.
inline bool hasStringSpecial(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t below20 = (word - ones * 0x20) & ~word & highs;
    return (word & highs) | below20 | hasZero(word ^ (ones * '"')) | hasZero(word ^ (ones * '\\'));
}

} // namespace moorlane::internal
