/*
 * Looks a text or font up in its map first and measures only on a miss, keeping the rounded-up
 * result under the font's size, weight and digit style.
 */
#include "Moorlane/settings/map/MapTextMetrics.h"

#include "platform/graphics/Fonts.h"

#include <cmath>

namespace moorlane {

MapTextMetrics::FontKey MapTextMetrics::keyOf(const platform::Font &font) {
    // Fonts equal in these three share one entry, so another trait that changes measurements would
    // have to join the key.
    return {font.size, static_cast<int>(font.weight), font.monospacedDigits};
}

double MapTextMetrics::width(std::string_view text, const platform::Font &font) {
    std::pair<FontKey, std::string> key{keyOf(font), std::string(text)};
    if (const auto known = widths_.find(key); known != widths_.end()) {
        return known->second;
    }
    const double measured = std::ceil(fonts_.measure(text, font).width);
    widths_.emplace(std::move(key), measured);
    return measured;
}

double MapTextMetrics::lineHeight(const platform::Font &font) {
    const FontKey key = keyOf(font);
    if (const auto known = heights_.find(key); known != heights_.end()) {
        return known->second;
    }
    const double measured = std::ceil(fonts_.lineHeight(font));
    heights_.emplace(key, measured);
    return measured;
}

} // namespace moorlane
