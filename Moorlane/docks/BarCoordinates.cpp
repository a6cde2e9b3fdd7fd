/*
 * Converts between view points and bar geometry and answers which tile, gap or drop target a point
 * falls on. A point is first turned into axis and depth by barPoint; the depth offset is then
 * taken off for grids, or added to the limit for a single row, since the rectangles measure depth
 * from the bar's base. The BarGeometry functions stay in bar terms or plain lengths and need no
 * view. Grids and single rows take separate paths throughout, chosen by isGrid().
 */
#include "Moorlane/docks/BarCoordinates.h"

#include "core/layout/DockGrid.h"
#include "core/layout/DockMetrics.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

double BarCoordinates::depthOffsetFor(const DockMetrics &metrics, std::optional<double> stripDepth,
                                      double slideProgress) {
    // With thickness 60, margin 8 and no strip, full slide gives 8 and no slide gives 8 - 70 =
    // -62, which puts the bar's inner side 2 points beyond the view's edge. Progress in between
    // moves it linearly.
    return metrics.edgeMargin -
           (metrics.thickness() + metrics.edgeMargin + stripDepth.value_or(0) + 2) *
               (1 - slideProgress);
}

DockGeometry::AxisPoint BarCoordinates::barPoint(Point point) const {
    return DockGeometry::axisPoint(point, edge, viewSize);
}

Rect BarCoordinates::viewRect(const AxisRect &rect) const {
    AxisRect shifted = rect;
    // The offset must go in before the conversion, while depth is still separate from the view's x
    // and y.
    shifted.depth += depthOffset;
    return shifted.viewRect(edge, viewSize);
}

std::optional<std::int64_t> BarCoordinates::tileIndex(Point point, std::span<const AxisRect> rects,
                                                      const DockMetrics &metrics) const {
    const auto at = barPoint(point);
    if (metrics.isGrid()) {
        return DockGrid::hitIndex(at.axis, at.depth - depthOffset, rects, metrics.spacing());
    }
    const auto index = DockGeometry::hitIndex(at.axis, rects, metrics.spacing());
    if (!index) {
        return std::nullopt;
    }
    // A magnified tile is hit up to its magnified top plus one padding.
    const double limit = depthOffset + metrics.padding() +
                         rects[static_cast<std::size_t>(*index)].thickness + metrics.padding();
    if (at.depth > limit) {
        return std::nullopt;
    }
    return index;
}

std::int64_t BarCoordinates::insertionIndex(Point point, std::span<const AxisRect> rects,
                                            const DockMetrics &metrics,
                                            bool leadingSwitcher) const {
    const auto at = barPoint(point);
    const std::int64_t index =
        metrics.isGrid() ? DockGrid::insertionIndex(at.axis, at.depth - depthOffset, rects, metrics)
                         : DockGeometry::insertionIndex(at.axis, rects);
    // The leading switcher holds index 0, so a drop before it becomes index 1.
    return std::max<std::int64_t>(index, leadingSwitcher ? 1 : 0);
}

DropTarget BarCoordinates::dropTarget(Point point, std::span<const AxisRect> rects,
                                      std::span<const TileSlot> slots,
                                      const DockMetrics &metrics) const {
    const auto at = barPoint(point);
    if (metrics.isGrid()) {
        return DockGrid::dropTarget(at.axis, at.depth - depthOffset, rects, slots, metrics);
    }
    return DockGeometry::dropTarget(at.axis, rects, slots);
}

namespace BarGeometry {

AxisRect markerRect(std::int64_t gap, std::span<const AxisRect> rects, const DockMetrics &metrics,
                    double axisOrigin) {
    const double spacing = metrics.spacing();
    double centre = axisOrigin + metrics.padding();
    double depth = metrics.padding();
    const auto count = static_cast<std::int64_t>(rects.size());
    if (count == 0) {
        return {.start = centre - 1.5, .length = 3, .depth = depth, .thickness = metrics.iconSize};
    }
    // Gaps at or below 0 and at or beyond the count use the outer tiles, which keeps both indices
    // in the last branch within range. With a first tile starting at 10 and spacing 4, the centre
    // is 8 and the marker starts at 6.5.
    if (gap <= 0) {
        centre = rects.front().start - spacing / 2;
        depth = rects.front().depth;
    } else if (gap >= count) {
        centre = rects.back().end() + spacing / 2;
        depth = rects.back().depth;
    } else {
        const AxisRect &before = rects[static_cast<std::size_t>(gap - 1)];
        const AxisRect &after = rects[static_cast<std::size_t>(gap)];
        // Differing depths mean the gap lies at a row break, where the midpoint of the two tiles
        // would fall somewhere along the row. The marker then goes half a spacing before the
        // following tile, at that tile's depth.
        centre = before.depth == after.depth ? (before.end() + after.start) / 2
                                             : after.start - spacing / 2;
        depth = after.depth;
    }
    return {.start = centre - 1.5, .length = 3, .depth = depth, .thickness = metrics.iconSize};
}

double thickness(const DockArrangement &arrangement, const DockMetrics &metrics) {
    if (!metrics.isGrid()) {
        return metrics.thickness();
    }
    double deepest = 0;
    for (const AxisRect &rect : arrangement.rects) {
        deepest = std::max(deepest, rect.depth + rect.thickness);
    }
    // Rectangle depths leave out the outer padding, so it is added once: padding 8 and a deepest
    // edge of 120 give 128. The plain thickness remains the minimum, also for an empty grid.
    const double grown = arrangement.rects.empty() ? 0 : metrics.padding() + deepest;
    return std::max(metrics.thickness(), grown);
}

double pixelRound(double value, double scale) {
    // At scale 2, 10.3 becomes 20.6, rounds to 21 and gives 10.5. A scale of zero or less leaves
    // the value as it is, which also avoids dividing by zero.
    return scale > 0 ? std::round(value * scale) / scale : value;
}

Rect backingAligned(const Rect &rect, double scale) {
    // Standardized first, so that a rectangle with negative sizes is rounded from its true minimum
    // corner.
    const Rect r = rect.standardized();
    return {{pixelRound(r.minX(), scale), pixelRound(r.minY(), scale)},
            {pixelRound(r.width(), scale), pixelRound(r.height(), scale)}};
}

} // namespace BarGeometry

} // namespace moorlane
