// The panel's frame, pointer regions and queries, with real pixels: the frame forms for every
// edge and placement, which parts of the panel take the pointer (black at alpha 0.02) and which
// let it through to the desktop, the footprint, resting tile rectangles, key focus withdrawn,
// the floating move, and settings that must never give a frame that is not finite.
#include "Moorlane/docks/DockPanelController.h"
#include "platform/files/Files.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/docks/FixedTabStrip.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::PanelFixture;

// Compares the panel's window with the placement that the pass worked out, and checks pointer
// areas in more than one way: by asking the controller, by reading the drawn alpha and by asking
// which window lies at a point. A pass comes first, since frames, regions and tile rectangles are
// read from its result. Expanding, revealing, previewing a move and parking then change the
// window's frame, and the tests check what it returns to. The two constants here feed the last
// test, which puts unusable numbers into the inputs.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// All four numbers are tested, because one NaN in an origin or a size is enough to make the
// rectangle unusable.
bool finite(const Rect &rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
           std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
}

class PanelFrame : public PanelFixture {
  protected:
    // A second shared tab and a strip of the given visibility.
    void withStrip(TabStripVisibility visibility) {
        // Call this before pass(): it only prepares inputs. The strip object is created here and
        // not for every test, because others expect a dock without a strip, and the context is
        // needed for a strip to be laid out.
        strip_.emplace();
        addSharedTab("Work");
        settings.tabStripVisibility = visibility;
        context = shownContext();
    }
    // Converts from screen to panel coordinates first, since the renderer is asked about a point
    // in the window. The result runs from 0 to 1, unlike the bytes from 0 to 255 in the pixel
    // test.
    double alphaOnScreen(Point screenPoint) {
        const auto &panel = controller()->panel();
        return platform::Renderer::alphaAt(*panel, panel->convertFromScreen(screenPoint));
    }

    // Not read by name, but constructed before the test body runs. Members are destroyed in
    // reverse order, so the strip goes before the drawing does.
    platform::CairoDrawingInstalled drawing;
    std::optional<testing::FixedTabStrip> strip_;
};

// Four edges with three alignments, one floating position and one zone each make 20 rows. They
// share a controller, so each row also checks the move from the previous placement to the next.
TEST_F(PanelFrame, EveryEdgeAlignmentAndFreePlacementGivesItsFrameAndFootprint) {
    struct Case {
        DockEdge edge;
        DockAlignment alignment;
        std::optional<DockFloat> floating;
        std::optional<DockZone> zone;
    };
    std::vector<Case> cases;
    for (DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right}) {
        for (DockAlignment alignment :
             {DockAlignment::start, DockAlignment::center, DockAlignment::end}) {
            cases.push_back({edge, alignment, std::nullopt, std::nullopt});
        }
        cases.push_back({edge, DockAlignment::center, DockFloat(0.3, 0.6), std::nullopt});
        cases.push_back(
            {edge, DockAlignment::center, std::nullopt, DockZone(Rect{{0.1, 0.1}, {0.5, 0.3}})});
    }
    for (const Case &c : cases) {
        const ::testing::Message row = ::testing::Message()
                                       << static_cast<int>(c.edge) << "/"
                                       << static_cast<int>(c.alignment) << " floating "
                                       << c.floating.has_value() << " zone " << c.zone.has_value();
        settings.updateDock(dockID, [&](DockConfig &config) {
            // Every field is written in each row, including the empty ones, so a float or zone
            // from the row before does not carry over.
            config.edge = c.edge;
            config.alignment = c.alignment;
            config.floating = c.floating;
            config.zone = c.zone;
        });
        pass();
        const auto &made = controller();
        ASSERT_TRUE(made->placement()) << row;
        const DockPlacement &placed = *made->placement();
        EXPECT_TRUE(made->panel()->frame().matches(placed.windowFrame, 1e-9)) << row;
        EXPECT_TRUE(finite(made->panel()->frame())) << row;
        EXPECT_TRUE(made->panel()->frame().contains(made->barFrame)) << row;
        // A zone counts as floating just like a free position, and this decides the footprint
        // below.
        EXPECT_EQ(placed.isFloating, c.floating || c.zone) << row;
        const DockGeometry::Footprint footprint = made->footprint();
        EXPECT_EQ(footprint.edge, c.edge) << row;
        const bool across = c.edge == DockEdge::bottom || c.edge == DockEdge::top;
        // A free bar takes no depth from its edge, though the edge is still reported. A docked one
        // takes the window's height at the top or bottom and its width at the sides.
        EXPECT_EQ(footprint.depth, placed.isFloating ? 0
                                   : across          ? placed.windowFrame.height()
                                                     : placed.windowFrame.width())
            << row;
        // The bar's axis origin: from the panel's left, or down from its top.
        EXPECT_EQ(made->barView().axisOrigin,
                  across ? made->barFrame.minX() - placed.windowFrame.minX()
                         : placed.windowFrame.maxY() - made->barFrame.maxY())
            << row;

        // Expanded for magnification, when it has room to grow.
        made->setExpanded(true);
        // Without growth or extra depth expanding has nothing to do, so the larger frame is
        // checked only where the placement offers one.
        if (placed.growth > 0 || placed.extraDepth > 0) {
            EXPECT_TRUE(made->panel()->frame().matches(placed.expandedWindowFrame(c.edge), 1e-9))
                << row;
            // The expanded panel has no separate regions, which means that the whole of it takes
            // the pointer while tiles are magnified.
            EXPECT_FALSE(made->pointerRegions()) << row;
        }
        // Returns the window to its resting frame. It runs in rows without room too, where it must
        // leave the frame as it was, and the next row starts from there.
        made->magnificationDidEnd();
        EXPECT_TRUE(made->panel()->frame().matches(placed.windowFrame, 1e-9)) << row;
    }
}

TEST_F(PanelFrame, ExpandingWithoutRoomOrWhileParkedLeavesTheFrame) {
    // Turning magnification off removes the room to grow, so the request to expand is refused and
    // the flag stays false as well as the frame.
    settings.magnification = false;
    pass();
    const Rect before = controller()->panel()->frame();
    controller()->setExpanded(true);
    EXPECT_FALSE(controller()->isExpanded);
    EXPECT_EQ(controller()->panel()->frame(), before);

    // Magnification is on again, so this time parking alone is the reason for the refusal, and the
    // band keeps its depth of 2.
    settings.magnification = true;
    pass(/*parks=*/true);
    ASSERT_TRUE(controller()->isParked);
    controller()->setExpanded(true);
    EXPECT_FALSE(controller()->isExpanded);
    EXPECT_EQ(controller()->panel()->frame().height(), 2);
    // A parked dock has no regions: any pointer over its band is over the dock.
    EXPECT_FALSE(controller()->letsPointerThrough(controller()->panel()->frame().origin));
}

TEST_F(PanelFrame, WithoutRegionsTheWholePanelTakesThePointer) {
    pass();
    const auto &panel = controller()->panel();
    EXPECT_FALSE(controller()->pointerRegions());
    EXPECT_FALSE(controller()->barView().pointerRegions());
    const Rect frame = panel->frame();
    // Two opposite corners and the middle. The corner points lie one point inside, so they do not
    // fall on the frame's edge.
    for (const Point at :
         {Point{frame.minX() + 1, frame.minY() + 1}, Point{frame.midX(), frame.midY()},
          Point{frame.maxX() - 1, frame.maxY() - 1}}) {
        // The catcher's 0.02 at least; the bar's background draws over it.
        EXPECT_GE(alphaOnScreen(at), 0.015);
        EXPECT_EQ(app.record->windows->windowAt(at), panel);
    }
    // Hidden, faded out or ignoring the mouse, the panel never takes the pointer.
    const Point middle{frame.midX(), frame.midY()};
    panel->setIgnoresMouseEvents(true);
    // The panel is still visible and drawn here, so the flag alone hides it from the search. It is
    // cleared again before the panel is ordered out, to test each cause by itself.
    EXPECT_EQ(app.record->windows->windowAt(middle), nullptr);
    panel->setIgnoresMouseEvents(false);
    panel->orderOut();
    EXPECT_EQ(app.record->windows->windowAt(middle), nullptr);
}

// Follows one strip layout from the placement's regions to single points and then to each rendered
// pixel, so that the controller's answer and the drawing cannot drift apart unnoticed.
TEST_F(PanelFrame, APermanentStripTakesItsRegionsFromThePlacementAndTheRestLetsClicksThrough) {
    withStrip(TabStripVisibility::always);
    pass();
    const auto &made = controller();
    ASSERT_TRUE(made->tabStripFrame);
    const auto regions = made->pointerRegions();
    ASSERT_TRUE(regions);
    // The edge is given by hand and has to match the fixture's dock, which is at the bottom.
    EXPECT_EQ(*regions, made->placement()->restingPointerRegions(DockEdge::bottom));

    // Inside a region: the panel; beside the bar and strip: the desktop.
    const Point onBar{made->barFrame.midX(), made->barFrame.midY()};
    EXPECT_FALSE(made->letsPointerThrough(onBar));
    // An alpha of 0.02 is 5.1 of 255 and is stored as 5, which reads back as about 0.0196. The
    // limit of 0.015 leaves room for that rounding and still fails at 0.
    EXPECT_GE(alphaOnScreen(onBar), 0.015);
    EXPECT_EQ(app.record->windows->windowAt(onBar), made->panel());
    // Between the bar and the display edge is the dock's too.
    const Point belowBar{made->barFrame.midX(), made->barFrame.minY() - 1};
    EXPECT_FALSE(made->letsPointerThrough(belowBar));
    const auto through = testing::passThroughPoint(*made);
    // The point is searched for and may not exist, so the test stops here instead of dereferencing
    // an empty result.
    ASSERT_TRUE(through);
    // Has to be exactly 0 and not merely faint: an alpha as low as 0.02 is already enough for the
    // panel to take the pointer.
    EXPECT_EQ(alphaOnScreen(*through), 0);
    EXPECT_EQ(app.record->windows->windowAt(*through), nullptr);
    // Outside the panel nothing passes "through" it.
    EXPECT_FALSE(made->letsPointerThrough({made->panel()->frame().maxX() + 10, 5}));

    // The rendered pixels: the regions at 5/255 at least (the bar's background over them),
    // nothing elsewhere.
    const auto pixels = platform::Renderer::render(*made->panel());
    ASSERT_TRUE(pixels);
    const Rect frame = made->panel()->frame();
    const double scale = made->panel()->backingScale();
    int tinted = 0;
    int clear = 0;
    for (int y = 0; y < pixels->height; ++y) {
        for (int x = 0; x < pixels->width; ++x) {
            // Maps the middle of a pixel back to the screen. Image rows run down while screen y
            // runs up, hence the subtraction: at scale 2 pixel (0, 0) is 0.25 right of the left
            // edge and 0.25 below the top. Without the half, samples would lie on region borders.
            const Point at{frame.minX() + (x + 0.5) / scale, frame.maxY() - (y + 0.5) / scale};
            const int alpha = pixels->pixel(x, y)[3];
            // Asked first, so a pixel that lets the pointer through must be fully clear even if it
            // lies near the strip.
            if (made->letsPointerThrough(at)) {
                ++clear;
                ASSERT_EQ(alpha, 0) << x << "," << y;
            } else if (made->tabStripFrame->contains(at)) {
                // The strip's tab buttons draw over the region.
                ASSERT_GE(alpha, 4) << x << "," << y;
            } else {
                ++tinted;
                // A limit of 4 is one step below the expected 5, which allows for rounding. The
                // assertion ends the test at the first wrong pixel instead of reporting thousands.
                ASSERT_GE(alpha, 4) << x << "," << y;
            }
        }
    }
    // Both kinds of pixel must have occurred. Otherwise the loop could succeed without having
    // checked one of its branches.
    EXPECT_GT(tinted, 0);
    EXPECT_GT(clear, 0);
    const Path png = app.temp.path() / "panel.png";
    EXPECT_TRUE(platform::Renderer::writePng(*pixels, png, *app.record->files));
    EXPECT_TRUE(app.record->files->read(png, 1 << 24));
}

TEST_F(PanelFrame, AnOnDemandStripCountsAsPointerAreaOnlyWhileRevealed) {
    withStrip(TabStripVisibility::onDemand);
    pass();
    const auto &made = controller();
    // A strip view that shows its buttons fades; a hidden one would be dropped at once.
    made->barView().tabsView().hidden = false;
    // A strip on demand is kept as an overlay frame, and the frame for a permanent strip stays
    // empty.
    ASSERT_TRUE(made->overlayStripFrame);
    EXPECT_FALSE(made->tabStripFrame);
    EXPECT_FALSE(made->pointerRegions()) << "concealed and out of the frame";
    // A copy, because the strip is hidden and dropped from the window later and the test still
    // needs to know where it was.
    const Rect strip = *made->overlayStripFrame;
    const Point inStrip{strip.midX(), strip.midY()};

    made->pointerEntered();
    // The clock has not been advanced, so the reveal happens on entering, without a delay.
    ASSERT_TRUE(made->isStripRevealed);
    EXPECT_TRUE(made->panel()->frame().contains(strip));
    EXPECT_FALSE(made->letsPointerThrough(inStrip));
    EXPECT_FALSE(made->barView().stripConcealed());

    made->pointerExited();
    app.time.advance(0.4);
    EXPECT_TRUE(made->isStripRevealed) << "half a second's grace";
    // 0.4 and 0.2 make 0.6 seconds, just past the grace of half a second.
    app.time.advance(0.2);
    EXPECT_FALSE(made->isStripRevealed);
    EXPECT_TRUE(made->stripInFrame) << "still in the frame while it fades";
    // While it fades the strip is still drawn in the window but no longer counts as pointer area,
    // so a click there already reaches the desktop.
    EXPECT_TRUE(made->letsPointerThrough(inStrip));
    app.time.advance(1);
    EXPECT_FALSE(made->stripInFrame);
    // Only after the fade does the window shrink back. Shrinking at once would cut off the strip
    // while it is still visible.
    EXPECT_FALSE(made->panel()->frame().contains(strip));
}

// Checks positions at rest by a tile's identity, once for each edge, so that both directions of
// the axis are covered.
TEST_F(PanelFrame, RestingTileRectanglesRunAlongTheBarAndDownTheSides) {
    for (DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right}) {
        settings.updateDock(dockID, [&](DockConfig &config) { config.edge = edge; });
        pass();
        const auto &made = controller();
        const auto first = made->restingScreenRect(tiles[0].identity());
        const auto second = made->restingScreenRect(tiles[1].identity());
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(made->barFrame.contains(*first)) << static_cast<int>(edge);
        if (edge == DockEdge::bottom || edge == DockEdge::top) {
            // The tolerance allows neighbours to touch: the first tile may end exactly where the
            // second begins, and a rounding error must not fail that.
            EXPECT_LT(first->maxX(), second->minX() + 1e-9);
        } else {
            // The axis runs from the top down.
            EXPECT_GT(first->minY(), second->maxY() - 1e-9);
        }
        // An unknown identity gives no rectangle, so callers have to test the result before using
        // it.
        EXPECT_FALSE(made->restingScreenRect("not-a-tile"));
    }
}

TEST_F(PanelFrame, TheHoverLabelShowsBesideTheTileButLeavesAFlashedNoticeAlone) {
    pass();
    const auto &made = controller();
    const LabelWindow &label = made->label();
    made->flash("Could not open “Atlas”.");
    ASSERT_TRUE(label.isVisible());
    // An empty text is the request to hide the hover label. While a notice is flashing that
    // request is ignored, or moving the pointer off a tile would wipe the message.
    made->showLabel("", {});
    EXPECT_TRUE(label.isVisible()) << "a flashed notice stays";
    EXPECT_TRUE(made->flashing);

    const Rect tile{{10, 8}, {48, 48}};
    // A real label does replace the notice and ends the flashing, which is why the next empty text
    // hides the window. The rectangle is in panel coordinates; the expected place below adds the
    // panel's origin.
    made->showLabel("Atlas", tile);
    EXPECT_FALSE(made->flashing);
    EXPECT_EQ(made->labelText(), "Atlas");
    // Above the tile of a bottom dock, centred on it.
    const Rect onScreen{{made->panel()->frame().minX() + 10, made->panel()->frame().minY() + 8},
                        {48, 48}};
    const Rect shown = label.window()->frame();
    EXPECT_EQ(shown.minY(), onScreen.maxY() + LabelWindow::gap);
    EXPECT_NEAR(shown.midX(), onScreen.midX(), 0.5);
    made->showLabel("", {});
    EXPECT_FALSE(label.isVisible());

    // The label is already hidden, so this checks that it stays away although the text and tile
    // are the ones that showed it before.
    made->suppressesLabel = true;
    made->showLabel("Atlas", tile);
    EXPECT_FALSE(label.isVisible());
}

TEST_F(PanelFrame, KeyFocusIsWithdrawnFromTheKeyPanelWhenNoHolderIsLeft) {
    pass();
    const auto &made = controller();
    made->setAllowsKeyFocus(true);
    // Works only because key focus was allowed just before; a panel that may not become key would
    // make the assertion below fail.
    made->panel()->makeKey();
    ASSERT_TRUE(made->panel()->isKey());
    // Drops the event from the pass, so the indices below count only what withdrawing the focus
    // causes.
    events.clear();
    made->setAllowsKeyFocus(false);
    EXPECT_FALSE(made->panel()->isKey());
    EXPECT_TRUE(made->panel()->isVisible());
    EXPECT_EQ(made->panel()->firstResponder(), nullptr);
    // Giving up key status shows as two events, ordered out and ordered in again, both with focus
    // as their reason. The panel therefore ends up visible but no longer key.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0], (Event{Kind::panelVisibility, State::visible, State::hidden, Reason::focus,
                                dockID.text(), display}));
    EXPECT_EQ(events[1], (Event{Kind::panelVisibility, State::hidden, State::visible, Reason::focus,
                                dockID.text(), display}));
    // A panel that is not key is left alone.
    made->setAllowsKeyFocus(false);
    EXPECT_EQ(events.size(), 2U);
}

// Covers a preview, a refused commit, an accepted one, one after shutdown and a docked bar, with
// the number of edits telling them apart.
TEST_F(PanelFrame, AFloatingMovePreviewsTheWindowAndCommitsOnlyAtTheEnd) {
    settings.updateDock(dockID, [](DockConfig &config) { config.floating = DockFloat(0.5, 0.5); });
    pass();
    const auto &made = controller();
    // Copied before the moves, since baseFrame belongs to the controller and the refusal is
    // checked against the old value.
    const Rect stored = made->baseFrame;
    // Moves the window alone: y grows upwards on the screen, so -20 lowers it by 20, and the
    // configuration is not edited.
    made->previewFloatingMove({30, -20});
    EXPECT_EQ(made->panel()->frame().origin, (Point{stored.minX() + 30, stored.minY() - 20}));
    EXPECT_EQ(edits, 0);

    refuseEdits = true;
    made->finishFloatingMove({30, -20});
    // A refused edit still counts as an attempt. The window had been moved by the preview, so it
    // must be put back to the stored frame.
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(made->panel()->frame(), stored) << "refused: back where it was";

    refuseEdits = false;
    const DockFloat before = *dock().floating;
    made->finishFloatingMove({100, 0});
    EXPECT_EQ(edits, 2);
    EXPECT_GT(dock().floating->x(), before.x());

    shutDown = true;
    made->finishFloatingMove({100, 0});
    // After shutdown the edit is not even attempted, so the count stays at 2, unlike a refusal,
    // which raises it.
    EXPECT_EQ(edits, 2);

    // A docked bar does not move.
    shutDown = false;
    settings.updateDock(dockID, [](DockConfig &config) { config.floating.reset(); });
    pass();
    const Rect docked = made->panel()->frame();
    // Without a floating position both calls must do nothing: the frame stays where it is and no
    // edit is made.
    made->previewFloatingMove({30, 30});
    made->finishFloatingMove({30, 30});
    EXPECT_EQ(made->panel()->frame(), docked);
    EXPECT_EQ(edits, 2);
}

TEST_F(PanelFrame, SettingsOutsideTheirRangesNeverGiveAFrameThatIsNotFinite) {
    const std::function<void()> breakages[] = {
        [&] { settings.iconSize = nan; },
        [&] { settings.iconSize = inf; },
        [&] { settings.iconSize = -40; },
        [&] { settings.edgeMargin = nan; },
        [&] { settings.magnifiedSize = inf; },
        [&] { settings.autohideHideDelay = nan; },
        [&] { settings.autohideDelay = -1; },
        [&] { settings.updateDock(dockID, [](DockConfig &c) { c.floating = DockFloat(9, -9); }); },
        [&] {
            // A zone without width or height leaves no room for an icon, and dividing by its size
            // would give a number that is not finite.
            settings.updateDock(dockID, [](DockConfig &c) {
                c.zone = DockZone(Rect{{0.5, 0.5}, {0, 0}});
            });
        },
        [&] { settings.updateDock(dockID, [](DockConfig &c) { c.displayUUID = "gone"; }); },
        [&] { screen.visibleFrame = {}; },
        [&] {
            // Just the width is NaN here, while the screen's visible frame keeps its sound values.
            screen.frame = {{0, 0}, {nan, 900}};
        },
        [&] { controller()->edgeGuardDepth = nan; },
        [&] { controller()->edgeGuardDepth = inf; },
    };
    // Copies of the good inputs, put back before each breakage so that a failure belongs to one
    // bad value and not to several together.
    const platform::ScreenRecord sound = screen;
    const DockSettings soundSettings = settings;
    int row = 0;
    for (const auto &breakage : breakages) {
        screen = sound;
        settings = soundSettings;
        // The guard is held by the controller and not by the settings or the screen, so restoring
        // those two does not reset it.
        controller()->edgeGuardDepth = 0;
        breakage();
        // Shown and parked docks get their frames in different ways, so every breakage goes
        // through both.
        for (bool parks : {false, true}) {
            pass(parks);
            // Expanding and ending the magnification set the frame again, and each could bring a
            // bad number in after the pass gave a finite one.
            controller()->setExpanded(true);
            EXPECT_TRUE(finite(controller()->panel()->frame()))
                << ::testing::Message() << "row " << row << " parks " << parks;
            controller()->magnificationDidEnd();
            EXPECT_TRUE(finite(controller()->panel()->frame()))
                << ::testing::Message() << "row " << row << " parks " << parks;
        }
        // Counts from zero in the order of the list above, so row 0 in a failure message is the
        // NaN icon size.
        ++row;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
