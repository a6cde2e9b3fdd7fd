// Rectangles of a dock bar told in bar terms rather than screen terms: `start` and `length` run
// along the edge (left to right on the bottom and top edges, top to bottom on the side edges),
// `depth` and `thickness` run across it, from the screen edge inward. One layout therefore
// serves all four edges; `viewRect` turns a rectangle into the coordinates of the view that
// holds the bar.
//
//     AxisRect tile{.start = 7, .length = 48, .depth = 7, .thickness = 48};
//     tile.viewRect(DockEdge::left, {62, 400});   // {{7, 345}, {48, 48}}: the first tile on top
#pragma once

#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <vector>

namespace moorlane {

struct AxisRect {
    double start = 0;
    double length = 0;
    double depth = 0;
    double thickness = 0;

    constexpr double center() const { return start + length * 0.5; }
    constexpr double end() const { return start + length; }

    // The rectangle in the coordinates of a view of `viewSize` that holds a bar on `edge`.
    Rect viewRect(DockEdge edge, Size viewSize) const;

    friend constexpr bool operator==(const AxisRect &, const AxisRect &) = default;
};

// One laid-out bar: a rectangle per slot, in slot order, and the extent of the bar's background
// along the axis.
struct DockArrangement {
    std::vector<AxisRect> rects;
    double barStart = 0;
    double barLength = 0;

    friend bool operator==(const DockArrangement &, const DockArrangement &) = default;
};

} // namespace moorlane
