#include "core/layout/MapBarMetrics.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The arrangement map's values.
const MapBarMetrics metrics{.margin = 4, .menuBarHeight = 5, .endInset = 6, .cornerGap = 4};
// A 200 x 100 display tile: side 100.
const Rect tile{{10, 20}, {200, 100}};

TEST(MapBarMetrics, LengthsFollowTheTileSide) {
    const struct {
        const char *name;
        Rect tile;
        double thickness;
        double menuBar;
        double margin;
        double topMarginOfMain;
    } cases[] = {
        // 0.17 x 100 = 17, lowered to 16.
        {"side 100", tile, 16, 5, 4, 9},
        // 0.17 x 50 = 8.5, raised to 10.
        {"side 50", {{0, 0}, {50, 400}}, 10, 5, 4, 9},
        // A quarter of the side.
        {"side 30", {{0, 0}, {30, 60}}, 7.5, 3.75, 3.75, 7.5},
        {"no side", {{0, 0}, {0, 60}}, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(metrics.thickness(c.tile), c.thickness);
        EXPECT_EQ(metrics.menuBar(c.tile), c.menuBar);
        EXPECT_EQ(metrics.marginFor(DockEdge::bottom, c.tile, true), c.margin);
        EXPECT_EQ(metrics.marginFor(DockEdge::top, c.tile, false), c.margin);
        EXPECT_EQ(metrics.marginFor(DockEdge::top, c.tile, true), c.topMarginOfMain);
        EXPECT_EQ(metrics.depth(DockEdge::left, c.tile, true), c.margin + c.thickness);
        EXPECT_EQ(metrics.depth(DockEdge::top, c.tile, true), c.topMarginOfMain + c.thickness);
    }
}

TEST(MapBarMetrics, Ends) {
    using Edges = std::pair<DockEdge, DockEdge>;
    EXPECT_EQ(MapBarMetrics::ends(DockEdge::bottom), (Edges{DockEdge::left, DockEdge::right}));
    EXPECT_EQ(MapBarMetrics::ends(DockEdge::top), (Edges{DockEdge::left, DockEdge::right}));
    EXPECT_EQ(MapBarMetrics::ends(DockEdge::left), (Edges{DockEdge::top, DockEdge::bottom}));
    EXPECT_EQ(MapBarMetrics::ends(DockEdge::right), (Edges{DockEdge::top, DockEdge::bottom}));
}

TEST(MapBarMetrics, Span) {
    using Span = MapBarMetrics::Span;
    const struct {
        const char *name;
        DockEdge edge;
        Rect tile;
        bool isMain;
        std::set<DockEdge> blocked;
        Span span;
    } cases[] = {
        {"free ends keep the end gap", DockEdge::bottom, tile, true, {}, {16, 188}},
        // Each end clears the side bar (depth 20) by the corner gap.
        {"both ends blocked",
         DockEdge::bottom,
         tile,
         true,
         {DockEdge::left, DockEdge::right},
         {34, 152}},
        {"blocked on one end", DockEdge::top, tile, false, {DockEdge::right}, {16, 170}},
        // The top end of a side bar on the main display clears the menu bar, and a top bar there
        // (depth 25) by the corner gap.
        {"side bar of the main display", DockEdge::left, tile, true, {}, {31, 83}},
        {"side bar below a top bar of the main display",
         DockEdge::left,
         tile,
         true,
         {DockEdge::top},
         {49, 65}},
        {"side bar of another display", DockEdge::right, tile, false, {DockEdge::bottom}, {26, 70}},
        {"no room left",
         DockEdge::bottom,
         {{0, 0}, {20, 20}},
         false,
         {DockEdge::left, DockEdge::right},
         {11.5, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(metrics.span(c.edge, c.tile, c.isMain, c.blocked), c.span);
    }
}

TEST(MapBarMetrics, AddTargetRect) {
    const struct {
        const char *name;
        Rect tile;
        DockEdge edge;
        bool isMain;
        std::optional<Rect> target;
    } cases[] = {
        // Span 152 from x 34; max(0.42 x 200, 3 x 16) = 84 long, centred: 58 from the tile's side.
        {"bottom of the main display", tile, DockEdge::bottom, true, Rect{{68, 100}, {84, 16}}},
        {"top of the main display, below the menu bar", tile, DockEdge::top, true,
         Rect{{68, 29}, {84, 16}}},
        {"top of another display", tile, DockEdge::top, false, Rect{{68, 24}, {84, 16}}},
        // Span from 29 below the top (the top bar's depth 25 + 4) to 24 above the bottom.
        {"left of the main display", tile, DockEdge::left, true, Rect{{14, 49}, {16, 47}}},
        {"right of the main display", tile, DockEdge::right, true, Rect{{190, 49}, {16, 47}}},
        {"side 20: bar thinner than 6", {{0, 0}, {20, 20}}, DockEdge::bottom, false, std::nullopt},
        {"span shorter than 1.6 bars", {{0, 0}, {200, 40}}, DockEdge::left, false, std::nullopt},
        {"no tile", {{0, 0}, {0, 0}}, DockEdge::bottom, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(metrics.addTargetRect(c.tile, c.edge, c.isMain), c.target);
    }
}

TEST(MapBarMetrics, AddTargetsOfADisplay) {
    auto edgesOf = [](const std::vector<MapAddTarget> &targets) {
        std::vector<DockEdge> edges;
        for (const MapAddTarget &target : targets) {
            EXPECT_EQ(target.slot.displayID, "D");
            EXPECT_EQ(target.rect, metrics.addTargetRect(tile, target.slot.edge, true));
            edges.push_back(target.slot.edge);
        }
        return edges;
    };
    using Edges = std::vector<DockEdge>;
    const Edges all{DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right};
    EXPECT_EQ(edgesOf(metrics.addTargets("D", tile, true, {}, 3)), all);

    // A bar that holds the bottom edge takes its target away; the same bar in a free zone does
    // not, even lying over the target.
    const Rect overBottomTarget{{70, 98}, {60, 16}};
    std::vector<MapBar> bars{{Uuid::random(), {"D", DockEdge::bottom}, overBottomTarget, false}};
    EXPECT_EQ(edgesOf(metrics.addTargets("D", tile, true, bars, 3)), all);
    bars[0].occupiesEdge = true;
    bars[0].rect = Rect{{80, 104}, {60, 12}};
    EXPECT_EQ(edgesOf(metrics.addTargets("D", tile, true, bars, 3)),
              (Edges{DockEdge::top, DockEdge::left, DockEdge::right}));

    // A bar of the display beside it, drawn 2 points from the right target, blocks it.
    const std::vector<MapBar> neighbour{
        {Uuid::random(), {"E", DockEdge::left}, {{208, 40}, {10, 60}}, true}};
    EXPECT_EQ(edgesOf(metrics.addTargets("D", tile, true, neighbour, 3)),
              (Edges{DockEdge::bottom, DockEdge::top, DockEdge::left}));
    EXPECT_EQ(edgesOf(metrics.addTargets("D", tile, true, neighbour, 1)), all);

    // A target whose clearance reaches a target already offered is dropped.
    EXPECT_EQ(edgesOf(metrics.addTargets("D", tile, true, {}, 60)), (Edges{DockEdge::bottom}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
