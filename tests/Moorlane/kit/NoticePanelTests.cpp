// The notice panel on the simulated desktop: a window above the docks that fades in and out on
// virtual time (at once with reduced motion), keeps its content's margin, reports the pointer,
// and the placement that keeps a frame inside a screen's visible area.
#include "Moorlane/kit/NoticePanel.h"
#include "platform/desktop/WindowServer.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(NoticePlacement, KeepsTheFrameFourPointsInsideTheArea) {
    const Rect area{{100, 50}, {600, 400}};
    struct Case {
        Rect frame;
        Rect clamped;
    } cases[] = {
        // Larger than the area: shrinks to it, less 4 points on each side.
        {{{0, 0}, {1000, 900}}, {{104, 54}, {592, 392}}},
        // Entirely left of it, entirely right of it.
        {{{-500, 100}, {50, 20}}, {{104, 100}, {50, 20}}},
        {{{900, 100}, {50, 20}}, {{646, 100}, {50, 20}}},
        // Inside: only rounded, halves away from zero.
        {{{200.5, 100.4}, {50, 20}}, {{201, 100}, {50, 20}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NoticePlacement::clamp(c.frame, area), c.clamped)
            << ::testing::Message() << c.frame.origin.x;
    }
    EXPECT_EQ(NoticePlacement::clamp({{-10.5, -20}, {5, 5}}, {{-400, -400}, {800, 800}}).origin,
              (Point{-11, -20}));
    // An area smaller than its insets: no width, placed at its inner left edge.
    EXPECT_EQ(NoticePlacement::clamp({{0, 0}, {50, 50}}, {{0, 0}, {6, 6}}), (Rect{{4, 4}, {0, 0}}));
}

struct NoticePanelTest : ::testing::Test {
    std::shared_ptr<NoticePanel> make(bool reduced = false) {
        NoticePanel::Services services = NoticePanel::Services::system();
        services.reducesMotion = [this] { return reducedMotion; };
        reducedMotion = reduced;
        return NoticePanel::make(std::string("edit bar"), {}, services);
    }
    SimulatedApplication app;
    bool reducedMotion = false;
};

TEST_F(NoticePanelTest, AWindowAboveTheDocksOnEverySpaceThatTakesNoActivation) {
    const auto panel = make();
    platform::Window &window = panel->window();
    EXPECT_EQ(window.level(), app.record->windowServer->dockWindowLevel() + 3);
    using Behavior = platform::CollectionBehavior;
    EXPECT_EQ(window.collectionBehavior(), Behavior::canJoinAllSpaces | Behavior::transient |
                                               Behavior::ignoresCycle |
                                               Behavior::fullScreenAuxiliary);
    EXPECT_FALSE(window.isOpaque());
    EXPECT_FALSE(window.hasShadow());
    EXPECT_FALSE(window.isMovable());
    EXPECT_TRUE(window.canBecomeKey());
    EXPECT_EQ(std::any_cast<std::string>(panel->host().content()), "edit bar");
    EXPECT_EQ(NoticePanel::constrainFrameRect({{-50, -50}, {10, 10}}),
              (Rect{{-50, -50}, {10, 10}}));
}

TEST_F(NoticePanelTest, FadesInAndOutOnVirtualTimeAndMovesWithoutFadingWhileShown) {
    const auto panel = make();
    platform::Window &window = panel->window();
    panel->present({{100, 100}, {200, 40}});
    EXPECT_EQ(window.frame(), (Rect{{84, 84}, {232, 72}}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.alpha(), 0);
    app.time.advance(0.25);
    EXPECT_EQ(window.alpha(), 1);
    EXPECT_EQ(panel->host().tracking(), (Rect{{16, 16}, {200, 40}}));

    // Shown already: moved, full opacity at once.
    panel->present({{300, 100}, {200, 40}});
    EXPECT_EQ(window.frame().origin, (Point{284, 84}));
    EXPECT_EQ(window.alpha(), 1);

    panel->dismiss();
    // A click during the fade passes through.
    EXPECT_TRUE(window.ignoresMouseEvents());
    EXPECT_TRUE(window.isVisible());
    app.time.advance(0.25);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.alpha(), 1);
    EXPECT_FALSE(window.ignoresMouseEvents());
    // Hidden: nothing to do.
    panel->dismiss();
    EXPECT_FALSE(window.ignoresMouseEvents());
}

TEST_F(NoticePanelTest, ReducedMotionShowsAndHidesAtOnce) {
    const auto panel = make(true);
    panel->present({{100, 100}, {200, 40}});
    EXPECT_TRUE(panel->window().isVisible());
    EXPECT_EQ(panel->window().alpha(), 1);
    panel->dismiss();
    EXPECT_FALSE(panel->window().isVisible());
}

TEST_F(NoticePanelTest, ReportsThePointerEnteringAndLeaving) {
    std::vector<std::string> calls;
    const auto panel = NoticePanel::make(0, [&](NoticePanel &shown) {
        calls.push_back("present");
        shown.window().orderFrontRegardless();
    });
    std::vector<bool> hovered;
    panel->host().onHover = [&](bool inside) { hovered.push_back(inside); };
    panel->present({{0, 0}, {10, 10}});
    panel->host().mouseEntered();
    panel->host().mouseExited();
    EXPECT_EQ(hovered, (std::vector<bool>{true, false}));
    EXPECT_EQ(calls, std::vector<std::string>{"present"});
    EXPECT_TRUE(NoticeHostingView::acceptsFirstMouse());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
