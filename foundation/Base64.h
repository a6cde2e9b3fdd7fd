// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), the form
// in which documents hold bytes.
//
//     std::string text = Base64::encode(bytes);
//     std::optional<Bytes> back = Base64::decode(text); // == bytes
//
// Decoding is strict: it accepts exactly the texts that encode produces, so a
// value has one written form and a changed character never goes unnoticed.
// White space, missing padding, a length that is not a multiple of four and
// non-zero bits under the padding are all refused.
#pragma once

#include "foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace moorlane {

class Base64 {
  public:
    Base64() = delete;

    static std::string encode(std::span<const std::uint8_t> bytes);
    static std::optional<Bytes> decode(std::string_view text);

    // An upper bound for the decoded size of a text of this length: three
    // bytes for every group of four characters, a partial group counted whole.
    static constexpr std::size_t decodedSizeEstimate(std::size_t textLength) {
        return textLength / 4 * 3 + (textLength % 4 != 0 ? 3 : 0);
    }
};

} // namespace moorlane
