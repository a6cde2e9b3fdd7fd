// How large a bar's captions are set: the font size a tile of some width gives its caption on one
// line or on two, and the scale (0.75 to 1) at which a title fits that width. The layout pass
// turns line count and scale into font sizes; the bar's fitting chooses them at every sync.
//
//     const double size = captionFitting::fontSize(48, 1);           // 8.736
//     const auto scale = captionFitting::scale("Calendar", 48, 1, &fonts);
//
// Widths are those of the system font at medium weight, as measured by `fonts` (nullptr: every
// text takes no room). Pure; any thread the fonts allow.
#pragma once

#include <optional>
#include <string_view>

namespace moorlane {
namespace platform {
class Fonts;
}

namespace captionFitting {

// The least scale a caption is set at before it wraps or is cut.
inline constexpr double minimumScale = 0.75;

// The caption font size of a tile `width` wide: 8 ... 13 on one line, 7 ... 12 on more.
double fontSize(double width, int lines);

// The scale at which the text fits within `width` less 2 points on at most `lines` lines, or none
// when even 0.75 is too large (or fewer than one line is allowed).
std::optional<double> scale(std::string_view text, double width, int lines,
                            const platform::Fonts *fonts);

} // namespace captionFitting
} // namespace moorlane
