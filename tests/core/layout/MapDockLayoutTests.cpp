#include "core/layout/MapDockLayout.h"

#include "core/settings/DockSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Slots = std::vector<TileSlot>;
constexpr TileSlot icon = TileSlot::icon;

// One 1000 x 800 display drawn at 1/16 in a 1000 x 1000 canvas: its tile is 62.5 x 50 from
// (468.75, 475), so every value below is exact.
const Rect screen{{0, 0}, {1000, 800}};
ArrangementMap sixteenth() {
    return ArrangementMap(std::vector<MapScreen>{{"D", screen}}, {1000, 1000}, 0, 1.0 / 16);
}
const Rect tileOfD{{468.75, 475}, {62.5, 50}};

// Icon 64: spacing 6, padding 10, thickness 84; two icons are 154 long, tiles 4 map points.
DockPlacement twoIcons(Rect barFrame) {
    return DockPlacement{.keptIndices = {0, 1},
                         .metrics = DockMetrics(64, 4, 0.1, 0.3, 1, std::nullopt, false),
                         .barFrame = barFrame,
                         .windowFrame = barFrame};
}

TEST(MapDockLayout, TinyMiniatureIsEnlargedAboutItsEdgeSide) {
    const ArrangementMap map = sixteenth();
    ASSERT_EQ(map.rect(screen), tileOfD);
    const Slots slots{icon, icon};
    const DockPlacement placement = twoIcons({{423, 4}, {154, 84}});
    // Unenlarged: bar (495.1875, 519.5, 9.625, 5.25), tiles 4 x 4; 12 / 4 = 3 times, about the
    // middle of the bar's bottom side (500, 524.75).
    const MapDockLayout drawn(map, placement, DockEdge::bottom, slots, tileOfD);
    EXPECT_EQ(drawn.placement, placement);
    EXPECT_EQ(drawn.bar, (Rect{{485.5625, 509}, {28.875, 15.75}}));
    EXPECT_EQ(drawn.tiles, (std::vector<Rect>{{{487.4375, 510.875}, {12, 12}},
                                              {{500.5625, 510.875}, {12, 12}}}));
}

TEST(MapDockLayout, EnlargedBarIsShiftedBackIntoItsTile) {
    const ArrangementMap map = sixteenth();
    const Slots slots{icon, icon};
    // A bar at the right end of the display: enlarged, it would end 9.625 past the tile.
    const DockPlacement placement = twoIcons({{846, 4}, {154, 84}});
    const MapDockLayout inside(map, placement, DockEdge::bottom, slots, tileOfD);
    EXPECT_EQ(inside.bar, (Rect{{502.375, 509}, {28.875, 15.75}}));
    EXPECT_EQ(inside.tiles.front().origin.x, 504.25);
    EXPECT_EQ(inside.bar.maxX(), tileOfD.maxX());

    // Without the tile nothing holds it back.
    const MapDockLayout loose(map, placement, DockEdge::bottom, slots, std::nullopt);
    EXPECT_EQ(loose.bar, (Rect{{512, 509}, {28.875, 15.75}}));
    EXPECT_EQ(loose.tiles.front().origin.x, 513.875);
}

TEST(MapDockLayout, EnlargementLimits) {
    const ArrangementMap map = sixteenth();
    const Slots five(5, icon);
    // Five 48-point icons: a bar 274 long, 17.125 on the map, with tiles of 3: 4 times would
    // make it longer than the tile (62.5), so it is made exactly as long.
    const DockPlacement five48{.keptIndices = {0, 1, 2, 3, 4},
                               .metrics = DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false),
                               .barFrame = {{363, 4}, {274, 62}},
                               .windowFrame = {{363, 0}, {274, 66}}};
    const MapDockLayout longest(map, five48, DockEdge::bottom, five, tileOfD);
    EXPECT_DOUBLE_EQ(longest.bar.width(), tileOfD.width());
    EXPECT_DOUBLE_EQ(longest.bar.minX(), tileOfD.minX());

    // On a tile 37.5 deep a side bar (5.25 thick) gets at most 12.5, a third of it.
    const Rect tall{{0, 0}, {600, 1000}};
    const ArrangementMap tallMap(std::vector<MapScreen>{{"T", tall}}, {1000, 1000}, 0, 1.0 / 16);
    const DockPlacement side = twoIcons({{4, 423}, {84, 154}});
    const MapDockLayout thin(tallMap, side, DockEdge::left, Slots{icon, icon}, tallMap.rect(tall));
    EXPECT_DOUBLE_EQ(thin.bar.width(), 12.5);
    EXPECT_DOUBLE_EQ(thin.bar.minX(), tallMap.rect(tall).minX() + 4.0 / 16);

    // A factor of 1.00005 is left alone.
    const ArrangementMap almost(std::vector<MapScreen>{{"D", screen}}, {1000, 1000}, 0,
                                0.25 / 1.00005);
    const MapDockLayout unscaled(almost, five48, DockEdge::bottom, five, almost.rect(screen));
    EXPECT_EQ(unscaled.bar, almost.rect(five48.barFrame));
    EXPECT_EQ(unscaled.tiles.size(), 5u);
}

TEST(MapDockLayout, KeptIndicesOutsideTheSlotListAreLeftOut) {
    const ArrangementMap map = sixteenth();
    DockPlacement placement = twoIcons({{423, 4}, {154, 84}});
    placement.keptIndices = {};
    const MapDockLayout none(map, placement, DockEdge::bottom, Slots{icon, icon}, tileOfD);
    EXPECT_TRUE(none.tiles.empty());
    EXPECT_EQ(none.bar, map.rect(placement.barFrame));

    // A placement made from a longer slot list.
    placement.keptIndices = {0, 7, -1, 1, 2};
    const MapDockLayout stale(map, placement, DockEdge::bottom, Slots{icon, icon}, tileOfD);
    EXPECT_EQ(stale.tiles.size(), 2u);
}

TEST(MapDockLayout, FromTheDockConfiguration) {
    const ArrangementMap map = sixteenth();
    const Rect visible{{0, 0}, {1000, 775}};
    const Slots slots(5, icon);
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right}) {
        SCOPED_TRACE(rawValue(edge));
        DockSettings settings;
        DockConfig dock({.id = Uuid::random(), .displayUUID = "D", .edge = edge});
        dock.rows = 2;
        settings.docks = {dock};
        const MapDockLayout drawn(map, screen, visible, dock, settings, slots, std::nullopt,
                                  std::nullopt);
        // Global appearance: icon 52, margin 4, spacing 0.08, roundness 0.3; the first row lies
        // inside on the bottom and right edges.
        const DockMetrics expectedTemplate(52, 4, 0.08, 0.3, 2, std::nullopt,
                                           edge == DockEdge::bottom || edge == DockEdge::right);
        const DockPlacement expected =
            DockPlacement::compute(Rect{{0, 0}, {1000, 775}}, edge, DockAlignment::center, slots,
                                   std::vector<bool>(5, true), expectedTemplate);
        EXPECT_EQ(drawn.placement, expected);
        EXPECT_EQ(drawn.tiles.size(), 5u);
        EXPECT_TRUE(tileOfD.contains(drawn.bar));
    }
}

TEST(MapDockLayout, UnpinnedSlotsAreDroppedOnlyWhenSaid) {
    const Rect small{{0, 0}, {200, 200}};
    const ArrangementMap map(std::vector<MapScreen>{{"D", small}}, {400, 400}, 0, 1);
    DockSettings settings;
    const DockConfig dock({.id = Uuid::random(), .displayUUID = "D"});
    settings.docks = {dock};
    const Slots slots(20, icon);
    const MapDockLayout pinned(map, small, small, dock, settings, slots, std::nullopt,
                               std::nullopt);
    EXPECT_EQ(pinned.placement.keptIndices.size(), 20u);
    const MapDockLayout loose(map, small, small, dock, settings, slots,
                              std::vector<bool>(20, false), std::nullopt);
    EXPECT_EQ(loose.placement.keptIndices.size(), 9u);
    EXPECT_EQ(loose.tiles.size(), 9u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
