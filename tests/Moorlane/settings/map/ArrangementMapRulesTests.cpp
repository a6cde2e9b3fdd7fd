// The arrangement map's decisions without a pointer: its heights, the usable area and the
// smallest zone, a zone moved or resized under a drag, the grab test, which add targets show
// and in which state, label dimming and the swap target.
#include "Moorlane/settings/map/ArrangementMapView.h"

#include "Moorlane/settings/map/MapTextMetrics.h"
#include "core/settings/DockSettings.h"
#include "platform/sim/SimulatedFonts.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;
namespace rules = MapInteraction;

// Works out map sizes, drags and targets from chosen displays and docks and checks them against
// numbers that can be followed by hand. Tests of pure geometry call ArrangementMapView or
// MapInteraction directly. The others build a RulesRig with its displays, add docks to it and then
// take a scene(), in that order, because a scene shows the state at the moment it is made. The
// snapshots built here have no visible frame of their own; a test that needs one sets it before
// the rig starts.
DisplaySnapshot screen(std::string uuid, Rect frame, bool isMain = false) {
    return DisplaySnapshot{
        .uuid = uuid, .name = "Screen " + uuid, .frame = frame, .isMain = isMain};
}

// Adds simulated fonts to the shared settings rig, so that labels can be measured and a whole map
// scene laid out without a window.
struct RulesRig : SettingsStateRig {
    platform::sim::SimulatedFonts fonts;
    explicit RulesRig(std::vector<DisplaySnapshot> screens) {
        // The displays are in place before start(), so the state begins with them.
        backend.screens = std::move(screens);
        start();
    }
    // Changes a copy of the document, publishes it as a new constant one and refreshes the state,
    // so anything still holding the old document sees no change. The callback must return an
    // identifier, since the result is unwrapped at once.
    Uuid add(const std::function<std::optional<Uuid>(DockSettings &)> &make) {
        DockSettings copy = *backend.document;
        const std::optional<Uuid> id = make(copy);
        backend.document = std::make_shared<const DockSettings>(std::move(copy));
        state.refresh();
        return *id;
    }
    // Builds the scene anew on each call. One taken before add() does not gain the new dock.
    MapScene scene(Size canvas = {600, 400}) {
        MapTextMetrics metrics(fonts);
        return MapScene::forPass(state, canvas, metrics);
    }
};

TEST(ArrangementMapRules, HeightsFollowTheDisplaysAndTheirFloors) {
    const std::vector<DisplaySnapshot> one{screen("A", {{0, 0}, {1920, 1080}})};
    // The display gets 500 of the 532 points across: 500 / 1920 × 1080 = 281.25, and 52 points on
    // top give 333.25.
    EXPECT_DOUBLE_EQ(ArrangementMapView::preferredHeight(one, 532), 333.25);
    EXPECT_EQ(ArrangementMapView::preferredHeight({}, 532), 200);
    // By the same sum this flat display would need 12.5 + 52 = 64.5 points, so the floor of 180
    // applies. The tall one on the next line would need 4052 and is held at 620.
    EXPECT_EQ(ArrangementMapView::preferredHeight({screen("A", {{0, 0}, {4000, 100}})}, 532), 180);
    EXPECT_EQ(ArrangementMapView::preferredHeight({screen("A", {{0, 0}, {500, 4000}})}, 532), 620);

    // A tile 143 points wide needs 143 / 1920 × 1080 + 52, about 132 points, which is below the
    // floor of 200.
    EXPECT_EQ(ArrangementMapView::minimumHeight(one, 532), 200);
    EXPECT_EQ(ArrangementMapView::minimumHeight(std::vector<DisplaySnapshot>{}, 532), 200);
    // Tall enough that a 300-point display's tile is 143 points wide: 143 / 300 × 1080 + 52 =
    // 566.8, rounded up.
    EXPECT_EQ(
        ArrangementMapView::minimumHeight(
            {screen("A", {{0, 0}, {1920, 1080}}), screen("B", {{1920, 0}, {300, 1080}})}, 2000),
        567);
}

TEST(ArrangementMapRules, TheSmallestZoneAndTheUsableArea) {
    const DockZone tiny(Rect{{0.5, 0.5}, {0.01, 0.01}});
    const DockZone wide = ArrangementMapView::minimumZone(tiny, {{0, 0}, {3000, 2000}});
    // 0.06 of 3000 and 0.08 of 2000 are 180 by 160 points. The zone is stored in fractions of the
    // area, so the same minimum gives other fractions on another display.
    EXPECT_DOUBLE_EQ(wide.rect().width(), 0.06);
    EXPECT_DOUBLE_EQ(wide.rect().height(), 0.08);
    EXPECT_EQ(wide.rect().origin, (Point{0.5, 0.5}));
    // 180 points on a display 100 wide would be 1.8 of it; a zone cannot be larger than the whole,
    // so it stops at 1. On the half-point display below, both sides stop there.
    EXPECT_EQ(ArrangementMapView::minimumZone(tiny, {{0, 0}, {100, 1000}}).rect().width(), 1);
    EXPECT_EQ(ArrangementMapView::minimumZone(tiny, {{0, 0}, {0.5, 0.5}}).rect().size,
              (Size{1, 1}));

    DisplaySnapshot menuBar = screen("A", {{0, 0}, {1440, 900}});
    // The visible frame runs from y 80 to 875. The usable area gives back the 80 points before it
    // but leaves out the 25 after it, so it runs from 0 to 875.
    menuBar.visibleFrame = Rect{{0, 80}, {1440, 795}};
    RulesRig rig({menuBar});
    EXPECT_EQ(ArrangementMapView::usableArea(rig.state, "A"), (Rect{{0, 0}, {1440, 875}}));
    EXPECT_EQ(ArrangementMapView::usableArea(rig.state, "B"), std::nullopt);
}

TEST(ArrangementMapRules, AZoneMovesWithTheDragOrResizesAboutItsCorner) {
    const Rect zone{{100, 50}, {40, 30}};
    // The drag starts at (10, 10) and is now at (25, 5), a distance of 15 and −5. Moving adds that
    // to the origin, resizing adds it to the size: 40 + 15 by 30 − 5.
    MapDragSession drag{Uuid(), {10, 10}, {25, 5}, true};
    EXPECT_EQ(rules::movedZone(drag, zone, std::nullopt), (Rect{{115, 45}, {40, 30}}));
    drag.isResizing = true;
    EXPECT_EQ(rules::movedZone(drag, zone, std::nullopt), (Rect{{100, 50}, {55, 25}}));
    // The distance is now −110 both ways and would make the size negative, so each side stops at 1
    // while the corner stays put.
    drag.location = {-100, -100};
    EXPECT_EQ(rules::movedZone(drag, zone, std::nullopt), (Rect{{100, 50}, {1, 1}}));
    // Past the display's right and lower edges the corner stays and the size is cut there.
    drag.location = {210, 110};
    // A distance of 200 and 100 asks for 240 by 130. From the corner at (100, 50) there are 180 −
    // 100 = 80 and 100 − 50 = 50 points left to the edges.
    EXPECT_EQ(rules::movedZone(drag, zone, Rect{{0, 0}, {180, 100}}), (Rect{{100, 50}, {80, 50}}));
    // A 14-point square centred on the zone's corner at (140, 80), so half of it reaches 7 points
    // outside the zone.
    EXPECT_EQ(rules::resizeHandle(zone), (Rect{{133, 73}, {14, 14}}));
    // The strip is inset by 16 at both sides and ends 4 points above the canvas bottom, while the
    // well below it starts at the same inset and reaches down to 400.
    EXPECT_EQ(rules::removeZone({600, 400}), (Rect{{16, 367}, {568, 29}}));
    EXPECT_EQ(rules::trashWell({600, 400}), (Rect{{16, 374}, {34, 26}}));
}

TEST(ArrangementMapRules, APressGrabsTheResizeHandleOfTheSelectedZoneOrABarButNotTheControl) {
    RulesRig rig({screen("A", {{0, 0}, {1440, 900}}, true)});
    const Uuid bottom = rig.add([](DockSettings &s) { return s.addDock("A", DockEdge::bottom); });
    const Uuid free = rig.add([](DockSettings &s) {
        return s.addFreeDock("A", DockZone(Rect{{0.4, 0.4}, {0.2, 0.2}}), false);
    });
    const MapScene scene = rig.scene();
    const Rect bar = scene.dock(bottom)->rect;
    const Point onBar{bar.midX(), bar.midY()};
    EXPECT_EQ(rules::grabbed(scene, onBar, std::nullopt, std::nullopt), bottom);
    // The last argument is the area a control takes up. Here it covers the whole canvas, so the
    // press on the bar belongs to the control.
    EXPECT_EQ(rules::grabbed(scene, onBar, std::nullopt, Rect{{0, 0}, {600, 400}}), std::nullopt);
    const Rect zone = *scene.dock(free)->zoneRect;
    // Five points outside the zone both ways, but within the 7 points the resize handle reaches
    // beyond the corner. That makes the selection the deciding factor.
    const Point corner{zone.maxX() + 5, zone.maxY() + 5};
    EXPECT_EQ(rules::grabbed(scene, corner, free, std::nullopt), free);
    // Not selected: the corner just outside the zone is empty map.
    EXPECT_EQ(rules::grabbed(scene, corner, std::nullopt, std::nullopt), std::nullopt);
}

TEST(ArrangementMapRules, AddTargetsShowAndLightUpByHoverLabelAndDrag) {
    RulesRig rig({screen("A", {{0, 0}, {1440, 900}}, true), screen("B", {{1440, 0}, {1440, 900}})});
    MapScene empty = rig.scene();
    // The first target is read by index below, so the list must not be empty.
    ASSERT_FALSE(empty.addTargets.empty());
    // Without docks every target shows, offered.
    EXPECT_EQ(rules::visibleTargets(empty, std::nullopt, std::nullopt), empty.addTargets);
    EXPECT_EQ(rules::addTargetState(empty.addTargets[0], empty, std::nullopt, std::nullopt),
              MapAddTargetState::offered);

    rig.add([](DockSettings &s) { return s.addDock("A", DockEdge::bottom); });
    MapScene scene = rig.scene();
    // A target over its display's label hides until the pointer is on that display.
    MapScene::Tile &tileB = scene.tiles[1];
    // Uses the label's own bounds as the target, so that the two are certain to overlap. The other
    // target is a tiny square in the tile's corner, away from the label.
    const MapAddTarget over{{"B", DockEdge::top}, tileB.label.bounds};
    const MapAddTarget clear{{"B", DockEdge::left},
                             {{tileB.rect.minX(), tileB.rect.minY()}, {2, 2}}};
    // Replaces the computed targets with three chosen ones. No tile exists for display Q, which
    // tests a target without a label to look up.
    scene.addTargets = {over, clear, {{"Q", DockEdge::top}, {{0, 0}, {5, 5}}}};
    EXPECT_EQ(rules::visibleTargets(scene, std::nullopt, std::nullopt),
              std::vector<MapAddTarget>{clear});
    EXPECT_EQ(rules::visibleTargets(scene, std::nullopt, std::string("B")),
              (std::vector<MapAddTarget>{over, clear}));
    // The unknown display's target shows only while hovered.
    EXPECT_EQ(rules::visibleTargets(scene, std::nullopt, std::string("Q")).size(), 2u);
    // With the label drawn outside the tile, the target over its old place hides nothing, and both
    // targets on B show without a pointer. The flag is put back below because the dimming checks
    // need the label inside again.
    tileB.label.isOutside = true;
    EXPECT_EQ(rules::visibleTargets(scene, std::nullopt, std::nullopt).size(), 2u);
    tileB.label.isOutside = false;
    MapDragSession carrying{Uuid(), {}, {}, true};
    // While a dock is carried these targets stay away, even on the display under the pointer.
    EXPECT_TRUE(rules::visibleTargets(scene, carrying, std::string("B")).empty());

    // The slot and the display the pointer is on, and the state they must give the top target on
    // B.
    struct Case {
        std::optional<MapSlot> slot;
        std::optional<std::string> display;
        MapAddTargetState state;
    };
    // The nearer the pointer, the stronger the state: on the target's own slot it is highlighted,
    // on another slot of the same display offered, and on another display or nowhere resting. The
    // scene has a dock by now; without docks the target was offered even with no pointer.
    const Case cases[] = {
        {MapSlot{"B", DockEdge::top}, std::string("B"), MapAddTargetState::highlighted},
        {MapSlot{"B", DockEdge::bottom}, std::string("B"), MapAddTargetState::offered},
        {std::nullopt, std::string("A"), MapAddTargetState::resting},
        {std::nullopt, std::nullopt, MapAddTargetState::resting},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rules::addTargetState(over, scene, c.slot, c.display), c.state);
    }
    // The hovered target over the label dims it; another slot or none does not.
    const std::vector<MapAddTarget> shown{over, clear};
    EXPECT_TRUE(rules::dimsLabel(tileB, shown, MapSlot{"B", DockEdge::top}));
    EXPECT_FALSE(rules::dimsLabel(tileB, shown, MapSlot{"B", DockEdge::left}));
    EXPECT_FALSE(rules::dimsLabel(tileB, shown, std::nullopt));
}

TEST(ArrangementMapRules, TheSwapTargetIsTheOtherEdgeDockOnTheCarriedDocksTarget) {
    const DockConfig top(
        DockConfig::Init{.id = Uuid::random(), .displayUUID = "A", .edge = DockEdge::top});
    // Keeps the identifier, display and edge of the dock above and gains a zone, so the zone alone
    // must rule it out.
    DockConfig free = top;
    free.zone = DockZone(Rect{{0, 0}, {0.5, 0.5}});
    const Uuid other = Uuid::random();
    // The one drag that does make a swap: another dock, moving, with its target on the very
    // display and edge of the top dock. The variants below each change a single field of it.
    const MapDragSession onTop{other, {}, {}, true, MapSlot{"A", DockEdge::top}};
    MapDragSession resting = onTop;
    resting.isMoving = false;
    MapDragSession self = onTop;
    // The carried dock is now the top dock itself, which cannot swap with itself while over its
    // own place.
    self.dockID = top.id;
    MapDragSession elsewhere = onTop;
    elsewhere.target = MapSlot{"A", DockEdge::left};
    EXPECT_TRUE(rules::isSwapTarget(top, onTop));
    EXPECT_FALSE(rules::isSwapTarget(free, onTop));
    EXPECT_FALSE(rules::isSwapTarget(top, resting));
    EXPECT_FALSE(rules::isSwapTarget(top, self));
    EXPECT_FALSE(rules::isSwapTarget(top, elsewhere));
    EXPECT_FALSE(rules::isSwapTarget(top, std::nullopt));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
