// The strip one edge-attached dock keeps for itself on its display, as window avoidance and the
// reserved-area payload take it: the display's bounds, the whole area of the dock's panel, the
// visible bar (its tab strip included) and the dock's edge.
//
//     const ReservedZone zone{.display = {{0, 0}, {1440, 900}},
//                             .zone = {{0, 820}, {1440, 80}},
//                             .bar = {{300, 830}, {840, 70}},
//                             .edge = DockEdge::bottom};
//
// All rectangles are in the global display space (origin top left, y down).
#pragma once

#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

namespace moorlane {

struct ReservedZone {
    Rect display{};
    Rect zone{};
    Rect bar{};
    DockEdge edge = DockEdge::bottom;

    bool operator==(const ReservedZone &) const = default;
};

} // namespace moorlane
