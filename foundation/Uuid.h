// 128-bit universally unique identifiers: random ones for new things and
// name-based ones that are the same every time for the same inputs.
//
//     Uuid fresh = Uuid::random();                  // version 4
//     fresh.text();                                 // "3F2504E0-4F89-41D3-9A0C-0305E82C3301"
//     Uuid::parse("3f2504e0-4f89-41d3-9a0c-0305e82c3301"); // either case is read
//     Uuid::nameBased("moorlane-tabs-v4", {source, path}); // version 8, from SHA-256
//     Uuid::hashed("moorlane.macos-dock|app|...");         // version 8, from two 64-bit hashes
//
// The default value is the nil UUID (all sixteen bytes zero). Order and
// equality are those of the bytes, which is also the order of the texts.
#pragma once

#include "foundation/Fnv1a.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class Uuid {
  public:
    using ByteArray = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;
    constexpr explicit Uuid(const ByteArray &bytes) : bytes_(bytes) {}

    // Version 4 with the standard variant, from the operating system's secure
    // random source. Throws std::system_error when no random bytes can be had.
    static Uuid random();

    // Version 8 with the standard variant. The digest input is the namespace
    // text, one zero byte, then per part its UTF-8 byte count as a big-endian
    // 64-bit integer followed by its bytes. The counts keep ("ab", "c") and
    // ("a", "bc") apart. The first 16 bytes of the SHA-256 digest, with the
    // version and variant bits set, are the identifier.
    static Uuid nameBased(std::string_view namespaceText,
                          std::initializer_list<std::string_view> parts);

    // Version 8 with the standard variant, from two 64-bit hashes of the text's
    // bytes: A is FNV-1a (fnv1a64); B starts at 0x6c62272e07bb0142 and for
    // each byte is xor-ed with it, multiplied by the FNV prime and rotated
    // left by 7 bits. The bytes are A then B, each big-endian. Cheap, for
    // identifiers that must come out the same on every reading of unchanged
    // data; not for text an attacker chooses (a clash is possible), where
    // nameBased serves.
    static Uuid hashed(std::string_view text);

    // Exactly 36 characters: hexadecimal digits in either case with hyphens
    // at offsets 8, 13, 18 and 23. Anything else gives nothing.
    static std::optional<Uuid> parse(std::string_view text);

    // 36 characters, upper-case, hyphenated.
    std::string text() const;
    // The same 36 characters into a buffer of the caller's, without an allocation.
    static constexpr std::size_t textLength = 36;
    void writeText(char (&into)[textLength]) const;

    constexpr const ByteArray &bytes() const { return bytes_; }

    friend constexpr auto operator<=>(const Uuid &, const Uuid &) = default;
    friend constexpr bool operator==(const Uuid &, const Uuid &) = default;

  private:
    ByteArray bytes_{};
};

} // namespace moorlane

template <> struct std::hash<moorlane::Uuid> {
    std::size_t operator()(const moorlane::Uuid &uuid) const noexcept {
        return static_cast<std::size_t>(moorlane::fnv1a64(uuid.bytes()));
    }
};
