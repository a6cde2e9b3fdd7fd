// The arrangement map in a host over a started manager and simulated displays: clicks select
// and clear, drags move a dock (swapping with the dock on that edge) and carry it into the
// remove zone, a free dock's zone moves and resizes, the arrow keys walk the docks, a bar's menu
// switches and changes its content, a free edge offers a dock or an Action Pad at the pointer,
// and every change is one undo step.
#include "Moorlane/settings/map/ArrangementMapView.h"

#include "Moorlane/kit/ActionMenuItem.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/map/MapTextMetrics.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "platform/sim/SimulatedCursors.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Phase = ui::Host::PointerPhase;
using testing::ManagerFixture;

// Drives a real ArrangementMapView through a ui::Host and checks both ends: the settings the
// manager holds, and the node tree, menus, cursors and announcements the simulated platform
// records. A test acts through click, drag, host->pointer or host->key, lets settle() run the
// queued work and lay the tree out again, and then reads positions and state. Positions come from
// the last layout or from a scene built for the same canvas, so read them after settling and fetch
// them again after a change.
class ArrangementMapViewTest : public ManagerFixture {
  protected:
    // settle() lays the host out at this size and scene() builds for it, so a point taken from a
    // scene lands on the node drawn there. A test that lays out at another size has to do so
    // without settle().
    static constexpr Size canvas{600, 400};

    // The manager is started first because the map takes its model. The focus binding reads and
    // writes the fixture's own flag, so a test can see the map take the focus and can also set it
    // by hand. The closing settle() gives the nodes their first placed frames.
    void SetUp() override {
        dock = startOnSharedTabs();
        manager->seams.postAnnouncement = [this](const std::string &text) {
            spoken.push_back(text);
        };
        ArrangementMapView map{.model = manager->settingsModel()};
        map.mapFocused = {[this] { return focused; }, [this](bool value) { focused = value; }};
        host = std::make_unique<ui::Host>(std::move(map), app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    // Two rounds, because a layout can itself queue work: the second idle run carries that out and
    // the second layout places the result. After one round, frames read by centre() could be those
    // of a tree about to change.
    void settle() {
        app.time.runUntilIdle();
        host->layout(canvas);
        app.time.runUntilIdle();
        host->layout(canvas);
    }
    SettingsModelState &state() { return manager->settingsModel()->state(); }
    // The dock must exist, since the lookup is dereferenced unchecked. The result is a copy, so a
    // value kept from before an edit still holds the old edge or zone to compare with.
    DockConfig config(const Uuid &id) const { return *manager->settings->dock(id); }
    // Goes through the fixture's first dock, so it works only while that dock is still in the
    // settings.
    std::string display() const { return config(dock).displayUUID; }
    // Edits the settings through the manager, past the map, so the new dock appears without the
    // map's settle animation. The id leaves the lambda by way of the optional, which must be
    // filled by the time it is dereferenced.
    Uuid addDock(DockEdge edge) {
        std::optional<Uuid> id;
        EXPECT_TRUE(manager->edit([&](DockSettings &s) { id = s.addDock(display(), edge); }));
        settle();
        return *id;
    }
    // Finds the bar by its accessibility label, worked out from the dock's present configuration.
    // The tree must have caught up with that configuration, so settle after an edit before calling
    // this.
    const ui::Node &bar(const Uuid &id) {
        const ui::Node *found = host->find(ui::Query::label(state().dockLabel(config(id))));
        EXPECT_NE(found, nullptr) << host->dump();
        return *found;
    }
    Point centre(const Uuid &id) {
        const Rect frame = bar(id).placedFrame;
        return {frame.midX(), frame.midY()};
    }
    // The map's own scene, as it was built for the canvas.
    MapScene scene() {
        // Builds a new scene on each call and uses no memo, so it reflects the state at that
        // moment. A scene stored in a test is a snapshot that later edits do not touch.
        MapTextMetrics metrics(*app.record->fonts);
        return MapScene::forPass(state(), canvas, metrics);
    }
    // Sends all three phases before anything settles, so the map handles the press and the release
    // without being rebuilt in between.
    void click(Point at) {
        host->pointer(Phase::move, at);
        host->pointer(Phase::press, at);
        host->pointer(Phase::release, at);
        settle();
    }
    // Goes by way of the midpoint and settles there, so the map is rebuilt in the middle of the
    // drag and has to carry on from it. A drag of 4 points to the right is seen as moves of 2 and
    // then 4 points.
    void drag(Point from, Point to) {
        host->pointer(Phase::move, from);
        host->pointer(Phase::press, from);
        host->pointer(Phase::move, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        settle();
        host->pointer(Phase::move, to);
        settle();
        host->pointer(Phase::release, to);
        settle();
    }
    // Searches the accessibility tree with a stack of its own, and the first element with the
    // label decides the answer. The labels passed on the way are collected so that a failure lists
    // what was there instead.
    bool hasTrait(const std::string &label, ui::AccessibilityTrait trait) {
        std::vector<ui::AccessibleNode> open = host->accessibilityElements();
        std::string seen;
        while (!open.empty()) {
            // Copied before the pop, because pop_back destroys the element and the insert below
            // may move the vector's storage.
            const ui::AccessibleNode node = open.back();
            open.pop_back();
            seen += node.label + " | ";
            if (node.label == label) {
                return std::find(node.traits.begin(), node.traits.end(), trait) !=
                       node.traits.end();
            }
            open.insert(open.end(), node.children.begin(), node.children.end());
        }
        ADD_FAILURE() << "no element " << label << " among " << seen;
        return false;
    }
    // The animations recorded on nodes whose identity holds `part` (every node when empty).
    std::vector<std::string> animations(const std::string &part = {}) {
        std::vector<std::string> found;
        // A std::function, since the lambda has to call itself. A node is visited before its
        // children, so the descriptions come out in tree order from the root down.
        std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            if (node.identity.find(part) != std::string::npos) {
                for (const ui::Modifier &m : node.modifiers) {
                    if (m.kind == ui::ModifierKind::animation) {
                        found.push_back(std::get<std::string>(m.props.at("description")));
                    }
                }
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        walk(host->tree());
        return found;
    }
    // The settle animations on the map: "easeOut 0.18 settle N" once N changes landed animated.
    std::vector<std::string> settles() {
        std::vector<std::string> found;
        // The counter is part of the description, so a change that lands without animation leaves
        // the string as it was. Comparing with a vector of one string also shows that a single
        // animation on the map carries the counter.
        for (const std::string &animation : animations()) {
            if (animation.find("settle") != std::string::npos) {
                found.push_back(animation);
            }
        }
        return found;
    }
    // Takes the first target with this edge, whichever display it belongs to, so it suits tests
    // with one display. When the edge has no target the failure is recorded and the origin
    // returned, which keeps the end iterator from being dereferenced.
    Point targetCentre(DockEdge edge) {
        const MapScene now = scene();
        const auto target =
            std::find_if(now.addTargets.begin(), now.addTargets.end(),
                         [edge](const MapAddTarget &t) { return t.slot.edge == edge; });
        EXPECT_NE(target, now.addTargets.end());
        return target == now.addTargets.end() ? Point{}
                                              : Point{target->rect.midX(), target->rect.midY()};
    }
    // A cast to a reference throws std::bad_cast if the record holds another kind of menu host, so
    // a wrong setup stops the test at once.
    platform::sim::SimulatedMenuHost &menus() {
        return dynamic_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    }

    // The dock the shared start provides. It sits on the bottom edge, which the swap and arrow key
    // tests count on.
    Uuid dock;
    // Storage behind the map's focus binding. Writing it directly does not rebuild the map, so
    // something else has to change before the new value shows in the tree.
    bool focused = false;
    std::vector<std::string> spoken;
    // Declared last and so destroyed first: the map inside holds closures over this fixture, and
    // the focus flag they use must outlive it.
    std::unique_ptr<ui::Host> host;
};

TEST_F(ArrangementMapViewTest, AClickOnABarSelectsItAndOnTheDisplayClearsTheSelection) {
    // Starts with nothing selected, so that the selection found after the click can only come from
    // it.
    state().select(std::nullopt);
    settle();
    click(centre(dock));
    EXPECT_EQ(state().selectedDockID(), dock);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(hasTrait(state().dockLabel(config(dock)), ui::AccessibilityTrait::selected));
    const Rect tile = scene().tiles.at(0).rect;
    // Reset by hand because the click on the bar has just set it. If it is still false after the
    // next click, that click did not ask for the focus.
    focused = false;
    click({tile.midX(), tile.midY()});
    EXPECT_EQ(state().selectedDockID(), std::nullopt);
    EXPECT_FALSE(focused); // a click on a display leaves the focus alone
    // The key's room comes on top of the minimum before the key; without badges there is none.
    const double before = ArrangementMapView::minimumHeight(state().displays(), 532);
    EXPECT_EQ(ArrangementMapView::minimumHeight(*manager->settingsModel(), 532), before);
}

// The page reads the scene at the map's minimum height and hands it to the map drawn at that
// height: what the map draws from it is what it would build itself, key and all.
TEST_F(ArrangementMapViewTest, TheSceneOfTheMinimumHeightIsTheSceneTheMapDrawsAtIt) {
    // Seven equal displays in a row have to share the map's width. At 400 points each gets at most
    // 400 / 7, about 57 points, while at 1400 it can get up to 200, which is what tips the labels
    // between badges and full text.
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        for (std::uint32_t i = 0; i < 7; ++i) {
            world.displays.push_back(
                {.id = 20 + i,
                 .uuid = "7D1A7D1A-0000-4000-8000-00000000002" + std::to_string(i),
                 .name = "Wall display " + std::to_string(i),
                 .frame = {{1440.0 + 1920 * i, 0}, {1920, 1080}}});
        }
    });
    // The manager has to take in the changed desktop before the map is settled, or the scenes
    // below would be built from the old list of displays.
    reconcile();
    settle();
    // Narrow, the labels become badges with a key under the map; wide, they fit on the tiles.
    const struct {
        double width;
        bool keyed;
    } cases[] = {{400, true}, {532, true}, {1400, false}};
    for (const auto &[width, keyed] : cases) {
        SCOPED_TRACE(width);
        // A new memo for each width, so the scene found in it can only come from the minimumHeight
        // call just below.
        MapSceneMemo memo;
        const double height =
            ArrangementMapView::minimumHeight(*manager->settingsModel(), width, &memo);
        MapTextMetrics metrics(*app.record->fonts);
        const std::shared_ptr<const MapScene> kept =
            MapScene::forPass(state(), {width, height}, metrics, memo);
        // Built without the memo as an independent reference. The comparisons below go part by
        // part, so a failure names the part of the scene that differs.
        const MapScene fresh = MapScene::forPass(state(), {width, height}, metrics);
        EXPECT_EQ(!fresh.key.empty(), keyed);
        EXPECT_EQ(kept->keyHeight, fresh.keyHeight);
        EXPECT_EQ(kept->tiles, fresh.tiles);
        EXPECT_EQ(kept->docks, fresh.docks);
        EXPECT_EQ(kept->addTargets, fresh.addTargets);
        EXPECT_EQ(kept->key, fresh.key);
        // Asked again for the same canvas, the memo gives the scene it kept.
        EXPECT_EQ(MapScene::forPass(state(), {width, height}, metrics, memo), kept);
    }
}

// A page in a browser sends no pointer moves between presses: the pointer was last seen
// elsewhere, and the click lands where it was pressed.
TEST_F(ArrangementMapViewTest, AClickWithoutAMoveBeforeItLandsWhereItWasPressed) {
    const Uuid top = addDock(DockEdge::top);
    state().select(std::nullopt);
    settle();
    host->pointer(Phase::move, {2, 2});
    // Both rounds press away from the last known pointer: the first time it is at (2, 2), the
    // second time still on the dock clicked before.
    for (const Uuid &id : {dock, top}) {
        host->pointer(Phase::press, centre(id));
        // Settling between press and release, which click() does not do, lets the map be rebuilt
        // while the button is down. The click has to survive that.
        settle();
        host->pointer(Phase::release, centre(id));
        settle();
        EXPECT_EQ(state().selectedDockID(), id);
    }
    // On a free edge it offers the add menu there.
    const std::size_t offered = menus().shown().size();
    host->pointer(Phase::press, targetCentre(DockEdge::left));
    host->pointer(Phase::release, targetCentre(DockEdge::left));
    settle();
    // Stops the test if no menu came up, since the lines below read the newest entry of the list.
    ASSERT_EQ(menus().shown().size(), offered + 1);
    ASSERT_EQ(menus().shown().back().menu->items.size(), 2u);
    EXPECT_EQ(menus().shown().back().menu->items.front()->title, "Left dock");
}

TEST_F(ArrangementMapViewTest, DraggingABarOntoTheTopDocksEdgeSwapsThemAndOneUndoPutsThemBack) {
    const Uuid top = addDock(DockEdge::top);
    // Counted after the second dock was added, so that only the drag is measured. The swap changes
    // two docks and must still add exactly one step.
    const std::size_t steps = manager->settingsModel()->undoStepCount();
    const Rect tile = scene().tiles.at(0).rect;
    // Three points inside the display's top edge, where the other dock sits. The release there
    // gives the carried dock the top edge and sends the other one to the edge it came from.
    drag(centre(dock), {tile.midX(), tile.minY() + 3});
    EXPECT_EQ(config(dock).edge, DockEdge::top);
    EXPECT_EQ(config(top).edge, DockEdge::bottom);
    EXPECT_EQ(state().selectedDockID(), dock);
    EXPECT_EQ(manager->settingsModel()->undoStepCount(), steps + 1);
    ASSERT_TRUE(manager->settingsModel()->undo());
    settle();
    EXPECT_EQ(config(dock).edge, DockEdge::bottom);
    EXPECT_EQ(config(top).edge, DockEdge::top);
}

TEST_F(ArrangementMapViewTest, WhileCarriedTheOtherBarIsTheSwapTargetAndAFarReleaseChangesNothing) {
    const Uuid top = addDock(DockEdge::top);
    const Rect tile = scene().tiles.at(0).rect;
    const Point from = centre(dock);
    // Sent by hand, as drag() would release at the end and this test has to look at the map while
    // the dock is still held.
    host->pointer(Phase::move, from);
    host->pointer(Phase::press, from);
    host->pointer(Phase::move, {tile.midX(), tile.minY() + 3});
    settle();
    // The other dock fades as the swap target, the carried one in place; the remove zone shows.
    EXPECT_NE(host->dump().find("target highlight"), std::string::npos);
    EXPECT_NE(host->dump().find("remove zone"), std::string::npos);
    // The trash well and the remove zone take turns: the well is gone during the carry and is back
    // in the tree after the release below.
    EXPECT_EQ(host->dump().find("trash well"), std::string::npos);
    // Looks the bar up again on each call, so it reads the present tree. The bar must carry an
    // opacity modifier, as the result is dereferenced.
    const auto opacity = [this](const Uuid &id) {
        return std::get<double>(bar(id).modifier(ui::ModifierKind::opacity)->props.at("value"));
    };
    EXPECT_EQ(opacity(top), 0.3);
    EXPECT_EQ(opacity(dock), 0.3);
    // The preview leaves the settings alone: nothing is written before the release, so the other
    // dock is still on its own edge here.
    EXPECT_EQ(config(top).edge, DockEdge::top);
    // Released further than 14 points from every display: nothing moves.
    host->pointer(Phase::move, {tile.minX() - 40 > 0 ? tile.minX() - 40 : 2, 2});
    host->pointer(Phase::release, {2, 2});
    settle();
    EXPECT_EQ(config(dock).edge, DockEdge::bottom);
    EXPECT_NE(host->dump().find("trash well"), std::string::npos);
}

TEST_F(ArrangementMapViewTest, ADragOfFourPointsIsAClickAndIntoTheRemoveZoneRemoves) {
    const Uuid top = addDock(DockEdge::top);
    state().select(std::nullopt);
    settle();
    const Point from = centre(top);
    // The pointer moves 2 and then 4 points, which is still within what counts as a click. The
    // dock is selected and keeps its edge, whereas a real drag could have moved it.
    drag(from, {from.x + 4, from.y});
    EXPECT_EQ(state().selectedDockID(), top);
    EXPECT_EQ(config(top).edge, DockEdge::top);
    const Rect zone = MapInteraction::removeZone(canvas);
    // The start is worked out again from the present layout, and the end comes from
    // MapInteraction, so the test follows if the zone is placed elsewhere.
    drag(centre(top), {zone.midX(), zone.midY()});
    EXPECT_FALSE(manager->settings->dock(top));
}

TEST_F(ArrangementMapViewTest, ArrowKeysSelectTheFirstDockAndThenItsNeighbour) {
    const Uuid top = addDock(DockEdge::top);
    state().select(std::nullopt);
    settle();
    click(centre(dock)); // focus
    // Clears the selection through the state, which leaves the focus from the click in place. The
    // arrow keys below need the focus but must find nothing selected.
    state().select(std::nullopt);
    settle();
    // Drops whatever the click announced, so the announcement checked below belongs to the arrow
    // key.
    spoken.clear();
    // With nothing selected the key's direction does not matter yet: the up arrow picks the first
    // dock, which is the one at the bottom. The next press moves from there to the top dock.
    ASSERT_TRUE(host->key(platform::KeyCode::upArrow));
    settle();
    EXPECT_EQ(state().selectedDockID(), dock);
    ASSERT_FALSE(spoken.empty());
    EXPECT_NE(spoken.back().find("selected"), std::string::npos);
    host->key(platform::KeyCode::upArrow);
    settle();
    EXPECT_EQ(state().selectedDockID(), top);
    // Nothing further up: the selection stays.
    host->key(platform::KeyCode::upArrow);
    settle();
    EXPECT_EQ(state().selectedDockID(), top);
}

TEST_F(ArrangementMapViewTest, ABarsMenuSwitchesTheDockAndListsTheSourcesButNotForAnActionPad) {
    const std::string label = state().dockLabel(config(dock));
    std::vector<std::string> titles;
    for (const ui::MenuItem &item : host->menu(ui::Query::label(label))) {
        // Turns each entry into one string, with a dash for a separator and a tick for a checked
        // item, so a single comparison covers the titles, their order, the separators and the
        // tick.
        titles.push_back(item.separator ? "—" : item.title + (item.checked ? " ✓" : ""));
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Remove", "Turn Off", "—", "Same as the macOS Dock",
                                        "The shared Moorlane list ✓", "A list of its own"}));
    const std::size_t steps = manager->settingsModel()->undoStepCount();
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label(label), "Turn Off"));
    settle();
    EXPECT_FALSE(config(dock).enabled);
    EXPECT_EQ(manager->settingsModel()->undoStepCount(), steps + 1);
    // Removing a dock whose own list would go with it asks first, and says so.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) {
        // With a list of its own the dock would take that list along when removed, which changes
        // the title of the remove entry.
        s.updateDock(dock, [](DockConfig &d) { d.usesOwnItems = true; });
    }));
    settle();
    // The label is worked out again because the dock has changed since the first one was taken,
    // and the query has to match the bar as it is drawn now.
    EXPECT_EQ(host->menu(ui::Query::label(state().dockLabel(config(dock)))).front().title,
              "Remove\u2026");

    const std::optional<Uuid> pad =
        state().addFreeDock(display(), DockZone(Rect{{0.25, 0.25}, {0.35, 0.35}}), true);
    ASSERT_TRUE(pad);
    settle();
    const std::vector<ui::MenuItem> padMenu =
        host->menu(ui::Query::label(state().dockLabel(config(*pad))));
    // Two entries in all: the separator and the three choices of a source are absent for an Action
    // Pad.
    ASSERT_EQ(padMenu.size(), 2u);
    EXPECT_TRUE(padMenu[0].destructive);
    EXPECT_EQ(padMenu[1].title, "Turn Off");
}

TEST_F(ArrangementMapViewTest, AFreeEdgeOffersADockOrAnActionPadAndDismissingAddsNothing) {
    const MapScene now = scene();
    const auto target =
        std::find_if(now.addTargets.begin(), now.addTargets.end(),
                     [](const MapAddTarget &t) { return t.slot.edge == DockEdge::top; });
    ASSERT_NE(target, now.addTargets.end());
    const Point at{target->rect.midX(), target->rect.midY()};
    // Dismissed (no script): nothing is added.
    click(at);
    EXPECT_EQ(manager->settings->docks.size(), 1u);
    // The script must be queued before the click, because the menu is shown and answered while the
    // click is being handled.
    menus().play(platform::sim::MenuScript().choose({"Top dock"}));
    // The same point still hits the target, since the dismissed menu changed nothing on the map.
    click(at);
    ASSERT_EQ(manager->settings->docks.size(), 2u);
    EXPECT_EQ(manager->settings->docks.back().edge, DockEdge::top);
    EXPECT_EQ(state().selectedDockID(), manager->settings->docks.back().id);
}

TEST_F(ArrangementMapViewTest,
       ASelectedFreeDockResizesByItsHandleKeepingItsCornerAndMovesByItsBody) {
    const std::optional<Uuid> free =
        state().addFreeDock(display(), DockZone(Rect{{0.3, 0.3}, {0.3, 0.3}}), false);
    ASSERT_TRUE(free);
    settle();
    // The scene's rectangle is in points of the map and serves for aiming the pointer. The zone in
    // the configuration is in fractions of the display, here 0.3 to 0.6 on both axes.
    const Rect zone = *scene().dock(*free)->zoneRect;
    const DockZone before = *config(*free).zone;
    // 400 points past the corner is beyond the 600 by 400 canvas on both axes, so the zone has to
    // be stopped at the display's edges.
    drag({zone.maxX(), zone.maxY()}, {zone.maxX() + 400, zone.maxY() + 400});
    const DockZone resized = *config(*free).zone;
    // Past the display's corner: the top-left corner stays, the zone reaches the edges.
    EXPECT_NEAR(resized.rect().minX(), before.rect().minX(), 1e-6);
    // The zone's y axis points up while the map's points down, so the fixed top edge is maxY here.
    // Pulling the bottom right handle keeps minX at 0.3 and maxY at 0.6 and can widen the zone
    // from 0.3 to at most 0.7.
    EXPECT_NEAR(resized.rect().maxY(), before.rect().maxY(), 1e-6);
    EXPECT_GT(resized.rect().width(), before.rect().width());

    const Rect grown = *scene().dock(*free)->zoneRect;
    // Grabs the zone 10 points inside its top left corner, far from the handle at the bottom
    // right, and pulls it 30 points to the left. An unchanged width below shows that this moved
    // the zone and did not resize it.
    drag({grown.minX() + 10, grown.minY() + 10}, {grown.minX() - 20, grown.minY() + 10});
    EXPECT_LT(config(*free).zone->rect().minX(), resized.rect().minX());
    EXPECT_NEAR(config(*free).zone->rect().width(), resized.rect().width(), 1e-6);
}

TEST_F(ArrangementMapViewTest, HoverHighlightsAFreeEdgeIsWrittenOnlyOnAChangeAndEndsWhenLeaving) {
    const MapScene now = scene();
    const auto target =
        std::find_if(now.addTargets.begin(), now.addTargets.end(),
                     [](const MapAddTarget &t) { return t.slot.edge == DockEdge::top; });
    ASSERT_NE(target, now.addTargets.end());
    const std::string id = "add " + target->slot.displayID + " top";
    // The target's fill opacity, as the dump shows its shape.
    const auto fill = [&] {
        // Reads the number from the dump: the text fillAlpha= is 10 characters long, and the 4
        // after it hold a value such as 0.24. Without the shape the result is -1, which matches no
        // expected value.
        const std::string dump = host->dump();
        const std::size_t at = dump.find("#" + id + "/0.shape");
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos
                   ? -1.0
                   : std::stod(dump.substr(dump.find("fillAlpha=", at) + 10, 4));
    };
    EXPECT_DOUBLE_EQ(fill(), 0.03); // resting: the pointer is not on the display
    host->pointer(Phase::move, {target->rect.midX(), target->rect.midY()});
    settle();
    EXPECT_DOUBLE_EQ(fill(), 0.24);
    // Within the same target nothing is written, so nothing is built again.
    const std::uint64_t builds = host->rebuildCount();
    host->pointer(Phase::move, {target->rect.midX() + 1, target->rect.midY()});
    settle();
    EXPECT_EQ(host->rebuildCount(), builds);
    // A point outside the canvas stands for the pointer leaving the map, which has to take the
    // highlight back to its resting value.
    host->pointer(Phase::move, {-50, -50});
    settle();
    EXPECT_DOUBLE_EQ(fill(), 0.03);

    // Over a bar the pointer is the open hand; off it, what it was.
    auto &cursors = dynamic_cast<platform::sim::SimulatedCursors &>(*app.record->cursors);
    host->pointer(Phase::move, centre(dock));
    settle();
    EXPECT_EQ(cursors.current(), platform::CursorKind::openHand);
    host->pointer(Phase::move, {target->rect.midX(), target->rect.midY()});
    settle();
    EXPECT_EQ(cursors.current(), platform::CursorKind::arrow);
}

TEST_F(ArrangementMapViewTest, TheRemoveControlTheTrashWellAndTheBarsActionRemoveADock) {
    const Uuid top = addDock(DockEdge::top);
    const Uuid left = addDock(DockEdge::left);
    // The remove control belongs to the selected dock, so the selection has to be made and settled
    // before the control can be found.
    state().select(top);
    settle();
    // The remove control of the selected dock: pressed and released on it.
    const ui::Node *control = host->find(ui::Query::label("Remove Top dock on Simulated Display"));
    ASSERT_NE(control, nullptr);
    // A press and release by position, not by query, so the control has to receive the pointer
    // itself although it lies on the map, which handles clicks too.
    click({control->placedFrame.midX(), control->placedFrame.midY()});
    EXPECT_FALSE(manager->settings->dock(top));

    // The trash well removes the selected dock, and says so in its tooltip.
    state().select(left);
    settle();
    const ui::Node *well = host->find(ui::Query::label("Trash for docks"));
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->modifier(ui::ModifierKind::help)->props.at("text"),
              ui::Value(std::string("Remove the selected dock \u2013 or drag any dock here")));
    ASSERT_TRUE(host->click(ui::Query::label("Trash for docks")));
    settle();
    EXPECT_FALSE(manager->settings->dock(left));

    // A bar's named action asks for the same removal.
    ASSERT_TRUE(host->performAccessibilityAction(ui::Query::label(state().dockLabel(config(dock))),
                                                 "Remove"));
    settle();
    // The other two docks are gone by now, so this also shows that the last dock can be removed.
    // From here on config(dock) and display() can no longer be used.
    EXPECT_FALSE(manager->settings->dock(dock));
}

TEST_F(ArrangementMapViewTest, MovesAndAddsMadeOnTheMapSettleAnimatedAndNothingElseDoes) {
    const Uuid top = addDock(DockEdge::top);
    EXPECT_TRUE(settles().empty()) << "a dock added outside the map lands unanimated";
    const Rect tile = scene().tiles.at(0).rect;
    drag(centre(dock), {tile.midX(), tile.minY() + 3});
    ASSERT_EQ(config(top).edge, DockEdge::bottom);
    EXPECT_EQ(settles(), std::vector<std::string>{"easeOut 0.18 settle 1"});
    // A click that selects, a switch from the bar's menu and a zone's move land unanimated.
    click(centre(top));
    // The dock is drawn on the bottom edge since the swap, so its label is taken from its present
    // configuration and not from its name in this test.
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label(state().dockLabel(config(top))), "Turn Off"));
    settle();
    EXPECT_EQ(settles(), std::vector<std::string>{"easeOut 0.18 settle 1"});

    // Added from the menu at a free edge: animated; an Action Pad from it: not.
    menus().play(platform::sim::MenuScript().choose({"Left dock"}));
    click(targetCentre(DockEdge::left));
    EXPECT_EQ(manager->settings->docks.back().edge, DockEdge::left);
    EXPECT_EQ(settles(), std::vector<std::string>{"easeOut 0.18 settle 2"});
    menus().play(platform::sim::MenuScript().choose({"Action Pad"}));
    // The Action Pad is added from the right edge without occupying it: the sandboxed case below
    // finds a target on that edge again and puts a dock there.
    click(targetCentre(DockEdge::right));
    EXPECT_TRUE(manager->settings->docks.back().actionPad);
    EXPECT_EQ(settles(), std::vector<std::string>{"easeOut 0.18 settle 2"});

    // Sandboxed, a free edge adds at once, animated too.
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    settle();
    // Counted just before the click, because the list also holds the menus shown earlier. An
    // unchanged count means that the dock was added without one.
    const std::size_t shown = menus().shown().size();
    click(targetCentre(DockEdge::right));
    EXPECT_EQ(menus().shown().size(), shown) << "no menu in the sandboxed edition";
    EXPECT_EQ(manager->settings->docks.back().edge, DockEdge::right);
    EXPECT_EQ(settles(), std::vector<std::string>{"easeOut 0.18 settle 3"});

    // While motion is reduced nothing on the map animates.
    ASSERT_FALSE(animations().empty());
    QuilletAccessibility::ScopedProvider reduced(QuilletAccessibility::Option::reduceMotion,
                                                 [] { return true; });
    // Switching the option on does not rebuild the map by itself. Moving the pointer from the free
    // edge to a bar changes what is hovered, and the nodes built for that take the option into
    // account.
    host->pointer(Phase::move, centre(top));
    settle();
    EXPECT_EQ(animations(), std::vector<std::string>{});
    EXPECT_EQ(ArrangementMapView::settle(), std::nullopt);
}

TEST_F(ArrangementMapViewTest, TheAddMenuShowsItsSymbolsAndAsksForThemFromVersion27On) {
    // Opens the add menu and returns its items. No script is queued, so the menu is dismissed and
    // the edge stays free for the second call. The pointers are borrowed from the menu the
    // simulated host keeps in its list.
    const auto offered = [this] {
        click(targetCentre(DockEdge::top));
        EXPECT_FALSE(menus().shown().empty());
        std::vector<const ActionMenuItem *> items;
        if (!menus().shown().empty()) {
            for (const auto &item : menus().shown().back().menu->items) {
                // An unchecked cast: it relies on the add menu being built from ActionMenuItem
                // objects throughout.
                items.push_back(static_cast<const ActionMenuItem *>(item.get()));
            }
        }
        return items;
    };
    std::vector<const ActionMenuItem *> items = offered();
    ASSERT_EQ(items.size(), 2u);
    for (const ActionMenuItem *item : items) {
        ASSERT_NE(item, nullptr);
        EXPECT_NE(item->image, nullptr) << item->title;
        EXPECT_EQ(item->preferredImageVisibility, std::nullopt) << "not sent before version 27";
    }
    EXPECT_EQ(items[0]->title, "Top dock");
    EXPECT_EQ(items[1]->title, "Action Pad");
    // Changed between two menus. The second one is built anew on its click and has to go by the
    // new version, with 27 itself already counting.
    app.record->systemMajorVersion = 27;
    items = offered();
    ASSERT_EQ(items.size(), 2u);
    for (const ActionMenuItem *item : items) {
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->preferredImageVisibility, 1) << item->title;
    }
    EXPECT_EQ(manager->settings->docks.size(), 1u) << "both menus were dismissed";
}

TEST_F(ArrangementMapViewTest, AddTargetsAnimateWithTheirListOfSlotsButJumpWhenTheMapResizes) {
    const MapScene now = scene();
    host->pointer(Phase::move, targetCentre(DockEdge::top));
    settle();
    std::string slots;
    // Rebuilds the text the map uses as the animation's value: display and edge of each visible
    // target, in order, as in "<display> top,<display> left,". The targets animate when this list
    // changes, so the order matters as well.
    for (const MapAddTarget &target :
         MapInteraction::visibleTargets(now, std::nullopt, now.tiles.at(0).display.uuid)) {
        slots += target.slot.displayID + " " + std::string(rawValue(target.slot.edge)) + ",";
    }
    const std::vector<std::string> keyed = animations("add ");
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(keyed.empty());
    for (const std::string &animation : keyed) {
        EXPECT_EQ(animation, "easeOut 0.12 slots " + slots);
    }
    // A new size: the targets take their places without animation; the next change at that
    // size animates again.
    host->layout({640, 420});
    EXPECT_NE(host->dump().find("#add "), std::string::npos) << "the targets are still drawn";
    EXPECT_TRUE(animations("add ").empty());
    host->pointer(Phase::move, {-50, -50});
    // The steps of settle() written out with the new size, so that only the pointer leaving
    // changes and not the size again.
    app.time.runUntilIdle();
    host->layout({640, 420});
    EXPECT_FALSE(animations("add ").empty());
}

TEST_F(ArrangementMapViewTest, AHoveredTargetOverADisplaysLabelFadesThatLabel) {
    // A small display beside the first, whose label its targets cover.
    app.desktop->change([](platform::sim::DesktopWorld &world) {
        world.displays.push_back({.id = 7,
                                  .uuid = "7D1A7D1A-0000-4000-8000-000000000007",
                                  .name = "Konferenzraumprojektor",
                                  .frame = {{1440, 0}, {640, 480}}});
    });
    reconcile();
    settle();
    const MapScene now = scene();
    std::optional<MapAddTarget> over;
    const MapScene::Tile *tile = nullptr;
    for (const MapScene::Tile &t : now.tiles) {
        for (const MapAddTarget &target : now.addTargets) {
            // Looks for the first target that overlaps the label of its own display. The negative
            // inset grows the label by 2 points on each side, so a target that just touches it
            // counts too.
            if (!over && target.slot.displayID == t.display.uuid &&
                target.rect.intersects(t.label.bounds.insetBy(-2, -2))) {
                over = target;
                tile = &t;
            }
        }
    }
    // Guards the use of tile below, which is set together with over and points into the scene kept
    // in this test.
    ASSERT_TRUE(over) << "no target covers a label";
    const std::string labelID = "tile " + tile->display.uuid;
    // Finds the first opacity on a label inside the tile. The flag is passed down by value, so it
    // holds for the tile's own subtree and does not spill over to its siblings. Without a match
    // the result is empty and equals neither 1 nor 0.
    const auto labelOpacity = [&]() -> std::optional<double> {
        std::optional<double> found;
        std::function<void(const ui::Node &, bool)> walk = [&](const ui::Node &node, bool inTile) {
            inTile = inTile || node.identity.find(labelID) != std::string::npos;
            if (inTile && node.identity.find("#label") != std::string::npos && !found) {
                if (const ui::Modifier *opacity = node.modifier(ui::ModifierKind::opacity)) {
                    found = std::get<double>(opacity->props.at("value"));
                }
            }
            for (const ui::Node &child : node.children) {
                walk(child, inTile);
            }
        };
        walk(host->tree(), false);
        return found;
    };
    EXPECT_EQ(labelOpacity(), 1.0);
    host->pointer(Phase::move, {over->rect.midX(), over->rect.midY()});
    settle();
    EXPECT_EQ(labelOpacity(), 0.0);
    EXPECT_EQ(animations(labelID), std::vector<std::string>{"easeOut 0.12 dimmed"});
    // Away from the target the label comes back.
    host->pointer(Phase::move, {-50, -50});
    settle();
    EXPECT_EQ(labelOpacity(), 1.0);
}

TEST_F(ArrangementMapViewTest, TheLayersStackInOrderWithZoneOutlinesTheFocusRingAndTheMapsLabel) {
    // The two zones lie side by side, from 0.1 to 0.4 and from 0.55 to 0.85 across the display, so
    // neither covers the other.
    const std::optional<Uuid> free =
        state().addFreeDock(display(), DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}}), false);
    const std::optional<Uuid> pad =
        state().addFreeDock(display(), DockZone(Rect{{0.55, 0.1}, {0.3, 0.3}}), true);
    ASSERT_TRUE(free && pad);
    // Chosen explicitly because only the selected free dock shows the resize handle, and another
    // dock was added after it.
    state().select(*free);
    settle();

    // The layer stack: the node whose children hold the display tiles.
    const std::string tile = "#tile " + display();
    // Looks through all children of a node before going deeper, and returns the parent of the
    // tile, not the tile. The order of that parent's children is the stacking order checked below.
    std::function<const ui::Node *(const ui::Node &)> stackOf =
        [&](const ui::Node &node) -> const ui::Node * {
        for (const ui::Node &child : node.children) {
            if (child.identity.ends_with(tile)) {
                return &node;
            }
        }
        for (const ui::Node &child : node.children) {
            if (const ui::Node *found = stackOf(child)) {
                return found;
            }
        }
        return nullptr;
    };
    const ui::Node *stack = stackOf(host->tree());
    ASSERT_NE(stack, nullptr);
    std::vector<std::string> bars;
    for (const Uuid &id : {dock, *free, *pad}) {
        bars.push_back(state().dockLabel(config(id)));
    }
    // Each layer's rank, back to front; the remove control and the key have none here.
    const auto rank = [&](const ui::Node &layer) {
        const std::string &id = layer.identity;
        const std::optional<std::string> label = layer.accessibility("label");
        if (id.find("#tile ") != std::string::npos) {
            return 1;
        }
        if (id.find("#zone ") != std::string::npos) {
            return 2;
        }
        if (id.find("#add ") != std::string::npos) {
            return 3;
        }
        if (label && std::find(bars.begin(), bars.end(), *label) != bars.end()) {
            return 4;
        }
        if (id.find("#trash well") != std::string::npos) {
            return 5;
        }
        return 0;
    };
    std::vector<int> ranks;
    for (const ui::Node &layer : stack->children) {
        // Neighbours of equal rank count once, so 1, 2, 2, 3, 3, 4, 4, 5 becomes 1 to 5. A layer
        // out of place leaves an extra entry, as in 1, 2, 3, 2, and fails the comparison.
        if (const int r = rank(layer); r > 0 && (ranks.empty() || ranks.back() != r)) {
            ranks.push_back(r);
        }
    }
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4, 5}));

    // The selected free dock's outline has the resize handle, the Action Pad's its mark.
    const auto symbols = [&](const std::string &zone) {
        // A set, so a symbol drawn twice counts once. Comparing whole sets also shows that the
        // Action Pad has no resize handle and the free dock no mark.
        std::set<std::string> found;
        std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            if (const ui::Value *symbol = node.prop("symbol")) {
                found.insert(std::get<std::string>(*symbol));
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        for (const ui::Node &layer : stack->children) {
            if (layer.identity.ends_with("#zone " + zone)) {
                walk(layer);
            }
        }
        return found;
    };
    EXPECT_EQ(symbols(free->text()), std::set<std::string>{"arrow.up.left.and.arrow.down.right"});
    EXPECT_EQ(symbols(pad->text()), std::set<std::string>{"square.grid.2x2.fill"});

    // The focus ring shows while the map has the focus, stronger with increased contrast.
    const auto ring = [&]() -> std::pair<double, double> {
        std::pair<double, double> found{-1, -1};
        std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            if (node.identity.ends_with("#focus ring")) {
                const ui::Modifier *opacity = node.modifier(ui::ModifierKind::opacity);
                found.first = opacity ? std::get<double>(opacity->props.at("value")) : 1;
                std::function<void(const ui::Node &)> stroke = [&](const ui::Node &at) {
                    if (const ui::Value *alpha = at.prop("strokeAlpha")) {
                        found.second = std::get<double>(*alpha);
                    }
                    for (const ui::Node &child : at.children) {
                        stroke(child);
                    }
                };
                stroke(node);
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        walk(host->tree());
        return found;
    };
    // The ring stays in the tree without the focus and is hidden by an opacity of 0, so its stroke
    // can be read in both states.
    EXPECT_EQ(ring(), (std::pair<double, double>{0, 0.7}));
    // (A change of the selection builds the map again.)
    focused = true;
    state().select(dock);
    settle();
    EXPECT_EQ(ring(), (std::pair<double, double>{1, 0.7}));
    {
        // The block ends the provider's life, so the increased contrast applies to this one check
        // and not to the rest of the test.
        QuilletAccessibility::ScopedProvider contrast(
            QuilletAccessibility::Option::increaseContrast, [] { return true; });
        state().select(*free);
        settle();
        EXPECT_EQ(ring(), (std::pair<double, double>{1, 1.0}));
    }

    // The map speaks as one container with its label and hint; a bar's default action selects
    // its dock and says so.
    const ui::Node *map = host->find(ui::Query::label("Arrangement of displays and docks"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->accessibility("hint"),
              "Arrow keys: choose a dock \u00b7 Delete: remove it \u00b7 Esc: clear the selection "
              "\u00b7 \u2318Z: undo");
    spoken.clear();
    // The empty name stands for the default action. The third label is the Action Pad's, which is
    // not selected at this point, so the selection has to change.
    ASSERT_TRUE(host->performAccessibilityAction(ui::Query::label(bars[2]), ""));
    settle();
    EXPECT_EQ(state().selectedDockID(), *pad);
    ASSERT_FALSE(spoken.empty());
    EXPECT_NE(spoken.back().find("selected"), std::string::npos);
}

TEST_F(ArrangementMapViewTest, AddTargetsLightUpByStateWithContrastFloorsAndTheRemoveZoneAnswers) {
    const Point top = targetCentre(DockEdge::top);
    const Rect tile = scene().tiles.at(0).rect;
    const std::string id = "#add " + display() + " top";
    // The target's fill, border and plus, as drawn.
    const auto look = [&]() -> std::vector<double> {
        std::vector<double> found{-1, -1, -1};
        std::function<void(const ui::Node &, bool)> walk = [&](const ui::Node &node, bool in) {
            in = in || node.identity.ends_with(id);
            if (in && node.prop("fillAlpha") && node.prop("strokeAlpha")) {
                found[0] = std::get<double>(*node.prop("fillAlpha"));
                found[1] = std::get<double>(*node.prop("strokeAlpha"));
            }
            if (in && node.prop("symbol") &&
                std::get<std::string>(*node.prop("symbol")) == "plus") {
                if (const ui::Modifier *ink = node.modifier(ui::ModifierKind::foreground)) {
                    found[2] = std::get<double>(ink->props.at("alpha"));
                }
            }
            for (const ui::Node &child : node.children) {
                walk(child, in);
            }
        };
        walk(host->tree(), false);
        return found;
    };
    struct Case {
        bool contrast;
        Point pointer;
        std::vector<double> look;
    };
    const Point away{-50, -50};
    const Point onDisplay{tile.midX(), tile.midY()};
    // Contrast puts a floor under the border and the plus but leaves the fill alone. At rest the
    // border goes from 0.3 up to 0.8 and the plus from 0.45 to 0.9; under the pointer 0.95 and 1.0
    // are already above the floors and stay.
    const Case cases[] = {
        {false, away, {0.03, 0.3, 0.45}},    {false, onDisplay, {0.07, 0.5, 0.72}},
        {false, top, {0.24, 0.95, 1.0}},     {true, away, {0.03, 0.8, 0.9}},
        {true, onDisplay, {0.07, 0.8, 0.9}}, {true, top, {0.24, 0.95, 1.0}},
    };
    for (const Case &c : cases) {
        // An optional, so the provider can be set up for some cases only and still last until the
        // end of the iteration, past the checks.
        std::optional<QuilletAccessibility::ScopedProvider> contrast;
        if (c.contrast) {
            contrast.emplace(QuilletAccessibility::Option::increaseContrast, [] { return true; });
        }
        // A stop off the display, with the contrast already in force. It ends the hover of the
        // previous case, so the next move starts from the same state each time.
        host->pointer(Phase::move, {1, 1});
        settle();
        host->pointer(Phase::move, c.pointer);
        settle();
        EXPECT_EQ(look(), c.look) << c.contrast << " at " << c.pointer.x << ", " << c.pointer.y;
    }

    // Carried, the dock's remove zone invites; over it, it says what the release does.
    const Rect zone = MapInteraction::removeZone(canvas);
    const Point from = centre(dock);
    host->pointer(Phase::move, from);
    host->pointer(Phase::press, from);
    // 40 points up is well past the 4 that still count as a click, so the dock is being carried
    // and the remove zone shows.
    host->pointer(Phase::move, {from.x, from.y - 40});
    settle();
    EXPECT_TRUE(host->find(ui::Query::text("Drag here to remove")));
    host->pointer(Phase::move, {zone.midX(), zone.midY()});
    settle();
    EXPECT_TRUE(host->find(ui::Query::text("Release to remove the dock")));
    EXPECT_FALSE(host->find(ui::Query::text("Drag here to remove")));
    // Carried out of the zone again before the release. Where the button is let go decides, so
    // having been over the zone must not remove the dock.
    host->pointer(Phase::move, {from.x, from.y - 40});
    host->pointer(Phase::release, {from.x, from.y - 40});
    settle();
    EXPECT_TRUE(manager->settings->dock(dock)) << "released outside the zone: still there";
    EXPECT_FALSE(host->find(ui::Query::text("Drag here to remove")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
