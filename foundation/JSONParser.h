// A JSON reader that builds nlohmann::json directly, for the large documents the store reads
// on every call. It takes and refuses exactly what nlohmann::json::parse takes and refuses, and
// what it builds is the same value, number types included:
//
//     std::optional<nlohmann::json> value = parseJSON(text, 128);   // nullopt: refused
//
// It says nothing about why text is refused: parseDocument (foundation/Coding.h) asks
// nlohmann again for the wording, which only a refused text pays for.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace moorlane {

// The value of the whole text, or nothing when nlohmann::json::parse would refuse it or when
// arrays and objects nest deeper than `maxDepth` (the outermost container is level 1).
//
// As nlohmann's reader: one optional UTF-8 byte order mark at the very start; white space is
// space, tab, line feed and carriage return; strings are valid UTF-8 without control bytes and
// with well-formed escapes (a surrogate only in a high-low pair); a whole number without
// fraction or exponent is an unsigned integer, or a signed one when negative, and a float when
// it does not fit; a float that overflows is refused; a repeated member name keeps its last
// value. Unlike nlohmann's reader a NUL byte is never the end of the text: it is refused.
std::optional<nlohmann::json> parseJSON(std::string_view text, std::size_t maxDepth);

} // namespace moorlane
