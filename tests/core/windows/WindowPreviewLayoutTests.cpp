/*
 * Checks the geometry of a window preview panel beside a dock: cell sizes, panel position, cell
 * order, overflow and the cases that give no panel. A request carries the window count, thumbnail
 * width, dock rectangles and screen, and compute turns it into a panel frame in screen coordinates
 * plus cells relative to the panel's own corner. The expected numbers follow from an 8 point gap
 * around the panel, 12 points of padding inside it and 10 points between cells. Fixed layouts come
 * first, then limits, then random requests that check containment.
 */
#include "core/windows/WindowPreviewLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The y axis points up: the bottom bar starts at y 0, and the top bar used later ends at 830 + 70
// = 900.
const Rect screen{{0, 0}, {1440, 900}};
const Rect bottomBar{{300, 0}, {840, 70}};
// The tile's centre, not its corner, steers the panel. Here it is at x 400 + 32 = 432.
const Rect bottomTile{{400, 4}, {64, 64}};
const Rect leftBar{{0, 200}, {70, 500}};
const Rect leftTile{{4, 300}, {64, 64}};

WindowPreviewLayout::Request bottom(std::int64_t windows, double width, bool media = false) {
    return {.windowCount = windows,
            .thumbnailWidth = width,
            .tile = bottomTile,
            .bar = bottomBar,
            .edge = DockEdge::bottom,
            .screen = screen,
            .mediaBar = media};
}

std::vector<Rect> cellsAt(const std::vector<Point> &origins, Size size) {
    std::vector<Rect> cells;
    for (const Point &origin : origins) {
        cells.push_back({origin, size});
    }
    return cells;
}

TEST(WindowPreviewLayout, CellsRoundHalvesAwayFromZero) {
    // The height is 0.62 of the width, rounded, plus 22: 200 gives 124 + 22 = 146. Width 175 gives
    // 108.5, which must become 109 and so 131; rounding halves to even would give 130.
    EXPECT_EQ(WindowPreviewLayout::cellSize(200), (Size{200, 146}));
    EXPECT_EQ(WindowPreviewLayout::cellSize(160), (Size{160, 121}));   // 99.2
    EXPECT_EQ(WindowPreviewLayout::cellSize(162.5), (Size{163, 123})); // 100.75
    EXPECT_EQ(WindowPreviewLayout::cellSize(175), (Size{175, 131}));   // 108.5
}

TEST(WindowPreviewLayout, LaysOutThePanelBesideTheDockOnEveryEdge) {
    struct Case {
        const char *name;
        WindowPreviewLayout::Request request;
        WindowPreviewLayout expected;
    };
    const Size big{200, 146};
    WindowPreviewLayout::Request left{.windowCount = 4,
                                      .thumbnailWidth = 200,
                                      .tile = leftTile,
                                      .bar = leftBar,
                                      .edge = DockEdge::left,
                                      .screen = screen};
    // The bar keeps its thickness of 70 and moves to x 1370, so that it ends at the screen's right
    // edge of 1440.
    WindowPreviewLayout::Request right = left;
    right.edge = DockEdge::right;
    right.bar.origin.x = 1370;
    right.tile.origin.x = 1372;
    WindowPreviewLayout::Request top = bottom(2, 200);
    top.edge = DockEdge::top;
    top.bar.origin.y = 830;
    top.tile.origin.y = 832;
    top.tile.origin.x = 900;
    // Cells fill from the top, which has the larger y. The step is 146 + 10 = 156, so four cells
    // start at 480, 324, 168 and 12.
    const std::vector<Rect> column = cellsAt({{12, 480}, {12, 324}, {12, 168}, {12, 12}}, big);
    // Five cells need 5 * 200 + 4 * 10 + 24 = 1064 points. Centred on 432 the panel would start at
    // -100, so it is moved to 8; its y is 70 + 8 = 78. With the media bar, the width is 216 + 24 =
    // 240, the cell's x is (240 - 160) / 2 = 40 and its y is 12 + 34 + 10 = 56. On the left, the
    // centre 332 minus half of 638 gives y 13.
    const Case cases[] = {
        {"five windows at the bottom: one row, clamped to the area's left end",
         bottom(5, 200),
         {.panelFrame = {{8, 78}, {1064, 170}},
          .cells = cellsAt({{12, 12}, {222, 12}, {432, 12}, {642, 12}, {852, 12}}, big),
          .shownWindows = 5}},
        {"twenty windows: twelve cells in two rows, the last for the overflow",
         bottom(20, 200),
         {.panelFrame = {{8, 78}, {1274, 326}},
          .cells = cellsAt({{12, 168},
                            {222, 168},
                            {432, 168},
                            {642, 168},
                            {852, 168},
                            {1062, 168},
                            {12, 12},
                            {222, 12},
                            {432, 12},
                            {642, 12},
                            {852, 12},
                            {1062, 12}},
                           big),
          .shownWindows = 11,
          .overflow = 9}},
        {"one window with the media bar: the panel widened, the cell centred",
         bottom(1, 160, true),
         {.panelFrame = {{312, 78}, {240, 189}},
          .cells = cellsAt({{40, 56}}, {160, 121}),
          .shownWindows = 1,
          .mediaBar = Rect{{12, 12}, {216, 34}}}},
        {"left: one column from the top",
         left,
         {.panelFrame = {{78, 13}, {224, 638}}, .cells = column, .shownWindows = 4}},
        {"right: the same column on the other side",
         right,
         {.panelFrame = {{1138, 13}, {224, 638}}, .cells = column, .shownWindows = 4}},
        {"top: below the bar, centred on the tile",
         top,
         {.panelFrame = {{715, 652}, {434, 170}},
          .cells = cellsAt({{12, 12}, {222, 12}}, big),
          .shownWindows = 2}},
    };
    for (const Case &c : cases) {
        const auto layout = WindowPreviewLayout::compute(c.request);
        // The fields below are read through the optional, so the test has to stop here if there is
        // no layout.
        ASSERT_TRUE(layout.has_value()) << c.name;
        EXPECT_EQ(layout->panelFrame, c.expected.panelFrame) << c.name;
        EXPECT_EQ(layout->cells, c.expected.cells) << c.name;
        EXPECT_EQ(layout->shownWindows, c.expected.shownWindows) << c.name;
        EXPECT_EQ(layout->overflow, c.expected.overflow) << c.name;
        EXPECT_EQ(layout->mediaBar, c.expected.mediaBar) << c.name;
    }
}

TEST(WindowPreviewLayout, OverflowTakesTheLastCellOnlyBeyondTheCapacity) {
    // Three columns fit across a narrow area and three lines above the dock: capacity 9.
    WindowPreviewLayout::Request narrow = bottom(9, 200);
    // The width left for cells is 700 - 16 - 24 = 660. Three cells with their gaps take 620, and a
    // fourth would need 830.
    narrow.screen = {{0, 0}, {700, 900}};
    narrow.tile.origin.x = 300;
    const auto full = WindowPreviewLayout::compute(narrow);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->cells.size(), 9u);
    EXPECT_EQ(full->shownWindows, 9);
    EXPECT_EQ(full->overflow, 0);
    // One window too many costs a cell: the ninth now stands for the overflow, so 8 windows are
    // shown and 2 are counted, not 9 and 1.
    narrow.windowCount = 10;
    const auto over = WindowPreviewLayout::compute(narrow);
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(over->cells.size(), 9u);
    EXPECT_EQ(over->shownWindows, 8);
    EXPECT_EQ(over->overflow, 2);
}

TEST(WindowPreviewLayout, GivesNoPanelWhenNothingFitsOrTheRequestIsVoid) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::pair<const char *, WindowPreviewLayout::Request>> cases = {
        {"no windows", bottom(0, 200)},
        {"negative count", bottom(-3, 200)},
        {"zero width", bottom(1, 0)},
        {"negative width", bottom(1, -20)},
        {"infinite width", bottom(1, inf)},
        {"width not a number", bottom(1, nan)},
        {"wider than the area", bottom(1, 1500)},
    };
    WindowPreviewLayout::Request shallow = bottom(1, 200);
    shallow.screen = {{0, 0}, {1440, 240}}; // 154 points above the dock; a line needs 170
    cases.push_back({"too shallow", shallow});
    WindowPreviewLayout::Request mediaTooShallow = bottom(1, 200, true);
    // 280 - 78 - 8 leaves 194 points. The cell with its padding needs 170, but the media bar and
    // its gap add 34 + 10, making 214.
    mediaTooShallow.screen = {{0, 0}, {1440, 280}}; // room for the cell, not for the bar too
    cases.push_back({"too shallow for the media bar", mediaTooShallow});
    // The 8 point inset on both sides leaves a width or height of 0 for side 16 and -6 for side
    // 10, so both the zero and the negative case are covered.
    for (const double side : {16.0, 10.0}) {
        WindowPreviewLayout::Request tiny = bottom(1, 1);
        tiny.screen = {{0, 0}, {side, 900}};
        cases.push_back({"area of no width", tiny});
        tiny.screen = {{0, 0}, {1440, side}};
        cases.push_back({"area of no height", tiny});
    }
    for (const auto &[name, request] : cases) {
        EXPECT_EQ(WindowPreviewLayout::compute(request), std::nullopt) << name;
    }
    // Just enough room for one line: 170 points above the dock.
    WindowPreviewLayout::Request exact = bottom(1, 200);
    // 256 - 78 - 8 = 170, exactly the 146 point cell plus 24 of padding, so the limit itself must
    // still be accepted.
    exact.screen = {{0, 0}, {1440, 256}};
    EXPECT_TRUE(WindowPreviewLayout::compute(exact).has_value());
}

// Over random docks and areas: every cell lies inside its panel, and the panel inside the area
// inset by 8 whenever the area is wider than the panel.
TEST(WindowPreviewLayout, CellsStayInThePanelAndThePanelInTheArea) {
    // The fixed seed makes the engine give the same numbers on each run, so the case number in a
    // failure message can be found again.
    std::mt19937 random(1207);
    std::uniform_real_distribution<double> unit(0, 1);
    const DockEdge edges[] = {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right};
    int laidOut = 0;
    for (int i = 0; i < 2000; ++i) {
        // The origin can be negative or away from zero, which exposes any calculation that takes
        // the area to start at 0, 0.
        const Rect area{
            {std::round(unit(random) * 400 - 200), std::round(unit(random) * 400)},
            {std::round(200 + unit(random) * 2400), std::round(200 + unit(random) * 1400)}};
        const DockEdge edge = edges[i % 4];
        const double thickness = 30 + std::round(unit(random) * 100);
        // The bar touches the chosen edge, starts 20 points from the area's lower or left end and
        // covers 60 percent of its length.
        Rect bar;
        switch (edge) {
        case DockEdge::bottom:
            bar = {{area.minX() + 20, area.minY()}, {area.width() * 0.6, thickness}};
            break;
        case DockEdge::top:
            bar = {{area.minX() + 20, area.maxY() - thickness}, {area.width() * 0.6, thickness}};
            break;
        case DockEdge::left:
            bar = {{area.minX(), area.minY() + 20}, {thickness, area.height() * 0.6}};
            break;
        case DockEdge::right:
            bar = {{area.maxX() - thickness, area.minY() + 20}, {thickness, area.height() * 0.6}};
            break;
        }
        // The tile starts anywhere along the bar and may reach past its end, so panels centred on
        // it often have to be moved back into the area.
        const double along = unit(random);
        const Rect tile =
            isHorizontal(edge)
                ? Rect{{bar.minX() + along * bar.width(), bar.minY()}, {thickness, thickness}}
                : Rect{{bar.minX(), bar.minY() + along * bar.height()}, {thickness, thickness}};
        const WindowPreviewLayout::Request request{
            .windowCount = 1 + static_cast<std::int64_t>(unit(random) * 20),
            .thumbnailWidth = 40 + unit(random) * 400,
            .tile = tile,
            .bar = bar,
            .edge = edge,
            .screen = area,
            .mediaBar = unit(random) < 0.3};
        const auto layout = WindowPreviewLayout::compute(request);
        // Some random requests leave no room for a panel, which is a valid answer. They are
        // skipped here and not counted.
        if (!layout) {
            continue;
        }
        ++laidOut;
        const Rect panel = layout->panelFrame;
        // Cells and media bar are relative to the panel, so they are compared with a rectangle at
        // 0, 0 and not with the panel's frame on the screen.
        const Rect own{{0, 0}, panel.size};
        // The overflow takes one cell however many windows it stands for: 11 shown with 9 left
        // over make 12 cells.
        ASSERT_EQ(static_cast<std::int64_t>(layout->cells.size()),
                  layout->shownWindows + (layout->overflow > 0 ? 1 : 0));
        ASSERT_LE(layout->cells.size(), 12u);
        for (const Rect &cell : layout->cells) {
            ASSERT_TRUE(own.contains(cell)) << "case " << i;
        }
        if (layout->mediaBar) {
            ASSERT_TRUE(own.contains(*layout->mediaBar)) << "case " << i;
        }
        // The panel's origin is rounded, so it may stand out by half a point.
        const Rect inset = area.insetBy(8 - 0.5, 8 - 0.5);
        ASSERT_TRUE(inset.contains(panel)) << "case " << i;
    }
    // Without this count the test would also pass if every request were skipped and nothing had
    // been checked.
    EXPECT_GT(laidOut, 500);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
