/*
 * Turns bar terms into view coordinates with y up: depth counts inward from the bar's own edge,
 * and on the side edges start counts down from the top, so h - start - length gives the lower
 * corner.
 */
#include "core/layout/AxisRect.h"

namespace moorlane {

Rect AxisRect::viewRect(DockEdge edge, Size viewSize) const {
    const double w = viewSize.width;
    const double h = viewSize.height;
    switch (edge) {
    case DockEdge::bottom:
        return {{start, depth}, {length, thickness}};
    case DockEdge::top:
        return {{start, h - depth - thickness}, {length, thickness}};
    case DockEdge::left:
        return {{depth, h - start - length}, {thickness, length}};
    case DockEdge::right:
        return {{w - depth - thickness, h - start - length}, {thickness, length}};
    }
    return {{start, depth}, {length, thickness}};
}

} // namespace moorlane
