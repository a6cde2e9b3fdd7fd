/*
 * Checks the arithmetic that turns a list of tile slots into a dock bar: its length along the
 * screen edge, the rectangle of each tile, the largest icon size that fits, and the bar's place on
 * the screen. Tiles are described by a position along the edge and a depth away from it, and the
 * last test maps these to view coordinates and back. Most expected values rest on the metrics of a
 * 48-point icon from `m48`, so a change to its arguments shifts results throughout. Lengths are
 * mostly compared exactly, not within a tolerance.
 */
#include "core/layout/DockGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Slots = std::vector<TileSlot>;
constexpr TileSlot icon = TileSlot::icon;
constexpr TileSlot separator = TileSlot::separator;
constexpr TileSlot smallSpacer = TileSlot::smallSpacer;
constexpr TileSlot largeSpacer = TileSlot::largeSpacer;
constexpr TileSlot flexible = TileSlot::flexibleSpacer;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Icon 48: spacing 5, padding 7, separator 12, small spacer 24, thickness 62.
DockMetrics m48(std::int64_t rows = 1) {
    // Spacing and padding follow the icon size, so the figures above hold for 48 only; at 64 they
    // are 6 and 10. The second argument shows up in the BarFrame cases as the 4 points between bar
    // and screen edge.
    return DockMetrics(48, 4, 0.1, 0.3, rows, std::nullopt, false);
}

TEST(DockGeometry, ContentLength) {
    const struct {
        const char *name;
        Slots slots;
        double length;
    } cases[] = {
        {"empty bar is one icon long", {}, 62},
        {"icons and a separator", {icon, separator, icon}, 48 + 12 + 48 + 2 * 5 + 14},
        {"flexible spacers count as small ones",
         {icon, smallSpacer, largeSpacer, flexible},
         48 + 24 + 48 + 24 + 3 * 5 + 14},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockGeometry::contentLength(c.slots, m48()), c.length);
        // The length summed from the slots and the one measured on the laid-out rectangles must
        // agree, also for the empty bar, which has no rectangles to measure yet is 48 + 14 = 62
        // long.
        EXPECT_EQ(DockGeometry::length(DockGeometry::layout(c.slots, m48()), m48()), c.length);
    }
}

TEST(DockGeometry, LayoutOfEveryKind) {
    const Slots slots{icon, separator, smallSpacer, largeSpacer, flexible, icon};
    const std::vector<double> scales{1.5, 2, 2, 2, 2, 1};
    // The bar starts at 10 and the flexible spacer is given 30 points. The first icon begins at 10
    // + 7 = 17 and is 48 × 1.5 = 72 long, so the separator follows at 17 + 72 + 5 = 94.
    const auto rects = DockGeometry::layout(slots, m48(), scales, 10, 30.0);
    // Factors act on icons only; every rectangle lies `padding` from the screen edge.
    const std::vector<AxisRect> expected{
        {17, 72, 7, 72},  {94, 12, 7, 48},  {111, 24, 7, 48},
        {140, 48, 7, 48}, {193, 30, 7, 48}, {228, 48, 7, 48},
    };
    EXPECT_EQ(rects, expected);

    DockMetrics wide = m48();
    // The length factor stretches icons along the bar only: 48 × 2 × 1.5 = 144 long but 48 × 1.5 =
    // 72 thick. The second icon has no scale of its own and counts as 1.
    wide.iconLengthFactor = 2;
    const auto windows = DockGeometry::layout(Slots{icon, icon}, wide, std::vector<double>{1.5});
    EXPECT_EQ(windows[0], (AxisRect{7, 144, 7, 72}));
    EXPECT_EQ(windows[1], (AxisRect{156, 96, 7, 48}));

    // Without a given flexible length the spacer falls back to the small spacer's 24.
    EXPECT_EQ(DockGeometry::layout(Slots{flexible}, m48())[0].length, 24);
    EXPECT_TRUE(DockGeometry::layout(Slots{}, m48()).empty());
}

TEST(DockGeometry, ScalesFromAnotherSlotListNeverOverrun) {
    const Slots slots{icon, icon, icon};
    const auto shortList = DockGeometry::layout(slots, m48(), std::vector<double>{2});
    ASSERT_EQ(shortList.size(), 3u);
    EXPECT_EQ(shortList[0].thickness, 96);
    EXPECT_EQ(shortList[1].thickness, 48);
    EXPECT_EQ(shortList[2].thickness, 48);

    // Only the first three factors have a slot, and they are 1, so the result equals the unscaled
    // layout; the 3s must have no effect.
    const auto longList =
        DockGeometry::layout(slots, m48(), std::vector<double>{1, 1, 1, 3, 3, 3, 3});
    EXPECT_EQ(longList, DockGeometry::layout(slots, m48()));
}

TEST(DockGeometry, FlexibleLength) {
    const Slots twoFlexible{icon, flexible, icon, flexible}; // content 173
    EXPECT_EQ(DockGeometry::flexibleLength(Slots{icon, icon}, m48(), 500), std::nullopt);
    // Two rows give no flexible length, although the list has flexible spacers.
    EXPECT_EQ(DockGeometry::flexibleLength(twoFlexible, m48(2), 500), std::nullopt);
    // The 300 - 173 = 127 points left over are shared by both spacers, on top of the 24 each
    // already counts for in the content.
    EXPECT_EQ(DockGeometry::flexibleLength(twoFlexible, m48(), 300), 24 + 127.0 / 2);
    // Content longer than the bar: never shorter than a small spacer.
    EXPECT_EQ(DockGeometry::flexibleLength(twoFlexible, m48(), 100), 24);
}

// The fitting as a plain scan down one point at a time.
double fittedByScan(double desired, const Slots &slots, double available, DockMetrics m) {
    double size = std::floor(desired);
    if (size <= 16) {
        return 16;
    }
    while (true) {
        m.iconSize = size;
        if (DockGeometry::contentLength(slots, m) <= available) {
            break;
        }
        size -= 1;
        // Written as a negation so that a size that is not a number also ends the loop.
        if (!(size > 16)) {
            break;
        }
    }
    return std::max(16.0, size);
}

TEST(DockGeometry, FittedIconSize) {
    const Slots slots(10, icon);
    EXPECT_EQ(DockGeometry::fittedIconSize(15.7, slots, 0, m48()), 16);
    EXPECT_EQ(DockGeometry::fittedIconSize(nan, slots, 1e9, m48()), 16);
    // 64.9 starts at 64: ten icons of 64 need 10 × 64 + 9 × 6 + 2 × 10 = 714.
    EXPECT_EQ(DockGeometry::fittedIconSize(64.9, slots, 714, m48()), 64);
    // A tenth of a point short of 714 already costs a whole size, as sizes are whole points.
    EXPECT_EQ(DockGeometry::fittedIconSize(64.9, slots, 713.9, m48()), 63);
    EXPECT_EQ(DockGeometry::fittedIconSize(64.9, slots, 10, m48()), 16);

    DockMetrics grid = m48(3);
    grid.columns = 4;
    DockMetrics scaled = m48();
    scaled.layoutScale = 2;
    const Slots mixed{icon, separator, icon, smallSpacer, icon, flexible, icon, icon};
    // Compares against the scan for a single row, a grid of three rows and a doubled layout scale,
    // because the content length is computed differently for each. The widths start at 0, where
    // nothing fits and the minimum of 16 must come back.
    for (const DockMetrics &m : {m48(), grid, scaled}) {
        for (const Slots &s : {slots, mixed, Slots{}}) {
            for (double available = 0; available < 1500; available += 7.5) {
                SCOPED_TRACE(available);
                ASSERT_EQ(DockGeometry::fittedIconSize(200.4, s, available, m),
                          fittedByScan(200.4, s, available, m));
            }
        }
    }
}

TEST(DockGeometry, FittedIconSizeEndsForAnyDesiredSize) {
    const Slots slots(10, icon);
    // 5000 stands in for the endless sizes below, which the scan could not count down from. Ten
    // icons fit 1000 points only when far smaller than that, so the starting size does not affect
    // the answer.
    const double fromScan = fittedByScan(5000, slots, 1000, m48());
    EXPECT_EQ(DockGeometry::fittedIconSize(inf, slots, 1000, m48()), fromScan);
    EXPECT_EQ(DockGeometry::fittedIconSize(1e300, slots, 1000, m48()), fromScan);
    // With unlimited room the answer is still finite: 2 to the power of 52. Whole numbers up to
    // there are exact in a double.
    EXPECT_EQ(DockGeometry::fittedIconSize(inf, slots, inf, m48()), 4503599627370496.0);
}

TEST(DockGeometry, BarFrame) {
    const Rect visible{{0, 0}, {1000, 800}};
    using A = DockAlignment;
    using E = DockEdge;
    // The inset of 10 applies to start and end only: bottom end lies at 1000 - 200 - 10 = 790. On
    // the sides start means the top, and y grows upward, so left start lies at 800 - 10 - 200 =
    // 590. Centring on a frame at 0.5 gives 400.5, rounded to 401; at -1000.5 it gives -600.5,
    // rounded to -601.
    const struct {
        const char *name;
        Rect visible;
        E edge;
        A alignment;
        double length;
        Rect frame;
    } cases[] = {
        {"bottom start keeps the inset", visible, E::bottom, A::start, 200, {{10, 4}, {200, 62}}},
        {"bottom end", visible, E::bottom, A::end, 200, {{790, 4}, {200, 62}}},
        {"center ignores the inset", visible, E::bottom, A::center, 200, {{400, 4}, {200, 62}}},
        {"top", visible, E::top, A::center, 200, {{400, 734}, {200, 62}}},
        {"left start is the top", visible, E::left, A::start, 200, {{4, 590}, {62, 200}}},
        {"left end is the bottom", visible, E::left, A::end, 200, {{4, 10}, {62, 200}}},
        {"right", visible, E::right, A::center, 200, {{934, 300}, {62, 200}}},
        {"longer than the frame starts at its left",
         visible,
         E::bottom,
         A::end,
         1200,
         {{0, 4}, {1200, 62}}},
        {"longer than a side starts at its bottom",
         visible,
         E::right,
         A::start,
         900,
         {{934, 0}, {62, 900}}},
        {"halves round away from zero",
         {{0.5, 0}, {1000, 800}},
         E::bottom,
         A::center,
         200,
         {{401, 4}, {200, 62}}},
        {"negative halves too",
         {{-1000.5, 0}, {1000, 800}},
         E::bottom,
         A::center,
         200,
         {{-601, 4}, {200, 62}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockGeometry::barFrame(c.visible, c.edge, c.alignment, c.length, m48(), 10),
                  c.frame);
    }
    // The inset is taken off both ends of the side the bar runs along: 1000 - 20 for the top, 800
    // - 20 for the right.
    EXPECT_EQ(DockGeometry::availableLength(visible, E::top, 10), 980);
    EXPECT_EQ(DockGeometry::availableLength(visible, E::right, 10), 780);
}

TEST(DockGeometry, BarArea) {
    const Rect frame{{1440, 0}, {1440, 900}};
    // Only the top of the visible frame limits the area; a strip reserved at the bottom is given
    // back, so y 70 becomes 0 while the top stays at 70 + 805 = 875. A visible frame that is
    // empty, not finite or more than a point outside the screen is ignored in favour of the whole
    // frame.
    const struct {
        const char *name;
        Rect visible;
        Rect area;
    } cases[] = {
        {"menu bar cut off", {{1440, 0}, {1440, 875}}, {{1440, 0}, {1440, 875}}},
        {"a reserved bottom is kept", {{1440, 70}, {1440, 805}}, {{1440, 0}, {1440, 875}}},
        {"one point outside is still inside", {{1439, -1}, {1442, 876}}, {{1440, 0}, {1440, 875}}},
        {"1.5 points outside", {{1438.5, 0}, {1441.5, 875}}, frame},
        {"empty", {{1440, 0}, {0, 875}}, frame},
        {"not finite", {{1440, 0}, {inf, 875}}, frame},
        {"not a number", {{nan, 0}, {1440, 875}}, frame},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockGeometry::barArea(frame, c.visible), c.area);
    }
}

TEST(DockGeometry, ClearArea) {
    using F = DockGeometry::Footprint;
    const Rect visible{{100, 50}, {1000, 800}};
    // Footprints on one edge do not add up, the deepest counts: 90 at the bottom, not 160.
    // Infinite, negative and not-a-number depths are skipped, so top and right stay untouched.
    const std::vector<F> footprints{{DockEdge::bottom, 70}, {DockEdge::bottom, 90},
                                    {DockEdge::left, 50},   {DockEdge::top, inf},
                                    {DockEdge::right, nan}, {DockEdge::top, -5},
                                    {DockEdge::right, -inf}};
    EXPECT_EQ(DockGeometry::clearArea(visible, footprints), (Rect{{150, 140}, {950, 710}}));
    EXPECT_EQ(DockGeometry::clearArea(visible, {}), visible);

    const std::vector<F> tooDeep{
        {DockEdge::left, 600}, {DockEdge::right, 600}, {DockEdge::top, 2000}};
    // Left and right ask for 1200 of 1000 points and the top for 2000 of 800, so both sides stop
    // at 0 instead of going negative. The origin still moves by the left depth, to 100 + 600.
    EXPECT_EQ(DockGeometry::clearArea(visible, tooDeep), (Rect{{700, 50}, {0, 0}}));
}

TEST(DockGeometry, SystemDockEdge) {
    const Rect frame{{0, 0}, {1440, 900}};
    // An inset must exceed one point to count, and the bottom wins when the left is inset too.
    // Space missing at the top is never taken for a dock.
    const struct {
        const char *name;
        Rect visible;
        std::optional<DockEdge> edge;
    } cases[] = {
        {"only the menu bar", {{0, 0}, {1440, 875}}, std::nullopt},
        {"exactly one point at the bottom", {{0, 1}, {1440, 874}}, std::nullopt},
        {"bottom", {{0, 70}, {1440, 805}}, DockEdge::bottom},
        {"bottom before left", {{60, 70}, {1380, 805}}, DockEdge::bottom},
        {"left", {{60, 0}, {1380, 875}}, DockEdge::left},
        {"right", {{0, 0}, {1380, 875}}, DockEdge::right},
        {"a reserved top is never reported", {{0, 0}, {1440, 800}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DockGeometry::systemDockEdge(frame, c.visible), c.edge);
    }
}

TEST(DockGeometry, ViewRectsAndAxisPointsAreInverse) {
    const AxisRect rect{10, 48, 7, 40};
    const Size view{300, 200};
    // On the left and right edges the axis runs down from the top while view y grows upward: 200 -
    // 10 - 48 = 142. Top and right measure depth from the far side: 200 - 7 - 40 = 153 and 300 - 7
    // - 40 = 253.
    const struct {
        DockEdge edge;
        Rect inView;
    } cases[] = {
        {DockEdge::bottom, {{10, 7}, {48, 40}}},
        {DockEdge::top, {{10, 153}, {48, 40}}},
        {DockEdge::left, {{7, 142}, {40, 48}}},
        {DockEdge::right, {{253, 142}, {40, 48}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.edge));
        const Rect inView = rect.viewRect(c.edge, view);
        EXPECT_EQ(inView, c.inView);
        // The points sit a few units inside the rectangle, by a different amount at each side,
        // because the comparisons below are strict and a point on the border would fail them.
        const Point corners[] = {{inView.minX() + 1, inView.minY() + 2},
                                 {inView.maxX() - 3, inView.maxY() - 4},
                                 {inView.midX(), inView.midY()}};
        for (const Point corner : corners) {
            const auto point = DockGeometry::axisPoint(corner, c.edge, view);
            EXPECT_GT(point.axis, rect.start);
            EXPECT_LT(point.axis, rect.end());
            EXPECT_GT(point.depth, rect.depth);
            EXPECT_LT(point.depth, rect.depth + rect.thickness);
        }
        // The middle must come back exactly, at axis 10 + 24 = 34 and depth 7 + 20 = 27 for each
        // edge.
        EXPECT_EQ(DockGeometry::axisPoint({inView.midX(), inView.midY()}, c.edge, view),
                  (DockGeometry::AxisPoint{rect.center(), rect.depth + rect.thickness / 2}));
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
