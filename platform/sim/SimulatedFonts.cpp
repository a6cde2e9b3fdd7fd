#include "platform/sim/SimulatedFonts.h"

#include "foundation/Unicode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace moorlane::platform::sim {

double SimulatedFonts::lineWidth(std::string_view text, const Font &font) const {
    // Most tests set no width: they measure without taking the lock.
    if (anyWidth_.load(std::memory_order_acquire)) {
        const std::lock_guard lock(mutex_);
        if (const auto set = widths_.find(text); set != widths_.end()) {
            return set->second;
        }
    }
    return 0.6 * font.size * static_cast<double>(unicode::graphemeCount(text));
}

Size SimulatedFonts::measure(std::string_view text, const Font &font,
                             std::optional<double> wrapWidth) const {
    // Most texts are set on one line: no width, or they fit it, as `lines` decides too.
    const double whole = lineWidth(text, font);
    if (!wrapWidth || !(*wrapWidth > 0) || whole <= *wrapWidth) {
        return {whole, lineHeight(font)};
    }
    const std::vector<std::string> set = lines(text, font, wrapWidth);
    double widest = 0;
    for (const std::string &line : set) {
        widest = std::max(widest, lineWidth(line, font));
    }
    if (set.size() == 1) {
        widest = whole;
    }
    return {widest, lineHeight(font) * static_cast<double>(set.size())};
}

double SimulatedFonts::lineHeight(const Font &font) const { return 1.2 * font.size; }

void SimulatedFonts::setWidth(std::string text, double width) {
    const std::lock_guard lock(mutex_);
    widths_[std::move(text)] = width;
    anyWidth_.store(true, std::memory_order_release);
}

} // namespace moorlane::platform::sim
