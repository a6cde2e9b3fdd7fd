// What JSONSlice borrows from the writer behind JSONValue::serialized, so that a text it writes
// from a value's bytes is the same, byte for byte, as the one written from the value.
#pragma once

#include <string>
#include <string_view>

namespace moorlane::internal {

// Appends the text as the writer writes the inside of a string, without the quotes. A text cut
// between two scalars writes, piece by piece, what it writes whole.
void appendJSONStringBody(std::string &out, std::string_view text);

} // namespace moorlane::internal
