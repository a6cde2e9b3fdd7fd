// Byte-level UTF-8 checks for the JSON reader, writer and scanner, which validate text in the
// same pass that reads it instead of a separate pass per string.
#pragma once

#include <cstddef>
#include <cstdint>

namespace moorlane::internal {

// The well-formed sequences of the Unicode standard (no overlong forms, no encoded surrogates,
// nothing above U+10FFFF). For a sequence starting at `p` (a byte of 0x80 or more, p < end):
// its length when it is well formed, otherwise 0 and the length of its longest well-formed
// prefix in `prefix` (at least 1), which is the part one replacement character stands for.
inline std::size_t utf8SequenceLength(const unsigned char *p, const unsigned char *end,
                                      std::size_t *prefix = nullptr, char32_t *scalar = nullptr) {
    const unsigned char lead = *p;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) {
            low = 0xA0; // below is overlong
        } else if (lead == 0xED) {
            high = 0x9F; // above are the surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) {
            low = 0x90; // below is overlong
        } else if (lead == 0xF4) {
            high = 0x8F; // above is beyond U+10FFFF
        }
    } else {
        if (prefix) {
            *prefix = 1;
        }
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (p + i >= end || p[i] < low || p[i] > high) {
            if (prefix) {
                *prefix = i;
            }
            return 0;
        }
        value = (value << 6) | (p[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    if (scalar) {
        *scalar = value;
    }
    return length;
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
