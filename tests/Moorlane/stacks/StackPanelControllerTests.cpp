// The stack panel's stand-in as a tile popover: what it answers the coordinator, and its window.
#include "Moorlane/stacks/StackPanelController.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(StackPanelPopover, KeepsHoverPreviewsAwayAndSurvivesRebuilds) {
    SimulatedApplication app;
    KeyFocusController keyFocus;
    StackPanelController panel(keyFocus, nullptr);
    EXPECT_TRUE(panel.blocksHoverPreviews());
    EXPECT_TRUE(panel.staysOpenAcrossRebuilds());
    // One window, made at first use and kept.
    platform::Window *window = &panel.panel().window();
    EXPECT_EQ(&panel.panel().window(), window);
    EXPECT_FALSE(window->isVisible());

    const PopoverAnchor anchor{.dockID = Uuid::random(), .screenRect = {{10, 0}, {48, 48}}};
    panel.willPresent(anchor);
    EXPECT_EQ(panel.anchor(), anchor);
    panel.didDismiss(PopoverDismissReason::escape);
    EXPECT_FALSE(panel.anchor());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
