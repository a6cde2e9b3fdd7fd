// Bar terms to view coordinates and back on every edge, the depth offset that carries the slide,
// and the hit tests, insertion, drop marker and thickness built over the landed bar geometry.
#include "Moorlane/docks/BarCoordinates.h"
#include "core/layout/DockMetrics.h"
#include "tests/Moorlane/docks/BarTiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::metrics48;

// Three equal icon slots in one row. The rectangles come back in slot order, so rects[1] is the
// middle tile, the one most checks aim at.
std::vector<AxisRect> threeIcons(const DockMetrics &m) {
    const std::vector<TileSlot> slots(3, TileSlot::icon);
    return DockGeometry::layout(slots, m, {}, m.padding());
}

TEST(BarCoordinates, EveryEdgeMapsRectanglesIntoTheViewAndPointsBack) {
    // View coordinates grow upwards, so top and side docks measure from the far side. Bottom: y =
    // 4 + 5 = 9. Top: y = 80 - 9 - 48 = 23. Left: x = 9 and y = 600 - 10 - 48 = 542. Right: x = 80
    // - 9 - 48 = 23, with the same y.
    const AxisRect tile{.start = 10, .length = 48, .depth = 5, .thickness = 48};
    struct Case {
        DockEdge edge;
        Size view;
        Rect expected;
    };
    // Depth offset 4: the tile's base lies 9 points inside the display edge.
    const Case cases[] = {
        {DockEdge::bottom, {600, 80}, {{10, 9}, {48, 48}}},
        {DockEdge::top, {600, 80}, {{10, 23}, {48, 48}}},
        {DockEdge::left, {80, 600}, {{9, 542}, {48, 48}}},
        {DockEdge::right, {80, 600}, {{23, 542}, {48, 48}}},
    };
    for (const Case &c : cases) {
        const BarCoordinates at{c.edge, c.view, 4};
        const Rect r = at.viewRect(tile);
        EXPECT_EQ(r, c.expected) << static_cast<int>(c.edge);
        // The rectangle's centre comes back as the tile's centre along the axis, at the depth
        // from the view's edge (the offset included).
        const auto back = at.barPoint({r.midX(), r.midY()});
        EXPECT_DOUBLE_EQ(back.axis, tile.center()) << static_cast<int>(c.edge);
        // barPoint does not subtract the offset that viewRect added: the centre comes back at 4 +
        // 5 + 24 = 33, not 29. Code that compares a point's depth with a tile's depth must add
        // depthOffset to the tile's side.
        EXPECT_DOUBLE_EQ(back.depth, 4 + tile.depth + tile.thickness / 2)
            << static_cast<int>(c.edge);
    }
    // On a side dock the axis runs down from the top: a point near the top is near the start.
    const BarCoordinates left{DockEdge::left, {80, 600}, 4};
    // The axis is the view's height minus y, here 600 - 595 = 5.
    EXPECT_DOUBLE_EQ(left.barPoint({30, 595}).axis, 5);
}

TEST(BarCoordinates, TheDepthOffsetCarriesTheSlideTheStripAndTwoPoints) {
    const DockMetrics m = metrics48();
    const double t = m.thickness();
    struct Case {
        std::optional<double> strip;
        double slide;
        double expected;
    };
    // Fully shown, the offset is 4 and the strip makes no difference. Fully slid out, the bar's
    // inner side lies at 4 - (t + 6) + t = -2, two points past the display edge, and a strip of 30
    // moves it to -32. In between, the distance scales with 1 - slide.
    const Case cases[] = {
        {std::nullopt, 1, 4},
        {30, 1, 4},
        {std::nullopt, 0, 4 - (t + 4 + 2)},
        {30, 0, 4 - (t + 4 + 30 + 2)},
        {20, 0.5, 4 - (t + 4 + 20 + 2) * 0.5},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(BarCoordinates::depthOffsetFor(m, c.strip, c.slide), c.expected)
            << c.slide;
    }
}

TEST(BarCoordinates, ATileIsHitUpToItsDepthLimitAndNeverWhileSlidOut) {
    const DockMetrics m = metrics48();
    const auto rects = threeIcons(m);
    const BarCoordinates shown{
        DockEdge::bottom, {600, 80}, BarCoordinates::depthOffsetFor(m, std::nullopt, 1)};
    const double x = rects[1].center();
    // The limit is one padding beyond the tile's far side, counted from the display edge, hence
    // the offset in the sum. The limit itself still hits; 0.01 more misses.
    const double limit = shown.depthOffset + m.padding() + rects[1].thickness + m.padding();
    EXPECT_EQ(shown.tileIndex({x, limit}, rects, m), 1);
    // Depth 0 is nearer the edge than the tile's base, yet it hits, so a pointer pushed against
    // the display edge still reaches the tile.
    EXPECT_EQ(shown.tileIndex({x, 0}, rects, m), 1);
    EXPECT_EQ(shown.tileIndex({x, limit + 0.01}, rects, m), std::nullopt);
    EXPECT_EQ(shown.tileIndex({rects[2].end() + 50, 10}, rects, m), std::nullopt);
    EXPECT_EQ(shown.tileIndex({x, 10}, {}, m), std::nullopt);

    // A magnified tile is hit up to its grown top.
    auto grown = rects;
    grown[1].thickness = 80;
    // This point misses the tile at rest, as shown above; only the greater thickness brings it
    // within the limit.
    EXPECT_EQ(shown.tileIndex({x, limit + 20}, grown, m), 1);

    const BarCoordinates slidOut{
        DockEdge::bottom, {600, 80}, BarCoordinates::depthOffsetFor(m, std::nullopt, 0)};
    // Samples the whole height of the view. The limit moves with the offset, so once the bar is
    // slid out even y = 0 lies beyond it.
    for (double y = 0; y <= 80; y += 4) {
        EXPECT_EQ(slidOut.tileIndex({x, y}, rects, m), std::nullopt) << y;
    }

    // The top edge measures depth down from the view's top.
    const BarCoordinates top{DockEdge::top, {600, 80}, shown.depthOffset};
    EXPECT_EQ(top.tileIndex({x, 80 - limit}, rects, m), 1);
    EXPECT_EQ(top.tileIndex({x, 80 - limit - 0.01}, rects, m), std::nullopt);
}

TEST(BarCoordinates, InsertionNeverGoesBeforeALeadingSwitcherAndDropsWrapTheGeometry) {
    const DockMetrics m = metrics48();
    const auto rects = threeIcons(m);
    const std::vector<TileSlot> slots(3, TileSlot::icon);
    const BarCoordinates at{DockEdge::bottom, {600, 80}, 4};
    EXPECT_EQ(at.insertionIndex({0, 20}, rects, m, false), 0);
    // The last argument says that a switcher leads the bar. It raises the 0 of the line above to
    // 1, while the position after the second tile stays 2.
    EXPECT_EQ(at.insertionIndex({0, 20}, rects, m, true), 1);
    EXPECT_EQ(at.insertionIndex({rects[1].end(), 20}, rects, m, true), 2);
    EXPECT_EQ(at.insertionIndex({590, 20}, rects, m, false), 3);
    EXPECT_EQ(at.dropTarget({rects[1].center(), 20}, rects, slots, m), DropTarget::tile(1));
    // The middle of a tile means dropping on it; one point inside its leading side already means
    // the gap before it, which has the tile's own index.
    EXPECT_EQ(at.dropTarget({rects[1].start + 1, 20}, rects, slots, m), DropTarget::gap(1));

    // A grid measures depth from the bar's base: the same point answers by its row.
    DockMetrics grid = m;
    grid.setRows(2);
    const std::vector<TileSlot> four(4, TileSlot::icon);
    const auto gridRects = DockGeometry::layout(four, grid);
    ASSERT_EQ(gridRects.size(), 4U);
    for (std::size_t i = 0; i < gridRects.size(); ++i) {
        const AxisRect &r = gridRects[i];
        // Tiles in different rows can share an axis position, so the depth has to pick the row.
        // The offset is added because the hit test measures from the display edge.
        const Point centre{r.center(), at.depthOffset + r.depth + r.thickness / 2};
        EXPECT_EQ(at.tileIndex(centre, gridRects, grid), static_cast<std::int64_t>(i));
        EXPECT_EQ(at.dropTarget(centre, gridRects, four, grid),
                  DropTarget::tile(static_cast<std::int64_t>(i)));
    }
}

TEST(BarGeometry, TheDropMarkerSitsInTheGapItShows) {
    const DockMetrics m = metrics48();
    const double s = m.spacing();
    const std::vector<AxisRect> row{{10, 48, 5, 48}, {70, 48, 5, 48}};
    const std::vector<AxisRect> rows{{10, 48, 5, 48}, {10, 48, 60, 48}};
    struct Case {
        std::vector<AxisRect> rects;
        std::int64_t gap;
        double centre;
        double depth;
    };
    // Gaps outside the row are clamped: -3 acts as 0 and 9 as 2. Between neighbours the marker is
    // centred, (58 + 70) / 2 = 64. In the last case the two tiles are in different rows, so it
    // sits before the second tile at depth 60, not midway between them. With no tiles, the 100
    // passed below gives the place.
    const Case cases[] = {
        {{}, 0, 100 + m.padding(), m.padding()},
        {row, 0, 10 - s / 2, 5},
        {row, -3, 10 - s / 2, 5},
        {row, 2, 118 + s / 2, 5},
        {row, 9, 118 + s / 2, 5},
        {row, 1, (58 + 70) / 2.0, 5},
        {rows, 1, 10 - s / 2, 60},
    };
    for (const Case &c : cases) {
        const AxisRect marker = BarGeometry::markerRect(c.gap, c.rects, m, 100);
        // The marker is 3 points long, so it starts 1.5 before its centre: a centre of 64 gives
        // 62.5.
        EXPECT_DOUBLE_EQ(marker.start, c.centre - 1.5) << c.gap;
        EXPECT_EQ(marker.length, 3);
        EXPECT_DOUBLE_EQ(marker.depth, c.depth) << c.gap;
        EXPECT_EQ(marker.thickness, m.iconSize);
    }
}

TEST(BarGeometry, AGridIsAsThickAsItsDeepestMagnifiedRow) {
    const DockMetrics m = metrics48();
    DockArrangement arranged;
    arranged.rects = {{10, 48, 5, 48}, {70, 48, 5, 200}};
    // With one row the magnified tile, 200 thick, does not count.
    EXPECT_EQ(BarGeometry::thickness(arranged, m), m.thickness());
    DockMetrics grid = m;
    grid.setRows(2);
    // In a grid the deepest reach counts: 5 + 200 = 205 against 5 + 48 = 53, plus one padding.
    EXPECT_DOUBLE_EQ(BarGeometry::thickness(arranged, grid), grid.padding() + 205);
    EXPECT_EQ(BarGeometry::thickness({}, grid), grid.thickness());
    arranged.rects = {{10, 1, 0, 1}};
    // A tile reaching only to depth 1 cannot make the grid thinner than its metrics; they are the
    // lower bound, as for no tiles at all.
    EXPECT_EQ(BarGeometry::thickness(arranged, grid), grid.thickness());
}

TEST(BarGeometry, PixelRoundingSnapsToWholeBackingPixelsHalvesAwayFromZero) {
    struct Case {
        double value;
        double scale;
        double rounded;
    };
    // The value is scaled, rounded and scaled back: 6.25 × 2 = 12.5 becomes 13, so 6.5, and -6.25
    // mirrors it to -6.5. A scale of 0 returns the value unchanged.
    const Case cases[] = {
        {35.52, 2, 35.5}, {6.25, 2, 6.5}, {6.24, 2, 6},       {-6.25, 2, -6.5},
        {10.3, 1, 10},    {10.5, 1, 11},  {7.4, 3, 22.0 / 3}, {5, 0, 5},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(BarGeometry::pixelRound(c.value, c.scale), c.rounded)
            << c.value << " at " << c.scale;
    }
    // Each of minimum x, minimum y, width and height on its own, from the standardized form.
    EXPECT_EQ(BarGeometry::backingAligned({{10.2, 3.74}, {47.9, 48.26}}, 2),
              (Rect{{10, 3.5}, {48, 48.5}}));
    // Negative sizes are turned round before rounding: x = 20.2 - 10 = 10.2 and y = 10 - 4.2 =
    // 5.8, with size 10 by 4.2, which rounds to 10, 6, 10 and 4.
    EXPECT_EQ(BarGeometry::backingAligned({{20.2, 10}, {-10, -4.2}}, 1), (Rect{{10, 6}, {10, 4}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
