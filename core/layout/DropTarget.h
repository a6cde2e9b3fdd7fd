// Which tile of a one-row bar lies under the pointer, where a dragged item would be inserted,
// and whether a drop lands between tiles or onto one. The rectangles are those of the bar as
// drawn, magnified or not; coordinates are along the bar's axis (DockGeometry::axisPoint).
//
//     if (auto tile = DockGeometry::hitIndex(axis, arrangement.rects, metrics.spacing())) ...
//     const DropTarget target = DockGeometry::dropTarget(axis, arrangement.rects, slots);
//     if (target.kind == DropTarget::Kind::tile) ...   // onto tile target.index
//
// Multi-row bars answer the same questions in DockGrid.
#pragma once

#include "core/layout/AxisRect.h"
#include "core/model/TileSlot.h"

#include <cstdint>
#include <optional>
#include <span>

namespace moorlane {

struct DropTarget {
    enum class Kind {
        // Insert before the tile at `index`; the tile count inserts at the end.
        gap,
        // Onto the tile at `index`.
        tile,
    };

    Kind kind = Kind::gap;
    std::int64_t index = 0;

    static constexpr DropTarget gap(std::int64_t index) { return {Kind::gap, index}; }
    static constexpr DropTarget tile(std::int64_t index) { return {Kind::tile, index}; }

    friend constexpr bool operator==(const DropTarget &, const DropTarget &) = default;
};

namespace DockGeometry {

// The first tile whose rectangle holds `x`, its start included and its end not.
std::optional<std::int64_t> tileIndex(double x, std::span<const AxisRect> rects);

// The first tile under `x` with half the spacing counted to each side of every tile, so the
// gaps are split between neighbours; where widened tiles overlap, the earlier one wins.
std::optional<std::int64_t> hitIndex(double x, std::span<const AxisRect> rects, double spacing);

// The number of tiles whose centre lies strictly before `x`.
std::int64_t insertionIndex(double x, std::span<const AxisRect> rects);

// The gap to show while a tile of the same bar is dragged over the tile `hovered`: before it
// when the moved tile comes at or after it, after it otherwise; `gap` when either is absent or
// they are the same tile.
std::int64_t reorderGap(std::int64_t gap, std::optional<std::int64_t> hovered,
                        std::optional<std::int64_t> moved);

// Onto an icon when `x` is over its middle half (both limits included), else into the gap of
// `insertionIndex`, never past the last slot; a rectangle without a slot is no tile.
DropTarget dropTarget(double x, std::span<const AxisRect> rects, std::span<const TileSlot> slots);

} // namespace DockGeometry

} // namespace moorlane
