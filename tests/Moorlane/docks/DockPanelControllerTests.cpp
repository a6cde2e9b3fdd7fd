// The panel controller without drawing: flash timing, auto-hide holds and the overlap fade.
#include "Moorlane/docks/DockPanelController.h"
#include "core/settings/DockSettings.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class PanelControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.autohide = true;
        settings.fadeWhenOverlapped = true;
        ASSERT_TRUE(settings.addDock("D1", DockEdge::bottom));
        dock = std::make_unique<DockConfig>(settings.docks.front());
        screen.frame = {{0, 0}, {1440, 900}};
        screen.visibleFrame = {{0, 0}, {1440, 875}};
        controller->update(screen, *dock, {Tile{}, Tile{}}, settings, true);
    }

    SimulatedApplication app;
    DockSettings settings;
    std::unique_ptr<DockConfig> dock;
    platform::ScreenRecord screen;
    std::shared_ptr<DockPanelController> controller =
        std::make_shared<DockPanelController>(Uuid::random(), DockPanelController::defaultHost());
};

TEST_F(PanelControllerTest, AFlashLastsByLengthAndOnlyItsOwnTextIsHidden) {
    EXPECT_EQ(DockPanelController::flashDuration("short"), 4);
    EXPECT_EQ(DockPanelController::flashDuration(std::string(1000, 'x')), 15);
    EXPECT_DOUBLE_EQ(DockPanelController::flashDuration(std::string(100, 'x')), 8);

    controller->flash("first");
    app.time.advance(3);
    controller->flash(std::string(100, 'x'));
    app.time.advance(1.5); // the first text's time is over, but another text shows
    EXPECT_TRUE(controller->flashing);
    EXPECT_TRUE(controller->label()->isVisible());
    app.time.advance(7);
    EXPECT_FALSE(controller->flashing);
    EXPECT_FALSE(controller->label()->isVisible());
}

TEST_F(PanelControllerTest, AParkedDockRevealsAndParksAgainOnlyWithoutHolds) {
    EXPECT_TRUE(controller->isParked);
    EXPECT_TRUE(controller->panel()->isVisible());
    controller->reveal();
    EXPECT_FALSE(controller->isParked);
    controller->pointerInside = true;
    controller->scheduleHide();
    app.time.advance(1);
    EXPECT_FALSE(controller->isParked);
    controller->pointerInside = false;
    controller->scheduleHide();
    controller->extraHolds[Uuid::random()] = "test";
    app.time.advance(1);
    EXPECT_FALSE(controller->isParked);
    controller->extraHolds.clear();
    controller->scheduleHide();
    app.time.advance(1);
    EXPECT_TRUE(controller->isParked);
}

TEST_F(PanelControllerTest, AnOverlappedDockFadesOnlyWhileUnheldAndUnparked) {
    controller->reveal();
    controller->overlapsWindow = true;
    controller->refreshOverlapOpacity();
    EXPECT_EQ(controller->barView().opacity(), 0.35);
    controller->menuOpen = true;
    controller->refreshOverlapOpacity();
    EXPECT_EQ(controller->barView().opacity(), 1);

    controller->close(false, DockDiagnostics::Reason::configuration);
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_TRUE(controller->isClosed());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
