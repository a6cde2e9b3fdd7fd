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
    const std::vector<std::string> set = lines(text, font, wrapWidth);
    double widest = 0;
    for (const std::string &line : set) {
        widest = std::max(widest, lineWidth(line, font));
    }
    if (set.size() == 1) {
        widest = lineWidth(text, font);
    }
    return {widest, lineHeight(font) * static_cast<double>(set.size())};
}

double SimulatedFonts::lineHeight(const Font &font) const { return 1.2 * font.size; }

void SimulatedFonts::setWidth(std::string text, double width) {
    const std::lock_guard lock(mutex_);
    widths_[std::move(text)] = width;
}

} // namespace moorlane::platform::sim
