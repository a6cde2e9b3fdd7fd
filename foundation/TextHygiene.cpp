#include "foundation/TextHygiene.h"

#include "foundation/ByteWords.h"
#include "foundation/Unicode.h"

#include <cstdint>
#include <cstdio>

namespace moorlane {

namespace {

constexpr char32_t zeroWidthNonJoiner = U'\u200C';
constexpr char32_t zeroWidthJoiner = U'\u200D';

// Repairs invalid sequences and drops the scalars `drop` selects, returning
// the text itself when neither is needed.
template <class Drop> std::string filtered(std::string text, Drop drop) {
    if (!unicode::isValidUtf8(text)) {
        text = unicode::repairUtf8(text);
    }
    const std::string_view view(text);
    std::size_t pos = 0;
    std::size_t firstDropped = std::string::npos;
    while (pos < view.size()) {
        const std::size_t start = pos;
        char32_t scalar = 0;
        unicode::decodeScalar(view, pos, scalar);
        if (drop(scalar)) {
            firstDropped = start;
            break;
        }
    }
    if (firstDropped == std::string::npos) {
        return text;
    }
    std::string out(view.substr(0, firstDropped));
    out.reserve(view.size());
    pos = firstDropped;
    while (pos < view.size()) {
        const std::size_t start = pos;
        char32_t scalar = 0;
        unicode::decodeScalar(view, pos, scalar);
        if (!drop(scalar)) {
            out.append(view.substr(start, pos - start));
        }
    }
    return out;
}

} // namespace

bool TextHygiene::isUnwanted(char32_t scalar) {
    if (scalar < 0x20) {
        return true;
    }
    if (scalar >= 0x7F && scalar <= 0x9F) {
        return true;
    }
    if (scalar < 0xAD) {
        return false;
    }
    if (scalar == U'\u2028' || scalar == U'\u2029') {
        return true;
    }
    return unicode::isFormat(scalar);
}

bool TextHygiene::isPrintableAscii(std::string_view text) {
    // On plain bytes, eight at a time: names are checked often, a document may hold tens of
    // thousands, and most are short ASCII.
    return !anyByteFlagged(
        text,
        [](std::uint64_t word) {
            // A high bit flags a byte of 0x80 or more. In a word without one, subtracting 0x20
            // sets the high bit of the lowest byte below it, and adding 1 that of a 0x7F (DEL);
            // in a word of printable bytes neither borrows nor carries, so that it is never
            // flagged.
            return ((word | ((word - byteWord(0x20)) & ~word) | (word + byteWord(1))) &
                    byteWord(0x80)) != 0;
        },
        [](unsigned char byte) { return byte < 0x20 || byte > 0x7E; });
}

std::string TextHygiene::clean(std::string text) {
    if (isPrintableAscii(text)) {
        return text;
    }
    return filtered(std::move(text), isUnwanted);
}

std::string TextHygiene::clipped(std::string text, std::int64_t maxBytes) {
    if (maxBytes <= 0) {
        text.clear();
        return text;
    }
    if (!unicode::isValidUtf8(text)) {
        text = unicode::repairUtf8(text);
    }
    if (static_cast<std::uint64_t>(maxBytes) >= text.size()) {
        return text;
    }
    text.resize(unicode::clippedToBytes(text, static_cast<std::size_t>(maxBytes)).size());
    return text;
}

std::string TextHygiene::limited(std::string text) {
    return clipped(clean(std::move(text)), maxNameBytes);
}

std::string TextHygiene::display(std::string text) {
    if (!isPrintableAscii(text)) {
        text = filtered(std::move(text), [](char32_t scalar) {
            return scalar != zeroWidthNonJoiner && scalar != zeroWidthJoiner && isUnwanted(scalar);
        });
    }
    return clipped(std::move(text), maxNameBytes);
}

std::string TextHygiene::visible(std::string text) {
    if (isPrintableAscii(text)) {
        return text;
    }
    const bool valid = unicode::isValidUtf8(text);
    std::size_t position = 0;
    char32_t scalar = 0;
    if (valid) {
        bool unwanted = false;
        while (!unwanted && unicode::decodeScalar(text, position, scalar)) {
            unwanted = isUnwanted(scalar);
        }
        if (!unwanted) {
            return text;
        }
        position = 0;
    }
    std::string result;
    result.reserve(text.size() + 16);
    while (unicode::decodeScalar(text, position, scalar)) {
        if (!isUnwanted(scalar)) {
            unicode::appendUtf8(result, scalar);
            continue;
        }
        char escape[16];
        const int length =
            std::snprintf(escape, sizeof escape, scalar < 0x10000 ? "\\u%04x" : "\\u{%x}",
                          static_cast<unsigned>(scalar));
        result.append(escape, static_cast<std::size_t>(length));
    }
    return result;
}

} // namespace moorlane
