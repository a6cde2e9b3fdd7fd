// The bytes of a text, for tests that write or compare raw file contents.
#pragma once

#include "foundation/Bytes.h"

#include <string_view>

namespace moorlane {

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

} // namespace moorlane
