// Where a bar's geometry lands in its view, and which tile or gap a view point falls on. The bar
// geometry of core/layout works in bar terms (along the axis, in depth from the display edge);
// this value adds the one thing a bar view knows beyond it, the depth offset: how far the bar's
// base lies inside the view's edge on the display side, which also carries the slide in and out.
//
//     const BarCoordinates at{DockEdge::left, bounds.size,
//                             BarCoordinates::depthOffset(metrics, stripDepth, slideProgress)};
//     const Rect tile = at.viewRect(arrangement.rects[0]);
//     const auto hit = at.tileIndex(pointer, arrangement.rects, metrics);
//
// Every conversion goes through DockGeometry::axisPoint and AxisRect::viewRect; the hit tests
// wrap those of DropTarget.h and DockGrid.h. Pure values, any thread.
#pragma once

#include "foundation/Geometry.h"
#include "core/layout/AxisRect.h"
#include "core/layout/DockGeometry.h"
#include "core/layout/DropTarget.h"

#include <cstdint>
#include <optional>
#include <span>

namespace moorlane {

class DockMetrics;

struct BarCoordinates {
    DockEdge edge = DockEdge::bottom;
    Size viewSize{};
    // Added to every depth of the geometry before it becomes a view position.
    double depthOffset = 0;

    // edgeMargin at full slide; at none, the bar, its margin, its strip and 2 more points lie
    // beyond the view's edge.
    static double depthOffsetFor(const DockMetrics &metrics, std::optional<double> stripDepth,
                                 double slideProgress);

    // A view point in bar terms, its depth measured from the view's edge (not the bar's base).
    DockGeometry::AxisPoint barPoint(Point point) const;
    // A rectangle of the geometry (depth from the bar's base) in view coordinates.
    Rect viewRect(const AxisRect &rect) const;

    // The tile under a point of a bar laid out as `rects`. A single row also holds the point to
    // the tile's (magnified) depth plus a padding on each side.
    std::optional<std::int64_t> tileIndex(Point point, std::span<const AxisRect> rects,
                                          const DockMetrics &metrics) const;
    // Where an item dropped at the point is inserted; never before a leading tab switcher.
    std::int64_t insertionIndex(Point point, std::span<const AxisRect> rects,
                                const DockMetrics &metrics, bool leadingSwitcher) const;
    DropTarget dropTarget(Point point, std::span<const AxisRect> rects,
                          std::span<const TileSlot> slots, const DockMetrics &metrics) const;
};

namespace BarGeometry {

// The thin marker shown where a dragged item would go in before tile `gap`: 3 points long, as
// thick as an icon, in bar terms.
AxisRect markerRect(std::int64_t gap, std::span<const AxisRect> rects, const DockMetrics &metrics,
                    double axisOrigin);

// The depth the bar needs: a grid grows with magnified rows so they are never cut.
double thickness(const DockArrangement &arrangement, const DockMetrics &metrics);

// A length on whole backing pixels: times the scale, rounded half away from zero, divided by it.
double pixelRound(double value, double scale);
// The rectangle on the backing store's pixel grid: its minimum x and y, width and height each
// rounded to whole pixels.
Rect backingAligned(const Rect &rect, double scale);

} // namespace BarGeometry

} // namespace moorlane
