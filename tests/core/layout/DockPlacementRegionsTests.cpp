/*
 * Checks the rectangles derived from a finished placement: the resting and magnified windows, the
 * pointer regions, the space a dock claims at its edge, the strip left when a window is parked,
 * and the area left for popovers. Most tests fill in a DockPlacement by hand instead of computing
 * one, so each rectangle depends only on the few fields set here. Coordinates grow upwards, so a
 * bottom dock gains depth towards larger y and a top dock towards smaller y.
 */
#include "core/layout/DockPlacement.h"
#include "core/layout/PopoverGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

DockMetrics m48() { return DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false); }

// A bar 100 x 60 (or 60 x 100 on a side edge) 4 points from its edge, with magnification room.
DockPlacement placed(DockEdge edge) {
    const bool horizontal = isHorizontal(edge);
    const Rect bar = horizontal ? Rect{{200, 4}, {100, 60}} : Rect{{4, 200}, {60, 100}};
    // The window equals the bar here, without the edge margin. That is why the expanded frames
    // below start at the bar's 4 and not at 0.
    DockPlacement placement{.metrics = m48(), .barFrame = bar, .windowFrame = bar};
    placement.growth = 30;
    placement.extraDepth = 20;
    return placement;
}

TEST(DockPlacementRegions, RestingAndExpandedWindowOnEachEdge) {
    const struct {
        DockEdge edge;
        Rect bar;
        Rect resting;
        Rect expanded;
    } cases[] = {
        {DockEdge::bottom, {{200, 4}, {100, 60}}, {{200, 0}, {100, 64}}, {{170, 4}, {160, 80}}},
        {DockEdge::top, {{200, 4}, {100, 60}}, {{200, 4}, {100, 64}}, {{170, -16}, {160, 80}}},
        {DockEdge::left, {{4, 200}, {60, 100}}, {{0, 200}, {64, 100}}, {{4, 170}, {80, 160}}},
        {DockEdge::right, {{4, 200}, {60, 100}}, {{4, 200}, {64, 100}}, {{-16, 170}, {80, 160}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.edge));
        DockPlacement placement = placed(c.edge);
        // The resting window adds the margin of 4 on the side of the screen edge, so a bottom bar
        // at y 4 gives a window from 0 to 64.
        EXPECT_EQ(placement.restingBarWindowFrame(c.edge), c.resting);
        // Growth goes on both ends (200 - 30, 100 + 2 × 30), the extra depth only on the side away
        // from the edge. For the top edge this moves y from 4 to -16.
        EXPECT_EQ(placement.expandedWindowFrame(c.edge), c.expanded);
    }
}

TEST(DockPlacementRegions, ExpandedWindowUsesTheRoomAtEachEnd) {
    DockPlacement placement = placed(DockEdge::bottom);
    // A docked bar at the very left of its area expands only to the right.
    placement.growthAtLowerEnd = 0;
    // Values for the two ends take the place of the common growth of 30, which would otherwise
    // widen the window on both sides.
    placement.growthAtUpperEnd = 30;
    EXPECT_EQ(placement.expandedWindowFrame(DockEdge::bottom), (Rect{{200, 4}, {130, 80}}));

    // Without magnification the expanded window is the window.
    DockPlacement still{
        .metrics = m48(), .barFrame = {{200, 4}, {100, 60}}, .windowFrame = {{200, 0}, {100, 64}}};
    EXPECT_EQ(still.expandedWindowFrame(DockEdge::bottom), still.windowFrame);
    still.tabStripFrame = Rect{{220, 64}, {60, 20}};
    still.windowFrame = Rect{{200, 0}, {100, 84}};
    EXPECT_EQ(still.expandedWindowFrame(DockEdge::bottom), still.windowFrame);
}

TEST(DockPlacementRegions, TabStripStaysInsideTheExpandedWindow) {
    DockPlacement placement{
        .metrics = m48(), .barFrame = {{200, 4}, {100, 60}}, .windowFrame = {{180, 0}, {140, 94}}};
    placement.tabStripFrame = Rect{{180, 64}, {140, 30}};
    placement.growth = 10;
    placement.extraDepth = 20;
    // From the resting bar window (200, 0, 100, 64): (190, 0, 120, 84), then the window added.
    EXPECT_EQ(placement.expandedWindowFrame(DockEdge::bottom), (Rect{{180, 0}, {140, 94}}));
    placement.growth = 40;
    // The bar window grown by 40 spans 160 to 340 and is 84 high; joining it with the window,
    // which reaches up to 94 for the strip, gives this frame.
    EXPECT_EQ(placement.expandedWindowFrame(DockEdge::bottom), (Rect{{160, 0}, {180, 94}}));

    // The bar and the strip stay two regions. Their joint bounding box would also cover the empty
    // corners beside the bar, such as x 180 to 200 below the strip.
    EXPECT_EQ(placement.restingPointerRegions(DockEdge::bottom),
              (std::vector<Rect>{{{200, 0}, {100, 64}}, {{180, 64}, {140, 30}}}));
    const DockPlacement without = placement.reservingNoTabStrip(DockEdge::bottom);
    EXPECT_FALSE(without.tabStripFrame);
    // Without the strip the window falls back to the bar and its margin, while the magnification
    // room is kept.
    EXPECT_EQ(without.windowFrame, (Rect{{200, 0}, {100, 64}}));
    EXPECT_EQ(without.growth, placement.growth);
    EXPECT_EQ(without.restingPointerRegions(DockEdge::bottom),
              std::vector<Rect>{without.windowFrame});
    // Removing the strip a second time must change nothing.
    EXPECT_EQ(without.reservingNoTabStrip(DockEdge::bottom), without);
}

TEST(DockPlacementRegions, Footprint) {
    DockPlacement placement{
        .metrics = m48(), .barFrame = {{200, 4}, {100, 60}}, .windowFrame = {{200, 0}, {100, 64}}};
    EXPECT_EQ(placement.footprint(DockEdge::bottom),
              (DockGeometry::Footprint{DockEdge::bottom, 64}));
    // The same window claims its height at a horizontal edge and its width at a side edge.
    EXPECT_EQ(placement.footprint(DockEdge::left), (DockGeometry::Footprint{DockEdge::left, 100}));
    placement.isFloating = true;
    // A floating dock claims no space at its edge.
    EXPECT_EQ(placement.footprint(DockEdge::bottom),
              (DockGeometry::Footprint{DockEdge::bottom, 0}));
}

TEST(DockPlacementRegions, ParkedWindowFrame) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Rect frame{{100, 50}, {800, 600}};
    const struct {
        const char *name;
        Rect frame;
        DockEdge edge;
        double extra;
        Rect expected;
    } cases[] = {
        {"extra 5", frame, DockEdge::bottom, 5, {{100, 50}, {800, 7}}},
        {"negative extra", frame, DockEdge::top, -3, {{100, 648}, {800, 2}}},
        {"infinite extra", frame, DockEdge::left, inf, {{100, 50}, {2, 600}}},
        {"extra not a number", frame, DockEdge::right, std::nan(""), {{898, 50}, {2, 600}}},
        {"3 points high: half of it",
         Rect{{0, 0}, {800, 3}},
         DockEdge::bottom,
         0,
         {{0, 0}, {800, 1.5}}},
        {"1 point high: 1 point", Rect{{0, 0}, {800, 1}}, DockEdge::top, 0, {{0, 0}, {800, 1}}},
        {"side edge, limited by the width",
         Rect{{0, 0}, {6, 800}},
         DockEdge::right,
         10,
         {{3, 0}, {3, 800}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The strip lies at the dock's edge of the frame. It is 2 points plus a finite, positive
        // extra, at most half the frame's depth but not under 1 point: 6 wide with extra 10 asks
        // for 12 and gets 3.
        EXPECT_EQ(DockPlacement::parkedWindowFrame(c.frame, c.edge, c.extra), c.expected);
    }
}

TEST(DockPlacementRegions, PopoverRegionLeavesOutTheOtherBars) {
    const std::vector<DockGeometry::Footprint> bars{
        {DockEdge::bottom, 70}, {DockEdge::left, 40}, {DockEdge::bottom, 50}};
    EXPECT_EQ(PopoverGeometry::region(Rect{{0, 25}, {1000, 750}}, bars),
              (Rect{{40, 95}, {960, 680}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
