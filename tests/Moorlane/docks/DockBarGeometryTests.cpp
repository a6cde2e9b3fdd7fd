// The bar view's own geometry inside a real panel: its arrangement and tile under a point, the
// tab switcher's position, the tab strip's fades on virtual time, and which view takes a click.
#include "Moorlane/docks/BarCoordinates.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/input/Event.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/docks/FixedTabStrip.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Tests that need the tab strip call withStrip() before pass(), so that the pass already sees the
// added tab and the visibility setting. showStrip() comes after the pass, because it works on the
// bar view that the controller then has.
class BarGeometryView : public testing::PanelFixture {
  protected:
    void withStrip() {
        strip_.emplace();
        addSharedTab("Work");
        settings.tabStripVisibility = TabStripVisibility::always;
        // Taken last, once the tab and the visibility are set, so that the context describes the
        // changed settings.
        context = shownContext();
    }
    DockBarView &bar() { return controller()->barView(); }
    // The strip view with one button, shown and laid out.
    platform::View &showStrip() {
        DockBarView &view = bar();
        // Without the strip's own tab buttons, so that only this one takes clicks.
        view.tabsView().clear();
        view.tabsView().hidden = false;
        auto button = std::make_shared<platform::View>();
        button->setFrame({{2, 2}, {40, 20}});
        view.tabsView().addSubview(button);
        // Runs after the strip is unhidden and has its button, so that the strip has a frame the
        // tests can measure and click in.
        view.applyLayout();
        // The local pointer ends here, so the returned reference is valid only while the strip
        // keeps the button as its subview.
        return *button;
    }
    // Empty until withStrip() fills it, then kept until the fixture ends.
    std::optional<testing::FixedTabStrip> strip_;
};

// The resting arrangement is kept as the reference: magnification has to change it, and a drag of
// the bar's own tile has to bring back exactly the same one.
TEST_F(BarGeometryView, TilesAreFoundWhereTheyAreDrawnAndAnOwnDragStopsTheMagnification) {
    pass();
    DockBarView &view = bar();
    const DockArrangement rest = view.arrangement();
    ASSERT_EQ(rest.rects.size(), tiles.size());
    for (std::size_t i = 0; i < rest.rects.size(); ++i) {
        // Arrangement rectangles have to go through viewRect() first, because tileIndex() takes
        // points of the view. Checking each centre shows that the two conversions agree.
        const Rect r = view.viewRect(rest.rects[i]);
        EXPECT_EQ(view.tileIndex({r.midX(), r.midY()}), static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(view.thickness(rest), view.metrics()->thickness());

    view.hoverCursor = rest.rects[1].center();
    // Passes the view's own values back with 96 as the magnified size, so that tiles, edge and
    // length stay as they were for the comparison with the resting arrangement.
    view.configure(view.tiles, view.edge(), *view.metrics(), 96, view.barLength(), view.tabStrip());
    view.magnifyProgress = 1;
    EXPECT_NE(view.arrangement(), rest);
    // The cursor and the full magnifyProgress stay set, so the dragged identity alone has to
    // suppress the magnification.
    view.draggedIdentity = tiles[0].identity();
    EXPECT_EQ(view.arrangement(), rest);

    // Slid out, nothing is under any point of the view.
    view.slideProgress = 0;
    const Rect b = view.bounds();
    // Samples the middle line at 0.5, 7.5, 14.5 and so on. The ASSERT stops at the first point
    // that still finds a tile.
    for (double x = 0.5; x < b.width(); x += 7) {
        ASSERT_EQ(view.tileIndex({x, b.height() / 2}), std::nullopt) << x;
    }
}

TEST_F(BarGeometryView, TheSwitcherPositionIsTheShownTabAmongTheDocksTabs) {
    // A bar without a controller has no position at all, rather than one with a count of zero.
    EXPECT_EQ(DockBarView().tabSwitcherPosition(), std::nullopt);
    withStrip();
    pass();
    const auto position = bar().tabSwitcherPosition();
    ASSERT_TRUE(position);
    EXPECT_EQ(position->count, static_cast<std::int64_t>(settings.sharedTabs.tabs.size()));
    // The index is resolved to a tab id and compared with the shown tab, so the test holds
    // whichever place that tab has in the list.
    EXPECT_EQ(settings.sharedTabs.tabs[static_cast<std::size_t>(position->index)].id,
              settings.shownTab(dockID)->tabID);
}

TEST_F(BarGeometryView, TheStripFadesForItsTimesAndCompletesOnVirtualTime) {
    withStrip();
    pass();
    DockBarView &view = bar();
    showStrip();
    ASSERT_TRUE(view.tabStrip());
    ASSERT_FALSE(view.stripConcealed());
    EXPECT_EQ(view.tabsView().alpha, 1);
    EXPECT_GT(view.tabsView().frame().width(), 0);

    struct Step {
        bool conceal;
        bool reduceMotion;
        double seconds;
    };
    // The steps alternate between concealing and showing, starting from a shown strip, because a
    // repeated value would start no fade. With reduceMotion, concealing takes 0.1 s instead of 0.2
    // s.
    const Step steps[] = {{true, false, 0.2}, {false, false, 0.15}, {true, true, 0.1}};
    for (const Step &step : steps) {
        view.reduceMotion = step.reduceMotion;
        int done = 0;
        view.setStripConcealed(step.conceal, true, [&] { ++done; });
        ASSERT_TRUE(view.tabsView().alphaFade());
        EXPECT_DOUBLE_EQ(view.tabsView().alphaFade()->seconds, step.seconds);
        EXPECT_EQ(view.tabsView().alphaFade()->to, step.conceal ? 0 : 1);
        EXPECT_EQ(done, 0);
        // Stops 0.01 s short of the end and then passes it by 0.01 s: a 0.2 s fade is checked at
        // 0.19 s and 0.21 s. The completion must not run early and must run just once.
        app.time.advance(step.seconds - 0.01);
        EXPECT_EQ(done, 0);
        app.time.advance(0.02);
        EXPECT_EQ(done, 1);
    }
    // The same value again completes at once, without a fade.
    int done = 0;
    // The last step left the strip concealed, so this asks for the state it already has.
    view.setStripConcealed(true, true, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(view.tabsView().alpha, 0);
}

TEST_F(BarGeometryView, TabButtonsTakeClicksOnlyWhileTheStripIsReallyThere) {
    withStrip();
    pass();
    DockBarView &view = bar();
    platform::View &button = showStrip();
    // In the strip's coordinates the centre is (22, 12) and the right edge is 42, which puts the
    // later point beside the button at (47, 12).
    const Rect f = button.frame();
    // The button's centre in the window's content coordinates, where the bar's superview is.
    const Point centre = view.tabsView().convertToView(Point{f.midX(), f.midY()}, nullptr);
    EXPECT_EQ(view.hitTest(centre), &button);
    // Beside the button but inside the strip: the bar.
    const Point beside = view.tabsView().convertToView(Point{f.maxX() + 5, f.midY()}, nullptr);
    EXPECT_EQ(view.hitTest(beside), &view);

    view.magnifyProgress = 0.5;
    // The test leaves the button in place and visible; a bar that is partly magnified takes the
    // click all the same.
    EXPECT_EQ(view.hitTest(centre), &view);
    // Back to 0 before concealing, so that the next check rests on the concealment alone.
    view.magnifyProgress = 0;
    // Without animation the change has to count at once, since no virtual time passes before the
    // hit test.
    view.setStripConcealed(true, false, nullptr);
    EXPECT_EQ(view.hitTest(centre), &view);
    view.setStripConcealed(false, false, nullptr);
    EXPECT_EQ(view.hitTest(centre), &button);
    EXPECT_TRUE(view.acceptsFirstMouse({}));
}

TEST_F(BarGeometryView, TheStripBackgroundIsRoundedToAtMostTenPoints) {
    withStrip();
    pass();
    DockBarView &view = bar();
    showStrip();
    view.updateBackground(DockAppearance::dark, 1, false);
    ASSERT_TRUE(view.stripBackground);
    view.applyLayout();
    const Rect strip = view.tabsView().frame();
    EXPECT_EQ(view.stripBackground->frame(), strip);
    const auto &effect = static_cast<const platform::EffectView &>(*view.stripBackground);
    // Half the shorter side limits the radius of a thin strip: a side of 16 gives 8, a side of 30
    // gives 10.
    EXPECT_EQ(effect.cornerRadius, std::min(10.0, std::min(strip.width(), strip.height()) / 2));
}

// Needs no panel or controller: a bare bar fills a 200 by 80 window, and the alpha rendered at a
// point tells whether the bar takes the pointer there.
TEST(BarPointerRegions, OnlyTheRegionsTakeThePointerAndNoneMeansTheWholeBar) {
    SimulatedApplication app;
    platform::CairoDrawingInstalled drawing;
    auto window = app.record->windows->makeWindow({});
    window->setFrame({{0, 0}, {200, 80}}, false);
    auto bar = std::make_shared<DockBarView>();
    window->setContentView(bar);
    bar->setFrame({{0, 0}, {200, 80}});
    bar->applyLayout();
    const auto alpha = [&](Point p) { return platform::Renderer::alphaAt(*window, p); };
    const double tint = DockBarView::pointerTint().alpha;
    // Without regions, everywhere.
    for (const Point p : {Point{0.5, 0.5}, Point{199.5, 79.5}, Point{100, 40}}) {
        // The tolerance is less than one step of an 8-bit alpha, which is 1/255 or about 0.0039.
        EXPECT_NEAR(alpha(p), tint, 0.003) << p.x << "," << p.y;
    }
    EXPECT_TRUE(bar->pointerCatch().hidden);

    // The first covers x 10 to 60 and y 0 to 20, the second x 40 to 140 and y 10 to 40, so they
    // overlap in x 40 to 60 and y 10 to 20.
    const std::vector<Rect> regions{{{10, 0}, {50, 20}}, {{40, 10}, {100, 30}}};
    bar->setPointerRegions(regions);
    EXPECT_FALSE(bar->pointerCatch().hidden);
    struct Probe {
        Point at;
        bool inside;
    };
    // Points a quarter of a point from an edge pin down the borders. (60.25, 5) is past the first
    // region and misses the second, which starts at y 10; (50, 15) lies in both.
    const Probe probes[] = {
        {{10.25, 0.25}, true},   {{9.75, 10}, false},   {{59.75, 19.75}, true},
        {{60.25, 5}, false},     {{30, 20.25}, false},  {{50, 15}, true},
        {{139.75, 39.75}, true}, {{140.25, 30}, false}, {{100, 40.25}, false},
    };
    for (const Probe &probe : probes) {
        // Overlapping regions are tinted once.
        EXPECT_NEAR(alpha(probe.at), probe.inside ? tint : 0, 0.003)
            << probe.at.x << "," << probe.at.y;
    }
    // The same regions again change nothing; none at all: the whole bar once more.
    const platform::BezierPath drawn =
        static_cast<const platform::ShapeLayer &>(*bar->pointerCatch().layer()).path;
    // The path was copied before this call, so it still holds the earlier shape for the
    // comparison.
    bar->setPointerRegions(regions);
    EXPECT_EQ(static_cast<const platform::ShapeLayer &>(*bar->pointerCatch().layer()).path, drawn);
    bar->setPointerRegions(std::nullopt);
    EXPECT_TRUE(bar->pointerCatch().hidden);
    // This point was outside both regions in the probes above.
    EXPECT_NEAR(alpha({100, 40.25}), tint, 0.003);
    EXPECT_EQ(bar->pointerCatch().hitTest({50, 15}), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
