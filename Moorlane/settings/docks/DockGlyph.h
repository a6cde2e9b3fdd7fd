// A tiny screen with a dock bar at one edge, as the dock inspector's header shows a dock that is
// not an Action Pad.
//
//     ui::Node glyph = DockGlyph{DockEdge::left, 30};      // 30 x 21.6, bar 4 x 12 at the left
//     DockGlyph::barFrame(DockEdge::bottom, 30);           // {{6.6, 14.1}, {16.8, 4}}
//
// Main thread (body only).
#pragma once

#include "core/model/DockOptions.h"
#include "foundation/Geometry.h"
#include "platform/ui/Node.h"

namespace moorlane {

struct DockGlyph {
    DockEdge edge = DockEdge::bottom;
    // The glyph's width in points; its height is 0.72 of it.
    double size = 30;

    static Size frameSize(double size);
    // Where the bar lies in the glyph's own coordinates (top-left origin, y down): 3.5 points
    // in from the edge it stands for, centred along it.
    static Rect barFrame(DockEdge edge, double size);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
