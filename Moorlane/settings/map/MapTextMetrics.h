// Text widths and line heights for the arrangement map's labels and key, measured through the
// platform's fonts and kept for the life of one scene build, so that the two fits of a display's
// label and the two builds of a scene with a key measure each text only once. Widths are
// rounded up to whole points, as everything that fits a text on the map compares them.
//
//     MapTextMetrics metrics(*platform.fonts);
//     metrics.width("Studio Display", MapLabelFonts::name(11.5));   // 89, say
//
// One build on one thread; the fonts it measures with are safe on any.
#pragma once

#include "platform/graphics/Font.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace moorlane {

namespace platform {
class Fonts;
}

class MapTextMetrics {
  public:
    explicit MapTextMetrics(const platform::Fonts &fonts) : fonts_(fonts) {}

    // The text on one line, rounded up.
    double width(std::string_view text, const platform::Font &font);
    // From one line's top to the next, rounded up.
    double lineHeight(const platform::Font &font);

  private:
    using FontKey = std::tuple<double, int, bool>;
    static FontKey keyOf(const platform::Font &font);

    const platform::Fonts &fonts_;
    std::map<std::pair<FontKey, std::string>, double, std::less<>> widths_;
    std::map<FontKey, double> heights_;
};

} // namespace moorlane
