// How much room a text takes when set in a font: the widths that fitting sizes, label widths
// and truncation are computed from. The real one lays the text out with the drawing library in
// one pinned family; the simulated one (sim::SimulatedFonts) counts characters, so sizes are
// exact in tests.
//
//     Size title = platform.fonts->measure("Downloads", Font::system(12));
//     Size note = platform.fonts->measure(text, Font::system(11), 220);   // wrapped at 220 points
//
// Safe on any thread.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/Font.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

// The platform's text styles (a canvas's TextStyle is how a text is drawn).
enum class FontTextStyle {
    largeTitle,
    title1,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption1,
    caption2,
};

class Fonts {
  public:
    virtual ~Fonts() = default;

    // The size of the text on one line, or broken into lines by words to fit `wrapWidth`. An
    // empty text is zero wide and one line high.
    virtual Size measure(std::string_view text, const Font &font,
                         std::optional<double> wrapWidth = {}) const = 0;
    // The lines the text is set in when broken to fit `wrapWidth` (one line without a width), in
    // order, each without the breaking space; an empty text is one empty line. By default,
    // words joined onto a line while it fits (measured on one line each); a word wider than the
    // line breaks between characters, each piece as long as fits.
    virtual std::vector<std::string> lines(std::string_view text, const Font &font,
                                           std::optional<double> wrapWidth = {}) const;
    // The distance from one line's top to the next.
    virtual double lineHeight(const Font &font) const = 0;

    // The point size of the style's preferred font: one fixed table, the same for Pango, the
    // simulated fonts and the pages.
    static double preferredSize(FontTextStyle style);
};

} // namespace moorlane::platform
