// Wording shared by the display directory and the reference resolver: how a caller's reference
// is echoed, and how a hint names the next call.
#pragma once

#include "control/foundation/CallStyle.h"
#include "control/foundation/JSONNumber.h"
#include "control/foundation/TextFold.h"
#include "foundation/Unicode.h"

#include <string>
#include <string_view>

namespace moorlane::internal {

// Longest echo of a reference, name or argument in a message, in characters.
inline constexpr std::size_t echoLimit = 80;

// White space and line breaks removed at both ends.
inline std::string_view trimmed(std::string_view text) {
    return unicode::trimWhitespaceAndNewlines(text);
}

// The caller's text as messages quote it.
inline std::string shown(std::string_view text) { return TextFold::shown(text, echoLimit); }

// A whole number the caller wrote, as messages echo it: its value when it fits 64 bits, else
// the text as written, so that an overflowing number is neither wrapped nor rewritten.
inline std::string writtenNumber(std::string_view text) {
    if (const auto value = JSONNumber::readInteger(text)) {
        return std::to_string(*value);
    }
    return shown(text);
}

// "Call list_docks" for tools, "Run radozov docks" on the command line.
inline std::string nextCall(CallStyle style, std::string_view operation) {
    return (style == CallStyle::tool ? "Call " : "Run ") + style.name(operation);
}

// Whether the text starts with the ASCII prefix, without regard to ASCII case.
inline bool startsWithWord(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace moorlane::internal
