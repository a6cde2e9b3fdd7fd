// The manager's macOS Dock edge guards on the simulated desktop with two displays: one strip per
// guarded place, the pointer arriving there through the window server revealing only the parked
// docks of that display and edge, pass-through while the edge clamp is active, and closing.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/SystemDockEdgeGuard.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "foundation/RawEnum.h"
#include "platform/desktop/WindowServer.h"
#include "platform/sim/Input.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

class EdgeGuards : public ManagerFixture {
  protected:
    void SetUp() override {
        // The user agreed on this machine to hiding the macOS Dock.
        MachineState::forgetMemory();
        MachineState::set(true, MachineState::Key::hideSystemDockConfirmed);
        app.desktop->change([](platform::sim::DesktopWorld &world) {
            world.displays.push_back(
                {.id = 2, .uuid = "SECOND", .name = "Second", .frame = {{1440, 0}, {1280, 800}}});
        });
        hideSystemDock();
        start();
        reconcile();
        ASSERT_EQ(manager->displays->size(), 2U);
        first = manager->displays->at(0).uuid;
        second = manager->displays->at(1).uuid;
        // Auto-hiding docks at the bottom of both displays and at the left of the first.
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.autohide = true;
            s.docks.clear();
            firstBottom = *s.addDock(first, DockEdge::bottom);
            firstLeft = *s.addDock(first, DockEdge::left);
            secondBottom = *s.addDock(second, DockEdge::bottom);
        }));
        manager->rebuildPanels();
        for (const Uuid &dock : {firstBottom, firstLeft, secondBottom}) {
            ASSERT_TRUE(manager->controller(dock)) << dock.text();
            ASSERT_TRUE(manager->controller(dock)->isParked) << dock.text();
        }
    }

    void TearDown() override { MachineState::forgetMemory(); }

    std::shared_ptr<SystemDockEdgeGuard> guardAt(const std::string &display, DockEdge edge) {
        const auto found = manager->edgeGuards().find({display, edge});
        return found == manager->edgeGuards().end() ? nullptr : found->second;
    }
    bool parked(const Uuid &dock) { return manager->controller(dock)->isParked; }

    platform::sim::Input input{*app.record, *app.desktop};
    std::string first;
    std::string second;
    Uuid firstBottom;
    Uuid firstLeft;
    Uuid secondBottom;
};

TEST_F(EdgeGuards, EachGuardedPlaceHasOneStripAboveTheSystemDockAndBelowThePanels) {
    // The macOS Dock kept hidden, separate Spaces: its edge is guarded on every display.
    ASSERT_EQ(manager->edgeGuards().size(), 2U);
    const std::int64_t dockLevel = app.record->windowServer->dockWindowLevel();
    for (const DisplayInfo &display : manager->displays.value()) {
        const auto guard = guardAt(display.uuid, DockEdge::bottom);
        ASSERT_TRUE(guard) << display.uuid;
        const Rect screen = display.screen.frame;
        EXPECT_EQ(guard->panel().frame(), (Rect{screen.origin, {screen.width(), 2}}));
        EXPECT_TRUE(guard->panel().isVisible()) << display.uuid;
        EXPECT_EQ(guard->panel().level(), dockLevel + 1) << display.uuid;
        EXPECT_FALSE(guard->panel().ignoresMouseEvents()) << "the clamp is not active";
    }
    EXPECT_LT(guardAt(first, DockEdge::bottom)->panel().level(),
              manager->controller(firstBottom)->panel()->level());
    // A rebuild keeps the same guards, with their monitors once.
    const auto before = guardAt(first, DockEdge::bottom);
    manager->rebuildPanels();
    EXPECT_EQ(guardAt(first, DockEdge::bottom), before);
    EXPECT_EQ(before->monitorCount(), 2U);
}

TEST_F(EdgeGuards, ThePointerOnAGuardedEdgeReachesOnlyTheDocksOfThatDisplayAndEdge) {
    // The first display's bottom dock held out: beside its bar the edge is the guard's.
    const auto bottom = manager->controller(firstBottom);
    const Uuid hold = bottom->hold("test");
    app.time.advance(1);
    ASSERT_FALSE(bottom->isParked);
    const Point beside{bottom->panel()->frame().minX() - 50, 1};
    ASSERT_EQ(app.record->windows->windowAt(beside).get(),
              &guardAt(first, DockEdge::bottom)->panel());

    input.moveTo(beside);
    EXPECT_TRUE(guardAt(first, DockEdge::bottom)->isInside());
    EXPECT_TRUE(bottom->pointerInside);
    EXPECT_FALSE(manager->controller(firstLeft)->pointerInside);
    EXPECT_FALSE(manager->controller(secondBottom)->pointerInside);
    // Leaving the strip is reported too; once the hold ends the dock parks again.
    input.moveTo({700, 450});
    EXPECT_FALSE(guardAt(first, DockEdge::bottom)->isInside());
    EXPECT_FALSE(bottom->pointerInside);
    bottom->endHold(hold);
    app.time.advance(5);
    EXPECT_TRUE(bottom->isParked);
    EXPECT_TRUE(parked(firstLeft));
    EXPECT_TRUE(parked(secondBottom));
}

TEST_F(EdgeGuards, WhileTheEdgeClampIsActiveTheGuardsWatchThePointerAndRevealTheParkedDock) {
    bool clamped = true;
    manager->edgeClampActive = [&] { return clamped; };
    manager->rebuildPanels();
    const auto guard = guardAt(second, DockEdge::bottom);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(guard->panel().ignoresMouseEvents());
    EXPECT_TRUE(guardAt(first, DockEdge::bottom)->panel().ignoresMouseEvents());

    // The clamp holds the pointer at the strip's inner boundary, which no panel takes there.
    const Rect screen = manager->displays->at(1).screen.frame;
    const Point held{screen.midX() + 300, screen.minY() + 2};
    const auto below = app.record->windows->windowAt(held);
    EXPECT_TRUE(!below || below != manager->controller(secondBottom)->panel());
    input.moveTo(held);
    EXPECT_TRUE(guard->isInside());
    EXPECT_TRUE(parked(secondBottom)) << "not before the reveal delay";
    app.time.advance(DockPanelController::defaultRevealDelay + 0.01);
    EXPECT_FALSE(parked(secondBottom));
    EXPECT_TRUE(parked(firstBottom));
    EXPECT_TRUE(parked(firstLeft));

    // The same guard takes the pointer itself again once the clamp lets go.
    clamped = false;
    manager->rebuildPanels();
    EXPECT_EQ(guardAt(second, DockEdge::bottom), guard);
    EXPECT_FALSE(guard->panel().ignoresMouseEvents());
}

TEST_F(EdgeGuards, AGuardNoLongerListedClosesAndReportsThePointerGoneAndShutdownClosesTheRest) {
    manager->edgeClampActive = [] { return true; };
    manager->rebuildPanels();
    const auto closing = guardAt(first, DockEdge::bottom);
    const auto staying = guardAt(second, DockEdge::bottom);
    input.moveTo({100, 2});
    app.time.advance(DockPanelController::defaultRevealDelay + 0.01);
    ASSERT_TRUE(closing->isInside());
    ASSERT_TRUE(manager->controller(firstBottom)->pointerInside);

    // The macOS Dock no longer hidden by the application: no edge is guarded.
    manager->seams.systemDockSightingProvider = [] { return SystemDockLocator::Sighting{}; };
    manager->rebuildPanels();
    EXPECT_TRUE(manager->edgeGuards().empty());
    EXPECT_FALSE(closing->panel().isVisible());
    EXPECT_FALSE(closing->isInside());
    EXPECT_EQ(closing->monitorCount(), 0U);
    ASSERT_TRUE(manager->controller(firstBottom));
    EXPECT_FALSE(manager->controller(firstBottom)->pointerInside) << "taken as gone";

    // Hidden again: guarded again; shutdown closes every guard.
    hideSystemDock();
    manager->rebuildPanels();
    ASSERT_EQ(manager->edgeGuards().size(), 2U);
    const auto again = guardAt(second, DockEdge::bottom);
    EXPECT_NE(again, staying);
    manager->shutdown();
    EXPECT_TRUE(manager->edgeGuards().empty());
    EXPECT_FALSE(again->panel().isVisible());
    EXPECT_EQ(again->monitorCount(), 0U);
}

TEST_F(EdgeGuards, TheDocksAtAGuardedPlaceParkBeyondTheGuardWhileAccessibilityIsTrusted) {
    EXPECT_EQ(manager->controller(firstBottom)->edgeGuardDepth, 0) << "not trusted";
    RuntimeFacts facts = manager->environment().facts;
    facts.accessibilityTrusted = true;
    manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    manager->rebuildPanels();
    ASSERT_EQ(manager->edgeGuards().size(), 2U);
    EXPECT_EQ(manager->controller(firstBottom)->edgeGuardDepth, 2);
    EXPECT_EQ(manager->controller(secondBottom)->edgeGuardDepth, 2);
    EXPECT_EQ(manager->controller(firstLeft)->edgeGuardDepth, 0);
    // The parked band: 2 points plus the guard's depth; the left dock's stays 2.
    EXPECT_EQ(manager->controller(firstBottom)->panel()->frame().height(), 4);
    EXPECT_EQ(manager->controller(firstLeft)->panel()->frame().width(), 2);
}

// The pointer guard zones along the guarded edges go to whoever controls the macOS Dock: the
// manager's own clamp in process (which stays off without Accessibility trust), the helper's in
// the sandbox, whose confirmation then decides whether the guards let the pointer through.
TEST_F(EdgeGuards, TheGuardZonesGoToTheClampOfWhoeverControlsTheMacOSDock) {
    const auto zonesOf = [](const std::vector<PinGuardZone> &zones) {
        std::vector<std::string> places;
        for (const PinGuardZone &zone : zones) {
            places.push_back(zone.displayUUID + " " + std::string(rawValue(zone.edge)) + " " +
                             std::to_string(zone.rect.height()));
        }
        return places;
    };
    const std::vector<std::string> bothBottoms{first + " bottom 2.000000",
                                               second + " bottom 2.000000"};
    EXPECT_EQ(zonesOf(*manager->edgeClamp().context()->currentZones()), bothBottoms);
    EXPECT_FALSE(manager->edgeClamp().isActive()) << "not trusted";

    std::vector<std::vector<PinGuardZone>> sent;
    bool confirmed = false;
    manager->seams.setHelperEdgeClamp = [&](const std::vector<PinGuardZone> &zones) {
        sent.push_back(zones);
    };
    manager->seams.helperEdgeClampActive = [&] { return confirmed; };
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    const auto all = allCases<HelperOperation>();
    facts.helperOperations = {all.begin(), all.end()};
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    manager->rebuildPanels();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(zonesOf(sent.back()), bothBottoms);
    EXPECT_FALSE(guardAt(first, DockEdge::bottom)->panel().ignoresMouseEvents());
    confirmed = true;
    manager->rebuildPanels();
    EXPECT_TRUE(guardAt(first, DockEdge::bottom)->panel().ignoresMouseEvents());

    // Nothing guarded any more: the helper hears of no zones.
    manager->seams.systemDockSightingProvider = [] { return SystemDockLocator::Sighting{}; };
    manager->rebuildPanels();
    EXPECT_TRUE(sent.back().empty());
    AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
