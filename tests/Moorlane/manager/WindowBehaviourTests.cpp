// The windows feature inside the running manager on the simulated desktop: a click on the
// active application's tile hides it or minimises its windows through the live backend.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;

class ManagerWindowBehaviour : public testing::ManagerFixture {
  protected:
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
    void choose(ActiveAppClickAction action) {
        ASSERT_TRUE(manager->edit([action](DockSettings &s) { s.clickOnActiveApp = action; }));
    }
    bool clickTile() {
        const Tile tile{
            .source = Tile::Source::ofRunning(atlas), .title = "Atlas", .runningApp = atlas};
        return manager->activate(tile, dock, nullptr, {}, {}, ActivationContext::Source::keyboard);
    }
    int minimisedWindows() {
        int count = 0;
        for (const auto &window : app.desktop->world()->windows) {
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
    atlas->activate();
    app.time.runUntilIdle();
    // Every window is minimised now: nothing ordinary on screen, so the click activates.
    EXPECT_TRUE(clickTile());
    app.time.runUntilIdle();
    EXPECT_FALSE(atlas->isHidden());
    app.desktop->change([](DesktopWorld &world) {
        for (auto &window : world.windows) {
            window.minimized = false;
        }
    });
    EXPECT_TRUE(clickTile());
    app.time.runUntilIdle();
    EXPECT_TRUE(atlas->isHidden());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
