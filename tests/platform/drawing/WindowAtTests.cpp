// The simulated window server's answer to "which window takes the pointer here", with real
// pixels: stacking by level and order-front, transparent pixels passed through, faint ones kept.
#include "platform/drawing/Renderer.h"

#include "platform/graphics/Canvas.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Fills one part of its bounds; the rest stays transparent.
class Region : public View {
  public:
    // The part is given in the view's own coordinates, so it moves along with the window's frame.
    Region(Rect part, Color color) : part_(part), color_(color) {}
    void draw(Canvas &canvas) override { canvas.fill(BezierPath::rect(part_), color_); }

  private:
    Rect part_;
    Color color_;
};

class WindowAtTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    WindowAtTest() : SimulatedRecord({.drawing = true}) {}

    // Builds a window in the order the tests rely on: frame, then content of the same size at
    // origin zero, then order-front last. Each call therefore puts the new window ahead of those
    // already on its level.
    std::shared_ptr<Window> window(std::int64_t level, Rect frame, Rect part,
                                   Color color = Color::black()) {
        auto made = platform->windows->makeWindow({.level = level});
        made->setFrame(frame, true);
        auto content = std::make_shared<Region>(part, color);
        content->setFrame({{0, 0}, frame.size});
        made->setContentView(content);
        made->orderFrontRegardless();
        return made;
    }
};

TEST_F(WindowAtTest, ThePointerGoesToTheFrontmostWindowDrawnThere) {
    // Scaled to 255, the alphas 0.02 and 0.01 are about 5 and 2.5: barely visible, yet above zero,
    // which is what makes these parts take the pointer.
    WindowSystem &windows = *platform->windows;
    // A bar whose active region is black at 0.02, the rest transparent; an edge guard at 0.01.
    const auto bar =
        window(21, {{100, 0}, {400, 80}}, {{0, 0}, {200, 80}}, Color::black().withAlpha(0.02));
    const auto guard =
        window(22, {{0, 0}, {1440, 4}}, {{0, 0}, {1440, 4}}, Color::black().withAlpha(0.01));
    const auto label = window(24, {{150, 60}, {40, 20}}, {{0, 0}, {40, 20}});
    struct Case {
        Point at;
        std::shared_ptr<Window> expected;
        const char *why;
    };
    // The bar spans x from 100 to 500 but paints only its first 200 points. So x = 120 lies 20
    // into the painted part, while x = 400 lies 300 in, where nothing is drawn.
    const Case cases[] = {
        {{120, 40}, bar, "the bar's faint active region"},
        {{400, 40}, nullptr, "the bar's transparent half: the desktop"},
        {{120, 2}, guard, "the edge guard above the bar"},
        {{160, 70}, label, "the label above both"},
        {{900, 500}, nullptr, "no window: the desktop"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(windows.windowAt(c.at), c.expected) << c.why;
    }
    // These steps build on each other: each takes one window out of the running by a different
    // means, and the pointer falls to whatever is drawn beneath.
    label->setIgnoresMouseEvents(true);
    EXPECT_EQ(windows.windowAt({160, 70}), bar);
    guard->orderOut();
    EXPECT_EQ(windows.windowAt({120, 2}), bar);
    // Here the view still paints its faint black; only the window's own alpha has gone to zero.
    bar->setAlpha(0);
    EXPECT_EQ(windows.windowAt({120, 40}), nullptr);
}

TEST_F(WindowAtTest, WindowsOfOneLevelFollowTheMostRecentOrderFront) {
    WindowSystem &windows = *platform->windows;
    const auto first = window(24, {{0, 0}, {100, 100}}, {{0, 0}, {100, 100}});
    const auto second = window(24, {{50, 0}, {100, 100}}, {{0, 0}, {100, 100}});
    // Made last and so ordered front last, yet it stays behind both others, because level counts
    // before recency.
    const auto lower = window(23, {{0, 0}, {200, 100}}, {{0, 0}, {200, 100}});
    // x = 75 lies in all three frames: 0 to 100, 50 to 150 and 0 to 200.
    EXPECT_EQ(windows.windowAt({75, 50}), second);
    EXPECT_EQ(windows.orderedWindows(),
              (std::vector<std::shared_ptr<Window>>{second, first, lower}));
    first->orderFrontRegardless();
    EXPECT_EQ(windows.windowAt({75, 50}), first);
    // x = 175 is past the second window's right edge at 150, which leaves the lower level.
    EXPECT_EQ(windows.windowAt({175, 50}), lower);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
