// The drawing steps that faces, cards and action symbols share: the plate, the ink, a symbol in a
// colour, and a text fitted to a band. Only the artwork's own sources include this.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <optional>
#include <string_view>

namespace moorlane {

namespace platform {
class Canvas;
class Fonts;
class Symbols;
} // namespace platform

namespace WidgetArtwork::internal {

// The side of every tile image, in points.
inline constexpr double imageSide = 128;

// White in the dark, a near black in the light.
platform::Color ink(bool dark);

// The rounded plate: the square of 0.8 × the shorter side, centred, filled with a gradient from
// the top and outlined; returns the plate's rectangle.
Rect drawPlate(platform::Canvas &canvas, Rect rect, bool dark);

// The named symbol scaled into the rectangle in the colour (its alpha the symbol's opacity).
void drawSymbol(platform::Canvas &canvas, const platform::Symbols *symbols,
                const std::optional<std::string> &name, Rect rect, platform::Color color);

// The text at the size that makes it fill the band's height or width, centred in the band.
// Skipped for an empty text, a band without room or a text that cannot be measured.
void drawFitted(platform::Canvas &canvas, const platform::Fonts *fonts, std::string_view text,
                Rect band, platform::Font font, platform::Color color);

} // namespace WidgetArtwork::internal
} // namespace moorlane
