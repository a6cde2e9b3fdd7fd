/*
 * Pins down the arithmetic that places a panel, or a curved fan of rows, beside a tile on one of
 * four dock edges. The tests are tables of hand-computed rectangles: each row goes through one
 * static Geometry call and is compared with the expected value. Panel placement, row capacity and
 * the bend curve are covered separately, and the fan tests then combine the same numbers. The
 * helper rect and the constant screen are shared by the tables, and no state passes from one test
 * to another.
 */
#include "core/layout/StackPanelGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Geometry = StackPanelGeometry;

// Origins are the lower corner, with y growing upward: a panel for the bottom edge has a larger y
// than its tile, and one for the top edge a smaller y.
Rect rect(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

// 1000 × 800 display: the usable area is x 8…992, y 8…792.
const Rect screen = rect(0, 0, 1000, 800);

// The panel starts 8 past the tile and is centred on it, then pushed back into the usable area.
// For the tile at x 476, 48 wide, the centre is 500, so a 300 wide panel starts at 350 and its
// notch sits at 500 - 350 = 150. The rounding row shows the order of steps: -650.5 becomes -651
// first, and the notch is then measured from that rounded edge, giving -500.5 + 651 = 150.5.
TEST(StackPanelGeometry, PanelPlacement) {
    const struct {
        const char *what;
        Rect anchor;
        DockEdge edge;
        // Wanted size. A negative side is taken as 0, and a side larger than the room is cut: 2000
        // becomes 984, the span from 8 to 992.
        Size content;
        Rect visible;
        // Keeps the notch off the rounded corners by the radius plus 10. With radius 0 and a 200
        // high panel, the raw notch 790 - 592 = 198 is held at 190. A 44 wide panel with radius 12
        // leaves just 22 from either end, so the notch lands in the middle.
        double cornerRadius;
        // The frame, then the notch as an offset from the frame's start along the dock edge: x for
        // bottom and top, y for left and right.
        Geometry::Placement expected;
    } cases[] = {
        {"bottom, centred on the tile",
         rect(476, 0, 48, 48),
         DockEdge::bottom,
         {300, 200},
         screen,
         12,
         {rect(350, 56, 300, 200), 150}},
        {"bottom, no room above: height 0 at the gap",
         rect(476, 780, 48, 48),
         DockEdge::bottom,
         {300, 200},
         screen,
         12,
         {rect(350, 836, 300, 0), 150}},
        {"bottom, wider than the room: starts at its minimum",
         rect(876, 0, 48, 48),
         DockEdge::bottom,
         {2000, 100},
         screen,
         12,
         {rect(8, 56, 984, 100), 892}},
        {"bottom, tile near the right end: notch clear of the corner",
         rect(950, 0, 40, 48),
         DockEdge::bottom,
         {300, 200},
         screen,
         12,
         {rect(692, 56, 300, 200), 278}},
        {"bottom, short panel: notch in the middle",
         rect(476, 0, 48, 48),
         DockEdge::bottom,
         {44, 100},
         screen,
         12,
         {rect(478, 56, 44, 100), 22}},
        {"top",
         rect(476, 752, 48, 48),
         DockEdge::top,
         {300, 200},
         screen,
         12,
         {rect(350, 544, 300, 200), 150}},
        {"top, no room below",
         rect(476, 0, 48, 48),
         DockEdge::top,
         {300, 200},
         screen,
         12,
         {rect(350, -8, 300, 0), 150}},
        {"left",
         rect(0, 376, 48, 48),
         DockEdge::left,
         {300, 200},
         screen,
         12,
         {rect(56, 300, 300, 200), 100}},
        {"right, tile at the top: notch clear of the corner",
         rect(952, 766, 48, 48),
         DockEdge::right,
         {300, 200},
         screen,
         0,
         {rect(644, 592, 300, 200), 190}},
        {"halves round away from zero",
         rect(-524.5, 0, 48, 48),
         DockEdge::bottom,
         {300, 100.5},
         rect(-1000, 0, 1000, 800),
         12,
         {rect(-651, 56, 300, 101), 150.5}},
        {"negative content counts as none",
         rect(476, 0, 48, 48),
         DockEdge::bottom,
         {-50, 200},
         screen,
         12,
         {rect(500, 56, 0, 200), 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto placement =
            Geometry::panel(c.anchor, c.edge, c.content, c.visible, c.cornerRadius);
        // Frames hold whole points after rounding, so they are compared exactly, while the notch
        // may keep a fraction.
        EXPECT_EQ(placement.frame, c.expected.frame);
        EXPECT_DOUBLE_EQ(placement.notch, c.expected.notch);
    }
}

// A row takes 58 points and the result is held between 0 and 12. At the bottom the room runs from
// 8 past the tile to the end of the usable area: 792 - 56 = 736 gives 12 rows, 58 gives one and 57
// gives none. At the sides the rows start level with the tile and take the roomier direction: 792
// - 376 = 416 gives 7, and for the tile at y 576, going down, 624 - 8 = 616 gives 10.
TEST(StackPanelGeometry, FanCapacity) {
    // A tile position that is not a number must give 0 rows, because converting such a value to an
    // integer is undefined in C++.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *what;
        Rect anchor;
        DockEdge edge;
        Rect visible;
        std::int64_t expected;
    } cases[] = {
        {"bottom, 736 points", rect(476, 0, 48, 48), DockEdge::bottom, screen, 12},
        {"bottom, a very tall display stays at 12", rect(476, 0, 48, 48), DockEdge::bottom,
         rect(0, 0, 1000, 100000), 12},
        {"bottom, exactly one row", rect(476, 678, 48, 48), DockEdge::bottom, screen, 1},
        {"bottom, 57 points", rect(476, 679, 48, 48), DockEdge::bottom, screen, 0},
        {"bottom, tile above the room", rect(476, 900, 48, 48), DockEdge::bottom, screen, 0},
        {"top, 284 points", rect(476, 300, 48, 48), DockEdge::top, screen, 4},
        {"left, even room both ways", rect(0, 376, 48, 48), DockEdge::left, screen, 7},
        {"right, more room above", rect(952, 76, 48, 48), DockEdge::right, screen, 12},
        {"right, more room below", rect(952, 576, 48, 48), DockEdge::right, screen, 10},
        {"not a number", rect(nan, nan, 48, 48), DockEdge::left, screen, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Geometry::fanCapacity(c.anchor, c.edge, c.visible), c.expected);
    }
}

// The bend is the sideways shift of a circle of radius 900 at a given distance along the fan: 900
// - sqrt(900² - d²). At 58, one row, this is about 1.87; at 638, eleven rows, about 265.21. Beyond
// the radius the root would be negative, so the distance is capped and the result stays at 900.
TEST(StackPanelGeometry, BendFollowsTheArc) {
    EXPECT_EQ(Geometry::bend(0), 0);
    EXPECT_NEAR(Geometry::bend(58), 1.8708, 1e-4);
    EXPECT_NEAR(Geometry::bend(638), 265.2118, 1e-4);
    EXPECT_EQ(Geometry::bend(5000), 900);
}

TEST(StackPanelGeometry, FanLayout) {
    const struct {
        const char *what;
        Rect anchor;
        DockEdge edge;
        std::int64_t count;
        Rect visible;
        // The side of the icon that the labels extend to. The tile at x 476 has 468 usable points
        // on both sides and the labels go left; the tile at x 8 has none on its left, so they go
        // right.
        bool labelsOnLeft;
        // The first and last rows and icons.
        Rect firstRow, firstIcon, lastRow, lastIcon;
        // The smallest rectangle around the rows. For the two rows at the top it runs from x 248
        // to 526 and from y 833 to 939, hence 278 × 106.
        Rect frame;
    } cases[] = {
        {"bottom, one entry: no bend, labels on the roomier left", rect(476, 0, 48, 48),
         DockEdge::bottom, 1, screen, true, rect(248, 61, 276, 48), rect(476, 61, 48, 48),
         rect(248, 61, 276, 48), rect(476, 61, 48, 48), rect(248, 61, 276, 48)},
        {"bottom, tile at the left: labels right", rect(8, 0, 48, 48), DockEdge::bottom, 1, screen,
         false, rect(8, 61, 276, 48), rect(8, 61, 48, 48), rect(8, 61, 276, 48),
         rect(8, 61, 48, 48), rect(8, 61, 276, 48)},
        {"bottom, 12 rows 200 points from the right: bends left, labels right 168 wide",
         rect(1768, 0, 48, 48), DockEdge::bottom, 12, rect(0, 0, 2000, 1000), false,
         rect(1768, 61, 224, 48), rect(1768, 61, 48, 48), rect(1502, 699, 225, 48),
         rect(1502, 699, 49, 48), rect(1502, 61, 490, 686)},
        {"top, two rows bend right", rect(476, 952, 48, 48), DockEdge::top, 2,
         rect(0, 0, 1000, 1000), true, rect(248, 891, 276, 48), rect(476, 891, 48, 48),
         rect(249, 833, 277, 48), rect(477, 833, 49, 48), rect(248, 833, 278, 106)},
        {"left, even room: rows grow upward", rect(0, 376, 48, 48), DockEdge::left, 3, screen,
         false, rect(56, 376, 276, 48), rect(56, 376, 48, 48), rect(63, 492, 277, 48),
         rect(63, 492, 49, 48), rect(56, 376, 284, 164)},
        {"right, more room below: rows grow downward, narrowest labels cut at the room",
         rect(352, 676, 48, 48), DockEdge::right, 2, rect(200, 0, 200, 800), true,
         rect(208, 676, 136, 48), rect(296, 676, 48, 48), rect(208, 618, 135, 48),
         rect(294, 618, 49, 48), rect(208, 618, 136, 106)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto fan = Geometry::fan(c.anchor, c.edge, c.count, c.visible);
        // These must be fatal checks, since front and back on an empty vector are undefined.
        ASSERT_EQ(fan.rows.size(), static_cast<std::size_t>(c.count));
        ASSERT_EQ(fan.icons.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(fan.labelsOnLeft, c.labelsOnLeft);
        EXPECT_EQ(fan.rows.front(), c.firstRow);
        EXPECT_EQ(fan.icons.front(), c.firstIcon);
        EXPECT_EQ(fan.rows.back(), c.lastRow);
        EXPECT_EQ(fan.icons.back(), c.lastIcon);
        EXPECT_EQ(fan.frame, c.frame);
    }
}

// A count of zero or less must equal a default-made fan in each field, so a negative count must
// never reach a size calculation.
TEST(StackPanelGeometry, FanWithoutEntriesIsEmpty) {
    for (std::int64_t count : {std::int64_t{0}, std::int64_t{-3}}) {
        EXPECT_EQ(Geometry::fan(rect(476, 0, 48, 48), DockEdge::bottom, count, screen),
                  Geometry::Fan{});
    }
}

// Uses tiles in or near the corners, where the bend and the labels are most likely to cross a
// border. The bottom tile at y 700 ends at 748 and leaves 792 - 756 = 36 points, less than a row,
// although 12 entries are requested.
TEST(StackPanelGeometry, FanIconsStayInsideTheUsableArea) {
    // The same inset of 8 on each side that the expected frames above are built on.
    const Rect usable = screen.insetBy(8, 8);
    const struct {
        Rect anchor;
        DockEdge edge;
    } corners[] = {
        {rect(960, 0, 40, 48), DockEdge::bottom},  {rect(0, 700, 48, 48), DockEdge::bottom},
        {rect(960, 752, 40, 48), DockEdge::top},   {rect(0, 0, 48, 40), DockEdge::left},
        {rect(952, 760, 48, 40), DockEdge::right},
    };
    for (const auto &c : corners) {
        SCOPED_TRACE(rawValue(c.edge));
        const auto fan = Geometry::fan(c.anchor, c.edge, 12, screen);
        for (const auto &icon : fan.icons) {
            EXPECT_TRUE(usable.contains(icon)) << icon.origin.x << "," << icon.origin.y;
        }
        for (const auto &row : fan.rows) {
            EXPECT_TRUE(usable.contains(row)) << row.origin.x << "," << row.origin.y;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
