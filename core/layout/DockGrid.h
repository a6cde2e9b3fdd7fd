// Bars of up to four rows along their edge. Slots are divided into rows in slot order; rows lie
// one behind the other across the edge, the first nearest the screen edge unless
// `firstRowInside` puts it farthest. `DockGeometry` hands over to these functions whenever the
// metrics are a grid; bar views call the hit, insertion and drop functions directly with the
// pointer's axis coordinate and depth.
//
//     DockGrid::rowRanges(20, 3, 5);   // {0, 7}, {7, 14}, {14, 20}
//     DockGrid::rowRanges(10, 3, 5);   // {0, 5}, {5, 10}: the columns fix the row length
//     const auto rects = DockGrid::layout(slots, metrics, 0);
//     DockGrid::dropTarget(axis, depth, rects, slots, metrics);
#pragma once

#include "core/layout/AxisRect.h"
#include "core/layout/DockMetrics.h"
#include "core/layout/DropTarget.h"
#include "core/model/TileSlot.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace moorlane::DockGrid {

inline constexpr int maxRows = 4;
inline constexpr int maxColumns = 12;

// Slot indexes lower ..< upper.
struct IndexRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;

    constexpr std::int64_t size() const { return upper - lower; }
    constexpr bool empty() const { return upper <= lower; }

    friend constexpr bool operator==(const IndexRange &, const IndexRange &) = default;
};

int clampedRows(std::int64_t rows);
int clampedColumns(std::int64_t columns);

// The rows of `count` slots: never more than `rows`, and as long as the columns setting while
// the rows can hold every slot that way (so fewer rows than set may be used). No slots give one
// empty row.
std::vector<IndexRange> rowRanges(std::int64_t count, std::int64_t rows,
                                  std::optional<std::int64_t> columns);

// The row at a depth from the screen edge; a depth in the spacing between two rows belongs to
// the nearer one.
std::int64_t row(double depth, const DockMetrics &metrics, std::int64_t rowCount);

// The length of the longest row.
double contentLength(std::span<const TileSlot> slots, const DockMetrics &metrics);

// One rectangle per slot, row by row. Flexible spacers do not stretch in a grid.
std::vector<AxisRect> layout(std::span<const TileSlot> slots, const DockMetrics &metrics,
                             double offset);

// Magnification of a grid: rows move apart across the edge around the pointer's depth, and the
// tiles of a grown row grow along it by the bar's curve. A cursor or depth that is not finite
// means no magnification; an absent depth is the middle of the row nearest the edge.
DockArrangement arrangement(std::span<const TileSlot> slots, const DockMetrics &metrics,
                            std::optional<double> cursor, std::optional<double> cursorDepth,
                            double magnifiedSize, double progress, double origin,
                            double effectWidthFactor);

// The tile under a point, with half the spacing counted to every side of every tile.
std::optional<std::int64_t> hitIndex(double axis, double depth, std::span<const AxisRect> rects,
                                     double spacing);

// The gap an item dropped at the point is inserted in: within the row nearest the point's
// depth, before the first tile whose centre is not before the point.
std::int64_t insertionIndex(double axis, double depth, std::span<const AxisRect> rects,
                            const DockMetrics &metrics);

// Onto an icon when the point is over its middle half, else into the gap of `insertionIndex`.
// A rectangle without a slot is no tile, and the gap never lies past the last slot.
DropTarget dropTarget(double axis, double depth, std::span<const AxisRect> rects,
                      std::span<const TileSlot> slots, const DockMetrics &metrics);

} // namespace moorlane::DockGrid
