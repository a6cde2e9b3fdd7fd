// Looks for bytes of a kind in a text eight at a time, as names and a document's texts are
// checked by the ten thousand:
//
//     anyByteFlagged(text, [](std::uint64_t word) { return (word & byteWord(0x80)) != 0; },
//                    [](unsigned char byte) { return byte >= 0x80; });
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace moorlane {

// The word whose eight bytes are each `byte`.
constexpr std::uint64_t byteWord(unsigned char byte) { return 0x0101010101010101ULL * byte; }

// Whether some byte of the text is flagged: `byte` tells it of one byte, `word` of eight read as
// one word. `word` must flag each word that holds a flagged byte and no word of unflagged ones,
// so that the last bytes are read as the text's last eight, overlapping the word before them;
// a text shorter than eight is read byte by byte.
template <class Word, class Byte>
bool anyByteFlagged(std::string_view text, const Word &word, const Byte &byte) {
    const std::size_t size = text.size();
    if (size < 8) {
        for (const char c : text) {
            if (byte(static_cast<unsigned char>(c))) {
                return true;
            }
        }
        return false;
    }
    const auto flagged = [&](std::size_t at) {
        std::uint64_t read;
        std::memcpy(&read, text.data() + at, sizeof read);
        return word(read);
    };
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        if (flagged(i)) {
            return true;
        }
    }
    return size % 8 != 0 && flagged(size - 8);
}

} // namespace moorlane
