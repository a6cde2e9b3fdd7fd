// Property lists, read and written in their XML and binary forms: application bundles'
// "Contents/Info.plist" and the system dock's preference file.
//
//     RawValue info = PropertyList::read(bytes);              // throws PropertyListError
//     if (info.dictionary()) ...
//     Bytes file = PropertyList::write(info, PropertyList::Format::binary);
//
// The bytes come from other programs, so reading is bounded before the parser sees them: at most
// maxBytes, containers nested at most maxDepth deep, at most maxObjects values. A binary list
// may name one object from many places; the count is of values as read (every reference
// counts), so a small file cannot unfold into a huge value, and a list that refers to itself is
// refused.
//
// Not read: the old text form ("{ key = value; }"), XML in UTF-16, and any other format; such
// bytes fail with `unknownFormat`. XML with a zero character (raw or as a reference) and binary
// dictionary keys with one are refused as malformed. Integers are read as signed 64-bit values:
// a binary list's 16-byte integer above 2^63 - 1 reads as its negative two's complement, as the
// parser cannot tell them apart. Dates are written to the whole second (the XML form has no
// fraction); a binary date before 2001 with a fraction of a second may read a second off.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/RawValue.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>

namespace moorlane {

class PropertyListError : public std::exception {
  public:
    enum class Kind {
        tooLarge,
        tooDeep,
        tooManyObjects,
        unknownFormat,
        malformed,
        // write(): a value the formats have no form for (null, other, text with a zero byte, an
        // unsigned integer above the signed range, a date out of range).
        notWritable
    };

    PropertyListError(Kind kind, std::string description)
        : kind_(kind), description_(std::move(description)) {}

    Kind kind() const { return kind_; }
    const char *what() const noexcept override { return description_.c_str(); }

  private:
    Kind kind_;
    std::string description_;
};

class PropertyList {
  public:
    PropertyList() = delete;

    enum class Format { xml, binary };

    // An application's information file is a few kilobytes and the system dock's preferences
    // some hundreds with every bookmark of a full dock; 1 MiB leaves room for both.
    static constexpr std::size_t maxBytes = 1048576;
    // Containers inside containers, the top one counting as 1.
    static constexpr std::size_t maxDepth = 128;
    // Values of every kind, containers and the top value included; dictionary keys do not
    // count. A full system dock of 600 tiles holds about 12,000; the parser's time grows faster
    // than the count, so the cap also keeps a hostile file to a fraction of a second.
    static constexpr std::size_t maxObjects = 32768;

    // The value the bytes hold, in either format (told by the binary form's "bplist00" header).
    static RawValue read(std::span<const std::uint8_t> bytes);
    static Bytes write(const RawValue &value, Format format);
};

} // namespace moorlane
