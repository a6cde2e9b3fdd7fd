#include "platform/graphics/Fonts.h"

namespace moorlane::platform {

std::vector<std::string> Fonts::lines(std::string_view text, const Font &font,
                                      std::optional<double> wrapWidth) const {
    if (!wrapWidth || !(*wrapWidth > 0) || measure(text, font).width <= *wrapWidth) {
        return {std::string(text)};
    }
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        if (space > at) {
            words.push_back(text.substr(at, space - at));
        }
        at = space + 1;
    }
    std::vector<std::string> set;
    std::string current;
    for (const std::string_view word : words) {
        std::string joined =
            current.empty() ? std::string(word) : current + " " + std::string(word);
        if (!current.empty() && measure(joined, font).width > *wrapWidth) {
            set.push_back(std::move(current));
            joined = std::string(word);
        }
        current = std::move(joined);
    }
    set.push_back(std::move(current));
    return set;
}

} // namespace moorlane::platform
