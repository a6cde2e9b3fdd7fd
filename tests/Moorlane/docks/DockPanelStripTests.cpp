// The panel's share of the tab strip, with the strip's real measuring: content, permanent depth
// and placement per edge, where the switcher goes at the end, the on-demand strip's grace, stale
// conceal fades, the short reveal that confirms a tab change, and where the strip's commands go.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tabs/TabCommand.h"
#include "core/model/TabError.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::PanelFixture;

// Checks first the static functions that work out strip placement, switcher position, content and
// depth from values alone, then controllers that a pass has laid out. An on-demand strip goes
// through separate states: revealed, in its grace after the pointer leaves, fading while still in
// the panel's frame, and finally out of the frame. Tests advance virtual time to stop in one of
// these states and interrupt it with a new entry, a pass, a tab change or a slide. The last test
// follows strip commands through the host's callbacks.
class PanelStrip : public PanelFixture {
  protected:
    // A second shared tab and the strip's visibility; the render context of the shown tab.
    DockTab withStrip(TabStripVisibility visibility, DockEdge edge = DockEdge::bottom) {
        // The context is taken last because it has to match the settings after the edge, tab and
        // visibility have changed. Nothing is laid out here; a test calls pass() when it needs a
        // controller.
        settings.updateDock(dockID, [&](DockConfig &config) { config.edge = edge; });
        const DockTab added = addSharedTab("Work");
        settings.tabStripVisibility = visibility;
        context = shownContext();
        return added;
    }
    // An on-demand strip, laid out with the pointer elsewhere.
    DockPanelController &onDemand() {
        // EXPECT is used because ASSERT needs a function that returns void. The overlay frame
        // exists even while the strip is concealed, so tests can compare the panel's frame with
        // it. The returned reference is good only until the controller is reset.
        withStrip(TabStripVisibility::onDemand);
        pass();
        EXPECT_TRUE(controller()->overlayStripFrame);
        EXPECT_TRUE(controller()->barView().stripConcealed());
        return *controller();
    }
};

TEST(PanelStripPlacement, TheStripLiesAlongTheBarOnEveryEdge) {
    const Rect bar{{100, 0}, {400, 60}};
    const Rect side{{0, 100}, {60, 400}};
    struct Case {
        DockEdge edge;
        Rect bar;
        Rect strip;
        DockBarView::TabStripPlacement expected;
    };
    // Each expected placement gives the start along the bar, the length and the depth. At the
    // bottom the start is 150 - 100 = 50. A side dock counts down from the bar's top at 100 + 400
    // = 500: the left strip's top is 380 + 120 = 500, so it starts at 0, and the right one's is
    // 200 + 120 = 320, so it starts at 180. There the length is the strip's height and the depth
    // its width.
    const std::vector<Case> cases{
        {DockEdge::bottom, bar, {{150, 60}, {120, 28}}, {50, 120, 28}},
        {DockEdge::top, bar, {{100, -28}, {400, 28}}, {0, 400, 28}},
        // The axis of a side dock runs from the bar's top down.
        {DockEdge::left, side, {{60, 380}, {90, 120}}, {0, 120, 90}},
        {DockEdge::right, side, {{-90, 200}, {90, 120}}, {180, 120, 90}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DockPanelController::tabStripPlacement(c.strip, c.bar, c.edge), c.expected)
            << static_cast<int>(c.edge);
        // Without a strip frame there is no placement, whatever the edge.
        EXPECT_FALSE(DockPanelController::tabStripPlacement(std::nullopt, c.bar, c.edge));
    }
}

TEST(PanelStripPlacement, AnEndPlacedSwitcherGoesBeforeATrashThatEndsTheDock) {
    const auto tile = [](DockItem item) {
        Tile made;
        made.source = Tile::Source::ofItem(std::move(item));
        return made;
    };
    const Tile app = tile(DockItem::app("/Applications/Mail.app"));
    const Tile trash = tile(DockItem::trash());
    // This tile does not come from a dock item, so it checks that a last tile of another source is
    // not taken for the trash.
    Tile running;
    running.source = Tile::Source::tabSelection();
    struct Case {
        std::vector<Tile> tiles;
        std::size_t expected;
    };
    // Only a trash in last place moves the switcher. App then trash gives 1, just before the
    // trash, and a lone trash gives 0. Trash then app gives 2, the plain end, because the trash
    // does not end the dock there.
    const std::vector<Case> cases{
        {{}, 0},      {{app}, 1},        {{app, trash}, 1},
        {{trash}, 0}, {{trash, app}, 2}, {{app, running}, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DockPanelController::switcherEndIndex(c.tiles), c.expected) << c.tiles.size();
    }
}

TEST_F(PanelStrip, ContentAndRoomFollowTheTabsTheVisibilityAndTheEdge) {
    const Rect area{{0, 0}, {1440, 870}};
    // One tab: no content, no strip, no room, no switcher.
    EXPECT_FALSE(DockPanelController::tabContent(dockID, settings));
    // The second shared tab is what brings a strip into being; with a single tab even the depth is
    // 0.
    EXPECT_EQ(DockPanelController::tabStripDepth(dockID, settings, area), 0);

    withStrip(TabStripVisibility::always, DockEdge::left);
    const auto content = DockPanelController::tabContent(dockID, settings);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->tabs, settings.sharedTabs.tabs);
    EXPECT_EQ(content->selectedTabID, settings.shownTab(dockID)->tabID);
    EXPECT_TRUE(content->shared);
    // With the strip set to always, what the strip shows is the whole tab content. The table below
    // has the case where the two differ.
    EXPECT_EQ(DockPanelController::tabStripContent(dockID, settings), content);
    // A side dock measures its column within 132 points.
    const double depth = DockPanelController::tabStripDepth(dockID, settings, area);
    // The depth is the gap, padding on both sides and the measured column. It must therefore
    // exceed gap plus padding, and by no more than 132.
    const auto sizes = DockTabsView::sizes();
    EXPECT_GT(depth, sizes.gap + 2 * sizes.padding);
    EXPECT_LE(depth, sizes.gap + 2 * sizes.padding + 132);
    pass();
    ASSERT_TRUE(controller()->tabStripFrame);
    // The static measure and the laid-out strip must agree, or the room kept beside the bar would
    // not fit the strip.
    EXPECT_EQ(controller()->tabStripFrame->width(), depth);
    const DockTabsView &strip = controller()->barView().tabsView();
    EXPECT_FALSE(strip.hidden);
    ASSERT_EQ(strip.tabButtons().size(), 2u);
    // Laid out in the bounds the bar gave it: the column spans the strip.
    EXPECT_GT(strip.bounds().width(), 8);
    EXPECT_EQ(strip.tabButtons()[1]->frame().width(), strip.bounds().width() - 8);

    struct Case {
        const char *row;
        DockEdge edge;
        TabStripVisibility visibility;
        bool mirrors;
        bool content;
        bool stripContent;
        bool depth;
    };
    // Content, strip content and depth fall away separately. A mirror has none of them. A strip
    // set to never still has tab content but nothing to show in a strip. Only a permanent strip on
    // a side edge has a depth; top, bottom and on-demand strips give 0.
    const std::vector<Case> cases{
        {"left, always", DockEdge::left, TabStripVisibility::always, false, true, true, true},
        {"right, always", DockEdge::right, TabStripVisibility::always, false, true, true, true},
        {"bottom, always", DockEdge::bottom, TabStripVisibility::always, false, true, true, false},
        {"top, always", DockEdge::top, TabStripVisibility::always, false, true, true, false},
        {"left, on demand", DockEdge::left, TabStripVisibility::onDemand, false, true, true, false},
        {"left, never", DockEdge::left, TabStripVisibility::never, false, true, false, false},
        {"a mirror", DockEdge::left, TabStripVisibility::always, true, false, false, false},
    };
    // The rows share one settings object, so each sets visibility, edge and mirroring anew and
    // nothing carries over from the row before.
    for (const Case &c : cases) {
        settings.tabStripVisibility = c.visibility;
        settings.updateDock(dockID, [&](DockConfig &config) {
            config.edge = c.edge;
            config.mirrorsSystemDock = c.mirrors ? std::optional<bool>(true) : std::nullopt;
        });
        EXPECT_EQ(DockPanelController::tabContent(dockID, settings).has_value(), c.content)
            << c.row;
        EXPECT_EQ(DockPanelController::tabStripContent(dockID, settings).has_value(),
                  c.stripContent)
            << c.row;
        EXPECT_EQ(DockPanelController::tabStripDepth(dockID, settings, area) > 0, c.depth) << c.row;
    }
    // An unknown dock gives no content and no depth rather than an error.
    EXPECT_FALSE(DockPanelController::tabContent(Uuid::random(), settings));
    EXPECT_EQ(DockPanelController::tabStripDepth(Uuid::random(), settings, area), 0);
}

TEST_F(PanelStrip, TheShownTabIsDrawnAsAPlateInTheRenderedPanel) {
    // Declared first so that it lives through the whole test, the rendering included.
    const platform::CairoDrawingInstalled drawing;
    withStrip(TabStripVisibility::always);
    pass();
    const auto &panel = controller()->panel();
    const auto &buttons = controller()->barView().tabsView().tabButtons();
    ASSERT_EQ(buttons.size(), 2u);
    const auto pixels = platform::Renderer::render(*panel);
    ASSERT_TRUE(pixels);
    const Rect frame = panel->frame();
    const double scale = panel->backingScale();
    // The alpha of the rendered pixel under a point a little inside the button's top left.
    const auto alphaIn = [&](const DockTabButton &button) {
        const Rect b = button.bounds();
        // The point goes from the button to the window and then to the screen, so that it can be
        // measured against the panel's frame.
        const Point inWindow = button.convertToView(Point{b.minX() + 3, b.maxY() - 3}, nullptr);
        const Point onScreen = panel->convertToScreen(inWindow);
        const int x = static_cast<int>((onScreen.x - frame.minX()) * scale);
        // Screen y grows upward while pixel rows count down from the top, so the row is measured
        // from the frame's upper edge. With the top at 100, a point at 90 and a scale of 2, the
        // row is 20.
        const int y = static_cast<int>((frame.maxY() - onScreen.y) * scale);
        return static_cast<int>(pixels->pixel(x, y)[3]);
    };
    EXPECT_GT(alphaIn(*buttons[0]), 200) << "the shown tab's plate";
    // Compared with the other button and not with a fixed value, since the panel may draw
    // something beneath a tab that is off.
    EXPECT_LT(alphaIn(*buttons[1]), alphaIn(*buttons[0])) << "no plate while off";
}

TEST_F(PanelStrip, BackWithinTheGraceTheStripStaysWithoutAFade) {
    DockPanelController &made = onDemand();
    made.pointerEntered();
    ASSERT_TRUE(made.isStripRevealed);
    app.time.advance(1);
    // Taken once the reveal has settled, so any later reveal or conceal would show as a changed
    // number.
    const std::uint64_t generation = made.stripGeneration;
    made.pointerExited();
    // 0.3 s is within the grace. The full second after coming back is longer than the grace, so a
    // conceal left waiting would have run by the last checks.
    app.time.advance(0.3);
    made.pointerEntered();
    app.time.advance(1);
    EXPECT_TRUE(made.isStripRevealed);
    EXPECT_TRUE(made.stripInFrame);
    EXPECT_FALSE(made.barView().stripConcealed());
    EXPECT_EQ(made.stripGeneration, generation) << "no conceal and no reveal happened";
}

TEST_F(PanelStrip, AConcealFadeThatEndsAfterANewRevealLeavesThePanelAlone) {
    DockPanelController &made = onDemand();
    // A copy, so the check after the fade compares with the frame as it was before any of this.
    const Rect strip = *made.overlayStripFrame;
    made.pointerEntered();
    made.pointerExited();
    // 0.5 s is past the grace but not past the fade. isStripRevealed drops when the fade begins,
    // while stripInFrame holds until it ends, so the panel stays large enough to draw the fading
    // strip.
    app.time.advance(0.5);
    ASSERT_FALSE(made.isStripRevealed);
    ASSERT_TRUE(made.stripInFrame) << "fading";
    // Back before the fade ends: revealed again, and the old fade's end changes nothing.
    made.pointerEntered();
    EXPECT_TRUE(made.isStripRevealed);
    // Long enough for the first fade's end to have come. Had it still counted, it would have taken
    // the strip out of the frame under the new reveal.
    app.time.advance(1);
    EXPECT_TRUE(made.stripInFrame);
    EXPECT_TRUE(made.panel()->frame().contains(strip));

    // A layout pass while a fade runs: the pass decides, the fade's end does not.
    made.pointerExited();
    app.time.advance(0.5);
    ASSERT_TRUE(made.stripInFrame);
    addSharedTab("Home");
    context = shownContext();
    pass();
    // The pass takes the strip out at once, without waiting for the fade.
    EXPECT_FALSE(made.stripInFrame);
    made.pointerEntered();
    ASSERT_TRUE(made.isStripRevealed);
    app.time.advance(1);
    EXPECT_TRUE(made.stripInFrame);
    // The frame is read again because the pass laid the strip out with one more tab.
    EXPECT_TRUE(made.panel()->frame().contains(*made.overlayStripFrame));
}

TEST_F(PanelStrip, ATabChangeShowsTheStripForItsTimeThenTheGrace) {
    DockPanelController &made = onDemand();
    made.confirmTabChange();
    EXPECT_TRUE(made.confirmsTabChange);
    EXPECT_TRUE(made.isStripRevealed);
    EXPECT_TRUE(made.panel()->frame().contains(*made.overlayStripFrame));
    app.time.advance(1.0);
    // A second change restarts the 1.5 seconds.
    made.confirmTabChange();
    // The second change came at 1.0 s, so the confirmation now ends at 2.5 s. It still holds at
    // 2.4 s, where the first one alone would have ended at 1.5 s, and it is over at 2.6 s.
    app.time.advance(1.4);
    EXPECT_TRUE(made.confirmsTabChange);
    app.time.advance(0.2);
    EXPECT_FALSE(made.confirmsTabChange);
    EXPECT_TRUE(made.isStripRevealed) << "the grace";
    // Another 0.5 s outlasts the grace that follows the confirmation; the second after that lets
    // the fade end and the strip leave the frame.
    app.time.advance(0.5);
    EXPECT_FALSE(made.isStripRevealed);
    app.time.advance(1);
    EXPECT_FALSE(made.stripInFrame);

    // Parked, nothing shows.
    made.setExpanded(false);
    pass(/*parks=*/true);
    ASSERT_TRUE(made.isParked);
    // A parked dock ignores the confirmation altogether: neither flag is set, and the strip does
    // not bring the dock out.
    made.confirmTabChange();
    EXPECT_FALSE(made.confirmsTabChange);
    EXPECT_FALSE(made.isStripRevealed);
}

TEST_F(PanelStrip, ASlideOutDropsARevealedStripAtOnce) {
    DockPanelController &made = onDemand();
    // Set on the field and not through a pass, so the dock is still out when the strip is
    // revealed.
    made.parks = true;
    // Revealed by a tab change, which keeps no hold on the dock.
    made.confirmTabChange();
    ASSERT_TRUE(made.isStripRevealed);
    // By 0.5 s the reveal's own fade is over, while the 1.5 s confirmation still holds the strip
    // out. A fade seen at the end could then only come from the slide-out.
    app.time.advance(0.5);
    ASSERT_FALSE(made.barView().tabsView().alphaFade());
    // Puts the bar where a finished slide leaves it and calls the end handler directly. No time
    // passes, so the checks below see only what the handler did itself.
    made.barView().slideTarget = 0;
    made.barView().slideProgress = 0;
    made.slideOutDidEnd();
    EXPECT_FALSE(made.isStripRevealed);
    EXPECT_FALSE(made.stripInFrame);
    EXPECT_TRUE(made.barView().stripConcealed());
    EXPECT_FALSE(made.barView().tabsView().alphaFade()) << "without a fade";
}

TEST_F(PanelStrip, DelayedStepsHoldTheControllerWeakly) {
    onDemand();
    // Leaves delayed work of two kinds behind, the end of the confirmation and the conceal after
    // an exit, before the controller is closed without a fade and dropped.
    controller()->confirmTabChange();
    controller()->pointerExited();
    const std::weak_ptr<DockPanelController> weak = controller();
    controller()->close(false, DockDiagnostics::Reason::configuration);
    controller().reset();
    // Expiring right at the reset shows that no waiting step owns the controller. The 3 s that
    // follow outlast both delays, so each step comes due with its controller gone.
    EXPECT_TRUE(weak.expired());
    // The confirmation's end and the conceal find nothing to do.
    app.time.advance(3);
    EXPECT_TRUE(weak.expired());
}

TEST_F(PanelStrip, TheStripsCommandsGoToTheManagerOrAreReported) {
    withStrip(TabStripVisibility::always);
    struct Calls {
        std::vector<std::string> log;
    } calls;
    bool refuses = false;
    std::exception_ptr stale;
    DockPanelHost made = host();
    // These callbacks capture the local flags by reference, so each row below can change the
    // answers without a new controller.
    made.refusesEditing = [&](const Uuid &) { return refuses; };
    made.requireCurrent = [&](const RenderContext &) { return stale; };
    made.reportTabRejection = [&](std::exception_ptr error, const Uuid &dock) {
        EXPECT_EQ(dock, dockID);
        // The report arrives as an exception pointer, so it is rethrown to read its kind. An error
        // of another type is not caught here and fails the test.
        try {
            std::rethrow_exception(error);
        } catch (const TabError &failure) {
            calls.log.push_back("report " + std::to_string(static_cast<int>(failure.kind())));
        }
    };
    made.showTab = [&](const Uuid &tab, const Uuid &dock, const RenderContext &rendered) {
        EXPECT_EQ(dock, dockID);
        // The suffix marks a selection whose context differs from the fixture's, which shows that
        // the context is handed on unchanged.
        calls.log.push_back("show " + tab.text() + (rendered == *context ? "" : " elsewhere"));
    };
    made.runTabCommand = [&](const TabCommand &command, const RenderContext &) {
        calls.log.push_back("run " + std::to_string(static_cast<int>(command.kind)));
    };
    const auto panel = std::make_shared<DockPanelController>(dockID, made);
    const Uuid tab = Uuid::random();
    RenderContext elsewhere = *context;
    elsewhere.dockID = Uuid::random();
    const auto kind = [](TabError::Kind k) { return std::to_string(static_cast<int>(k)); };
    const auto rename = std::to_string(static_cast<int>(TabCommand::Kind::rename));

    struct Case {
        const char *row;
        TabCommand command;
        const RenderContext *rendered;
        bool refuses;
        bool stale;
        std::vector<std::string> expected;
    };
    // Selecting goes through even when editing is refused and the content is stale. Other commands
    // are stopped in three ways: a refusal drops them without a report, another dock's context is
    // reported as staleContent, and an error from requireCurrent is reported as it came. Rows
    // point at the contexts above, which must therefore outlive the table.
    const std::vector<Case> cases{
        // A selection, whatever its context, is the manager's to judge (it also beeps).
        {"select", TabCommand::select(tab), &*context, false, false, {"show " + tab.text()}},
        {"select elsewhere",
         TabCommand::select(tab),
         &elsewhere,
         true,
         true,
         {"show " + tab.text() + " elsewhere"}},
        {"rename", TabCommand::rename("Mail"), &*context, false, false, {"run " + rename}},
        {"refused", TabCommand::rename("Mail"), &*context, true, false, {}},
        {"another dock's",
         TabCommand::rename("Mail"),
         &elsewhere,
         false,
         false,
         {"report " + kind(TabError::Kind::staleContent)}},
        {"stale",
         TabCommand::remove(),
         &*context,
         false,
         true,
         {"report " + kind(TabError::Kind::missingTab)}},
    };
    for (const Case &c : cases) {
        calls.log.clear();
        refuses = c.refuses;
        // A null pointer means the content is current; otherwise the host returns this error for
        // the controller to report.
        stale =
            c.stale ? std::make_exception_ptr(TabError::of(TabError::Kind::missingTab)) : nullptr;
        panel->performTabCommand(c.command, *c.rendered);
        EXPECT_EQ(calls.log, c.expected) << c.row;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
