// A bar following the simulated pointer on virtual time, tick by tick: the frame clock runs while
// the pointer is over the bar or something moves and pauses after; magnification and the slide
// follow the animation rule; the watchdog steps a bar whose frames stall; the hover decision
// sets the wanted label, tells the bar observers and pushes the resize cursor over separators.
// Uptime runs apart from media time, so code that mixed them would step wrongly. Checks fall
// half a frame between ticks, so that no tick lands on a boundary.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/TileLayers.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/input/Cursors.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedCursors.h"
#include "platform/windows/DisplayLink.h"
#include "platform/windows/Layer.h"
#include "tests/Moorlane/docks/FixedTabStrip.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/platform/drawing/PixelTesting.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::CursorKind;
using testing::PanelFixture;

constexpr double frame = 1.0 / 60;

struct RecordingObserver final : BarObserver {
    std::vector<BarInteraction> moves;
    std::vector<Uuid> ended;
    void pointerMoved(const BarInteraction &interaction) override { moves.push_back(interaction); }
    void hoverEnded(const Uuid &dock) override { ended.push_back(dock); }
};

class BarMotion : public PanelFixture {
  public:
    using PanelFixture::dockID;
    using PanelFixture::settings;

    void SetUp() override {
        PanelFixture::SetUp();
        // Media time and uptime apart: the bar must step on media time only.
        app.time.setUptimeOffset(5000);
        // Two applications, a separator, two applications.
        Tile separator;
        separator.source = Tile::Source::ofItem(DockItem::separator());
        separator.slot = TileSlot::separator;
        tiles.insert(tiles.begin() + 2, separator);
    }

    // The controller, with the recording observer among the manager's bar observers.
    DockPanelController &panel() {
        if (!panel_) {
            DockPanelHost observed = host();
            observed.observers = [this] { return std::vector<BarObserver *>{&observer}; };
            panel_ = std::make_shared<DockPanelController>(dockID, observed);
        }
        return *panel_;
    }
    DockBarView &bar() { return panel().barView(); }
    void layOut(bool parks = false) { panel().update(screen, dock(), tiles, settings, parks); }
    // The middle of tile `index` at rest, on the screen.
    Point tileCentre(std::size_t index) {
        const auto rect = panel().restingScreenRect(bar().tiles.at(index).identity());
        EXPECT_TRUE(rect);
        return rect ? Point{rect->midX(), rect->midY()} : Point{};
    }
    // A point of the bar's own rectangle at rest, `beyond` points past its far end.
    Point pastTheEnd(double beyond) {
        const DockArrangement arranged = bar().arrangement();
        const Rect inView = bar().viewRect({.start = arranged.barStart,
                                            .length = arranged.barLength,
                                            .depth = 0,
                                            .thickness = bar().metrics()->thickness()});
        const Point corner = panel().panel()->convertToScreen({inView.maxX(), inView.midY()});
        return {corner.x + beyond, corner.y};
    }
    bool linkRuns() {
        const platform::DisplayLink *link = bar().displayLink();
        return link != nullptr && !link->paused();
    }
    const platform::sim::SimulatedCursors &cursors() const {
        return dynamic_cast<const platform::sim::SimulatedCursors &>(*app.record->cursors);
    }
    void frames(double count) { app.time.advance(count * frame); }

    RecordingObserver observer;
    platform::sim::Input input{*app.record, *app.desktop};
    std::shared_ptr<DockPanelController> panel_;
};

// One fixture per row of a table.
struct BarMotionProbe final : BarMotion {
    void TestBody() override {}
};

TEST_F(BarMotion, TheClockRunsWhileThePointerHoversAndPausesOnceTheCollapseSettles) {
    layOut();
    EXPECT_EQ(bar().displayLink(), nullptr) << "made on first use";
    input.moveTo(tileCentre(1));
    EXPECT_TRUE(bar().followsPointer);
    EXPECT_TRUE(linkRuns());
    EXPECT_TRUE(bar().watchdogRunning());
    EXPECT_EQ(bar().magnifyTarget, 1);
    EXPECT_TRUE(panel().isExpanded);
    EXPECT_TRUE(panel().pointerInside);
    frames(0.5);
    EXPECT_EQ(bar().magnifyProgress, 0) << "nothing moves before the first tick";

    // Tick by tick: 1/60 s on the first tick, τ 0.015 rising; settled after five frames.
    frames(1);
    EXPECT_NEAR(bar().magnifyProgress, 0.6708070121920944, 1e-9);
    frames(3);
    EXPECT_LT(bar().magnifyProgress, 1);
    frames(1);
    EXPECT_EQ(bar().magnifyProgress, 1);
    // Settled but hovered: the clock goes on polling the pointer; the watchdog ends.
    frames(18);
    EXPECT_TRUE(linkRuns());
    EXPECT_FALSE(bar().watchdogRunning());

    // Away from the dock: the collapse falls with τ 0.03 and settles after ten frames.
    input.moveTo({screen.frame.midX(), 600});
    EXPECT_FALSE(bar().followsPointer);
    EXPECT_FALSE(panel().pointerInside);
    EXPECT_EQ(observer.ended, std::vector<Uuid>{dockID});
    EXPECT_EQ(bar().magnifyTarget, 0);
    EXPECT_TRUE(bar().hoverCursor) << "the tiles collapse around the last position";
    frames(1);
    EXPECT_NEAR(bar().magnifyProgress, 0.5737534207374327, 1e-7);
    frames(8);
    EXPECT_GT(bar().magnifyProgress, 0);
    EXPECT_TRUE(panel().isExpanded);
    frames(1);
    EXPECT_EQ(bar().magnifyProgress, 0);
    EXPECT_FALSE(bar().hoverCursor);
    EXPECT_FALSE(panel().isExpanded) << "the panel shrinks back once magnification ended";
    EXPECT_FALSE(linkRuns());
    EXPECT_FALSE(app.record->displayLinks->ticking());
    frames(12);
    EXPECT_FALSE(bar().watchdogRunning());

    // Back over the bar: the same link resumes.
    const platform::DisplayLink *link = bar().displayLink();
    input.moveTo(tileCentre(0));
    EXPECT_EQ(bar().displayLink(), link);
    EXPECT_TRUE(linkRuns());
}

TEST_F(BarMotion, TheSlideFollowsItsTargetAndEndsInTheControllersPark) {
    layOut(/*parks=*/true);
    input.moveTo({screen.frame.midX(), 1});
    app.time.advance(panel().revealDelay - frame / 2);
    EXPECT_EQ(bar().slideTarget, 0);
    // Revealed after the delay; the frames step it in with τ 0.033, eleven of them.
    frames(1);
    ASSERT_FALSE(panel().isParked);
    EXPECT_EQ(bar().slideTarget, 1);
    EXPECT_NEAR(bar().slideProgress, 0.39652490388284045, 1e-7);
    frames(9);
    EXPECT_LT(bar().slideProgress, 1);
    frames(1);
    EXPECT_EQ(bar().slideProgress, 1);

    // Away: after the hide delay the slide out takes 24 frames with τ 0.07, then the dock parks.
    input.moveTo({screen.frame.midX(), 600});
    app.time.advance(settings.autohideHideDelay + frame / 2);
    ASSERT_EQ(bar().slideTarget, 0);
    EXPECT_EQ(bar().slideProgress, 1);
    frames(1);
    EXPECT_NEAR(bar().slideProgress, 0.788127627745311, 1e-7);
    frames(22);
    EXPECT_GT(bar().slideProgress, 0);
    EXPECT_FALSE(panel().isParked);
    frames(1);
    EXPECT_EQ(bar().slideProgress, 0);
    EXPECT_TRUE(panel().isParked);
    EXPECT_FALSE(linkRuns());
}

TEST_F(BarMotion, WithoutFramesTheWatchdogStepsByTheTimeSinceTheLastStep) {
    // A platform whose frames never come: only the watchdog moves the slide in.
    app.record->displayLinks.reset();
    layOut(/*parks=*/true);
    panel().hold("test");
    ASSERT_EQ(bar().slideTarget, 1);
    ASSERT_TRUE(bar().watchdogRunning());
    app.time.advance(0.05);
    EXPECT_EQ(bar().slideProgress, 0);
    // At 0.1 s one step of 0.1 s: 1 − e^(−0.1/0.033).
    app.time.advance(0.06);
    EXPECT_NEAR(bar().slideProgress, 0.9516990007582699, 1e-9);
    app.time.advance(0.1);
    EXPECT_EQ(bar().slideProgress, 1) << "0.0023 short snaps to the target";
    app.time.advance(0.1);
    EXPECT_FALSE(bar().watchdogRunning()) << "settled: the watchdog ends itself";
}

TEST_F(BarMotion, AStallOfTheFrameClockIsCaughtUpInStepsOfAtMostTwoTenths) {
    layOut();
    bar().slideTarget = 0;
    bar().startAnimating();
    // Frames stop coming (the display slept): the watchdog steps once more than 0.09 s passed.
    bar().displayLink()->pause();
    app.time.advance(0.11);
    EXPECT_NEAR(bar().slideProgress, 0.23965103644177585, 1e-9);
    // A stall longer than 0.2 s is stepped by 0.2 s only: e^(−0.2/0.07) more.
    bar().lastStep -= 0.5;
    app.time.advance(0.1);
    EXPECT_NEAR(bar().slideProgress, 0.0137637867330504, 1e-9);
}

TEST_F(BarMotion, WithReduceMotionEachStepJumpsToTheTargets) {
    reduceMotion = true;
    layOut(/*parks=*/true);
    input.moveTo({tileCentre(0).x, 1});
    app.time.advance(panel().revealDelay + frame / 2);
    ASSERT_EQ(bar().slideTarget, 1);
    EXPECT_EQ(bar().slideProgress, 1);
    input.moveTo(tileCentre(1));
    ASSERT_EQ(bar().magnifyTarget, 1);
    frames(1);
    EXPECT_EQ(bar().magnifyProgress, 1);
}

TEST_F(BarMotion, TheHoverDecisionForEachPlaceOfThePointer) {
    struct Case {
        const char *what;
        // Tile index, or nothing: a point past the bar's end by `beyond`.
        std::optional<std::size_t> tile;
        double beyond;
        bool magnifies;
        bool inside;
        bool label;
        std::optional<CursorKind> cursor;
        std::function<void(BarMotion &)> before{};
        std::function<void(BarMotion &)> after{};
    };
    const auto noMagnification = [](BarMotion &t) { t.settings.magnification = false; };
    const std::vector<Case> cases{
        {"over an application", 1, 0, true, true, true, std::nullopt},
        {"over a separator", 2, 0, true, true, false, CursorKind::resizeUpDown},
        {"3 points past the bar's end", std::nullopt, 3, false, false, false, std::nullopt},
        {"1 point past the bar's end", std::nullopt, 1, true, true, false, std::nullopt},
        {"magnification off, over a separator", 2, 0, false, true, false, CursorKind::resizeUpDown,
         noMagnification},
        {"magnification off, over an application", 0, 0, false, true, true, std::nullopt,
         noMagnification},
        {"edit mode",
         1,
         0,
         false,
         true,
         true,
         std::nullopt,
         {},
         [](BarMotion &t) { t.bar().isEditing = true; }},
        {"a popover open",
         1,
         0,
         false,
         true,
         false,
         std::nullopt,
         {},
         [](BarMotion &t) { t.bar().popoverOpen = true; }},
        {"labels off",
         1,
         0,
         true,
         true,
         false,
         std::nullopt,
         {},
         [](BarMotion &t) { t.bar().showLabels = false; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BarMotionProbe t;
        t.SetUp();
        if (c.before) {
            c.before(t);
        }
        t.layOut();
        if (c.after) {
            c.after(t);
        }
        const Point at = c.tile ? t.tileCentre(*c.tile) : t.pastTheEnd(c.beyond);
        t.bar().pointerMoved(at);
        EXPECT_TRUE(t.panel().pointerInside);
        EXPECT_EQ(t.bar().magnifyTarget, c.magnifies ? 1 : 0);
        EXPECT_EQ(t.bar().hoverScreenPoint.has_value(), c.inside);
        EXPECT_EQ(t.bar().labelIdentity.has_value(), c.label);
        if (c.label && c.tile) {
            EXPECT_EQ(*t.bar().labelIdentity, t.bar().tiles[*c.tile].identity());
        }
        EXPECT_EQ(t.cursors().current(), c.cursor.value_or(CursorKind::arrow));
        // Observers hear every move, on a tile or not.
        ASSERT_EQ(t.observer.moves.size(), 1U);
        const BarInteraction &heard = t.observer.moves[0];
        EXPECT_EQ(heard.dockID, t.dockID);
        EXPECT_EQ(heard.edge, DockEdge::bottom);
        EXPECT_FALSE(heard.event);
        if (c.tile) {
            ASSERT_TRUE(heard.tile);
            EXPECT_EQ(heard.tile->identity(), t.bar().tiles[*c.tile].identity());
            EXPECT_TRUE(heard.screenRect.contains(at));
        } else {
            EXPECT_FALSE(heard.tile);
            EXPECT_EQ(heard.screenRect, Rect{});
        }
    }
}

TEST_F(BarMotion, TheResizeCursorIsPushedOverASeparatorAndPoppedOffIt) {
    settings.updateDock(dockID, [](DockConfig &config) { config.edge = DockEdge::left; });
    layOut();
    const Point separator = tileCentre(2);
    input.moveTo(separator);
    EXPECT_EQ(cursors().stack(),
              (std::vector<CursorKind>{CursorKind::arrow, CursorKind::resizeLeftRight}));
    // Moving along the separator pushes nothing more.
    input.moveTo({separator.x + 1, separator.y});
    EXPECT_EQ(cursors().stack().size(), 2U);
    input.moveTo(tileCentre(3));
    EXPECT_EQ(cursors().stack(), std::vector<CursorKind>{CursorKind::arrow});
    // Leaving the bar from a separator gives the shape back too.
    input.moveTo(separator);
    input.moveTo({700, separator.y});
    EXPECT_EQ(cursors().stack(), std::vector<CursorKind>{CursorKind::arrow});
    std::vector<std::string> calls;
    for (const auto &call : app.desktop->log().calls("cursors")) {
        calls.push_back(call.name);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"push", "pop", "push", "pop"}));
}

TEST_F(BarMotion, PollingHandlesEachNewPointOnceAndStopsWhileAButtonIsPressed) {
    // Unmagnified, so that the tiles stay where they rest.
    settings.magnification = false;
    layOut();
    input.moveTo(tileCentre(0));
    frames(1.5);
    const std::size_t afterEntering = observer.moves.size();
    ASSERT_GE(afterEntering, 1U);
    // The pointer stands still: the polling ticks handle nothing.
    frames(5);
    EXPECT_EQ(observer.moves.size(), afterEntering);
    // Moved without an event reaching the bar: the next tick handles it, once.
    movePointer(tileCentre(1));
    frames(1);
    ASSERT_EQ(observer.moves.size(), afterEntering + 1);
    EXPECT_EQ(observer.moves.back().tile->identity(), bar().tiles[1].identity());
    frames(3);
    EXPECT_EQ(observer.moves.size(), afterEntering + 1);

    // A pressed button stops the polling until the pointer moves again.
    input.down();
    frames(1);
    EXPECT_FALSE(bar().followsPointer);
    input.up();
    movePointer(tileCentre(0));
    frames(2);
    EXPECT_EQ(observer.moves.back().tile->identity(), bar().tiles[1].identity());
    input.moveTo(tileCentre(3));
    EXPECT_TRUE(bar().followsPointer);
    EXPECT_EQ(observer.moves.back().tile->identity(), bar().tiles[3].identity());
}

TEST_F(BarMotion, TheTabStripKeepsThePanelRestingAndAPartThatLetsThePointerThroughEndsTheHover) {
    const testing::FixedTabStrip strip;
    addSharedTab("Work");
    settings.tabStripVisibility = TabStripVisibility::always;
    context = shownContext();
    layOut();
    ASSERT_TRUE(panel().tabStripFrame);
    const Rect tabs = *panel().tabStripFrame;
    bar().pointerMoved({tabs.midX(), tabs.midY()});
    EXPECT_TRUE(panel().pointerInside);
    EXPECT_FALSE(panel().isExpanded) << "no room is made for magnification over the strip";
    EXPECT_EQ(bar().magnifyTarget, 0);
    EXPECT_FALSE(bar().hoverScreenPoint);

    const std::optional<Point> through = testing::passThroughPoint(panel());
    ASSERT_TRUE(through);
    bar().pointerMoved(*through);
    EXPECT_FALSE(panel().pointerInside);
    EXPECT_EQ(observer.ended, std::vector<Uuid>{dockID});
    EXPECT_EQ(observer.moves.size(), 1U) << "a move through the panel reaches no observer";

    bar().pointerMoved(tileCentre(0));
    EXPECT_TRUE(panel().isExpanded);
    EXPECT_EQ(bar().magnifyTarget, 1);
}

TEST_F(BarMotion, TheHoveredTilesNameShowsBesideTheDockUntilTheHoverEnds) {
    layOut();
    input.moveTo(tileCentre(1));
    EXPECT_TRUE(panel().label().isVisible());
    EXPECT_EQ(panel().labelText(), "App 1");
    input.moveTo(tileCentre(2));
    EXPECT_FALSE(panel().label().isVisible()) << "a separator has no name to show";
    input.moveTo(tileCentre(3));
    EXPECT_EQ(panel().labelText(), "App 2");
    input.moveTo({screen.frame.midX(), 600});
    EXPECT_FALSE(panel().label().isVisible());
}

TEST_F(BarMotion, AnIconIsDrawnOnceAtTheLargestSizeItReachesWhileMagnifying) {
    struct Case {
        double magnified;
        bool caption;
        int lines;
        // At rest (a face of 48 points), magnifying (a face of 60), and magnifying at a face
        // whose pixels the resting bitmap already covers (40).
        std::int64_t rest;
        std::int64_t magnifying;
    };
    const Case cases[] = {
        {64, false, 1, 96, 128},  // 2 × 64
        {64, true, 1, 96, 120},   // 74 % of 2 × 64 is 95, below the face's own 120
        {96, false, 1, 96, 192},  // 2 × 96
        {128, true, 1, 96, 190},  // 74 % of 2 × 128 = 189.44, rounded up
        {128, true, 2, 96, 159},  // 62 % of 2 × 128 = 158.72, rounded up
        {256, false, 2, 96, 512}, // without a caption the line count plays no part
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.magnified);
        settings.magnifiedSize = c.magnified;
        layOut();
        ASSERT_EQ(bar().magnifiedSize(), c.magnified);
        TileLayers &layers = *bar().tileLayers().at(bar().tiles[0].identity());
        layers.caption->hidden = !c.caption;
        bar().captionLines = c.lines;
        bar().magnifyProgress = 0;
        EXPECT_EQ(bar().iconPixels(layers, {{0, 0}, {48, 48}}, 2), c.rest);
        EXPECT_EQ(layers.restPixels, c.rest);
        bar().magnifyProgress = 0.5;
        EXPECT_EQ(bar().iconPixels(layers, {{0, 0}, {60, 60}}, 2), c.magnifying);
        EXPECT_EQ(bar().iconPixels(layers, {{0, 0}, {40, 40}}, 2), c.rest);
        EXPECT_EQ(layers.restPixels, c.rest) << "kept while magnifying";
    }
}

// Twelve tiles drawn at scale 2 with the pointer resting over the fourth.
class MagnifiedBarPicture : public BarMotion {
  protected:
    void SetUp() override {
        BarMotion::SetUp();
        tiles.clear();
        for (int i = 0; i < 12; ++i) {
            Tile tile;
            tile.source = Tile::Source::ofItem(
                DockItem::app("/Applications/App" + std::to_string(i) + ".app"));
            tile.title = "App " + std::to_string(i);
            // An opaque rounded square in a colour of its own.
            const platform::Color colour{0.1 + 0.07 * i, 0.35, 0.9 - 0.06 * i, 1};
            tile.icon = platform::Image::drawn(
                {16, 16}, [colour](platform::Canvas &canvas, platform::Appearance) {
                    canvas.fill(platform::BezierPath::roundedRect({{1, 1}, {14, 14}}, 3), colour);
                });
            tile.iconKey = "motion:" + tile.title;
            tiles.push_back(tile);
        }
    }

    platform::CairoDrawingInstalled drawing;
};

TEST_F(MagnifiedBarPicture, TheTileUnderThePointerIsDrawnLargerThanTheEnds) {
    layOut();
    input.moveTo(tileCentre(3));
    frames(30.5);
    ASSERT_EQ(bar().magnifyProgress, 1);
    const auto pixels = platform::Renderer::render(*panel().panel());
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->scale, 2);
    const DockArrangement arranged = bar().arrangement();
    ASSERT_EQ(arranged.rects.size(), 12U);
    // The first row from the top, in the column through a tile's middle, that is clearly drawn.
    const auto column = [&](std::size_t i) {
        return static_cast<int>(std::lround(bar().viewRect(arranged.rects[i]).midX() * 2));
    };
    const auto top = [&](std::size_t i) {
        const int x = column(i);
        for (int y = 0; y < pixels->height; ++y) {
            if (testing::alphaAt(*pixels, x, y) > 64) {
                return y;
            }
        }
        return pixels->height;
    };
    EXPECT_LT(top(3), top(0) - 20);
    EXPECT_LT(top(3), top(11) - 20);
    // Above the resting tiles the fourth is wider than a resting icon (48 points).
    const int row = top(0) - 4;
    int left = column(3);
    int right = column(3);
    while (left > 0 && testing::alphaAt(*pixels, left - 1, row) > 64) {
        --left;
    }
    while (right + 1 < pixels->width && testing::alphaAt(*pixels, right + 1, row) > 64) {
        ++right;
    }
    EXPECT_GT(right - left + 1, 96);
    EXPECT_TRUE(testing::matchesReference(*pixels, "bar-magnified-fourth.png"));
}

// While the pointer sweeps along the bar and leaves it, every frame's render, which paints again
// only where tiles changed since the last one, gives the pixels of a render afresh.
TEST_F(MagnifiedBarPicture, EveryFrameOfASweepIsDrawnAsARenderAfresh) {
    layOut();
    const auto sameAsAfresh = [&](const std::string &when) {
        const auto again = platform::Renderer::render(*panel().panel());
        platform::Renderer::forgetFrames();
        const auto afresh = platform::Renderer::render(*panel().panel());
        ASSERT_TRUE(again && afresh) << when;
        EXPECT_TRUE(*again == *afresh) << when;
    };
    sameAsAfresh("at rest");
    for (std::size_t i = 0; i < 12; i += 2) {
        input.moveTo(tileCentre(i));
        frames(3.5);
        sameAsAfresh("over tile " + std::to_string(i));
        frames(1);
        sameAsAfresh("a frame later over tile " + std::to_string(i));
    }
    input.moveTo({screen.frame.midX(), screen.frame.maxY() - 10});
    for (int frame = 0; frame < 8; ++frame) {
        frames(1);
        sameAsAfresh("leaving, frame " + std::to_string(frame));
    }
}

TEST_F(BarMotion, AParkedDockOnlyHearsThatThePointerEntered) {
    layOut(/*parks=*/true);
    ASSERT_TRUE(panel().isParked);
    bar().pointerMoved({screen.frame.midX(), 1});
    EXPECT_TRUE(panel().pointerInside);
    EXPECT_EQ(bar().magnifyTarget, 0);
    EXPECT_FALSE(bar().hoverCursor);
    EXPECT_FALSE(panel().isExpanded);
    EXPECT_TRUE(observer.moves.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
