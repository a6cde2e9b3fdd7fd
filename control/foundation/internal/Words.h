// Joining words with a separator, for the usage lines, type texts and hints of the control
// descriptions.
#pragma once

#include "control/foundation/JSONValue.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace moorlane::internal {

// A number as the control texts show it: as JSON writes it ("32", "0.5").
inline std::string numberText(double value) { return JSONValue::number(value).serialized(); }

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N> &words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

inline std::string joinedWords(std::span<const std::string> words, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += words[i];
    }
    return text;
}

// The first `listed` words joined by "; ", then "; and N more" for the rest: the form of every
// summary and warning that names a long list of changes.
inline std::string joinedFirst(std::span<const std::string> words, std::size_t listed) {
    std::string text = joinedWords(words.first(std::min(words.size(), listed)), "; ");
    if (words.size() > listed) {
        text += "; and " + std::to_string(words.size() - listed) + " more";
    }
    return text;
}

} // namespace moorlane::internal
