/*
 * Checks how a position along a dock bar becomes a tile index, a gap to insert at or a drop
 * target. The tests pass plain lists of rectangles to DockGeometry and compare the answers with
 * tables that include points on a boundary and just beside it, so a comparison that changes from <
 * to <= fails here. Empty lists and lists of unequal length are covered too.
 */
#include "core/layout/DropTarget.h"

#include "core/layout/DockGeometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Rects = std::vector<AxisRect>;
using Slots = std::vector<TileSlot>;
using Index = std::optional<std::int64_t>;
constexpr auto none = std::nullopt;

AxisRect along(double start, double length) { return {start, length, 7, 48}; }

TEST(HitTesting, TileIndexTakesTheStartAndNotTheEnd) {
    const Rects rects{along(0, 48), along(48, 48), along(100, 48)};
    const struct {
        double x;
        Index tile;
    } cases[] = {{-0.1, none}, {0, 0},   {47.9, 0},  {48, 1},    {96, none},
                 {99.9, none}, {100, 2}, {147.9, 2}, {148, none}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DockGeometry::tileIndex(c.x, rects), c.tile);
    }
    EXPECT_EQ(DockGeometry::tileIndex(0, {}), none);
}

TEST(HitTesting, HitIndexSplitsTheGaps) {
    // Tiles 1 apart with a spacing of 8, as after magnification: the earlier tile wins.
    const Rects rects{along(10, 48), along(59, 48), along(120, 48)};
    // Each tile is widened by half the spacing, 4, on both sides, with the end left out: 6 to 62,
    // 55 to 111 and 116 to 172. So 61 hits tile 0 although it lies inside tile 1 itself.
    const struct {
        double x;
        Index tile;
    } cases[] = {{5.9, none}, {6, 0},        {58.5, 0}, {61, 0},    {63, 1},    {110.9, 1},
                 {111, none}, {115.9, none}, {116, 2},  {171.9, 2}, {172, none}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DockGeometry::hitIndex(c.x, rects, 8), c.tile);
    }
    EXPECT_EQ(DockGeometry::hitIndex(0, {}, 8), none);
}

TEST(HitTesting, InsertionIndexCountsCentresBeforeThePoint) {
    const Rects rects{along(0, 48), along(53, 48), along(106, 48), along(159, 48)};
    EXPECT_EQ(DockGeometry::insertionIndex(130, rects), 2); // on tile 2's centre
    EXPECT_EQ(DockGeometry::insertionIndex(130.001, rects), 3);
    EXPECT_EQ(DockGeometry::insertionIndex(-100, rects), 0);
    EXPECT_EQ(DockGeometry::insertionIndex(1000, rects), 4);
    EXPECT_EQ(DockGeometry::insertionIndex(5, {}), 0);
    // Every rectangle counts, not only those up to the first one after the point.
    EXPECT_EQ(DockGeometry::insertionIndex(60, Rects{along(0, 48), along(200, 48), along(10, 10)}),
              2);
}

TEST(HitTesting, ReorderGap) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    // A hovered tile before the moved one gives its own index, and one after it gives its index
    // plus one. Hovering the moved tile itself, or a missing index, falls back to the gap. The
    // last row holds that plus one at the largest value instead of overflowing.
    const struct {
        std::int64_t gap;
        Index hovered, moved;
        std::int64_t expected;
    } cases[] = {
        {5, 3, 7, 3},    {5, 3, 1, 4},    {5, 3, 3, 5},
        {5, none, 1, 5}, {5, 3, none, 5}, {0, largest, 0, largest},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DockGeometry::reorderGap(c.gap, c.hovered, c.moved), c.expected);
    }
}

TEST(HitTesting, DropTarget) {
    using T = DropTarget;
    const Rects rects{along(40, 48), along(100, 48), along(153, 12), along(170, 48)};
    const Slots slots{TileSlot::icon, TileSlot::icon, TileSlot::separator, TileSlot::smallSpacer};
    // The middle half of an icon takes the drop, limits included: tile 1 covers 100 to 148, so 112
    // to 136 hits it. Elsewhere the result is a gap, the number of centres (64, 124, 159, 194)
    // strictly before the point. Separators and spacers are never hit as tiles.
    const struct {
        double x;
        DropTarget target;
    } cases[] = {
        {112, T::tile(1)},  {111.9, T::gap(1)}, {124, T::tile(1)}, {136, T::tile(1)},
        {136.1, T::gap(2)}, {159, T::gap(2)},   {195, T::gap(4)},  {194, T::gap(3)},
        {95, T::gap(1)},    {0, T::gap(0)},     {1000, T::gap(4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DockGeometry::dropTarget(c.x, rects, slots), c.target);
    }
    EXPECT_EQ(DockGeometry::dropTarget(10, {}, {}), T::gap(0));
}

TEST(HitTesting, DropTargetOnListsOfDifferentLengths) {
    using T = DropTarget;
    const Rects rects{along(0, 48), along(53, 48), along(106, 48)};
    // Only indices present in both lists count: 130 lies in the middle half of rectangle 2, but
    // with one slot it gives gap 1.
    const Slots one{TileSlot::icon};
    EXPECT_EQ(DockGeometry::dropTarget(24, rects, one), T::tile(0));
    EXPECT_EQ(DockGeometry::dropTarget(130, rects, one), T::gap(1)); // no slot: no tile
    EXPECT_EQ(DockGeometry::dropTarget(500, rects, one), T::gap(1));
    EXPECT_EQ(DockGeometry::dropTarget(130, rects, {}), T::gap(0));
    const Slots more(6, TileSlot::icon);
    EXPECT_EQ(DockGeometry::dropTarget(130, rects, more), T::tile(2));
    EXPECT_EQ(DockGeometry::dropTarget(500, rects, more), T::gap(3));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
