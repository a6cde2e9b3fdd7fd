/*
 * Checks how ArrangementMap fits displays into a canvas and how it answers pointer and keyboard
 * queries about the result. The first tests cover the fit itself: scale, bounds, origin, and which
 * displays count. The later ones ask which display, edge, bar or neighbour belongs to a point or a
 * direction, with the points chosen on borders and ties. Display frames have y growing upwards
 * while the canvas has it growing downwards, so expected rectangles and zones are flipped between
 * the two. Three tests share pairMap, and their points are measured from its drawn rectangles.
 */
#include "core/layout/ArrangementMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Two 1000 x 500 displays side by side on a 400 x 300 canvas: scale 0.184, the pair drawn
// 368 x 92 from (16, 104).
const std::vector<MapScreen> sideBySide{{"A", {{0, 0}, {1000, 500}}},
                                        {"B", {{1000, 0}, {1000, 500}}}};
// The last two arguments are the padding kept free on each side and the largest scale allowed.
ArrangementMap pairMap() { return ArrangementMap(sideBySide, {400, 300}, 16, 0.5); }

TEST(ArrangementMap, ScaleBoundsAndOrigin) {
    const ArrangementMap map = pairMap();
    // Width decides: (400 − 2 × 16) / 2000 = 0.184, against (300 − 32) / 500 = 0.536 for the
    // height and the limit of 0.5.
    EXPECT_DOUBLE_EQ(map.scale(), 0.184);
    EXPECT_EQ(map.bounds(), (Rect{{0, 0}, {2000, 500}}));
    EXPECT_DOUBLE_EQ(map.origin().x, 16);
    // The drawn pair is 500 × 0.184 = 92 high, and (300 − 92) / 2 = 104 centres it.
    EXPECT_DOUBLE_EQ(map.origin().y, 104);
    EXPECT_EQ(map.screens(), sideBySide);

    // Limited by the largest scale, centred in the whole canvas.
    const ArrangementMap small(std::vector<MapScreen>{{"A", {{0, 0}, {100, 50}}}}, {400, 300}, 16,
                               0.5);
    EXPECT_EQ(small.scale(), 0.5);
    // The display would fit at 3.68, so the limit of 0.5 applies and it is drawn 50 x 25. That
    // leaves (400 − 50) / 2 = 175 and (300 − 25) / 2 = 137.5.
    EXPECT_EQ(small.origin(), (Point{175, 137.5}));

    // A canvas smaller than twice the padding still has a positive scale.
    const ArrangementMap cramped(sideBySide, {20, 20}, 16, 0.5);
    // The padding takes 32 of 20 points. The expected scale is that of a single remaining point
    // across the 2000 wide bounds, which keeps it above zero.
    EXPECT_DOUBLE_EQ(cramped.scale(), 1.0 / 2000);
}

TEST(ArrangementMap, ScreensWithoutAreaAreLeftOut) {
    // Zero height, zero width and infinite width are each left out. The thin one stands at x =
    // 5000, so counting it would stretch the bounds well beyond A.
    const std::vector<MapScreen> screens{{"flat", {{0, 0}, {1000, 0}}},
                                         {"A", {{0, 0}, {1000, 500}}},
                                         {"thin", {{5000, 0}, {0, 500}}},
                                         {"endless", {{0, 0}, {INFINITY, 500}}}};
    const ArrangementMap map(screens, {400, 300}, 16, 0.5);
    EXPECT_EQ(map.screens(), (std::vector<MapScreen>{screens[1]}));
    EXPECT_EQ(map.bounds(), screens[1].frame);

    const ArrangementMap empty(std::vector<MapScreen>{}, {400, 300}, 16, 0.5);
    // With no display to fit, the scale falls back to the largest one and the origin to the canvas
    // centre. Even a tolerance of 1000 then finds nothing.
    EXPECT_EQ(empty.scale(), 0.5);
    EXPECT_EQ(empty.bounds(), Rect{});
    EXPECT_EQ(empty.origin(), (Point{200, 150}));
    EXPECT_FALSE(empty.display({200, 150}, 1000));
    EXPECT_FALSE(empty.dropSlot({200, 150}, 1000));
    EXPECT_EQ(empty.hit({200, 150}, {}, {}, 3, 4, 16), MapHit::nothing());
}

TEST(ArrangementMap, DisplayRectanglesAndZones) {
    // The second display lies above the first, so it is drawn above it.
    const std::vector<MapScreen> stacked{{"main", {{0, 0}, {1000, 500}}},
                                         {"upper", {{0, 500}, {1000, 500}}}};
    // The pair is 1000 x 1000, drawn at 0.5 as 500 x 500 from (250, 250). The upper display has
    // the larger y in its frame but the smaller y on the canvas.
    const ArrangementMap map(stacked, {1000, 1000}, 0, 0.5);
    EXPECT_EQ(map.rect(std::string_view("main")), (Rect{{250, 500}, {500, 250}}));
    EXPECT_EQ(map.rect(std::string_view("upper")), (Rect{{250, 250}, {500, 250}}));
    EXPECT_FALSE(map.rect(std::string_view("other")));

    // A map rectangle in the lower left quarter of the upper display is that zone of it.
    const DockZone zone = map.zone(Rect{{250, 375}, {250, 125}}, stacked[1].frame);
    // Zones are fractions of the display measured from its bottom left corner. The upper display
    // is drawn from y = 250 to 500, so a rectangle from 375 to 500 is its lower half and starts at
    // 0.
    EXPECT_EQ(zone.rect(), (Rect{{0, 0}, {0.5, 0.5}}));
    // Main is drawn at (250, 500, 500, 250): x is (600 − 250) / 500 = 0.7, and y is (750 − 650) /
    // 250 = 0.4, taken from the bottom edges.
    EXPECT_EQ(map.zone(Rect{{600, 600}, {100, 50}}, stacked[0].frame).rect(),
              (Rect{{0.7, 0.4}, {0.2, 0.2}}));

    // A largest scale of 0 leaves no drawn size to divide by, and a frame of zero width has the
    // same problem below. Both expect the centred zone of half the width and height.
    const ArrangementMap flat(stacked, {1000, 1000}, 0, 0);
    EXPECT_EQ(flat.zone(Rect{{600, 260}, {100, 50}}, stacked[0].frame).rect(),
              (Rect{{0.25, 0.25}, {0.5, 0.5}}));
    EXPECT_EQ(map.zone(Rect{{600, 260}, {100, 50}}, Rect{{0, 0}, {0, 500}}).rect(),
              (Rect{{0.25, 0.25}, {0.5, 0.5}}));
}

TEST(ArrangementMap, DistanceAndNearestEdge) {
    const Rect r{{10, 10}, {100, 50}};
    EXPECT_EQ(ArrangementMap::distance({50, 30}, r), 0);
    // The maximum corner still counts as inside, so its distance is 0.
    EXPECT_EQ(ArrangementMap::distance({110, 60}, r), 0);
    // 3 to the right and 4 below the corner gives a straight-line distance of 5.
    EXPECT_EQ(ArrangementMap::distance({113, 64}, r), 5);

    // Ties are settled in a fixed order. In the wide rectangle top and bottom are both 25 away, in
    // the tall one left and right are, and in the square all four are 50 away, where bottom wins
    // again. Top means the smaller y, as on the canvas.
    const struct {
        const char *name;
        Point point;
        Rect rect;
        DockEdge edge;
    } cases[] = {
        {"centre of a wide rectangle: bottom wins the tie with top", {60, 35}, r, DockEdge::bottom},
        {"centre of a tall rectangle: left wins the tie with right",
         {35, 60},
         {{10, 10}, {50, 100}},
         DockEdge::left},
        {"centre of a square: bottom", {50, 50}, {{0, 0}, {100, 100}}, DockEdge::bottom},
        {"just inside the right border", {109, 35}, r, DockEdge::right},
        {"near the map top", {60, 12}, r, DockEdge::top},
        {"beyond the left side", {0, 35}, r, DockEdge::left},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArrangementMap::nearestEdge(c.point, c.rect), c.edge);
    }
}

TEST(ArrangementMap, DisplayAndDropSlotUnderAPoint) {
    const ArrangementMap map = pairMap(); // A: (16, 104, 184, 92), B: (200, 104, 184, 92)
    EXPECT_EQ(map.display({100, 150}, 0), "A");
    EXPECT_EQ(map.display({300, 150}, 0), "B");
    // The shared border belongs to the first display in list order.
    EXPECT_EQ(map.display({200, 150}, 0), "A");
    const std::vector<MapScreen> reversed{sideBySide[1], sideBySide[0]};
    // Both displays touch x = 200 at distance 0, so swapping the list swaps the answer although
    // the drawing stays the same.
    EXPECT_EQ(ArrangementMap(reversed, {400, 300}, 16, 0.5).display({200, 150}, 0), "B");
    // Outside both: the nearest within the tolerance.
    EXPECT_FALSE(map.display({300, 210}, 0));
    // B ends at y = 196, so the point is exactly 14 below it: the tolerance is inclusive. At y =
    // 220 it is 24 away.
    EXPECT_EQ(map.display({300, 210}, 14), "B");
    EXPECT_FALSE(map.display({300, 220}, 14));

    // The centre of A is 46 from both top and bottom, and the tie goes to bottom as in
    // nearestEdge.
    EXPECT_EQ(map.dropSlot({108, 150}, 0), (MapSlot{"A", DockEdge::bottom}));
    EXPECT_EQ(map.dropSlot({383, 150}, 0), (MapSlot{"B", DockEdge::right}));
    // The point lies 4 above B's top border at 104, so the slot is found through the tolerance and
    // the edge from outside the display.
    EXPECT_EQ(map.dropSlot({300, 100}, 14), (MapSlot{"B", DockEdge::top}));
    EXPECT_FALSE(map.dropSlot({300, 10}, 14));
}

TEST(ArrangementMap, HitTestOrder) {
    const ArrangementMap map = pairMap();
    const Uuid long1 = Uuid::random();
    const Uuid long2 = Uuid::random();
    const Uuid thin = Uuid::random();
    // A long bar 6 points thick along A's bottom, and an overlapping one drawn above it.
    const std::vector<MapBar> bars{
        {long1, {"A", DockEdge::bottom}, {{50, 180}, {100, 6}}, true},
        {long2, {"A", DockEdge::bottom}, {{120, 180}, {60, 6}}, true},
        {thin, {"B", DockEdge::left}, {{204, 120}, {6, 60}}, false},
    };
    // The first target overlaps the first bar, so a point on both shows that bars win. The last
    // value of each bar above tells whether it holds its edge: both of A's do, the one on B's left
    // does not.
    const std::vector<MapAddTarget> targets{
        {{"A", DockEdge::bottom}, {{60, 170}, {80, 16}}},
        {{"B", DockEdge::left}, {{210, 120}, {16, 60}}},
        {{"B", DockEdge::bottom}, {{250, 180}, {80, 16}}},
    };
    // A bar 6 thick is padded to 16, which adds 5 on each side: long1 answers from y = 175 to 191,
    // so 190.5 hits it and 172 misses it and reaches the target. The points 2.5 past a bar's end
    // and 2 past a target stay below both the 3 and the 4 passed to hit.
    const struct {
        const char *name;
        Point point;
        MapHit hit;
    } cases[] = {
        {"on a bar", {60, 183}, MapHit::bar(long1)},
        {"on two bars: the later one", {130, 183}, MapHit::bar(long2)},
        {"2.5 beyond the end of a long thin bar", {47.5, 183}, MapHit::bar(long1)},
        {"4.5 beside its long side: padded to 16", {60, 190.5}, MapHit::bar(long1)},
        {"on its maximum edge, through the padding", {60, 186}, MapHit::bar(long1)},
        {"padded, equally near both: the later one", {130, 189}, MapHit::bar(long2)},
        {"a free edge's target", {300, 185}, MapHit::freeEdge({"B", DockEdge::bottom})},
        {"within the target slack", {300, 198}, MapHit::freeEdge({"B", DockEdge::bottom})},
        // A's bottom is held, so its target shows the display.
        {"a held edge's target", {70, 172}, MapHit::display("A")},
        // A dock in a free zone does not hold its edge.
        {"a target beside a zoned dock", {220, 150}, MapHit::freeEdge({"B", DockEdge::left})},
        {"a display", {100, 120}, MapHit::display("A")},
        {"nothing", {10, 10}, MapHit::nothing()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken together, the rows fix the order: bars, then targets, then displays, then nothing.
        EXPECT_EQ(map.hit(c.point, bars, targets, 3, 4, 16), c.hit);
    }
}

TEST(ArrangementMap, KeyboardNeighbour) {
    const Uuid centre = Uuid::random();
    const Uuid right = Uuid::random();
    const Uuid farRight = Uuid::random();
    const Uuid below = Uuid::random();
    const Uuid diagonal = Uuid::random();
    // Builds a 20 x 10 bar centred on the given point, so the distances between bars are those
    // between the points.
    auto bar = [](const Uuid &id, double x, double y) {
        return MapBar{id, {"A", DockEdge::bottom}, {{x - 10, y - 5}, {20, 10}}, true};
    };
    // The far bar is listed ahead of the near one, so picking the first bar on the right would
    // fail.
    const std::vector<MapBar> bars{bar(centre, 100, 100), bar(farRight, 300, 100),
                                   bar(right, 200, 100), bar(below, 100, 200),
                                   bar(diagonal, 160, 140)};
    const struct {
        const char *name;
        Uuid from;
        MapDirection direction;
        std::optional<Uuid> to;
    } cases[] = {
        // right: 100 ahead level (score 100), diagonal 60 ahead 40 aside (score 140).
        {"level to the right", centre, MapDirection::right, right},
        // right from below: diagonal 60 ahead 60 aside (180) beats right 100 ahead 100 aside.
        {"sideways distance counts double", below, MapDirection::right, diagonal},
        {"down", centre, MapDirection::down, below},
        {"up from below", below, MapDirection::up, centre},
        {"left from the far right", farRight, MapDirection::left, right},
        {"nothing further left", centre, MapDirection::left, std::nullopt},
        {"unknown dock: the first bar", Uuid::random(), MapDirection::up, centre},
    };
    // The score is the distance ahead plus twice the distance aside. Down from the centre, below
    // scores 100 and diagonal 40 + 2 × 60 = 160.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArrangementMap::neighbour(c.from, c.direction, bars), c.to);
    }
    EXPECT_FALSE(ArrangementMap::neighbour(centre, MapDirection::right, {}));
    // A bar straight below is never to the right.
    EXPECT_FALSE(ArrangementMap::neighbour(
        centre, MapDirection::right,
        std::vector<MapBar>{bar(centre, 100, 100), bar(below, 100, 200)}));

    // Forward must exceed half a point, and the earlier bar wins a tied score.
    const std::vector<MapBar> close{bar(centre, 100, 100), bar(right, 100.5, 90),
                                    bar(farRight, 120, 100), bar(diagonal, 120, 100)};
    // The last two bars both stand at (120, 100) and score 20, so their order in the list decides.
    EXPECT_EQ(ArrangementMap::neighbour(centre, MapDirection::right, close), farRight);
}

TEST(ArrangementMap, SlotsAsKeys) {
    const MapSlot a{"caf\u00e9", DockEdge::left};
    const MapSlot decomposed{"cafe\u0301", DockEdge::left};
    // The names differ in bytes, one with a composed é and one with e and a combining accent, yet
    // they name the same display.
    EXPECT_EQ(a, decomposed);
    // Ordering has to agree with equality, or a sorted container could hold two entries for one
    // slot.
    EXPECT_FALSE(a < decomposed || decomposed < a);
    // The display name settles the order here although the edges differ; with equal names the edge
    // decides, bottom before top.
    EXPECT_TRUE((MapSlot{"A", DockEdge::right}) < (MapSlot{"B", DockEdge::bottom}));
    EXPECT_TRUE((MapSlot{"A", DockEdge::bottom}) < (MapSlot{"A", DockEdge::top}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
