#include "foundation/Base64.h"

#include <array>

namespace moorlane {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t invalid = 0xff;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    for (std::uint8_t i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = i;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> decodeTable = makeDecodeTable();

std::uint8_t sextet(char c) { return decodeTable[static_cast<unsigned char>(c)]; }

} // namespace

std::string Base64::encode(std::span<const std::uint8_t> bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char *out = text.data();
    // Bookmarks and icons make up most of a large settings document, so this loop runs over
    // megabytes: plain pointers, no bounds-checked accessors.
    const std::uint8_t *in = bytes.data();
    const std::uint8_t *const fullEnd = in + bytes.size() / 3 * 3;
    for (; in != fullEnd; in += 3) {
        const std::uint32_t group =
            (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        out[0] = alphabet[(group >> 18) & 0x3f];
        out[1] = alphabet[(group >> 12) & 0x3f];
        out[2] = alphabet[(group >> 6) & 0x3f];
        out[3] = alphabet[group & 0x3f];
        out += 4;
    }
    const std::size_t rest = bytes.size() % 3;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{in[0]} << 16;
        if (rest == 2) {
            group |= std::uint32_t{in[1]} << 8;
        }
        *out++ = alphabet[(group >> 18) & 0x3f];
        *out++ = alphabet[(group >> 12) & 0x3f];
        if (rest == 2) {
            *out++ = alphabet[(group >> 6) & 0x3f];
        }
        // The remaining characters are already "=".
    }
    return text;
}

std::optional<Bytes> Base64::decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    if (text.empty()) {
        return bytes;
    }
    // The last group is the only one that may hold padding; it is handled apart
    // so the loop over the full groups needs no padding checks.
    const std::size_t fullGroups = text.size() / 4 - 1;
    bytes.resize(decodedSizeEstimate(text.size()));
    std::uint8_t *out = bytes.data();
    const char *in = text.data();
    for (std::size_t g = 0; g < fullGroups; ++g, in += 4) {
        const std::uint8_t a = sextet(in[0]), b = sextet(in[1]), c = sextet(in[2]),
                           d = sextet(in[3]);
        // Valid sextets are below 64, so one test catches any invalid character.
        if ((a | b | c | d) & 0xc0) {
            return std::nullopt;
        }
        const std::uint32_t group =
            (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
        *out++ = static_cast<std::uint8_t>(group >> 16);
        *out++ = static_cast<std::uint8_t>(group >> 8);
        *out++ = static_cast<std::uint8_t>(group);
    }

    const std::uint8_t a = sextet(in[0]), b = sextet(in[1]);
    if ((a | b) & 0xc0) {
        return std::nullopt;
    }
    if (in[2] == '=') {
        // "xx==": one byte; the four bits below it must be zero, else two
        // texts would decode to the same byte.
        if (in[3] != '=' || (b & 0x0f) != 0) {
            return std::nullopt;
        }
        *out++ = static_cast<std::uint8_t>((a << 2) | (b >> 4));
    } else if (in[3] == '=') {
        // "xxx=": two bytes and two zero bits.
        const std::uint8_t c = sextet(in[2]);
        if ((c & 0xc0) || (c & 0x03) != 0) {
            return std::nullopt;
        }
        *out++ = static_cast<std::uint8_t>((a << 2) | (b >> 4));
        *out++ = static_cast<std::uint8_t>((b << 4) | (c >> 2));
    } else {
        const std::uint8_t c = sextet(in[2]), d = sextet(in[3]);
        if ((c | d) & 0xc0) {
            return std::nullopt;
        }
        *out++ = static_cast<std::uint8_t>((a << 2) | (b >> 4));
        *out++ = static_cast<std::uint8_t>((b << 4) | (c >> 2));
        *out++ = static_cast<std::uint8_t>((c << 6) | d);
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

} // namespace moorlane
