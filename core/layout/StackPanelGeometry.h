// Where an opened folder, stack or group tile shows its entries: a panel (grid or list) beside
// the tile with a notch pointing at it, or a fan of icons rising from the tile along an arc.
// Pure functions of screen rectangles (y up); the anchor is the tile, the visible rectangle
// the usable area of the tile's display.
//
//     auto rows = StackPanelGeometry::fanCapacity(tile, DockEdge::bottom, visible);
//     if (rows >= 3) {
//         auto fan = StackPanelGeometry::fan(tile, DockEdge::bottom, std::min(count, rows),
//                                            visible);
//     } else {
//         auto placement = StackPanelGeometry::panel(tile, DockEdge::bottom, {400, 300},
//                                                    visible, 12);
//     }
#pragma once

#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <cstdint>
#include <vector>

namespace moorlane {

class StackPanelGeometry {
  public:
    StackPanelGeometry() = delete;

    static constexpr double gap = 8;
    static constexpr double margin = 8;
    static constexpr double fanIcon = 48;
    static constexpr double fanRowGap = 10;
    static constexpr double fanLabelGap = 8;
    static constexpr double fanLabelWidth = 220;
    static constexpr double fanMinimumLabelWidth = 90;
    static constexpr double fanRadius = 900;
    static constexpr std::int64_t fanMaximumRows = 12;

    struct Placement {
        Rect frame;
        // Along the side facing the tile: from the frame's minimum x for bottom and top docks,
        // from its minimum y for side docks.
        double notch = 0;

        friend bool operator==(const Placement &, const Placement &) = default;
    };

    struct Fan {
        // Per entry: its icon and label together, and its icon alone; whole-number rectangles.
        std::vector<Rect> rows;
        std::vector<Rect> icons;
        bool labelsOnLeft = false;
        // The union of the rows; Rect{} for a fan without rows.
        Rect frame;

        friend bool operator==(const Fan &, const Fan &) = default;
    };

    // A panel of at most `content` placed `gap` beyond the tile, away from the dock's edge,
    // centred on the tile and kept inside the visible rectangle less `margin`. Where there is
    // no room its extent away from the dock is 0. A negative content size counts as 0.
    static Placement panel(const Rect &anchor, DockEdge edge, Size content, const Rect &visible,
                           double cornerRadius);

    // How many fan rows fit beside the tile, 0 to fanMaximumRows.
    static std::int64_t fanCapacity(const Rect &anchor, DockEdge edge, const Rect &visible);

    // One row per entry asked for (a count below 1 gives none); the caller keeps the count
    // within fanCapacity.
    static Fan fan(const Rect &anchor, DockEdge edge, std::int64_t count, const Rect &visible);

    // How far an arc of radius fanRadius has left its tangent at distance t from the point of
    // contact; t is held to fanRadius.
    static double bend(double t);
};

} // namespace moorlane
