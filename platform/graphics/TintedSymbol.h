// A named symbol drawn into a rectangle in one colour: scaled to fit, centred, its alpha the
// opacity of the whole. Tile faces and view trees draw their symbols so.
//
//     drawTintedSymbol(canvas, *platform.symbols, "cloud.sun.fill", slot, ink);
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <string_view>

namespace moorlane::platform {

class Canvas;
class Symbols;

// Draws nothing for a name that is not drawn or a rectangle without room. The canvas draws the
// symbol's picture as it draws images (a flipped view passes an UprightCanvas).
void drawTintedSymbol(Canvas &canvas, const Symbols &symbols, std::string_view name, Rect rect,
                      Color color, FontWeight weight = FontWeight::medium);

} // namespace moorlane::platform
