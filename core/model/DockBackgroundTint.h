// The optional colour tint of a dock bar's background, and the arithmetic that keeps a tinted
// background readable: the tint is laid over a grey at some opacity, and the grey and the
// opacity are moved until the foreground reaches the wanted contrast ratio.
//
//     auto ground = dockBackgroundTint::safeGround(blue, 0.2, white, 1.0,
//                                                  dockBackgroundTint::preferredAlpha, 4.5);
//     // the colour to draw, or std::nullopt: draw the untinted background instead
//
// The eight colours carry the names of the stack tints of folder tiles.
#pragma once

#include "core/model/DockOptions.h"

#include <optional>

namespace moorlane {

enum class DockBackgroundTint { none, red, orange, yellow, green, teal, blue, purple, pink };

template <> struct RawEnumTable<DockBackgroundTint> {
    static constexpr RawEnumEntry<DockBackgroundTint> entries[] = {
        MOORLANE_RAW_CASE(DockBackgroundTint, none),
        MOORLANE_RAW_CASE(DockBackgroundTint, red),
        MOORLANE_RAW_CASE(DockBackgroundTint, orange),
        MOORLANE_RAW_CASE(DockBackgroundTint, yellow),
        MOORLANE_RAW_CASE(DockBackgroundTint, green),
        MOORLANE_RAW_CASE(DockBackgroundTint, teal),
        MOORLANE_RAW_CASE(DockBackgroundTint, blue),
        MOORLANE_RAW_CASE(DockBackgroundTint, purple),
        MOORLANE_RAW_CASE(DockBackgroundTint, pink)};
};

template <> struct Coder<DockBackgroundTint> : internal::OptionEnumCoder<DockBackgroundTint> {};

// An sRGB colour, each component from 0 to 1.
struct RGBColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    friend bool operator==(const RGBColor &, const RGBColor &) = default;
};

namespace dockBackgroundTint {

// The opacity of the tint over the bar background when contrast allows.
inline constexpr double preferredAlpha = 0.35;

// top × alpha + bottom × (1 − alpha), per component.
RGBColor mix(const RGBColor &top, const RGBColor &bottom, double alpha);

// The contrast ratio of two colours by relative luminance (WCAG 2), from 1 to 21.
double contrast(const RGBColor &a, const RGBColor &b);

// The tint laid over a grey, with the grey moved from `base` away from the foreground and then
// the tint's opacity lowered from `preferred`, until the foreground (shown at
// `foregroundAlpha`) reaches `minimumContrast` against it; nothing when no such background
// exists. A base that is not a finite number starts from the middle grey; a preferred or
// foreground opacity that is not finite gives nothing.
std::optional<RGBColor> safeGround(const RGBColor &tint, double base, const RGBColor &foreground,
                                   double foregroundAlpha, double preferred,
                                   double minimumContrast);

} // namespace dockBackgroundTint
} // namespace moorlane
