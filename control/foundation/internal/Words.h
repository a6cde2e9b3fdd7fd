// Joining words with a separator, for the usage lines, type texts and hints of the control
// descriptions.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace moorlane::internal {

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

} // namespace moorlane::internal
