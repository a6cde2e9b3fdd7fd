#include "platform/sim/SimulatedFonts.h"

#include "foundation/Unicode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace moorlane::platform::sim {

double SimulatedFonts::lineWidth(std::string_view text, const Font &font) const {
    {
        const std::lock_guard lock(mutex_);
        if (const auto set = widths_.find(text); set != widths_.end()) {
            return set->second;
        }
    }
    return 0.6 * font.size * static_cast<double>(unicode::graphemeCount(text));
}

Size SimulatedFonts::measure(std::string_view text, const Font &font,
                             std::optional<double> wrapWidth) const {
    const double line = lineHeight(font);
    if (!wrapWidth || !(*wrapWidth > 0) || lineWidth(text, font) <= *wrapWidth) {
        return {lineWidth(text, font), line};
    }
    // Words joined onto a line while it fits; a word wider than the line takes one of its own.
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        if (space > at) {
            words.push_back(text.substr(at, space - at));
        }
        at = space + 1;
    }
    double widest = 0;
    int lines = 0;
    std::string current;
    for (const std::string_view word : words) {
        std::string joined =
            current.empty() ? std::string(word) : current + " " + std::string(word);
        if (!current.empty() && lineWidth(joined, font) > *wrapWidth) {
            widest = std::max(widest, lineWidth(current, font));
            ++lines;
            joined = std::string(word);
        }
        current = std::move(joined);
    }
    widest = std::max(widest, lineWidth(current, font));
    ++lines;
    return {widest, line * lines};
}

double SimulatedFonts::lineHeight(const Font &font) const { return 1.2 * font.size; }

void SimulatedFonts::setWidth(std::string text, double width) {
    const std::lock_guard lock(mutex_);
    widths_[std::move(text)] = width;
}

} // namespace moorlane::platform::sim
