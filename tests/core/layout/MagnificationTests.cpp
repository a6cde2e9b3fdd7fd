/*
 * Checks how icons grow around the pointer and where the grown bar ends up. A resting layout and a
 * pointer position give one scale per tile; the arrangement built from them keeps the content
 * under the pointer in place and is then moved into the available length, if there is one. Bars
 * with flexible spacers work differently: their length is fixed and the spacers shrink to pay for
 * the growth. The tests share one set of metrics, so the positions in them can be worked out by
 * hand from icon size 48, spacing 5 and padding 7.
 */
#include "core/layout/Magnification.h"

#include "core/layout/DockGeometry.h"
#include "core/layout/DropTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Slots = std::vector<TileSlot>;
constexpr TileSlot icon = TileSlot::icon;
constexpr TileSlot flexible = TileSlot::flexibleSpacer;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double spreadAtTwo = 2.613125929752753; // 1 / sin(π / 8)

// Icon 48: spacing 5, padding 7; nine icons start at 7 + 53 i and the content is 486 long.
DockMetrics m48() { return DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false); }
// Icon i has its centre at 31 + 53 i, so the pointer position 243 used below is exactly the centre
// of icon 4.
const Slots nine(9, icon);

// The cursor counts from the start of the resting bar, and origin says where that start lies on
// the axis. A cursor of 30 with origin 100 is therefore the point 130 in the returned rectangles.
DockArrangement magnified(const Slots &slots, std::optional<double> cursor, double origin = 0,
                          std::optional<double> available = std::nullopt, double progress = 1) {
    return DockGeometry::arrangement(slots, m48(),
                                     {.cursor = cursor,
                                      .magnifiedSize = 96,
                                      .progress = progress,
                                      .origin = origin,
                                      .availableLength = available});
}

DockArrangement unmagnified(const Slots &slots, double origin) {
    std::vector<AxisRect> rects = DockGeometry::layout(slots, m48(), {}, origin);
    return {rects, origin, DockGeometry::contentLength(slots, m48())};
}

TEST(Magnification, WithoutGrowthTheBarIsTheUnmagnifiedLayout) {
    const struct {
        const char *name;
        std::optional<double> cursor;
        double magnifiedSize;
        double progress;
    } cases[] = {
        {"progress 0", 243, 96, 0},          {"negative progress", 243, 96, -1},
        {"no growth", 243, 48, 1},           {"shrinking", 243, 40, 1},
        {"no pointer", std::nullopt, 96, 1}, {"pointer not a number", nan, 96, 1},
        {"pointer infinite", inf, 96, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Not moved into the available length either.
        const auto bar = DockGeometry::arrangement(nine, m48(),
                                                   {.cursor = c.cursor,
                                                    .magnifiedSize = c.magnifiedSize,
                                                    .progress = c.progress,
                                                    .origin = -50,
                                                    .availableLength = 100});
        // The bar is 486 long and starts at -50 with only 100 available, so it would start at 0 if
        // the limit applied without growth.
        EXPECT_EQ(bar, unmagnified(nine, -50));
    }
    EXPECT_EQ(magnified({}, 10, 5), unmagnified({}, 5));
}

TEST(Magnification, TheCurve) {
    const auto scales = DockGeometry::scales(nine, m48(), 243, 96, 1, 2);
    ASSERT_EQ(scales.size(), 9u);
    EXPECT_NEAR(scales[4], 2, 1e-12); // centred under the pointer: exactly the magnified size
    // Centres 190 and 296 are both 53 from the pointer, so this fails if the curve is not
    // symmetric.
    EXPECT_NEAR(scales[3], scales[5], 1e-12);
    EXPECT_GT(scales[4], scales[5]);
    EXPECT_GT(scales[6], 1); // centre 106 from the pointer, within 2.5 icons
    EXPECT_EQ(scales[7], 1); // centre 159 away
    EXPECT_EQ(scales[0], 1);

    // Progress above 1 counts as 1, so icons cannot grow past the magnified size.
    EXPECT_EQ(DockGeometry::scales(nine, m48(), 243, 96, 1.7, 2), scales);
    EXPECT_EQ(magnified(nine, 243, 0, std::nullopt, 1.7), magnified(nine, 243));
    EXPECT_EQ(DockGeometry::scales(nine, m48(), std::nullopt, 96, 1, 2),
              std::vector<double>(9, 1.0));
    EXPECT_EQ(DockGeometry::scales(nine, m48(), 243, 96, 1, 0), std::vector<double>(9, 1.0));
    EXPECT_EQ(DockGeometry::scales(nine, m48(), 243, 96, 1, -2), std::vector<double>(9, 1.0));
    EXPECT_EQ(DockGeometry::scales(nine, m48(), nan, 96, 1, 2), std::vector<double>(9, 1.0));
}

TEST(Magnification, SpacersAndSeparatorsNeverGrow) {
    using enum TileSlot;
    const Slots slots{icon, icon, separator, smallSpacer, icon, icon};
    // The separator spans 113 to 125, the spacer 130 to 154: the pointer between them.
    const auto scales = DockGeometry::scales(slots, m48(), 127.5, 96, 1, 2);
    // The separator and the spacer have the centres nearest to the pointer, 8.5 and 14.5 away, and
    // would grow more than the icons if their kind were not looked at.
    EXPECT_EQ(scales[2], 1);
    EXPECT_EQ(scales[3], 1);
    EXPECT_GT(scales[1], 1);
    EXPECT_GT(scales[4], 1);
    const auto bar = magnified(slots, 127.5);
    EXPECT_EQ(bar.rects[2].thickness, 48);
    EXPECT_EQ(bar.rects[3].length, 24);
    EXPECT_EQ(bar.rects[3].depth, 7);
    EXPECT_EQ(bar.rects[1].depth, 7); // grown icons extend away from the screen edge
}

TEST(Magnification, TheContentUnderThePointerStaysPut) {
    const auto layout = DockGeometry::layout(nine, m48());
    for (const double cursor : {30.0, 100.0, 243.0, 300.5, 470.0}) {
        SCOPED_TRACE(cursor);
        const auto bar = magnified(nine, cursor, 100);
        const auto tile = DockGeometry::tileIndex(cursor, layout);
        ASSERT_TRUE(tile);
        const AxisRect &base = layout[*tile];
        const AxisRect &grown = bar.rects[*tile];
        // The share of the tile that lies before the pointer must be the same at rest and grown.
        // For cursor 243 it is 0.5: icon 4 becomes 96 long and has to start at 100 + 243 - 48 =
        // 295.
        const double t = (cursor - base.start) / base.length;
        EXPECT_NEAR(grown.start + t * grown.length, 100 + cursor, 1e-9);
        EXPECT_NEAR(bar.barLength, DockGeometry::length(bar.rects, m48()), 1e-9);
    }
}

TEST(Magnification, APointerBeyondAnEndAnchorsThatEnd) {
    // The resting bar ends at 486, so 500 is past it. The end stays fixed and all growth goes
    // towards the start, which moves below 100.
    const auto afterEnd = magnified(nine, 500, 100);
    EXPECT_NEAR(afterEnd.barStart + afterEnd.barLength, 100 + 486, 1e-9);
    EXPECT_NEAR(afterEnd.rects.back().end(), 100 + 479, 1e-9);
    EXPECT_LT(afterEnd.barStart, 100);

    // Here the start is fixed instead. The first icon still grows, because the curve reaches it
    // from outside the bar.
    const auto beforeStart = magnified(nine, -30, 100);
    EXPECT_EQ(beforeStart.barStart, 100);
    EXPECT_EQ(beforeStart.rects.front().start, 107);
    EXPECT_GT(beforeStart.rects.front().thickness, 48);
}

TEST(Magnification, KeepingTheBarInView) {
    const auto free = magnified(nine, 470, 300);
    ASSERT_GT(free.barStart + free.barLength, 780);
    // The bar is shifted until its end meets 780. The shift has to move the bar and its tiles by
    // the same amount, or the icons would leave their places inside the bar.
    const auto pushed = magnified(nine, 470, 300, 780);
    EXPECT_NEAR(pushed.barStart + pushed.barLength, 780, 1e-9);
    EXPECT_GT(pushed.barStart, 0);
    EXPECT_NEAR(pushed.rects[0].start - pushed.barStart, free.rects[0].start - free.barStart, 1e-9);

    // A bar longer than the available length cannot fit, so its start goes to 0 and the excess
    // runs over the far end.
    const auto tooLong = magnified(nine, 470, 300, 400);
    EXPECT_EQ(tooLong.barStart, 0);
    EXPECT_GT(tooLong.barLength, 400);

    const auto beforeZero = magnified(nine, 243, 0);
    ASSERT_LT(beforeZero.barStart, 0);
    EXPECT_EQ(magnified(nine, 243, 0, 2000).barStart, 0);

    const auto inside = magnified(nine, 243, 300);
    // 2000 leaves the bar alone because it already fits; a length that is not finite or not above
    // zero means no limit at all.
    for (const double available : {2000.0, nan, inf, 0.0, -5.0}) {
        SCOPED_TRACE(available);
        EXPECT_EQ(magnified(nine, 243, 300, available), inside);
    }
    EXPECT_EQ(magnified(nine, 243, 0, nan), beforeZero);
}

TEST(Magnification, MappedCoordinates) {
    // Inside a rectangle and between two of them the position is interpolated: 20 is halfway
    // through 10 to 30 and lands halfway through 5 to 35, at 20. Outside, the offset of the
    // nearest end is kept: 70 is 10 past the end at 60 and lands 10 past 85.
    const std::vector<AxisRect> base{{10, 20, 0, 0}, {40, 20, 0, 0}};
    const std::vector<AxisRect> scaled{{5, 30, 0, 0}, {45, 40, 0, 0}};
    const struct {
        double x, mapped;
    } cases[] = {{0, -5}, {10, 5}, {20, 20}, {35, 40}, {50, 65}, {60, 85}, {70, 95}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DockGeometry::mapped(c.x, base, scaled), c.mapped);
    }
    EXPECT_EQ(DockGeometry::mapped(12, {}, scaled), 12);

    // The middle rectangle has no length, so a share of it cannot be computed by division. Its
    // position must still map to its new start, 25.
    const std::vector<AxisRect> withEmpty{{0, 10, 0, 0}, {20, 0, 0, 0}, {30, 10, 0, 0}};
    const std::vector<AxisRect> grown{{0, 10, 0, 0}, {25, 0, 0, 0}, {40, 10, 0, 0}};
    EXPECT_EQ(DockGeometry::mapped(20, withEmpty, grown), 25);
}

TEST(Magnification, ListsOfDifferentLengthsNeverOverrun) {
    const std::vector<AxisRect> base{{10, 20, 0, 0}, {40, 20, 0, 0}, {70, 20, 0, 0}};
    const std::vector<AxisRect> shorter{{5, 30, 0, 0}};
    // Compared over the first rectangle only: 50 lies beyond its end at 30.
    EXPECT_EQ(DockGeometry::mapped(50, base, shorter), 55);
    EXPECT_EQ(DockGeometry::mapped(50, shorter, base), 50 - 35 + 30);

    const auto layout = DockGeometry::layout(nine, m48());
    const auto fromFewerRects =
        DockGeometry::scales(nine, std::span(layout).first(2), m48(), 30, 96, 1, 2);
    EXPECT_EQ(fromFewerRects.size(), 2u);
    const auto fromFewerSlots =
        DockGeometry::scales(Slots{icon, icon}, layout, m48(), 30, 96, 1, 2);
    EXPECT_EQ(fromFewerSlots.size(), 2u);
    // Both calls share just the first two icons, and the result covers only those, whichever list
    // is the shorter one.
    EXPECT_EQ(fromFewerSlots, fromFewerRects);

    EXPECT_EQ(DockGeometry::scales(nine, layout, m48(), 243, 96, 5, 2),
              DockGeometry::scales(nine, m48(), 243, 96, 1, 2));
    EXPECT_EQ(DockGeometry::scales(nine, layout, m48(), 243, 96, -1, 2),
              std::vector<double>(9, 1.0));
}

TEST(Magnification, AFlexibleBarKeepsItsLength) {
    const Slots slots{icon, icon, icon, flexible, icon, icon, icon, flexible, icon, icon, icon};
    const DockArrangement rest = magnified(slots, std::nullopt);
    // The pointer runs from before the bar to beyond its end. At each step the bar keeps its start
    // and length, and both spacers give up the same amount, down to 24 at the least.
    for (double pointer = -20; pointer <= 1020; pointer += 13) {
        SCOPED_TRACE(pointer);
        const auto bar = DockGeometry::arrangement(slots, m48(),
                                                   {.cursor = pointer,
                                                    .magnifiedSize = 96,
                                                    .progress = 1,
                                                    .origin = 40,
                                                    .barLength = 1000});
        EXPECT_EQ(bar.barStart, 40);
        EXPECT_EQ(bar.barLength, 1000);
        EXPECT_EQ(bar.rects[3].length, bar.rects[7].length);
        EXPECT_GE(bar.rects[3].length, 24);
        // The icon under the pointer is the one that grows most.
        const auto under = DockGeometry::tileIndex(40 + pointer, bar.rects);
        // The lookup uses the grown rectangles, so the pointer may also be over a gap or a spacer,
        // where there is no icon to compare.
        if (under && slots[*under] == icon) {
            for (std::size_t i = 0; i < slots.size(); ++i) {
                EXPECT_LE(bar.rects[i].thickness, bar.rects[*under].thickness);
            }
        }
    }
    EXPECT_EQ(rest.rects, DockGeometry::layout(slots, m48()));

    // The focus is the point that its image puts under the pointer, here 500. A copied image has
    // to give the same value.
    const auto focus = DockGeometry::flexibleFocus(slots, m48(), 1000, 500, 96, 1);
    EXPECT_NEAR(focus.image(focus.focus), 500, 1e-6);
    const auto copy = focus.image;
    EXPECT_EQ(copy(focus.focus), focus.image(focus.focus));
}

TEST(Magnification, FlexibleSpacersStopAtASmallSpacer) {
    Slots slots(20, icon);
    slots.insert(slots.begin() + 10, flexible);
    // The content is 1098 long, so in a bar of 1100 the spacer has only 2 points to give. It stops
    // at 24, and the rest of the growth pushes the last icon over the end while the bar length
    // stays as given.
    const double content = DockGeometry::contentLength(slots, m48());
    const auto bar = DockGeometry::flexibleArrangement(slots, m48(), content + 2, 500, 96, 1, 0,
                                                       DockGeometry::effectWidthFactor);
    EXPECT_EQ(bar.barLength, content + 2);
    EXPECT_EQ(bar.rects[10].length, 24);
    EXPECT_GT(bar.rects.back().end() + 7, content + 2);
}

TEST(Magnification, MeasuresForReservingRoom) {
    const Slots twenty(20, icon);
    // The spread is the total growth of the icons as a multiple of the growth of the icon under
    // the pointer, so one icon alone gives 1 and a list without icons gives 0.
    EXPECT_EQ(DockGeometry::magnificationSpread(Slots{icon}, m48(), 2), 1);
    EXPECT_EQ(DockGeometry::magnificationSpread(Slots{TileSlot::separator}, m48(), 2), 0);
    EXPECT_EQ(DockGeometry::magnificationSpread(twenty, m48(), 0.5), 0);
    EXPECT_DOUBLE_EQ(DockGeometry::magnificationSpread(twenty, m48(), 2), spreadAtTwo);
    EXPECT_DOUBLE_EQ(DockGeometry::magnificationSpread(twenty, {}, m48(), 2), spreadAtTwo);

    EXPECT_EQ(DockGeometry::maxMagnificationGrowth(twenty, m48(), 96, 2), 130);
    EXPECT_EQ(DockGeometry::maxMagnificationGrowth(twenty, m48(), 48, 2), 0);
    EXPECT_EQ(DockGeometry::maxMagnificationGrowth({}, m48(), 96, 2), 0);

    Slots withSpacers = twenty;
    for (int i = 0; i < 3; ++i) {
        withSpacers.insert(withSpacers.begin() + 5 * (i + 1), flexible);
    }
    // Of 30 spare points, 26 go into growth. Divided by the spread of about 2.613, that lets the
    // icon under the pointer gain about 9.95, for a limit near 57.95.
    const double content = DockGeometry::contentLength(withSpacers, m48()); // 1156
    // Each of the three spacers has 10 points of room to give up.
    EXPECT_DOUBLE_EQ(DockGeometry::flexibleMagnificationLimit(withSpacers, m48(), content + 30),
                     48 + 26 / spreadAtTwo);
    EXPECT_EQ(DockGeometry::flexibleMagnificationLimit(withSpacers, m48(), content), 48);
    // Without a flexible spacer nothing can give up room, so even a bar of 5000 allows no growth.
    EXPECT_EQ(DockGeometry::flexibleMagnificationLimit(twenty, m48(), 5000), 48);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
