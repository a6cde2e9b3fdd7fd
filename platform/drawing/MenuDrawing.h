// An open menu drawn as the simulated desktop holds it: its rounded panel with a shadow, each
// row's title (grey when disabled), the checkmark or dash of its state, its shortcut at the right
// edge and the arrow of a submenu, separators as thin lines, and the highlighted row in the
// accent colour, all at the place MenuLayout gave it.
//
//     MenuDrawing::draw(canvas, layout);                 // screen points, y up
//     Result<Bitmap> picture = MenuDrawing::render(layout, 2);   // the menu alone, transparent
//                                                                // around its shadow
#pragma once

#include "foundation/Result.h"
#include "platform/graphics/Bitmap.h"

namespace moorlane::platform {

class Canvas;
struct MenuLayout;

struct MenuDrawing {
    // The room around the panel that its shadow takes in a picture of the menu alone.
    static constexpr double shadowMargin = 12;

    // On a canvas whose coordinates are screen points.
    static void draw(Canvas &canvas, const MenuLayout &layout);
    // The menu and its shadow at `scale` pixels per point.
    static Result<Bitmap> render(const MenuLayout &layout, double scale);
};

} // namespace moorlane::platform
