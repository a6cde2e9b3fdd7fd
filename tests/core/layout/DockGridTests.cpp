#include "core/layout/DockGrid.h"

#include "core/layout/DockGeometry.h"
#include "core/layout/Magnification.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Slots = std::vector<TileSlot>;
using Ranges = std::vector<DockGrid::IndexRange>;
constexpr TileSlot icon = TileSlot::icon;
constexpr auto largest = std::numeric_limits<std::int64_t>::max();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Icon 48: spacing 5, padding 7, row pitch 53; row i lies at depth 7 + 53 i.
DockMetrics m48(std::int64_t rows, bool firstRowInside = false) {
    return DockMetrics(48, 4, 0.1, 0.3, rows, std::nullopt, firstRowInside);
}

TEST(DockGrid, RowRanges) {
    const struct {
        std::int64_t count, rows;
        std::optional<std::int64_t> columns;
        Ranges ranges;
    } cases[] = {
        {0, 3, 5, {{0, 0}}},
        {-4, 3, 5, {{0, 0}}},
        {10, 3, 5, {{0, 5}, {5, 10}}}, // the columns fix the rows' length: two rows, not three
        {20, 3, 5, {{0, 7}, {7, 14}, {14, 20}}},
        {5, 1, 3, {{0, 5}}},
        {24, 4, 20, {{0, 12}, {12, 24}}}, // 20 columns act as 12
        {8, 9, std::nullopt, {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
        {10, 3, 1, {{0, 4}, {4, 8}, {8, 10}}},
        {10, 3, std::nullopt, {{0, 4}, {4, 8}, {8, 10}}},
        {10, 0, 5, {{0, 10}}},
        {largest,
         3,
         5,
         {{0, largest / 3 + 1},
          {largest / 3 + 1, 2 * (largest / 3 + 1)},
          {2 * (largest / 3 + 1), largest}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " in " << c.rows);
        EXPECT_EQ(DockGrid::rowRanges(c.count, c.rows, c.columns), c.ranges);
    }
    EXPECT_EQ(DockGrid::clampedColumns(0), 1);
    EXPECT_EQ(DockGrid::clampedColumns(20), 12);
    EXPECT_EQ(DockGrid::clampedColumns(largest), 12);
    EXPECT_EQ(DockGrid::clampedRows(-largest), 1);
    EXPECT_EQ(DockGrid::clampedRows(9), 4);
}

TEST(DockGrid, RowAtDepth) {
    // Row 0 spans depths 7 to 55; the spacing up to row 1 at 60 is split at 57.5.
    const struct {
        double depth;
        std::int64_t rowCount;
        std::int64_t row;
    } cases[] = {
        {30, 2, 0},   {57.4, 2, 0},  {57.5, 2, 1},  {80, 2, 1},
        {-100, 2, 0}, {1e300, 2, 1}, {1e300, 4, 3}, {nan, 2, 0},
        {inf, 2, 0},  {80, 1, 0},    {80, -3, 0},   {1e300, largest, largest - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(DockGrid::row(c.depth, m48(2), c.rowCount), c.row);
    }
}

TEST(DockGrid, Layout) {
    using enum TileSlot;
    const Slots slots{icon, separator, flexibleSpacer, icon, smallSpacer};
    DockMetrics metrics = m48(2);
    metrics.iconLengthFactor = 2; // grid icons stay one icon size long
    const std::vector<AxisRect> expected{
        {17, 48, 7, 48}, {70, 12, 7, 48}, {87, 24, 7, 48}, {17, 48, 60, 48}, {70, 24, 60, 48}};
    EXPECT_EQ(DockGrid::layout(slots, metrics, 10), expected);
    EXPECT_EQ(DockGeometry::layout(slots, metrics, std::vector<double>{3, 3}, 10, 99.0), expected);

    const auto inside = DockGrid::layout(slots, m48(2, true), 0);
    EXPECT_EQ(inside[0].depth, 60);
    EXPECT_EQ(inside[3].depth, 7);
    // The first row lies at the far side of the bar's rows even when fewer rows are used.
    DockMetrics threeRows = m48(3, true);
    threeRows.columns = 3;
    const auto sparse = DockGrid::layout(slots, threeRows, 0);
    EXPECT_EQ(sparse[0].depth, 113);
    EXPECT_EQ(sparse[3].depth, 60);
    EXPECT_TRUE(DockGrid::layout({}, m48(2), 0).empty());
}

TEST(DockGrid, ContentLengthIsTheLongestRow) {
    using enum TileSlot;
    const Slots slots{separator, separator, icon, icon, icon, icon};
    EXPECT_EQ(DockGrid::contentLength(slots, m48(2)), 3 * 48 + 2 * 5 + 14);
    EXPECT_EQ(DockGeometry::contentLength(slots, m48(2)), 3 * 48 + 2 * 5 + 14);
    EXPECT_EQ(DockGrid::contentLength({}, m48(2)), 62);
    DockMetrics kept = m48(1);
    kept.keepsGrid = true;
    EXPECT_EQ(DockGeometry::contentLength(slots, kept), DockGrid::contentLength(slots, kept));
}

DockArrangement gridArrangement(const Slots &slots, const DockMetrics &metrics,
                                std::optional<double> cursor, std::optional<double> depth,
                                double progress = 1, double origin = 0) {
    return DockGrid::arrangement(slots, metrics, cursor, depth, 96, progress, origin, 2);
}

TEST(DockGrid, WithoutMagnificationTheGridIsItsLayout) {
    const Slots slots(10, icon);
    const DockArrangement plain{DockGrid::layout(slots, m48(2), 30), 30,
                                DockGrid::contentLength(slots, m48(2))};
    EXPECT_EQ(gridArrangement(slots, m48(2), std::nullopt, 40, 1, 30), plain);
    EXPECT_EQ(gridArrangement(slots, m48(2), 31, 40, 0, 30), plain);
    EXPECT_EQ(gridArrangement(slots, m48(2), nan, 40, 1, 30), plain);
    EXPECT_EQ(gridArrangement(slots, m48(2), 31, inf, 1, 30), plain);
    EXPECT_EQ(DockGrid::arrangement(slots, m48(2), 31, 40, 48, 1, 30, 2), plain);
}

TEST(DockGrid, MagnifiedRowsMoveApart) {
    const Slots slots(15, icon); // three rows of five at depths 7, 60 and 113
    // A pointer 24 points beyond row 1's middle puts the focus on that middle.
    const auto bar = gridArrangement(slots, m48(3), 31, 108);
    const auto base = DockGrid::layout(slots, m48(3), 0);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(bar.rects[i], base[i]); // the edge-side row stays as it was
    }
    EXPECT_NEAR(bar.rects[5].depth, 60, 1e-9);
    EXPECT_NEAR(bar.rects[5].thickness, 96, 1e-6); // the icon under the pointer reaches 96
    EXPECT_NEAR(bar.rects[5].start + bar.rects[5].length / 2, 31, 1e-6);
    EXPECT_NEAR(bar.rects[10].depth, 113 + 48, 1e-6); // the row beyond moves outward
    EXPECT_EQ(bar.rects[10].thickness, 48);

    const auto half = gridArrangement(slots, m48(3), 31, 108, 0.5);
    EXPECT_NEAR(half.rects[5].thickness, 72, 1e-6);
    EXPECT_NEAR(half.rects[10].depth, 113 + 24, 1e-6);

    // A row growing around the pointer grows toward the start too.
    const auto middle = gridArrangement(slots, m48(3), 137, 108, 1, 20);
    EXPECT_LT(middle.barStart, 20);
    EXPECT_GT(middle.barStart + middle.barLength, 20 + DockGrid::contentLength(slots, m48(3)));

    // The bar's arrangement hands grids over, then keeps them in view.
    DockGeometry::ArrangementRequest request{
        .cursor = 137, .magnifiedSize = 96, .progress = 1, .cursorDepth = 108};
    const auto atZero = gridArrangement(slots, m48(3), 137, 108);
    ASSERT_LT(atZero.barStart, 0);
    EXPECT_EQ(DockGeometry::arrangement(slots, m48(3), request), atZero);
    request.availableLength = 2000;
    const auto inView = DockGeometry::arrangement(slots, m48(3), request);
    EXPECT_EQ(inView.barStart, 0);
    EXPECT_EQ(inView.rects[7].start, atZero.rects[7].start - atZero.barStart);
}

TEST(DockGrid, HitTesting) {
    const Slots slots(10, icon); // rows of five at depths 7 and 60
    const auto rects = DockGrid::layout(slots, m48(2), 0);
    const struct {
        double axis, depth;
        std::optional<std::int64_t> hit;
        std::int64_t insertion;
        DropTarget drop;
    } cases[] = {
        {31, 30, 0, 0, DropTarget::tile(0)},
        {40, 30, 0, 1, DropTarget::tile(0)},
        {44, 30, 0, 1, DropTarget::gap(1)},
        {20, 57.4, 0, 0, DropTarget::gap(0)}, // between the rows, nearer row 0
        {20, 57.5, 5, 5, DropTarget::gap(5)},
        {31, 80, 5, 5, DropTarget::tile(5)},
        {4.4, 80, std::nullopt, 5, DropTarget::gap(5)},
        {4.5, 80, 5, 5, DropTarget::gap(5)},
        {40, 110.4, 5, 6, DropTarget::gap(6)},
        {40, 110.5, std::nullopt, 6, DropTarget::gap(6)}, // beyond the last row: still its gap
        {1000, -50, std::nullopt, 5, DropTarget::gap(5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.axis << ", " << c.depth);
        EXPECT_EQ(DockGrid::hitIndex(c.axis, c.depth, rects, 5), c.hit);
        EXPECT_EQ(DockGrid::insertionIndex(c.axis, c.depth, rects, m48(2)), c.insertion);
        EXPECT_EQ(DockGrid::dropTarget(c.axis, c.depth, rects, slots, m48(2)), c.drop);
    }
    EXPECT_EQ(DockGrid::insertionIndex(10, 10, {}, m48(2)), 0);
    EXPECT_EQ(DockGrid::dropTarget(10, 10, {}, {}, m48(2)), DropTarget::gap(0));

    // With the first row inside, the rows are searched from the screen edge outward.
    const auto inside = DockGrid::layout(slots, m48(2, true), 0);
    EXPECT_EQ(DockGrid::insertionIndex(40, 30, inside, m48(2, true)), 6);
    EXPECT_EQ(DockGrid::insertionIndex(40, 80, inside, m48(2, true)), 1);
}

TEST(DockGrid, DropTargetOnListsOfDifferentLengths) {
    const auto rects = DockGrid::layout(Slots(10, icon), m48(2), 0);
    const Slots seven(7, icon);
    EXPECT_EQ(DockGrid::dropTarget(31, 80, rects, seven, m48(2)), DropTarget::tile(5));
    // Over the middle of the ninth rectangle, which has no slot.
    EXPECT_EQ(DockGrid::dropTarget(190, 80, rects, seven, m48(2)), DropTarget::gap(7));
    EXPECT_EQ(DockGrid::dropTarget(190, 80, rects, {}, m48(2)), DropTarget::gap(0));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
