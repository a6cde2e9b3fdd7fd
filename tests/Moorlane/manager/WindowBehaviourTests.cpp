// The windows features inside the running manager on the simulated desktop: a click on the
// active application's tile hides it or minimises its windows through the live backend, and a
// dock switched to window view shows, follows and raises the applications' windows.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/previews/WindowViewFeature.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "core/settings/SettingsEncoding.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;

// Runs the manager against one application, pid 42, whose two windows sit in the simulated world
// before the dock starts. Each test changes the settings or the world, acts through the manager,
// and where the effect needs time advances the simulated clock before reading the result back from
// the world, the application or the dock's tiles.
class ManagerWindowBehaviour : public testing::ManagerFixture {
  protected:
    // The permission, the windows and the active application are in place before
    // startOnSharedTabs, so the dock comes up with them already there.
    void SetUp() override {
        app.desktop->change([](DesktopWorld &world) {
            world.accessibilityTrusted = true;
            world.windows.push_back(
                {.number = 901, .pid = 42, .bounds = {{40, 40}, {400, 300}}, .title = "Report"});
            world.windows.push_back(
                {.number = 902, .pid = 42, .bounds = {{80, 80}, {400, 300}}, .title = "Notes"});
        });
        atlas = app.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        atlas->activate();
        dock = startOnSharedTabs();
    }
    // ASSERT_TRUE needs a void function and returns only from this helper: after a refused edit
    // the test is marked failed but its body runs on.
    void choose(ActiveAppClickAction action) {
        ASSERT_TRUE(manager->edit([action](DockSettings &s) { s.clickOnActiveApp = action; }));
    }
    // The tile is built by hand and handed straight to activate, so no pointer or tile lookup is
    // involved. The tests get true for minimising, activating and hiding alike, so the result
    // alone does not tell which happened.
    bool clickTile() {
        const Tile tile{
            .source = Tile::Source::ofRunning(atlas), .title = "Atlas", .runningApp = atlas};
        return manager->activate(tile, dock, nullptr, {}, {}, ActivationContext::Source::keyboard);
    }
    int minimisedWindows() {
        int count = 0;
        for (const auto &window : app.desktop->world()->windows) {
            // The conditional binds last: both the pid and the minimised flag must hold for a
            // window to count.
            count += window.pid == 42 && window.minimized ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<platform::RunningApplication> atlas;
    Uuid dock;
};

TEST_F(ManagerWindowBehaviour, TheFeatureIsTheManagersActivatorWhileItRuns) {
    ASSERT_TRUE(manager->windows());
    EXPECT_TRUE(manager->appActivator);
    manager->shutdown();
    EXPECT_FALSE(manager->appActivator);
}

TEST_F(ManagerWindowBehaviour, AClickOnTheActiveApplicationHidesItOrMinimisesItsWindows) {
    ASSERT_TRUE(atlas->isActive());
    choose(ActiveAppClickAction::minimize);
    EXPECT_TRUE(clickTile());
    app.time.advance(2);
    EXPECT_EQ(minimisedWindows(), 2);

    choose(ActiveAppClickAction::hide);
    // Atlas is made active again so that the minimised windows, not a lost front, decide what the
    // next click does.
    atlas->activate();
    app.time.runUntilIdle();
    // Every window is minimised now: nothing ordinary on screen, so the click activates.
    EXPECT_TRUE(clickTile());
    app.time.runUntilIdle();
    EXPECT_FALSE(atlas->isHidden());
    // Only the minimised flags change here. With both windows minimised the click left Atlas
    // unhidden; with none minimised the same click under the same setting hides it.
    app.desktop->change([](DesktopWorld &world) {
        for (auto &window : world.windows) {
            window.minimized = false;
        }
    });
    EXPECT_TRUE(clickTile());
    app.time.runUntilIdle();
    EXPECT_TRUE(atlas->isHidden());
}

TEST_F(ManagerWindowBehaviour, ADockSwitchedToWindowViewFromOutsideShowsAndRaisesWindows) {
    const auto later = app.desktop->launch({.pid = 77, .bundleID = "org.example.ledger"});
    app.desktop->change([](DesktopWorld &world) {
        world.windows.push_back(
            {.number = 9903, .pid = 77, .bounds = {{300, 80}, {500, 400}}, .title = "Ledger"});
    });
    // The edit goes into a copy that is written to the settings file, not through manager->edit,
    // so the manager has to pick it up from disk while the clock advances.
    DockSettings next = manager->settings.value();
    next.docks.front().viewMode = DockViewMode::windows;
    const Bytes bytes = SettingsEncoding::encode(next);
    writeFile(std::string(bytes.begin(), bytes.end()));
    app.time.advance(1.0);
    // Asks the manager for its tiles on each call, so later calls see later states.
    const auto titles = [&] {
        std::vector<std::string> made;
        for (const Tile &tile : manager->tiles(dock)) {
            made.push_back(tile.title);
        }
        return made;
    };
    // Launch order first, then each application's windows as the system lists them.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Report", "Notes", "Ledger"}));
    ASSERT_TRUE(manager->windowView()->isObserving());

    // A new window is seen through the observers.
    app.desktop->change([](DesktopWorld &world) {
        world.windows.push_back(
            {.number = 9904, .pid = 77, .bounds = {{320, 100}, {500, 400}}, .title = "Journal"});
    });
    // The pointer cast yields null for another kind of client, which the next assertion catches
    // before post is used.
    auto *ax = dynamic_cast<platform::sim::SimulatedAXClient *>(app.record->ax.get());
    ASSERT_NE(ax, nullptr);
    ax->post(ax->application(77), "AXWindowCreated");
    app.time.advance(1.0);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Report", "Notes", "Ledger", "Journal"}));

    // A click on the tile of Atlas's second window brings it in front.
    const std::vector<Tile> tiles = manager->tiles(dock);
    // Index 1 is Notes, window 902, by the order of titles checked above.
    manager->activate(tiles[1], dock, nullptr, {}, {}, ActivationContext::Source::click);
    app.time.advance(1.0);
    // Kept in a local so that the iterators below belong to one list that stays alive.
    const auto world = app.desktop->world();
    // Finds the first of Atlas's windows, skipping those of pid 77. Since 901 was added ahead of
    // 902, meeting 902 first shows that the click reordered them.
    const auto front = std::find_if(world->windows.begin(), world->windows.end(),
                                    [](const auto &window) { return window.pid == 42; });
    ASSERT_NE(front, world->windows.end());
    EXPECT_EQ(front->number, 902u);

    // Clearing the dock's view mode ends the window view: observing stops and its records are
    // emptied.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.docks.front().viewMode = std::nullopt; }));
    app.time.advance(1.0);
    EXPECT_FALSE(manager->windowView()->isObserving());
    EXPECT_TRUE(manager->windowView()->model()->records().empty());
    static_cast<void>(later);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
