/*
 * Checks how a dock is placed from frame to finished rectangles. Compute first shrinks the icons
 * to fit the length and then the depth, drops unpinned slots that still do not fit, and positions
 * the bar by edge, alignment, floating position or zone; a tab strip and magnification room are
 * added around that bar. Further tests cover saving a dragged position, and the area and alignment
 * a docked bar gets beside side docks and a camera housing. Expected values are worked out by
 * hand, except for the icon size, which is also compared with a simple loop.
 */
#include "core/layout/DockPlacement.h"

#include "core/settings/DockSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Slots = std::vector<TileSlot>;
constexpr TileSlot icon = TileSlot::icon;
constexpr double inf = std::numeric_limits<double>::infinity();

// Icon 48: spacing 5, padding 7, thickness 62; five icons are 274 long.
DockMetrics m48(std::int64_t rows = 1) {
    // Rows are the one thing callers vary here; the spacing factor of 0.1 and the margin of 4
    // enter nearly every expected number below.
    return DockMetrics(48, 4, 0.1, 0.3, rows, std::nullopt, false);
}

Slots icons(std::size_t count) { return Slots(count, icon); }
// One flag for each slot. Pinned slots are never dropped for lack of room, so tests that need
// every slot kept pass true.
std::vector<bool> pins(std::size_t count, bool pinned) { return std::vector<bool>(count, pinned); }

const Rect work{{0, 0}, {1000, 800}};

// What the placement loops compute, one point at a time.
double plainSteppedDown(double value, double floor, const std::function<bool(double)> &tooLarge) {
    // The floor is tested before each step, not after it, so a fractional start may end just below
    // it: 16.5 with a floor of 16 steps once to 15.5. NaN fails the comparison and comes back
    // unchanged.
    while (value > floor && tooLarge(value)) {
        value -= 1;
    }
    return value;
}

TEST(DockPlacement, SteppedDownMatchesThePlainLoop) {
    // The starts cover values below, at and just above the floor of 16, and fractions that never
    // land on it.
    for (const double start : {10.0, 16.0, 16.5, 17.0, 40.0, 63.25, 64.0, 200.0}) {
        // Steps of 0.75 make the threshold fall both on whole numbers and between them, and let it
        // pass the largest start, where nothing has to shrink.
        for (double threshold = 0; threshold <= 210; threshold += 0.75) {
            const auto tooLarge = [threshold](double value) { return value > threshold; };
            SCOPED_TRACE(::testing::Message() << "start " << start << ", threshold " << threshold);
            EXPECT_EQ(DockGeometry::internal::steppedDown(start, 16, tooLarge),
                      plainSteppedDown(start, 16, tooLarge));
        }
    }
}

TEST(DockPlacement, SteppedDownEndsForHugeAndInfiniteStarts) {
    const auto above31 = [](double value) { return value > 31; };
    // At this size subtracting 1 does not change a double, so the plain loop would never end. The
    // result must still be the largest whole number that is not too large.
    EXPECT_EQ(DockGeometry::internal::steppedDown(1e300, 16, above31), 31);
    EXPECT_EQ(DockGeometry::internal::steppedDown(inf, 16, above31), 31);
    EXPECT_EQ(DockGeometry::internal::steppedDown(inf, 16, [](double) { return true; }), 16);
    EXPECT_EQ(DockGeometry::internal::steppedDown(1e300, 16, [](double) { return false; }), 1e300);
    // NaN is handed back, not replaced by the floor, so callers have to deal with it themselves.
    EXPECT_TRUE(std::isnan(DockGeometry::internal::steppedDown(std::nan(""), 16, above31)));
}

TEST(DockPlacement, DockedBarOnEachEdge) {
    // Five 48-point icons, bar 274 x 62, margin 4.
    const struct {
        const char *name;
        DockEdge edge;
        DockAlignment alignment;
        Rect bar;
        Rect window;
    } cases[] = {
        {"bottom, centre",
         DockEdge::bottom,
         DockAlignment::center,
         {{363, 4}, {274, 62}},
         {{363, 0}, {274, 66}}},
        {"bottom, start",
         DockEdge::bottom,
         DockAlignment::start,
         {{12, 4}, {274, 62}},
         {{12, 0}, {274, 66}}},
        {"bottom, end",
         DockEdge::bottom,
         DockAlignment::end,
         {{714, 4}, {274, 62}},
         {{714, 0}, {274, 66}}},
        {"top, centre",
         DockEdge::top,
         DockAlignment::center,
         {{363, 734}, {274, 62}},
         {{363, 734}, {274, 66}}},
        // Along a side edge the start is the top.
        {"left, start",
         DockEdge::left,
         DockAlignment::start,
         {{4, 514}, {62, 274}},
         {{0, 514}, {66, 274}}},
        {"left, end",
         DockEdge::left,
         DockAlignment::end,
         {{4, 12}, {62, 274}},
         {{0, 12}, {66, 274}}},
        {"right, centre",
         DockEdge::right,
         DockAlignment::center,
         {{734, 263}, {62, 274}},
         {{734, 263}, {66, 274}}},
    };
    const Rect square{{0, 0}, {1000, 800}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Side bars get a frame 800 wide, so the right bar starts at 800 - 4 - 62 = 734. Along the
        // edge, start and end keep 12 points free: a left bar at the start sits at 800 - 12 - 274
        // = 514.
        const Rect frame = isHorizontal(c.edge) ? square : Rect{{0, 0}, {800, 800}};
        const DockPlacement placed =
            DockPlacement::compute(frame, c.edge, c.alignment, icons(5), pins(5, false), m48());
        EXPECT_EQ(placed.keptIndices, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(placed.metrics.iconSize, 48);
        EXPECT_EQ(placed.metrics.edgeMargin, 4);
        EXPECT_EQ(placed.barFrame, c.bar);
        // The window reaches over the margin to the screen edge, so it is 66 deep where the bar is
        // 62.
        EXPECT_EQ(placed.windowFrame, c.window);
        EXPECT_FALSE(placed.magnifiedSize);
        EXPECT_EQ(placed.growth, 0);
        EXPECT_FALSE(placed.tabStripFrame);
        EXPECT_FALSE(placed.isFloating);
    }
}

TEST(DockPlacement, IconSizeShrinksToFitLengthThenDepth) {
    DockMetrics big = m48();
    // A fractional size must still give whole points: steps of one from 64.7 would only pass sizes
    // ending in .7, while 33 is expected.
    big.iconSize = 64.7;
    const struct {
        const char *name;
        Rect frame;
        DockMetrics templateMetrics;
        double iconSize;
    } cases[] = {
        // Ten icons into 400 - 24: 33 points (34 would need 379).
        {"length", {{0, 0}, {400, 800}}, big, 33},
        // 33 would be 45 deep; with the margin of 4 it must stay within 40: 24 (+ 12 padding).
        {"length, then depth", {{0, 0}, {400, 100}}, big, 24},
        {"below the minimum raised to 16",
         {{0, 0}, {1000, 800}},
         DockMetrics(9, 4, 0.1, 0.3, 1, std::nullopt, false),
         16},
        {"infinite icon size",
         {{0, 0}, {400, 800}},
         DockMetrics(inf, 4, 0.1, 0.3, 1, std::nullopt, false),
         33},
        {"huge icon size",
         {{0, 0}, {400, 800}},
         DockMetrics(1e300, 4, 0.1, 0.3, 1, std::nullopt, false),
         33},
        {"icon size not a number",
         {{0, 0}, {400, 800}},
         DockMetrics(std::nan(""), 4, 0.1, 0.3, 1, std::nullopt, false),
         16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DockPlacement placed =
            DockPlacement::compute(c.frame, DockEdge::bottom, DockAlignment::center, icons(10),
                                   pins(10, false), c.templateMetrics);
        // At 33 the ten icons need 330 + 9 × 3 + 12 = 369 of the 376 available. Sizes below 16 or
        // not a number end at 16, and infinite or huge ones shrink like any other.
        EXPECT_EQ(placed.metrics.iconSize, c.iconSize);
        // Shrinking comes before dropping: as long as the slots fit at 16 points or more, all of
        // them stay.
        EXPECT_EQ(placed.keptIndices.size(), 10u);
    }
}

TEST(DockPlacement, IconSizeIsTheOnePointScanResult) {
    // The placement's answer against the loop it stands for, on frames that each bound differ.
    for (double width = 150; width <= 900; width += 37) {
        for (double height = 40; height <= 300; height += 23) {
            const Rect frame{{0, 0}, {width, height}};
            // All slots are pinned, so none can be dropped in the narrow frames and both sides of
            // the comparison measure the same eight icons.
            const DockPlacement placed = DockPlacement::compute(
                frame, DockEdge::bottom, DockAlignment::center, icons(8), pins(8, true), m48(2));
            DockMetrics metrics = m48();
            metrics.setRows(2);
            // The expected metrics must be a grid like the ones compute returns, or the two would
            // not be measured alike.
            metrics.keepsGrid = true;
            // The margin is held to a tenth of the frame's depth. From a height of 40 upwards that
            // leaves the full 4 points.
            metrics.edgeMargin = std::min(0.1 * height, 4.0);
            // Changes the shared metrics and returns a copy, so each probe differs from the last
            // in icon size alone.
            auto sized = [&](double size) {
                metrics.iconSize = size;
                return metrics;
            };
            // The length goes first. The 24 points taken off are the 12 kept free at each end.
            double size = plainSteppedDown(48, 16, [&](double s) {
                return DockGeometry::contentLength(icons(8), sized(s)) > width - 24;
            });
            // The depth scan continues from the size the length allowed, so the result meets both
            // bounds. Bar and margin together may take 40 % of the frame's height.
            size = plainSteppedDown(std::max(size, 16.0), 16, [&](double s) {
                return sized(s).thickness() + metrics.edgeMargin > 0.4 * height;
            });
            SCOPED_TRACE(::testing::Message() << width << " x " << height);
            EXPECT_EQ(placed.metrics.iconSize, size);
            // Shrinking the icons must leave the row count alone.
            EXPECT_EQ(placed.metrics.rows(), 2);
        }
    }
}

TEST(DockPlacement, SlotsThatDoNotFitAreDroppedLastUnpinnedFirst) {
    // At 16 points a slot takes 18 and the padding 12 (less one spacing): 9 fit into 200 - 24.
    const Rect narrow{{0, 0}, {200, 800}};
    const struct {
        const char *name;
        std::size_t count;
        // May be shorter than the slot list; the third case gives one flag for ten slots.
        std::vector<bool> pinned;
        // Indices into the slots as given, in their order, not positions after dropping.
        std::vector<std::int64_t> kept;
    } cases[] = {
        {"last ones go", 10, pins(10, false), {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"pinned ones stay",
         10,
         {false, false, false, true, true, true, true, true, true, true},
         {0, 1, 3, 4, 5, 6, 7, 8, 9}},
        {"slots past the pinned list count as pinned", 10, {false}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"all pinned: all kept", 12, pins(12, true), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DockPlacement placed = DockPlacement::compute(
            narrow, DockEdge::bottom, DockAlignment::center, icons(c.count), c.pinned, m48());
        // Nine icons need 9 × 18 - 2 + 12 = 172 of 176 points, ten would need 190. With slots 0 to
        // 2 unpinned, the last of these, 2, goes and the pinned ones behind it stay.
        EXPECT_EQ(placed.keptIndices, c.kept);
        EXPECT_EQ(placed.metrics.iconSize, 16);
    }
    // Twelve pinned icons need 226: the bar is cut to the frame and starts at its minimum.
    const DockPlacement cut = DockPlacement::compute(narrow, DockEdge::bottom, DockAlignment::end,
                                                     icons(12), pins(12, true), m48());
    // Once the bar is as long as the frame, the alignment and the 12 points at the ends no longer
    // count: it starts at 0 and not at 12. The depth is 16 + 2 × 6 = 28.
    EXPECT_EQ(cut.barFrame, (Rect{{0, 4}, {200, 28}}));
}

TEST(DockPlacement, RowsAreThoseTheKeptSlotsFill) {
    DockMetrics grid = m48(3);
    // A fixed column count decides how many rows the slots need; the three rows asked for act as
    // an upper limit.
    grid.columns = 5;
    const DockPlacement placed = DockPlacement::compute(
        work, DockEdge::bottom, DockAlignment::center, icons(10), pins(10, false), grid);
    // Ten slots in rows of five take two of the three rows.
    EXPECT_EQ(placed.metrics.rows(), 2);
    // The grid flag is set on the result, so the layout stays a grid even where fewer rows are
    // left than were asked for.
    EXPECT_TRUE(placed.metrics.keepsGrid);
    // 274 x 115. The third, empty row adds no depth.
    EXPECT_EQ(placed.barFrame.size, (Size{5 * 48 + 4 * 5 + 14, 2 * 48 + 5 + 14}));
}

TEST(DockPlacement, TabStripBesideTheBar) {
    const DockGeometry::TabStripMetrics strip{.depth = 30, .length = 200};
    const DockPlacement bottom =
        DockPlacement::compute(work, DockEdge::bottom, DockAlignment::center, icons(5),
                               pins(5, false), m48(), std::nullopt, strip);
    // The strip is centred on the bar, whose middle is at 363 + 137 = 500, and starts where the
    // bar ends, at 4 + 62 = 66.
    EXPECT_EQ(bottom.tabStripFrame, (Rect{{400, 66}, {200, 30}}));
    // The window covers margin, bar and strip: 4 + 62 + 30 = 96 deep. The strip is shorter than
    // the bar, so the width stays 274.
    EXPECT_EQ(bottom.windowFrame, (Rect{{363, 0}, {274, 96}}));

    const DockPlacement right =
        DockPlacement::compute(Rect{{0, 0}, {800, 800}}, DockEdge::right, DockAlignment::start,
                               icons(5), pins(5, false), m48(), std::nullopt, strip);
    // Centred on the bar along the axis, against the bar's inner side.
    EXPECT_EQ(right.barFrame, (Rect{{734, 514}, {62, 274}}));
    EXPECT_EQ(right.tabStripFrame, (Rect{{704, 551}, {30, 200}}));
    EXPECT_EQ(right.windowFrame, (Rect{{704, 514}, {96, 274}}));

    // A strip longer than the bar near the frame's start is held inside the frame, unrounded.
    const DockPlacement held = DockPlacement::compute(
        Rect{{0.4, 0}, {1000, 800}}, DockEdge::bottom, DockAlignment::start, icons(5),
        pins(5, false), m48(), std::nullopt, DockGeometry::TabStripMetrics{30, 400});
    // The frame starts at 0.4, so the bar belongs at 12.4 and is rounded to 12.
    EXPECT_EQ(held.barFrame, (Rect{{12, 4}, {274, 62}}));
    // Centred on the bar's middle at 149, a strip 400 long would start at -51, outside the frame.
    // It is moved to the frame's start and keeps its 0.4.
    EXPECT_EQ(held.tabStripFrame, (Rect{{0.4, 66}, {400, 30}}));

    // Bar and margin already fill the frame across: no strip, and the window stays bar + margin.
    const DockPlacement flat =
        DockPlacement::compute(Rect{{0, 0}, {1000, 30}}, DockEdge::bottom, DockAlignment::center,
                               icons(5), pins(5, false), m48(), std::nullopt, strip);
    EXPECT_FALSE(flat.tabStripFrame);
    // The expected height is built from the bar and margin that were returned, because in a frame
    // only 30 deep neither has to keep its usual size.
    EXPECT_EQ(flat.windowFrame.height(), flat.barFrame.height() + flat.metrics.edgeMargin);

    // A strip without depth, or with a length or depth that is not finite, counts as no strip and
    // must not leak into the window frame.
    for (const auto &ignored :
         {DockGeometry::TabStripMetrics{0, 200}, DockGeometry::TabStripMetrics{30, inf},
          DockGeometry::TabStripMetrics{std::nan(""), 200}}) {
        const DockPlacement none =
            DockPlacement::compute(work, DockEdge::bottom, DockAlignment::center, icons(5),
                                   pins(5, false), m48(), std::nullopt, ignored);
        EXPECT_FALSE(none.tabStripFrame);
        EXPECT_EQ(none.windowFrame, (Rect{{363, 0}, {274, 66}}));
    }
}

TEST(DockPlacement, MagnificationRoom) {
    // Growth per point of icon growth for five icons: 1 / sin(pi / 8) = 2.6131...
    const struct {
        const char *name;
        Rect frame;
        DockAlignment alignment;
        Slots slots;
        // The icon size asked for under magnification; the expected size next to it may be
        // smaller, or absent when there is no room to grow.
        std::optional<double> magnified;
        std::optional<double> size;
        double extraDepth;
        double growth;
        // Room at each end on its own: the whole growth, or the free length at that end if it is
        // less.
        std::optional<double> lower;
        std::optional<double> upper;
    } cases[] = {
        {"centred: both ends", work, DockAlignment::center, icons(5), 96, 96, 48, 130, 130, 130},
        {"start: 12 points at the lower end", work, DockAlignment::start, icons(5), 96, 96, 48, 130,
         12, 130},
        {"limited by the free length", Rect{{0, 0}, {400, 800}}, DockAlignment::center, icons(5),
         96, 94, 46, 125, 63, 63},
        // Twelve pinned icons fill the whole length.
        {"no length free: none", Rect{{0, 0}, {200, 800}}, DockAlignment::center, icons(12), 96,
         std::nullopt, 0, 0, std::nullopt, std::nullopt},
        // 100 deep: the icons shrink to 24 (bar 36 deep), and 0.8 x 100 + 24 - 4 - 36 = 64.
        {"limited by the depth", Rect{{0, 0}, {1000, 100}}, DockAlignment::center, icons(5), 96, 64,
         40, 109, 109, 109},
        {"not above the icon size", work, DockAlignment::center, icons(5), 48, std::nullopt, 0, 0,
         std::nullopt, std::nullopt},
        {"no size asked", work, DockAlignment::center, icons(5), std::nullopt, std::nullopt, 0, 0,
         std::nullopt, std::nullopt},
        {"no icon to grow", work, DockAlignment::center, Slots{TileSlot::separator}, 96,
         std::nullopt, 0, 0, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All slots are pinned, so the twelve icons stay and fill the 200-point frame instead of
        // being thinned out to make room.
        const DockPlacement placed =
            DockPlacement::compute(c.frame, DockEdge::bottom, c.alignment, c.slots,
                                   pins(c.slots.size(), true), m48(), c.magnified);
        EXPECT_EQ(placed.magnifiedSize, c.size);
        // Growth is 2.6131 times the icon growth plus a reserve of 4, rounded up: 48 gives 125.4 +
        // 4, so 130. In the 400-point frame 126 points are free; an icon growth of 46 needs 125
        // and 47 would need 127, so the size stops at 94.
        EXPECT_EQ(placed.growth, c.growth);
        EXPECT_EQ(placed.extraDepth, c.extraDepth);
        EXPECT_EQ(placed.growthAtLowerEnd, c.lower);
        EXPECT_EQ(placed.growthAtUpperEnd, c.upper);
    }
}

TEST(DockPlacement, StretchingBarTakesTheLengthAndGrowsOnlyInDepth) {
    const Slots slots{icon, TileSlot::flexibleSpacer, icon};
    const DockPlacement placed = DockPlacement::compute(
        work, DockEdge::bottom, DockAlignment::center, slots, pins(3, true), m48(), 96.0);
    // A flexible spacer makes the bar take the whole length less 12 at each end.
    EXPECT_EQ(placed.barFrame, (Rect{{12, 4}, {976, 62}}));
    EXPECT_EQ(placed.magnifiedSize, 96);
    EXPECT_EQ(placed.extraDepth, 48);
    // The bar keeps its length and the spacer gives way to the growing icons, so the window needs
    // no room at its ends.
    EXPECT_EQ(placed.growth, 0);
    EXPECT_FALSE(placed.growthAtLowerEnd);

    // The spacers can take only so much: (bar 300 - content 144) - reserve 4, over 2 icons.
    const DockPlacement limited =
        DockPlacement::compute(Rect{{0, 0}, {324, 800}}, DockEdge::bottom, DockAlignment::center,
                               slots, pins(3, true), m48(), 200.0);
    EXPECT_EQ(limited.barFrame.width(), 300);
    // The content is 48 + 24 + 48 + 2 × 5 + 14 = 144 long. That leaves 300 - 144 - 4 = 152, or 76
    // for each icon, and 48 + 76 = 124 instead of the 200 asked for.
    EXPECT_EQ(limited.magnifiedSize, 124);
}

TEST(DockPlacement, FloatingPosition) {
    const struct {
        const char *name;
        DockFloat position;
        Point barOrigin;
    } cases[] = {
        {"centre", DockFloat(0.5, 0.5), {363, 369}},
        {"lower left corner", DockFloat(0, 0), {0, 0}},
        {"upper right corner", DockFloat(1, 1), {726, 738}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The start alignment is passed to show that it has no effect once a floating position is
        // given.
        const DockPlacement placed =
            DockPlacement::compute(work, DockEdge::bottom, DockAlignment::start, icons(5),
                                   pins(5, true), m48(), std::nullopt, std::nullopt, c.position);
        EXPECT_TRUE(placed.isFloating);
        // A floating dock keeps no margin.
        EXPECT_EQ(placed.metrics.edgeMargin, 0);
        // Positions 0 and 1 leave the bar flush with the frame and wholly inside it: 1000 - 274 =
        // 726 and 800 - 62 = 738.
        EXPECT_EQ(placed.barFrame, (Rect{c.barOrigin, {274, 62}}));
        // With no margin to cover, the window is exactly the bar.
        EXPECT_EQ(placed.windowFrame, placed.barFrame);
    }
}

TEST(DockPlacement, FloatingMagnificationStaysInsideTheFrame) {
    const Rect frame{{0, 0}, {500, 800}};
    // Docked, the growth is compared with the free length of both ends together: 130 fits into 500
    // - 274 = 226, so the full size is kept.
    const DockPlacement docked = DockPlacement::compute(
        frame, DockEdge::bottom, DockAlignment::center, icons(5), pins(5, true), m48(), 96.0);
    EXPECT_EQ(docked.magnifiedSize, 96);

    // 274 + 2 x growth must stay within 500: 41 points of icon growth give 2 x 112.
    const DockPlacement floating =
        DockPlacement::compute(frame, DockEdge::bottom, DockAlignment::center, icons(5),
                               pins(5, true), m48(), 96.0, std::nullopt, DockFloat(0.5, 0.5));
    // 48 + 41. One more point of icon growth would need 114 at each end, where only 113 are free.
    EXPECT_EQ(floating.magnifiedSize, 89);
    EXPECT_EQ(floating.growth, 112);
    EXPECT_EQ(floating.extraDepth, 41);
    // A floating bar has the same room at both ends, so no values for single ends are set and the
    // common growth applies.
    EXPECT_FALSE(floating.growthAtLowerEnd);
    const Rect reach = floating.expandedWindowFrame(DockEdge::bottom);
    // The bar starts at 113 and grows by 112, so the reach runs from 1 to 499.
    EXPECT_GE(reach.minX(), frame.minX());
    EXPECT_LE(reach.maxX(), frame.maxX());
}

TEST(DockPlacement, FloatedWindowWiderThanTheFrameAlignsLeft) {
    const DockPlacement placement{
        .metrics = m48(), .barFrame = {{0, 0}, {300, 50}}, .windowFrame = {{0, 0}, {300, 50}}};
    const DockPlacement moved = DockPlacement::floated(
        placement, DockFloat(0.9, 0.5), Rect{{100, 100}, {200, 200}}, DockEdge::bottom);
    // A window 300 wide cannot be held inside 200 points, so its left side is kept at the frame's
    // start, whatever the position says. The height does fit and is centred: 100 + (200 - 50) / 2
    // = 175.
    EXPECT_EQ(moved.barFrame, (Rect{{100, 175}, {300, 50}}));
    EXPECT_TRUE(moved.isFloating);
}

TEST(DockPlacement, ZoneHoldsTheDockCentredAndShrinksIt) {
    // A zone as large as the bar needs: the bar sits centred in it at full size.
    const DockPlacement roomy = DockPlacement::compute(
        work, DockEdge::bottom, DockAlignment::start, icons(5), pins(5, true), m48(), std::nullopt,
        std::nullopt, std::nullopt, DockZone(Rect{{0.1, 0.1}, {0.5, 0.5}}));
    EXPECT_TRUE(roomy.isFloating);
    EXPECT_EQ(roomy.metrics.iconSize, 48);
    // The zone is given in fractions of the frame and becomes (100, 80, 500, 400). Centring gives
    // 100 + (500 - 274) / 2 = 213 and 80 + (400 - 62) / 2 = 249; the start alignment plays no
    // part.
    EXPECT_EQ(roomy.barFrame, (Rect{{213, 249}, {274, 62}}));

    // A zone 40 points square: the smallest bar (100 x 28 at 16 points, in a frame enlarged to
    // 124 x 40) is scaled by 0.4 into it.
    const DockPlacement small = DockPlacement::compute(
        work, DockEdge::bottom, DockAlignment::center, icons(5), pins(5, true), m48(), std::nullopt,
        std::nullopt, std::nullopt, DockZone(Rect{{0, 0}, {0.04, 0.05}}));
    EXPECT_TRUE(small.isFloating);
    EXPECT_DOUBLE_EQ(small.metrics.iconSize, 6.4);
    // The scale goes into the metrics along with the icon size, so that lengths are still rounded
    // as for a 16-point icon (6.4 / 0.4) and only then scaled down.
    EXPECT_DOUBLE_EQ(small.metrics.layoutScale, 0.4);
    EXPECT_DOUBLE_EQ(small.barFrame.origin.x, 0);
    // The scaled bar is 28 × 0.4 = 11.2 deep and centred in the 40-point zone: (40 - 11.2) / 2 =
    // 14.4.
    EXPECT_DOUBLE_EQ(small.barFrame.origin.y, 14.4);
    EXPECT_DOUBLE_EQ(small.barFrame.size.width, 40);
    EXPECT_DOUBLE_EQ(small.barFrame.size.height, 11.2);

    // A zone and a floating position: moved within the zone.
    const DockPlacement cornered = DockPlacement::compute(
        work, DockEdge::bottom, DockAlignment::center, icons(5), pins(5, true), m48(), std::nullopt,
        std::nullopt, DockFloat(1, 0), DockZone(Rect{{0.5, 0.5}, {0.5, 0.5}}));
    // The zone is (500, 400, 500, 400). Position (1, 0) puts the bar at its right end, 1000 - 274
    // = 726, and at its bottom, 400.
    EXPECT_EQ(cornered.barFrame, (Rect{{726, 400}, {274, 62}}));
}

TEST(DockPlacement, MoveFloating) {
    DockConfig free({.id = Uuid::random(), .displayUUID = "D"});
    DockPlacement::moveFloating(free, Rect{{450, 350}, {100, 100}}, 100, -50, work);
    // The stored position is the centre of the moved window as a fraction of the frame: (550 + 50)
    // / 1000 = 0.6 and (300 + 50) / 800 = 0.4375.
    EXPECT_EQ(free.floating, DockFloat(0.6, 0.4375));
    EXPECT_FALSE(free.zone);

    DockConfig zoned({.id = Uuid::random(),
                      .displayUUID = "D",
                      .zone = DockZone(Rect{{0.1, 0.1}, {0.2, 0.25}})});
    // The zone moves by a tenth of the frame to the right and is held inside it at the bottom.
    DockPlacement::moveFloating(zoned, Rect{{100, 80}, {200, 200}}, 100, -400, work);
    ASSERT_TRUE(zoned.zone);
    // 0.1 + 100 / 1000. A move is turned into a fraction of the frame before it is added to the
    // zone.
    EXPECT_DOUBLE_EQ(zoned.zone->rect().origin.x, 0.2);
    // A move of -400 is half the frame's height and would put the zone at -0.4; it stops at the
    // frame's edge.
    EXPECT_DOUBLE_EQ(zoned.zone->rect().origin.y, 0);
    // The position is taken within the moved zone (200, 0, 200, 200).
    ASSERT_TRUE(zoned.floating);
    // The window's centre is at x 300 after the move, halfway through the zone from 200 to 400.
    EXPECT_DOUBLE_EQ(zoned.floating->x(), 0.5);
    // The centre would be at y -220, below the zone, so the fraction is held at 0.
    EXPECT_DOUBLE_EQ(zoned.floating->y(), 0);
}

// ---- Work frame and alignment ----

DockConfig dockOn(DockEdge edge, bool flexible = false, std::optional<std::int64_t> rows = {}) {
    DockLayout layout;
    // One ordinary item, so that the dock has content and stretches only if the flexible spacer is
    // added.
    layout.items.push_back(DockItem::trash());
    if (flexible) {
        layout.items.push_back(DockItem::spacer(SpacerSize::flexible));
    }
    // The dock uses its own items, so whether it stretches depends on this layout and not on items
    // shared through the settings.
    DockConfig dock({.id = Uuid::random(),
                     .displayUUID = "D",
                     .edge = edge,
                     .usesOwnItems = true,
                     .items = layout});
    // Left empty, the row count gives a dock of one row.
    dock.rows = rows;
    return dock;
}

const Rect screenFrame{{0, 0}, {1000, 800}};
const Rect visibleFrame{{0, 0}, {1000, 775}}; // a 25-point menu bar
// Stands in for the callback that reports the depth of a dock's tab strip.
const auto noTabs = [](const Uuid &) { return 0.0; };

TEST(DockPlacement, AreaGivesWayToSideDocksWhenEitherStretches) {
    // Global appearance: icon 52, spacing 0.08, margin 4: a one-row side dock is 68 + 4 + 4 deep.
    const struct {
        const char *name;
        bool bottomFlexible;
        bool leftFlexible;
        bool rightFlexible;
        Rect expected;
    } cases[] = {
        {"neither stretches", false, false, false, {{0, 0}, {1000, 775}}},
        {"the bottom dock stretches", true, false, false, {{76, 0}, {848, 775}}},
        {"the left dock stretches", false, true, false, {{76, 0}, {924, 775}}},
        {"both side docks stretch", false, true, true, {{76, 0}, {848, 775}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DockSettings settings;
        const DockConfig bottom = dockOn(DockEdge::bottom, c.bottomFlexible);
        settings.docks = {bottom, dockOn(DockEdge::left, c.leftFlexible),
                          dockOn(DockEdge::right, c.rightFlexible)};
        // The choice is made for each side dock on its own: where only the left one stretches, the
        // right one takes nothing and the area still ends at 1000. The 848 points are 1000 - 2 ×
        // 76.
        EXPECT_EQ(
            DockPlacement::area(screenFrame, visibleFrame, bottom, settings, noTabs, std::nullopt),
            c.expected);
    }
}

TEST(DockPlacement, AreaCountsOnlyDockedEnabledSideDocksOfTheDisplay) {
    DockSettings settings;
    // This dock stretches, so any side dock that counted would narrow the area and show up in the
    // result.
    const DockConfig bottom = dockOn(DockEdge::bottom, true);
    DockConfig disabled = dockOn(DockEdge::left);
    disabled.enabled = false;
    DockConfig floating = dockOn(DockEdge::left);
    floating.floating = DockFloat(0.5, 0.5);
    DockConfig elsewhere = dockOn(DockEdge::left);
    elsewhere.displayUUID = "E";
    // The top dock is enabled, docked and on the same display, but it lies on no side edge and
    // must not count either.
    settings.docks = {bottom, disabled, floating, elsewhere, dockOn(DockEdge::top)};
    EXPECT_EQ(
        DockPlacement::area(screenFrame, visibleFrame, bottom, settings, noTabs, std::nullopt),
        DockGeometry::barArea(screenFrame, visibleFrame));

    // A side dock itself, and a floating bottom dock, keep the bar area.
    const DockConfig left = dockOn(DockEdge::left, true);
    DockConfig floatingBottom = dockOn(DockEdge::bottom, true);
    floatingBottom.floating = DockFloat(0.5, 0.1);
    settings.docks = {left, floatingBottom, dockOn(DockEdge::right, true)};
    // The right dock in these settings stretches and would narrow a docked bottom bar, so an
    // unchanged area shows that these two docks skip the step.
    for (const DockConfig &dock : {left, floatingBottom}) {
        EXPECT_EQ(
            DockPlacement::area(screenFrame, visibleFrame, dock, settings, noTabs, std::nullopt),
            (Rect{{0, 0}, {1000, 775}}));
    }
}

TEST(DockPlacement, SideDockDepthWithTabsRowsAndHugeIcons) {
    const Rect narrowScreen{{0, 0}, {200, 800}};
    const struct {
        const char *name;
        std::optional<std::int64_t> rows;
        double tabDepth;
        double iconSize;
        double depth;
    } cases[] = {
        {"one row with a tab strip", std::nullopt, 20, 52, 200.0 / 3},
        // Two rows shrink to 31 points: 2 x 31 + 2 + 2 x 6 + margin 4 = 80 = 40 % of 200.
        {"two rows", 2, 0, 52, 84},
        {"two rows, huge icons", 2, 0, 1e300, 84},
        {"two rows, infinite icons", 2, 0, inf, 84},
        {"rows above four act as four", 9, -5, 16, 4 * 16 + 3 + 12 + 4 + 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DockSettings settings;
        const DockConfig bottom = dockOn(DockEdge::bottom, true);
        DockConfig left = dockOn(DockEdge::left, false, c.rows);
        // Starts from empty overrides, so only the icon size differs from the global appearance.
        left.appearanceOverrides = DockAppearanceOverrides();
        left.appearanceOverrides->iconSize = c.iconSize;
        settings.docks = {bottom, left};
        const double tabDepth = c.tabDepth;
        // The other docks report 99, so using the wrong dock's strip depth would change the
        // result.
        const Rect area = DockPlacement::area(
            narrowScreen, narrowScreen, bottom, settings,
            [&](const Uuid &id) { return id == left.id ? tabDepth : 99.0; }, std::nullopt);
        // One row is held to a third of the width: 68 + 4 + 4 + 20 = 96 becomes 66.7. Grids are
        // not, as 84 shows. With four rows the icons are already at 16, so the depth may pass 40 %
        // of the width, and the strip depth of -5 adds nothing.
        EXPECT_DOUBLE_EQ(area.minX(), c.depth);
        EXPECT_DOUBLE_EQ(area.maxX(), 200);
    }
}

TEST(DockPlacement, TabDepthNotFiniteCountsAsNone) {
    DockSettings settings;
    const DockConfig bottom = dockOn(DockEdge::bottom, true);
    settings.docks = {bottom, dockOn(DockEdge::left)};
    // A single infinite or NaN depth would otherwise spread into the area's origin and width.
    for (const double depth : {inf, std::nan(""), -20.0}) {
        const Rect area = DockPlacement::area(
            screenFrame, visibleFrame, bottom, settings, [&](const Uuid &) { return depth; },
            std::nullopt);
        // The same 76 points as for a side dock without a strip; the negative depth must not make
        // the dock shallower.
        EXPECT_EQ(area, (Rect{{76, 0}, {924, 775}}));
    }
}

TEST(DockPlacement, AreaNeverTurnsInsideOut) {
    // Two side docks with deep tab strips each take the whole width.
    DockSettings settings;
    const DockConfig bottom = dockOn(DockEdge::bottom, true);
    // Four rows, because a dock of one row is held to a third of the width and two of them could
    // not use it up.
    settings.docks = {bottom, dockOn(DockEdge::left, false, 4), dockOn(DockEdge::right, false, 4)};
    const Rect narrow{{0, 0}, {200, 800}};
    const Rect area = DockPlacement::area(
        narrow, narrow, bottom, settings, [](const Uuid &) { return 500.0; }, std::nullopt);
    // The left dock is cut to the 200 points there are, and the right one finds nothing left to
    // take. The width ends at 0, not below it.
    EXPECT_EQ(area, (Rect{{200, 0}, {0, 800}}));
}

TEST(DockPlacement, CameraHousingNarrowsDockedTopBars) {
    // The housing spans 400 to 600 in the middle of the screen and reaches down to 750, lower than
    // the visible frame's top at 775.
    const DisplayCameraHousing housing{Rect{{400, 750}, {200, 25}}};
    DockSettings settings;
    DockConfig top = dockOn(DockEdge::top);
    top.alignment = DockAlignment::end;
    DockConfig floatingTop = top;
    // A zone makes this copy a floating dock although its edge is still the top.
    floatingTop.zone = DockZone(Rect{{0, 0}, {0.5, 0.5}});
    const DockConfig bottom = dockOn(DockEdge::bottom);
    settings.docks = {top, floatingTop, bottom};

    const Rect bar = DockGeometry::barArea(screenFrame, visibleFrame);
    // The bar keeps the full width but has to stay below the housing, so the area ends at 750.
    EXPECT_EQ(DockPlacement::area(screenFrame, visibleFrame, top, settings, noTabs, housing),
              (Rect{{0, 0}, {1000, 750}}));
    // Below the housing the dock is centred, whatever alignment it has stored.
    EXPECT_EQ(DockPlacement::alignment(top, settings, housing), DockAlignment::center);

    settings.cameraHousingMode = CameraHousingMode::hide;
    // In this mode the area is the part beside the housing, here from 600 to the right end for a
    // dock aligned to the end.
    EXPECT_EQ(DockPlacement::area(screenFrame, visibleFrame, top, settings, noTabs, housing),
              (Rect{{600, 0}, {400, 750}}));
    // The stored alignment applies again and works within the narrower area.
    EXPECT_EQ(DockPlacement::alignment(top, settings, housing), DockAlignment::end);

    settings.cameraHousingMode = CameraHousingMode::show;
    // Neither a floating top dock nor a bottom dock can meet the housing, so both keep the plain
    // bar area and their own alignment.
    for (const DockConfig &dock : {floatingTop, bottom}) {
        EXPECT_EQ(DockPlacement::area(screenFrame, visibleFrame, dock, settings, noTabs, housing),
                  bar);
        EXPECT_EQ(DockPlacement::alignment(dock, settings, housing), dock.alignment);
    }
    // On a display without a housing the same top dock is treated like any other, even in the mode
    // that shows the housing.
    EXPECT_EQ(DockPlacement::area(screenFrame, visibleFrame, top, settings, noTabs, std::nullopt),
              bar);
    EXPECT_EQ(DockPlacement::alignment(top, settings, std::nullopt), DockAlignment::end);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
