// The label of one display tile on the arrangement map: the display's name in one to three
// balanced lines, at the largest name size with a size line and, on the main display, a
// "Main display" line; or, where even the smallest name does not fit the label area, a round
// number badge that the map's key explains.
//
//     MapTextMetrics metrics(fonts);
//     const MapTileLabel label = MapLabelFitter::fit("Studio Display", "2560 × 1440",
//                                                    "Main display", area, 1, metrics);
//     if (const auto *text = label.text()) draw(text->lines, text->fontSize);
//
// Texts come looked up; widths are rounded up to whole points before any comparison.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/Font.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane {

class MapTextMetrics;

struct MapTileLabel {
    struct Text {
        double fontSize = 0;
        std::vector<std::string> lines;
        bool showsResolution = false;
        bool showsMain = false;
        friend bool operator==(const Text &, const Text &) = default;
    };
    struct Badge {
        int number = 0;
        friend bool operator==(const Badge &, const Badge &) = default;
    };

    std::variant<Text, Badge> style;
    // Where the label was fitted, in map coordinates.
    Rect area;
    // What the text takes, centred in the area; a badge's 18 × 18 square there, or the spot
    // outside the tile it was moved to.
    Rect bounds;
    bool isOutside = false;

    const Text *text() const { return std::get_if<Text>(&style); }
    const Badge *badge() const { return std::get_if<Badge>(&style); }

    friend bool operator==(const MapTileLabel &, const MapTileLabel &) = default;
};

// The fonts the label is measured and drawn in.
namespace MapLabelFonts {
constexpr platform::Font name(double size) {
    return platform::Font::system(size, platform::FontWeight::semibold);
}
constexpr platform::Font resolution() { return platform::Font::monospacedDigit(9.5); }
constexpr platform::Font main() {
    return platform::Font::system(9.5, platform::FontWeight::medium);
}
} // namespace MapLabelFonts

namespace MapLabelFitter {

inline constexpr std::array<double, 3> nameSizes{11.5, 10.5, 9.5};
// A badge's side inside its tile.
inline constexpr double badgeSide = 18;

struct Token {
    std::string text;
    // A space separates it from the token before it on one line.
    bool spaceBefore = true;
    friend bool operator==(const Token &, const Token &) = default;
};

// The words between spaces.
std::vector<Token> words(std::string_view name);
// The words, each cut after every "-", "–" and "/"; the pieces of one word join without a space.
std::vector<Token> tokens(std::string_view name);
// A run of tokens as one line.
std::string text(const std::vector<Token> &run, std::size_t from, std::size_t to);

// The name in the fewest lines of `width` it needs (at most `maxLines`), balanced so that the
// widest line is as narrow as can be; words first, then their pieces. None: it does not fit.
std::optional<std::vector<std::string>> lines(std::string_view name, const platform::Font &font,
                                              double width, int maxLines, MapTextMetrics &metrics);

// The written label that fits the area, else the badge with `badgeNumber`.
MapTileLabel fit(std::string_view name, std::string_view resolution,
                 const std::optional<std::string> &mainText, const Rect &area, int badgeNumber,
                 MapTextMetrics &metrics);

} // namespace MapLabelFitter

} // namespace moorlane
