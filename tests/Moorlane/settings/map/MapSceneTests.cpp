// The arrangement map's scene over the settings model's state (fake backend, simulated fonts):
// display order and tiles, which docks are drawn and how, the label areas and the two fits,
// outside badges and key rows, the key's height, the size text, a moved dock's bar, and where
// the remove control goes.
#include "Moorlane/settings/map/MapScene.h"

#include "Moorlane/settings/map/MapTextMetrics.h"
#include "core/settings/DockSettings.h"
#include "platform/sim/SimulatedFonts.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;

DisplaySnapshot display(std::string uuid, std::string name, Rect frame, bool isMain = false) {
    return DisplaySnapshot{
        .uuid = std::move(uuid), .name = std::move(name), .frame = frame, .isMain = isMain};
}

struct SceneRig : SettingsStateRig {
    platform::sim::SimulatedFonts fonts;
    MapTextMetrics metrics{fonts};

    explicit SceneRig(std::vector<DisplaySnapshot> screens) {
        backend.screens = std::move(screens);
        start();
    }
    Uuid add(const std::string &uuid, DockEdge edge) {
        std::optional<Uuid> id;
        edit([&](DockSettings &s) { id = s.addDock(uuid, edge); });
        return *id;
    }
    Uuid addFree(const std::string &uuid, Rect zone) {
        std::optional<Uuid> id;
        edit([&](DockSettings &s) { id = s.addFreeDock(uuid, DockZone(zone), false); });
        return *id;
    }
    void edit(const std::function<void(DockSettings &)> &change) {
        DockSettings copy = *backend.document;
        change(copy);
        backend.document = std::make_shared<const DockSettings>(std::move(copy));
        state.refresh();
    }
    MapScene scene(Size canvas = {600, 400}, double keyHeight = 0) {
        return MapScene::build(state, canvas, keyHeight, metrics);
    }
};

std::vector<std::string> tileOrder(const MapScene &scene) {
    std::vector<std::string> out;
    for (const MapScene::Tile &tile : scene.tiles) {
        out.push_back(tile.display.uuid);
    }
    return out;
}

TEST(MapScene, WithoutDisplaysTheSceneIsEmpty) {
    SceneRig rig({});
    rig.add("A", DockEdge::bottom);
    const MapScene scene = rig.scene();
    EXPECT_TRUE(scene.tiles.empty());
    EXPECT_TRUE(scene.docks.empty());
    EXPECT_TRUE(scene.addTargets.empty());
    EXPECT_TRUE(scene.key.empty());
}

TEST(MapScene, TilesFollowDisplayOrderAndDisplaysWithoutAreaAreLeftOut) {
    // C and B share a left edge: B reaches higher (larger maxY) and comes first; D and E share
    // both edges and keep the model's order; Z has no height.
    SceneRig rig({display("C", "Three", {{0, 0}, {1000, 800}}),
                  display("Z", "Flat", {{-3000, 0}, {1000, 0}}),
                  display("B", "Two", {{0, 800}, {1000, 800}}),
                  display("E", "Five", {{-1000, 0}, {1000, 800}}),
                  display("D", "Four", {{-1000, 0}, {1000, 800}})});
    rig.add("Z", DockEdge::bottom);
    rig.add("Q", DockEdge::bottom); // a display that is not connected
    const Uuid drawn = rig.add("C", DockEdge::left);
    const MapScene scene = rig.scene();
    EXPECT_EQ(tileOrder(scene), (std::vector<std::string>{"E", "D", "B", "C"}));
    ASSERT_EQ(scene.docks.size(), 1u);
    EXPECT_EQ(scene.docks[0].dock.id, drawn);
    // Tiles are the map rectangles inset by 1.5; targets come display by display.
    const Rect mapped = *scene.map.rect(std::string_view("B"));
    EXPECT_EQ(scene.tile("B")->rect, mapped.insetBy(1.5, 1.5));
    ASSERT_FALSE(scene.addTargets.empty());
    EXPECT_EQ(scene.addTargets.front().slot.displayID, "E");
    EXPECT_EQ(scene.addTargets.back().slot.displayID, "C");
    // The map takes the canvas less the key and 20 points.
    EXPECT_EQ(rig.scene({600, 400}, 46).map, ArrangementMap(
                                                 [&] {
                                                     std::vector<MapScreen> s;
                                                     for (const auto &d : rig.backend.screens) {
                                                         s.push_back({d.uuid, d.frame});
                                                     }
                                                     return s;
                                                 }(),
                                                 {600, 334}, 16, 0.5));
}

TEST(MapScene, EdgeDocksHoldTheirEdgeWhileFreeDocksOnlyShowTheirZone) {
    SceneRig rig({display("A", "Desk", {{0, 0}, {1440, 900}}, true)});
    const Uuid bottom = rig.add("A", DockEdge::bottom);
    rig.edit(
        [&](DockSettings &s) { s.updateDock(bottom, [](DockConfig &d) { d.enabled = false; }); });
    const Uuid free = rig.addFree("A", {{0.5, 0.5}, {0.25, 0.25}});
    rig.backend.hidden[free] = "Switched off";
    rig.state.refresh();
    const MapScene scene = rig.scene();
    const std::vector<MapBar> bars = scene.bars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_TRUE(bars[0].occupiesEdge);
    EXPECT_EQ(bars[0].rect, scene.docks[0].rect);
    EXPECT_FALSE(bars[1].occupiesEdge);
    ASSERT_TRUE(scene.docks[1].zoneRect);
    EXPECT_EQ(bars[1].rect, *scene.docks[1].zoneRect);
    EXPECT_EQ(scene.docks[1].hiddenReason, "Switched off");
    EXPECT_FALSE(scene.docks[0].hiddenReason);
    // The zone sits in the display's map rectangle at its fractions (y down from the top here,
    // since the zone's y runs up from the bottom of the display).
    const Rect tileRect = *scene.map.rect(std::string_view("A"));
    EXPECT_NEAR(scene.docks[1].zoneRect->minX(), tileRect.midX(), 1e-9);
    EXPECT_NEAR(scene.docks[1].zoneRect->width(), tileRect.width() / 4, 1e-9);
    // The disabled bottom dock blocks its add target; the free dock blocks none.
    std::vector<DockEdge> targets;
    for (const MapAddTarget &target : scene.addTargets) {
        targets.push_back(target.slot.edge);
    }
    EXPECT_EQ(targets, (std::vector<DockEdge>{DockEdge::top, DockEdge::left, DockEdge::right}));
}

TEST(MapScene, LabelAreasKeepClearOfBarsAndTheMenuBarAndTheInnerFitWinsOnlyWhenEqual) {
    SceneRig rig({display("A", "Desk", {{0, 0}, {1000, 600}}, true)});
    rig.fonts.setWidth("Desk", 30);
    const MapScene bare = rig.scene({532, 400});
    const MapScene::Tile &tile = bare.tiles.at(0);
    const MapTileLabel &label = tile.label;
    ASSERT_NE(label.text(), nullptr);
    // With room to spare the label is fitted clear of all four edges: each reserves the depth a
    // bar would take, plus 4, and the top keeps the main display's menu bar.
    const double side = std::min(tile.rect.width(), tile.rect.height());
    const MapBarMetrics &m = MapScene::barMetrics;
    EXPECT_NEAR(label.area.minX(), tile.rect.minX() + m.depth(DockEdge::left, tile.rect, true) + 4,
                1e-9);
    EXPECT_NEAR(label.area.minY(), tile.rect.minY() + m.depth(DockEdge::top, tile.rect, true) + 4,
                1e-9);
    EXPECT_GT(m.depth(DockEdge::top, tile.rect, true), m.depth(DockEdge::bottom, tile.rect, true));
    EXPECT_EQ(label.text()->showsMain, true);
    EXPECT_GT(side, 0);

    // A low tile: clear of all edges the label would lose its extra lines, so the area clear
    // of the occupied edges (none) is used, whose top is the menu bar plus 5.
    SceneRig tight({display("A", "Desk", {{0, 0}, {1000, 150}}, true)});
    tight.fonts.setWidth("Desk", 30);
    const MapScene scene = tight.scene({532, 160});
    const MapScene::Tile &low = scene.tiles.at(0);
    ASSERT_NE(low.label.text(), nullptr);
    EXPECT_TRUE(low.label.text()->showsMain);
    EXPECT_NEAR(low.label.area.minY(), low.rect.minY() + m.menuBar(low.rect) + 5, 1e-9);
    EXPECT_NEAR(low.label.area.minX(), low.rect.minX() + 5, 1e-9);
}

TEST(MapScene, TheNameStaysBesideAFreeZoneAndTheZonesRemoveControlOffIt) {
    // A new free area over the middle of the tile, where the name would be centred.
    SceneRig rig({display("A", "Side Monitor", {{0, 0}, {1440, 900}}, true)});
    rig.fonts.setWidth("Side Monitor", 60);
    const Uuid free = rig.addFree("A", {{0.25, 0.25}, {0.35, 0.35}});
    const MapScene scene = rig.scene();
    const MapScene::Tile &tile = scene.tiles.at(0);
    ASSERT_TRUE(scene.docks.at(0).zoneRect);
    const Rect zone = *scene.docks[0].zoneRect;
    ASSERT_TRUE(zone.intersects(tile.rect));
    ASSERT_NE(tile.label.text(), nullptr);
    EXPECT_EQ(tile.label.text()->lines, (std::vector<std::string>{"Side Monitor"}));
    EXPECT_FALSE(tile.label.bounds.intersects(zone.insetBy(-MapScene::labelBarGap, 0)));
    // Nor the bar drawn in the zone, which may reach out of it.
    EXPECT_FALSE(tile.label.bounds.intersects(scene.docks[0].rect));
    EXPECT_TRUE(tile.rect.contains(tile.label.bounds));
    const auto hit = rig.scene().removeControlHitRect(free, {600, 400});
    ASSERT_TRUE(hit);
    const Rect square{{hit->midX() - 9, hit->midY() - 9}, {18, 18}};
    EXPECT_FALSE(square.intersects(tile.label.bounds));
}

TEST(MapScene, BadgesAreNumberedInDisplayOrderAndMoveOutsideSmallTiles) {
    // A wide display with a written label, then two narrow ones whose names cannot fit.
    SceneRig rig({display("N2", "Portrait Two", {{3000, 0}, {120, 1000}}),
                  display("W", "Wide", {{0, 0}, {2000, 1000}}, false),
                  display("N1", "Portrait One", {{2000, 0}, {120, 1000}}, true)});
    const MapScene scene = rig.scene({600, 300});
    ASSERT_EQ(tileOrder(scene), (std::vector<std::string>{"W", "N1", "N2"}));
    EXPECT_NE(scene.tiles[0].label.text(), nullptr);
    const MapTileLabel &first = scene.tiles[1].label;
    const MapTileLabel &second = scene.tiles[2].label;
    ASSERT_NE(first.badge(), nullptr);
    ASSERT_NE(second.badge(), nullptr);
    EXPECT_EQ(first.badge()->number, 1);
    EXPECT_EQ(second.badge()->number, 2);
    EXPECT_EQ(scene.key, (std::vector<MapScene::KeyEntry>{{1, "Portrait One (main display)"},
                                                          {2, "Portrait Two"}}));
    // Tiles under 18 points wide put their badges below them, in 14-point spots.
    for (const MapScene::Tile *tile : {&scene.tiles[1], &scene.tiles[2]}) {
        ASSERT_LT(tile->label.area.width(), 18);
        EXPECT_TRUE(tile->label.isOutside);
        EXPECT_EQ(tile->label.bounds.size, (Size{14, 14}));
        EXPECT_DOUBLE_EQ(tile->label.bounds.midY(), tile->rect.maxY() + 9);
    }
}

TEST(MapScene, AnOutsideSpotIsTheFirstFreeSquareInsideTheCanvas) {
    const Rect tile{{100, 100}, {10, 40}};
    const Rect canvas{{0, 0}, {300, 200}};
    const auto at = [](double x, double y) { return Rect{{x - 7, y - 7}, {14, 14}}; };
    EXPECT_EQ(MapScene::outsideSpot(tile, {}, canvas), at(105, 149));
    // Below is taken (a neighbour within 1 point), so above.
    const Rect below{{100, 150}, {10, 10}};
    EXPECT_EQ(MapScene::outsideSpot(tile, std::vector<Rect>{below}, canvas), at(105, 91));
    // Below and above leave the canvas: left.
    EXPECT_EQ(MapScene::outsideSpot(tile, {}, Rect{{0, 95}, {300, 50}}), at(91, 120));
    const Rect room{{0, 95}, {300, 50}};
    const std::vector<Rect> sides{{{80, 100}, {10, 40}}, {{120, 100}, {10, 40}}};
    EXPECT_EQ(MapScene::outsideSpot(tile, sides, room), std::nullopt);
}

TEST(MapScene, TheKeyHeightCountsRowsOfMeasuredEntries) {
    platform::sim::SimulatedFonts fonts;
    MapTextMetrics metrics(fonts);
    fonts.setWidth("Office", 60.2);
    fonts.setWidth("Lab", 60);
    fonts.setWidth("Hall", 136);
    using Entries = std::vector<MapScene::KeyEntry>;
    EXPECT_EQ(MapScene::keyHeightFor(Entries{}, 300, metrics), 0);
    EXPECT_EQ(MapScene::keyHeightFor(Entries{{1, "Office"}}, 300, metrics), 26); // 61 + 35
    // 61 + 35, 60 + 35, 136 + 35: 302 at a width of 300.
    EXPECT_EQ(MapScene::keyHeightFor(Entries{{1, "Office"}, {2, "Lab"}, {3, "Hall"}}, 300, metrics),
              46);
    // A width below 1 counts as 1.
    EXPECT_EQ(MapScene::keyHeightFor(Entries{{1, "Office"}}, 0, metrics), 96 * 20 + 6);
}

TEST(MapScene, TheSizeTextRoundsHalvesAwayFromZeroAndGuardsOddFrames) {
    platform::Platform bare;
    platform::ScopedPlatform installed(bare);
    struct Case {
        Size size;
        std::string text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{{1512, 982}, "1512 \u00d7 982"},
                          {{1440.5, 899.49}, "1441 \u00d7 899"},
                          {{nan, 900}, "0 \u00d7 900"},
                          {{std::numeric_limits<double>::infinity(), 1}, "0 \u00d7 1"}};
    for (const Case &c : cases) {
        EXPECT_EQ(MapScene::resolution(display("A", "A", Rect{{0, 0}, c.size})), c.text);
    }
}

TEST(MapScene, ABarRectForASlotIncludesTheSwapAndNeedsTheSlotsTile) {
    SceneRig rig({display("A", "Desk", {{0, 0}, {1440, 900}}, true)});
    const Uuid bottom = rig.add("A", DockEdge::bottom);
    const Uuid top = rig.add("A", DockEdge::top);
    const MapScene scene = rig.scene();
    const DockConfig config = *rig.backend.document->dock(bottom);
    const auto onTop = scene.barRect(config, MapSlot{"A", DockEdge::top}, rig.state);
    ASSERT_TRUE(onTop);
    // The bottom dock moved to the top lies where the top dock lies now (same list, same look).
    EXPECT_EQ(*onTop, scene.dock(top)->rect);
    EXPECT_EQ(scene.barRect(config, MapSlot{"Q", DockEdge::top}, rig.state), std::nullopt);
    const DockConfig unknown(DockConfig::Init{.id = Uuid(), .displayUUID = "A"});
    EXPECT_EQ(scene.barRect(unknown, MapSlot{"A", DockEdge::left}, rig.state), std::nullopt);
}

TEST(MapScene, ALivePlacementGivesTheTilesAndSkipsIndicesPastTheEntries) {
    SceneRig rig({display("A", "Desk", {{0, 0}, {1440, 900}}, true)});
    const Uuid dock = rig.add("A", DockEdge::bottom);
    MapDockSnapshot snapshot;
    snapshot.entries = {MapDockEntry{.identity = "one"}, MapDockEntry{.identity = "two"}};
    DockPlacement placement{.metrics = DockMetrics(48, 4, 0.2, 0.3, 1, std::nullopt, false)};
    placement.keptIndices = {0, 1, 2};
    placement.barFrame = Rect{{500, 10}, {300, 60}};
    snapshot.placement = placement;
    rig.backend.maps[dock] = snapshot;
    rig.state.refresh();
    const MapScene scene = rig.scene();
    ASSERT_EQ(scene.docks.size(), 1u);
    const MapDock &drawn = scene.docks[0];
    std::vector<std::string> shown;
    for (const MapDock::Tile &tile : drawn.tiles) {
        shown.push_back(tile.entry.identity);
        // Relative to the bar, inside it.
        EXPECT_GE(tile.rect.minX(), -1e-9);
        EXPECT_LE(tile.rect.maxX(), drawn.rect.width() + 1e-9);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "two"}));
}

TEST(MapScene, TheRemoveControlAvoidsTheLabelAndStaysInsideTheCanvas) {
    const Rect bar{{300, 180}, {195, 10}};
    const auto centres = MapScene::removeControlCenters(bar, DockEdge::bottom, {500, 200});
    // maxX + 14 = 509, clamped to 500 - 11.
    EXPECT_EQ(centres[0], (Point{489, 166}));
    EXPECT_EQ(centres[1], (Point{286, 166}));
    EXPECT_EQ(centres[3], (Point{286, 185}));
    const auto left =
        MapScene::removeControlCenters({{5, 50}, {10, 100}}, DockEdge::left, {500, 200});
    EXPECT_EQ(left[0], (Point{29, 36}));
    EXPECT_EQ(left[3], (Point{11, 164}));

    SceneRig rig({display("A", "Desk", {{0, 0}, {1440, 900}}, true)});
    const Uuid dock = rig.add("A", DockEdge::bottom);
    const MapScene scene = rig.scene();
    EXPECT_EQ(scene.removeControlHitRect(std::nullopt, {600, 400}), std::nullopt);
    EXPECT_EQ(scene.removeControlHitRect(Uuid(), {600, 400}), std::nullopt);
    const auto hit = scene.removeControlHitRect(dock, {600, 400});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->size, (Size{24, 24}));
    const Rect square{{hit->midX() - 9, hit->midY() - 9}, {18, 18}};
    EXPECT_FALSE(square.intersects(scene.tiles[0].label.bounds));
    EXPECT_TRUE(scene.tiles[0].rect.insetBy(-5, -5).contains(square));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
