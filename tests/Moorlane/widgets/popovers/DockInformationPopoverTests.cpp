// The information popover's panel on the simulated desktop: its size from the content within
// the minimums, its place beside the tile on each edge inside the visible frame, the screens it
// chooses, the deferred refit, and its dismissal.
#include "Moorlane/widgets/popovers/DockInformationPopover.h"

#include "platform/ui/Host.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

platform::ScreenRecord screenAt(std::uint32_t id, Rect frame, Rect visible) {
    platform::ScreenRecord screen;
    screen.displayID = id;
    screen.frame = frame;
    screen.visibleFrame = visible;
    return screen;
}

class InformationPopoverTest : public ::testing::Test {
  protected:
    DockInformationPopover::Services services() {
        DockInformationPopover::Services made = DockInformationPopover::Services::system();
        made.screens = [this] { return screens; };
        made.mainScreenID = [this] { return mainID; };
        return made;
    }
    std::shared_ptr<DockInformationPopover> popoverOf(Size content) {
        return DockInformationPopover::make(
            ui::text("content").frame(content.width, content.height), services());
    }
    Rect frameOf(DockInformationPopover &popover) { return popover.panel().window().frame(); }

    SimulatedApplication app;
    // The left screen's visible frame leaves a 24-point menu bar and a 64-point dock band.
    std::vector<platform::ScreenRecord> screens{
        screenAt(1, {{0, 0}, {1440, 900}}, {{0, 64}, {1440, 812}}),
        screenAt(2, {{1440, 0}, {1000, 800}}, {{1440, 0}, {1000, 800}})};
    std::optional<std::uint32_t> mainID = 2;
};

TEST_F(InformationPopoverTest, TheContentSizeHasMinimumsAndTheVisibleFrameAsMaximum) {
    EXPECT_EQ(frameOf(*popoverOf({100, 50})).size, (Size{320, 180}));
    EXPECT_EQ(frameOf(*popoverOf({400, 260})).size, (Size{400, 260}));

    const auto tall = popoverOf({320, 2000});
    tall->willPresent({Uuid(), {{700, 10}, {48, 48}}, DockEdge::bottom});
    EXPECT_EQ(frameOf(*tall), (Rect{{564, 64}, {320, 812}}));
}

TEST_F(InformationPopoverTest, SitsOnTheDocksSideOfTheTileAndInsideTheVisibleFrame) {
    struct Case {
        const char *why;
        Rect tile;
        DockEdge edge;
        Point origin;
    };
    const Case cases[] = {
        {"bottom: above, centred", {{700, 10}, {48, 48}}, DockEdge::bottom, {564, 66}},
        {"top: below, centred", {{700, 820}, {48, 48}}, DockEdge::top, {564, 632}},
        {"left: right of it", {{10, 400}, {48, 48}}, DockEdge::left, {66, 334}},
        {"right: left of it", {{1380, 400}, {48, 48}}, DockEdge::right, {1052, 334}},
        {"a corner pushes it inside", {{1400, 850}, {40, 40}}, DockEdge::top, {1120, 662}},
        {"the left corner too", {{2, 10}, {48, 48}}, DockEdge::bottom, {0, 66}},
    };
    for (const Case &c : cases) {
        const auto popover = popoverOf({100, 100});
        popover->willPresent({Uuid(), c.tile, c.edge});
        EXPECT_EQ(frameOf(*popover), (Rect{c.origin, {320, 180}})) << c.why;
        ASSERT_TRUE(popover->anchor()) << c.why;
        EXPECT_EQ(popover->anchor()->screenRect, c.tile) << c.why;
    }
}

TEST_F(InformationPopoverTest, ChoosesTheFirstScreenTheTileTouchesElseTheMainOne) {
    const auto popover = popoverOf({100, 100});
    // On both screens: the first in the list (its visible frame starts at y 64).
    popover->willPresent({Uuid(), {{1420, 0}, {40, 40}}, DockEdge::bottom});
    EXPECT_EQ(frameOf(*popover).origin, (Point{1120, 64}));
    // On none: the main screen (the second), which holds the panel at its left edge.
    popover->willPresent({Uuid(), {{-500, -500}, {40, 40}}, DockEdge::bottom});
    EXPECT_EQ(frameOf(*popover).origin, (Point{1440, 0}));
    // No screen at all: 1,000 × 800 centred on the tile.
    screens.clear();
    popover->willPresent({Uuid(), {{-500, -500}, {40, 40}}, DockEdge::bottom});
    EXPECT_EQ(frameOf(*popover).origin, (Point{-640, -452}));
}

TEST_F(InformationPopoverTest, RefitsOnTheNextTurnAndOnlyOncePresented) {
    std::function<void()> signal;
    int rows = 1;
    auto popover = DockInformationPopover::make(
        [&](std::function<void()> onContentChange) {
            signal = onContentChange;
            return ui::component("rows", [&rows](ui::Context &) {
                return ui::text("rows").frame(320, 150.0 * rows);
            });
        },
        services());
    rows = 2;
    popover->host().host().invalidate();
    signal();
    app.time.runUntilIdle();
    EXPECT_EQ(frameOf(*popover), (Rect{{0, 0}, {320, 180}})); // not presented: nothing changes

    popover->willPresent({Uuid(), {{700, 10}, {48, 48}}, DockEdge::bottom});
    EXPECT_EQ(frameOf(*popover).size, (Size{320, 180}));
    signal();
    EXPECT_EQ(frameOf(*popover).size, (Size{320, 180})); // never inside the signal
    app.time.runUntilIdle();
    EXPECT_EQ(frameOf(*popover), (Rect{{564, 66}, {320, 300}}));

    // Grown without a signal: the host's rebuild tells the popover.
    rows = 3;
    popover->host().host().invalidate();
    app.time.runUntilIdle();
    EXPECT_EQ(frameOf(*popover), (Rect{{564, 66}, {320, 450}}));

    // The view holds the popover weakly.
    std::weak_ptr<DockInformationPopover> weak = popover;
    popover.reset();
    signal();
    app.time.runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(InformationPopoverTest, EveryDismissalCallsOnDismissOnceAndTheLabelIsDockInformation) {
    const auto popover = popoverOf({100, 100});
    EXPECT_EQ(popover->accessibilityLabel(), "Dock information");
    EXPECT_TRUE(popover->blocksHoverPreviews());
    EXPECT_FALSE(popover->staysOpenAcrossRebuilds());
    popover->didDismiss(PopoverDismissReason::escape); // without onDismiss: nothing
    int dismissed = 0;
    popover->onDismiss = [&dismissed] { ++dismissed; };
    for (const PopoverDismissReason reason :
         {PopoverDismissReason::clickOutside, PopoverDismissReason::escape,
          PopoverDismissReason::barChanged, PopoverDismissReason::dockClosed,
          PopoverDismissReason::replaced, PopoverDismissReason::programmatic}) {
        const int before = dismissed;
        popover->didDismiss(reason);
        EXPECT_EQ(dismissed, before + 1);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
