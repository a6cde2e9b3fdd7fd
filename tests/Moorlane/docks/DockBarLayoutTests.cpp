// The bar's layout pass as data: face rectangles per caption layout, the missing mark, badges,
// running dots, the busy ring and its spin, separators and spacer outlines, the drop marker and
// group ring, the keyboard ring, and which label the panel shows.
#include "Moorlane/docks/BarCoordinates.h"
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/TileLayers.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/docks/BarTiles.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/Moorlane/tiles/FakeApp.h"
#include "tests/platform/drawing/PixelTesting.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::appTile;
using testing::metrics48;
using testing::slotTile;

// Runs the bar's applyLayout and compares frames, radii, fonts and visibility with numbers worked
// out from the tile size, rectangles to within 1e-9. The first fixture lays out a bar that has no
// panel; the other two reach theirs through a panel's controller, one for the keyboard ring and
// the label text, the other to render the whole panel and compare it with stored pictures. Tests
// set state on the bar's fields and then call applyLayout, since frames and visibility are read as
// that pass leaves them. Layers that are kept between passes are read again through the same
// reference.
void expectRect(const Rect &actual, const Rect &expected, const std::string &what) {
    EXPECT_TRUE(actual.matches(expected, 1e-9))
        << what << ": (" << actual.minX() << ", " << actual.minY() << ", " << actual.width() << ", "
        << actual.height() << ") wanted (" << expected.minX() << ", " << expected.minY() << ", "
        << expected.width() << ", " << expected.height() << ")";
}

class BarLayout : public ::testing::Test {
  protected:
    // The arrangement is worked out inside this frame, so it has to be set before the first
    // configure.
    void SetUp() override { bar->setFrame({{0, 0}, {600, 80}}); }
    // Keeps a copy of the tiles, so that the index helpers below follow the order a test passed
    // in, and then configures the bar, syncs its layers and lays them out.
    void configure(std::vector<Tile> shown, DockMetrics m = metrics48()) {
        tiles = shown;
        // The dock's settings choose these; this bar has no dock, so they stay as the test set
        // them and the layers are synced again.
        const bool captions = bar->captions;
        const bool windowView = bar->showsWindowView;
        bar->configure(std::move(shown), DockEdge::bottom, m, std::nullopt, 0, std::nullopt);
        bar->captions = captions;
        bar->showsWindowView = windowView;
        // The sync comes first: it brings the records in line with the restored caption and window
        // view settings, and the layout then places what the records hold.
        bar->syncLayers();
        bar->applyLayout();
    }
    // Goes through the tile's identity, so the index is that of the tile in the list. Only tiles
    // with a record can be asked for; at throws for a separator or a spacer, which are kept in
    // other maps.
    TileLayers &record(std::size_t i) { return *bar->tileLayers().at(tiles[i].identity()); }
    // An arrangement describes tiles along and across the bar; viewRect turns that into view
    // coordinates. It is worked out afresh on each call, so it follows the latest configuration.
    Rect viewRectOf(std::size_t i) const { return bar->viewRect(bar->arrangement().rects[i]); }

    // The configuration reads the system's version and screens.
    SimulatedApplication app;
    std::shared_ptr<DockBarView> bar = std::make_shared<DockBarView>();
    std::vector<Tile> tiles;
};

TEST_F(BarLayout, TheFaceFillsTheTileWithoutCaptionsAndSitsAtItsTopWithOneOrTwoLines) {
    platform::sim::SimulatedFonts fonts;
    // Too wide for one line even at 75 %: the bar wraps every caption onto two lines.
    fonts.setWidth("Wide", 200);
    bar->captionFonts = &fonts;
    struct Case {
        bool captions;
        std::string title;
        int lines;
        // The face in the 48-point tile, at backing scale 2.
        Rect face;
        // Worked out from the unrounded face: (48 − 35.52) × 0.7 = 8.736 for one line and (48 −
        // 29.76) / 2.5 = 7.296 for two. The caption's frame uses the rounded face instead.
        double captionFont;
    };
    const Case cases[] = {
        // Off: the whole tile.
        {false, "Mail", 1, {{0, 0}, {48, 48}}, 0},
        // One line: 48 × 0.74 = 35.52 → 35.5 on half points; x 6.25 → 6.5.
        {true, "Mail", 1, {{6.5, 12.5}, {35.5, 35.5}}, (48 - 48 * 0.74) * 0.7},
        // Two lines: 48 × 0.62 = 29.76 → 30; x 9.
        {true, "Wide", 2, {{9, 18}, {30, 30}}, (48 - 48 * 0.62) / 2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.title << " captions " << c.captions);
        // Set before configure, which carries it over.
        bar->captions = c.captions;
        configure({appTile(c.title)});
        EXPECT_EQ(bar->captionLines, c.lines);
        const TileLayers &l = record(0);
        // The container is snapped to half points at scale 2, so the expected rectangle has to be
        // snapped the same way before comparing.
        const Rect tile = BarGeometry::backingAligned(viewRectOf(0), 2);
        expectRect(l.container->frame(), tile, "container");
        // The faces in the table hold for a tile of exactly 48 points, so another size stops the
        // test here.
        ASSERT_EQ(l.container->bounds.size, (Size{48, 48}));
        expectRect(l.icon->frame(), c.face, "icon");
        expectRect(l.shade->frame(), c.face, "shade");
        // The mask lies in the shade's own coordinates.
        expectRect(l.shadeMask->frame(), {{0, 0}, c.face.size}, "shade mask");
        // The plate is inset by 6 % of the face on each side: 2.13 points for a face of 35.5,
        // which leaves 31.24. Its radius comes from the face, not from the smaller plate: 0.22 ×
        // 35.5 = 7.81.
        expectRect(l.tintPlate->frame(),
                   c.face.insetBy(0.06 * c.face.width(), 0.06 * c.face.height()), "tint plate");
        EXPECT_DOUBLE_EQ(l.tintPlate->cornerRadius, 0.22 * c.face.width());
        if (c.captions) {
            EXPECT_FALSE(l.caption->hidden);
            EXPECT_DOUBLE_EQ(l.caption->fontSize, c.captionFont);
            // The caption takes the full width and what the face leaves below it: 12.5 points for
            // one line, 18 for two.
            expectRect(l.caption->frame(), {{0, 0}, {48, 48 - c.face.width()}}, "caption");
            EXPECT_EQ(l.caption->wrapped, c.lines > 1);
        }
    }
}

TEST_F(BarLayout, AWideWindowTileCarriesItsCaptionBesideTheIcon) {
    bar->captions = true;
    bar->showsWindowView = true;
    DockMetrics m = metrics48();
    // Makes the tile longer than it is high, which is what puts the caption beside the icon.
    m.iconLengthFactor = 3;
    Tile window;
    window.source = Tile::Source::ofWindow(std::nullopt);
    window.title = "Report.txt";
    configure({window}, m);
    const TileLayers &l = record(0);
    const double w = l.container->bounds.width();
    const double h = l.container->bounds.height();
    // The expectations below describe the wide layout only, so a square tile must stop the test.
    ASSERT_GT(w, h);
    // q = 48 × 0.14 = 6.72 → 6.5 on half points.
    const double q = std::round(h * 0.14 * 2) / 2;
    // For a height of 48 the side is 48 − 13 = 35, with the same margin of 6.5 left, above and
    // below.
    const double side = h - 2 * q;
    expectRect(l.icon->frame(), {{q, q}, {side, side}}, "icon");
    // For 48 points: 48 × 0.27 = 12.96, just under the upper limit of 13, and a line of ceil(16.2)
    // = 17 points.
    const double font = std::clamp(h * 0.27, 9.0, 13.0);
    const double line = std::ceil(font * 1.25);
    EXPECT_DOUBLE_EQ(l.caption->fontSize, font);
    // The caption begins one margin after the icon, at 6.5 + 35 + 6.5 = 48, ends one margin before
    // the tile's end and is centred vertically at (48 − 17) / 2 = 15.5.
    expectRect(l.caption->frame(), {{q + side + q, (h - line) / 2}, {w - (q + side) - 2 * q, line}},
               "caption");
    // A window tile's plate spans the tile.
    expectRect(l.tintPlate->frame(), {{0, 0}, {w, h}}, "tint plate");
    // At 48 points the cap decides: 0.22 × 48 = 10.56, so the radius is 10.
    EXPECT_DOUBLE_EQ(l.tintPlate->cornerRadius, std::min(10.0, 0.22 * h));
    EXPECT_EQ(bar->captionLines, 1);
    EXPECT_FALSE(l.caption->wrapped);
}

TEST_F(BarLayout, MissingMarkBadgeAndRunningDotKeepTheirProportions) {
    struct Case {
        double iconSize;
        bool highContrast;
        double badgeAspect;
    };
    // The sizes reach both sides of the lower limits, and the aspects both badge shapes. The badge
    // stays a circle while 0.55 + 0.68 × aspect is at most 1, that is up to about 0.66: 0.5 and
    // 0.6 give circles, 2.0 gives a pill 1.91 times as wide as it is high.
    const Case cases[] = {{48, false, 0.6}, {48, true, 2.0}, {16, false, 0.6}, {128, true, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.iconSize << " hc " << c.highContrast << " aspect " << c.badgeAspect);
        // A new bar for each case, so no record or setting carries over; it needs a frame of its
        // own, since SetUp gave one only to the first bar.
        bar = std::make_shared<DockBarView>();
        bar->setFrame({{0, 0}, {1200, 200}});
        bar->highContrast = c.highContrast;
        Tile missing = appTile("Gone");
        missing.isMissing = true;
        Tile badged = appTile("Mail");
        badged.badge = "3";
        badged.runningApp = tiletest::app(7, "/Applications/Mail.app");
        DockMetrics m = metrics48();
        m.iconSize = c.iconSize;
        configure({missing, badged}, m);
        TileLayers &mail = record(1);
        // Written to the record after configure and followed by a second layout, so the badge's
        // width follows from the case's number.
        mail.badgeAspect = c.badgeAspect;
        bar->applyLayout();

        const TileLayers &gone = record(0);
        const double w = gone.container->bounds.width();
        const double h = gone.container->bounds.height();
        // Half the tile's width, but at least 12: 24 at 48 points, 12 at 16, where half would be
        // 8.
        const double mark = std::max(w * 0.5, 12.0);
        EXPECT_DOUBLE_EQ(gone.missing->fontSize, mark);
        expectRect(gone.missing->frame(), {{0, (h - 1.2 * mark) / 2}, {w, 1.2 * mark}}, "mark");

        // 30 % of the tile's width, but at least 13: 14.4 at 48 points, 13 at 16 and 38.4 at 128.
        // The text size g is 68 % of that.
        const double b = std::max(w * 0.3, 13.0);
        const double g = 0.68 * b;
        // The size comes from the bounds, because the width is compared with b for exact equality
        // below.
        const Rect badge{mail.badge->frame().origin, mail.badge->bounds.size};
        EXPECT_DOUBLE_EQ(badge.height(), b);
        // It overhangs the top right corner by 18 % of its height and grows to the left.
        EXPECT_DOUBLE_EQ(badge.maxX(), w + 0.18 * b);
        EXPECT_DOUBLE_EQ(badge.maxY(), h + 0.18 * b);
        const bool narrow = 0.55 * b + c.badgeAspect * g <= b;
        EXPECT_EQ(badge.width() == b, narrow);
        EXPECT_DOUBLE_EQ(badge.width(), std::max(b, 0.55 * b + c.badgeAspect * g));
        EXPECT_DOUBLE_EQ(mail.badge->cornerRadius, b / 2);
        EXPECT_DOUBLE_EQ(mail.badgeText->fontSize, g);
        // A line box of 1.2 g, centred in the badge and then lowered by 2 % of the font size. At
        // 48 points g is 9.792, so y is 1.3248 − 0.1958, about 1.129.
        expectRect(mail.badgeText->frame(),
                   {{0, (b - 1.2 * g) / 2 - 0.02 * g}, {badge.width(), 1.2 * g}}, "badge text");

        ASSERT_FALSE(mail.dot->hidden);
        // The lower limits matter at small sizes: at 48 points the dot is round(3.6) = 4, or 5 in
        // high contrast; at 16 it is 3 instead of 1; at 128 in high contrast it is round(14.08) =
        // 14.
        const double d = c.highContrast ? std::max(5.0, std::round(0.11 * c.iconSize))
                                        : std::max(3.0, std::round(0.075 * c.iconSize));
        const AxisRect r = bar->arrangement().rects[1];
        const double p = m.padding();
        // Depth is measured from the display edge. Where the tile starts within the padding, the
        // dot is centred in the padding, at least one point from the edge. Where it starts deeper,
        // the dot is centred in a strip as wide as the spacing, next to the tile; the max with d
        // moves it away when it is larger than the strip, so it never overlaps the tile.
        const double depth = p >= r.depth ? std::max((p - d) / 2, 1.0)
                                          : r.depth - std::max(d, (m.spacing() + d) / 2);
        expectRect(mail.dot->frame(),
                   bar->viewRect(
                       {.start = r.center() - d / 2, .length = d, .depth = depth, .thickness = d}),
                   "dot");
        EXPECT_DOUBLE_EQ(mail.dot->cornerRadius, d / 2);
        // Centred under the tile, between it and the display edge.
        EXPECT_DOUBLE_EQ(mail.dot->frame().midX(), viewRectOf(1).midX());
        EXPECT_LT(mail.dot->frame().maxY(), viewRectOf(1).maxY());
    }
}

TEST_F(BarLayout, ABusyTileSpinsAWhiteArcUnlessMotionIsReduced) {
    configure({appTile("Mail"), appTile("Notes")});
    // Both rounds use the same bar and record, so the second also shows that a ring can be made
    // again after it was taken away.
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "reduce motion " << reduce);
        bar->reduceMotion = reduce;
        // The layout pass itself creates the ring for a busy identity and removes it later; no
        // sync is needed.
        bar->busyIdentities = {tiles[1].identity()};
        bar->applyLayout();
        TileLayers &notes = record(1);
        ASSERT_TRUE(notes.busy);
        EXPECT_FALSE(record(0).busy);
        // Keeps the ring alive after the layout pass resets the record's pointer; the reference
        // below is still read at the end of the round.
        const std::shared_ptr<platform::ShapeLayer> held = notes.busy;
        const platform::ShapeLayer &ring = *held;
        EXPECT_EQ(ring.superlayer(), notes.container.get());
        EXPECT_EQ(ring.strokeStart, 0);
        EXPECT_EQ(ring.strokeEnd, 0.72);
        EXPECT_FALSE(ring.fill);
        EXPECT_EQ(ring.stroke, platform::Color::white());
        EXPECT_EQ(ring.cap, platform::LineCap::round);
        EXPECT_EQ(ring.zPosition, 20);
        const double n = std::max(48 * 0.42, 12.0);
        EXPECT_EQ(ring.bounds.size, (Size{n, n}));
        EXPECT_EQ(ring.position, (Point{24, 24}));
        EXPECT_DOUBLE_EQ(ring.lineWidth, std::max(n * 0.14, 2.0));
        // A stroke reaches half its width to either side of the path, so insetting by a whole line
        // width keeps it inside the bounds.
        EXPECT_EQ(ring.path, platform::BezierPath::ellipse(
                                 ring.bounds.insetBy(ring.lineWidth, ring.lineWidth)));
        const platform::LayerAnimation *spin = ring.animation("spin");
        if (reduce) {
            EXPECT_EQ(spin, nullptr);
        } else {
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->keyPath, platform::LayerAnimation::rotationZ);
            EXPECT_EQ(spin->values, (std::vector<double>{0, -2 * std::numbers::pi}));
            EXPECT_EQ(spin->duration, 0.9);
            EXPECT_TRUE(std::isinf(spin->repeatCount));
            // A quarter turn (clockwise) after a quarter of the period, on any later turn.
            EXPECT_NEAR(*spin->valueAt(100 * 0.9 + 0.225), -std::numbers::pi / 2, 1e-9);
        }
        // No longer busy: the ring goes.
        bar->busyIdentities.clear();
        bar->applyLayout();
        EXPECT_FALSE(notes.busy);
        EXPECT_EQ(ring.superlayer(), nullptr);
    }
}

TEST_F(BarLayout, SeparatorsAreOnePointLinesAndSpacerOutlinesShowOnlyWhileEditingOrDragging) {
    Tile separator = slotTile(DockItem::separator(), TileSlot::separator);
    Tile spacer = slotTile(DockItem::spacer(SpacerSize::small), TileSlot::smallSpacer);
    configure({appTile("Mail"), separator, spacer, appTile("Notes")});
    const DockArrangement arranged = bar->arrangement();
    const platform::Layer &line = *bar->separators().at(separator.identity());
    const AxisRect r = arranged.rects[1];
    // The line is one point wide about the slot's centre and leaves 10 % free at either end: 4.8 +
    // 38.4 + 4.8 = 48.
    expectRect(line.frame(), bar->viewRect({r.center() - 0.5, 1, r.depth + 0.1 * 48, 0.8 * 48}),
               "separator");
    EXPECT_EQ(line.frame().width(), 1);

    const platform::ShapeLayer &outline = *bar->spacerOutlines().at(spacer.identity());
    expectRect(outline.frame(), viewRectOf(2).insetBy(1.5, 1.5), "spacer");
    EXPECT_EQ(outline.dash, (std::vector<double>{4, 3}));
    const Rect b = outline.bounds;
    // The corner radii are 6 points, but no more than half the side, so that a narrow spacer still
    // gets a valid rounded rectangle.
    EXPECT_EQ(outline.path, platform::BezierPath::roundedRect(b, std::min(b.width() / 2, 6.0),
                                                              std::min(b.height() / 2, 6.0)));
    EXPECT_TRUE(outline.hidden);

    // The three identities are compared with the spacer's own. Any dragged tile shows the outline,
    // whereas a menu shows it only when it belongs to the spacer.
    struct Case {
        const char *what;
        bool editing = false;
        bool dragOver = false;
        std::optional<std::string> dragged;
        std::optional<std::string> menu;
        std::optional<std::string> pressed;
        bool shown = false;
        float opacity = 1;
    };
    const std::string own = spacer.identity();
    const std::string other = tiles[0].identity();
    const Case cases[] = {
        {"at rest", false, false, {}, {}, {}, false, 1},
        {"editing", true, false, {}, {}, {}, true, 1},
        {"a drag over the bar", false, true, {}, {}, {}, true, 1},
        {"another tile dragged", false, false, other, {}, {}, true, 1},
        {"itself dragged", false, false, own, {}, {}, true, 0.4F},
        {"its menu", false, false, {}, own, {}, true, 1},
        {"another's menu", false, false, {}, other, {}, false, 1},
        {"pressed", false, false, {}, {}, own, true, 1},
    };
    // Each round writes all five fields, so nothing is left over from the case before; the outline
    // is the same layer throughout.
    for (const Case &c : cases) {
        bar->isEditing = c.editing;
        bar->dragOver = c.dragOver;
        bar->draggedIdentity = c.dragged;
        bar->menuIdentity = c.menu;
        bar->pressedIdentity = c.pressed;
        bar->applyLayout();
        EXPECT_EQ(outline.hidden, !c.shown) << c.what;
        EXPECT_EQ(outline.opacity, c.opacity) << c.what;
    }
    // A dragged icon tile is drawn at 30 %.
    bar->draggedIdentity = other;
    bar->applyLayout();
    EXPECT_EQ(record(0).container->opacity, 0.3F);
    EXPECT_EQ(record(3).container->opacity, 1.0F);
}

TEST_F(BarLayout, AGapShowsTheMarkerAndANewGroupOnATileShowsTheRingOutsideIt) {
    configure({appTile("Mail"), appTile("Notes"), appTile("Maps")});
    const auto rects = bar->arrangement().rects;
    // The marker belongs to a gap and the ring to a new group on a tile. The shade appears for
    // both kinds of drop on a tile, so a drop into a folder is shaded without a ring.
    struct Case {
        std::optional<DropTarget> target;
        DropKind kind;
        bool marker;
        bool ring;
        bool shaded;
    };
    const Case cases[] = {
        {std::nullopt, DropKind::gap, false, false, false},
        {DropTarget::gap(1), DropKind::gap, true, false, false},
        {DropTarget::tile(2), DropKind::newGroup, false, true, true},
        {DropTarget::tile(2), DropKind::intoFolder, false, false, true},
        // Beyond the arrangement: nothing.
        {DropTarget::tile(7), DropKind::newGroup, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // The kind alone shows nothing: with no target, or with index 7 of three tiles, marker,
        // ring and shade all stay hidden.
        bar->pendingDropTarget = c.target;
        bar->dropKind = c.kind;
        bar->applyLayout();
        EXPECT_EQ(bar->marker().hidden, !c.marker);
        EXPECT_EQ(bar->groupRing().hidden, !c.ring);
        EXPECT_EQ(record(2).shade->hidden, !c.shaded);
        if (c.marker) {
            expectRect(bar->marker().frame(), bar->viewRect(bar->markerRect(1, rects)), "marker");
        }
        if (c.ring) {
            // The ring lies 4 points outside the tile, so a 48-point tile gets one of 56 points
            // with a radius of 0.27 × 56 = 15.12.
            const Rect ring = viewRectOf(2).insetBy(-4, -4);
            expectRect(bar->groupRing().frame(), ring, "group ring");
            EXPECT_DOUBLE_EQ(bar->groupRing().cornerRadius,
                             0.27 * std::min(ring.width(), ring.height()));
        }
    }
    // The pressed tile is shaded too.
    bar->pendingDropTarget.reset();
    bar->pressedIdentity = tiles[0].identity();
    bar->applyLayout();
    EXPECT_FALSE(record(0).shade->hidden);
    EXPECT_TRUE(record(1).shade->hidden);
}

TEST_F(BarLayout, TheBackgroundAndItsTintTakeTheBarsRectangleAndRadius) {
    configure({appTile("Mail"), appTile("Notes")});
    const double radius = metrics48().cornerRadius();
    // A radius of zero would let the comparisons below pass on layers that were never rounded.
    ASSERT_GT(radius, 0);
    // The glass of version 26 and the material before it; both carry the tint as content.
    for (int version : {26, 25}) {
        SCOPED_TRACE(::testing::Message() << "version " << version);
        // Set before updateBackground, which chooses the kind of background by it.
        app.record->systemMajorVersion = version;
        bar->backgroundTint = DockBackgroundTint::blue;
        bar->updateBackground(version >= 26 ? DockAppearance::glass : DockAppearance::dark, 1,
                              false);
        ASSERT_TRUE(bar->background);
        bar->applyLayout();
        const DockArrangement arranged = bar->arrangement();
        // The bar's own rectangle, from the display edge through its full thickness, not the frame
        // of the whole view.
        const Rect frame =
            bar->viewRect({arranged.barStart, arranged.barLength, 0, bar->thickness(arranged)});
        expectRect(bar->background->frame(), frame, "background");
        const auto &effect = static_cast<const platform::EffectView &>(*bar->background);
        EXPECT_EQ(effect.material == platform::EffectView::Material::glass, version >= 26);
        EXPECT_EQ(effect.cornerRadius, radius);
        if (bar->background->layer()) {
            EXPECT_EQ(bar->background->layer()->cornerRadius, radius);
        }
        // The tint fills the background and is rounded with it.
        ASSERT_EQ(bar->background->subviews().size(), 1U);
        // Exactly one subview, checked above, so the front one is the tint; its frame is in the
        // background's own coordinates and therefore starts at zero.
        const platform::View &tint = *bar->background->subviews().front();
        EXPECT_EQ(tint.frame(), (Rect{{0, 0}, frame.size}));
        ASSERT_TRUE(tint.layer());
        EXPECT_EQ(tint.layer()->cornerRadius, radius);
        EXPECT_EQ(tint.layer()->bounds.size, frame.size);
    }
}

// The keyboard ring and the label need the panel that shows them.
class BarLayoutLabel : public testing::PanelFixture {
  protected:
    // Belongs to the panel's controller, so the tests call pass before they use it.
    DockBarView &bar() { return controller()->barView(); }
    void relayout() { bar().applyLayout(); }
    bool labelShown() { return controller()->label().isVisible(); }
};

TEST_F(BarLayoutLabel, KeyboardDropAndHoverLabelsWinInThatOrder) {
    // Set before the pass, so that the bar receives it with the tiles; the label then reads title,
    // colon, status.
    tiles[1].status = "2 windows";
    pass();
    DockBarView &view = bar();
    const std::string first = tiles[0].identity();
    const std::string second = tiles[1].identity();
    // An empty label means that no label may be visible. A tag carries a tile index with its text,
    // and one beyond the tiles shows nothing.
    struct Case {
        const char *what;
        std::optional<std::string> keyboard;
        std::optional<std::pair<std::int64_t, std::string>> tag;
        std::optional<std::string> hovered;
        bool popover = false;
        bool editing = false;
        std::string label;
        bool ring = false;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {}, false, false, "", false},
        {"hover", {}, {}, first, false, false, "App 0", false},
        {"hover with status", {}, {}, second, false, false, "App 1: 2 windows", false},
        {"keyboard", second, {}, first, false, false, "App 1: 2 windows · Esc to leave", true},
        {"drop tag",
         {},
         std::pair<std::int64_t, std::string>{2, "Open with App 2"},
         first,
         false,
         false,
         "Open with App 2",
         false},
        {"keyboard over drop tag",
         first,
         std::pair<std::int64_t, std::string>{2, "Move"},
         {},
         false,
         false,
         "App 0 · Esc to leave",
         true},
        // A popover hides the ring and the keyboard and hover labels, not a drop label.
        {"popover", first, {}, second, true, false, "", false},
        {"popover and tag",
         first,
         std::pair<std::int64_t, std::string>{1, "Copy"},
         {},
         true,
         false,
         "Copy",
         false},
        // Edit mode keeps the ring, without its label.
        {"editing", first, {}, second, false, true, "App 1: 2 windows", true},
        {"tag beyond the tiles",
         {},
         std::pair<std::int64_t, std::string>{9, "Lost"},
         {},
         false,
         false,
         "",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The four fields and the selection are all written for each case, so one case cannot lend
        // its state to the next.
        view.setKeyboardSelection(c.keyboard);
        view.dropTag = c.tag;
        view.labelIdentity = c.hovered;
        view.popoverOpen = c.popover;
        view.isEditing = c.editing;
        relayout();
        EXPECT_EQ(labelShown(), !c.label.empty());
        if (!c.label.empty()) {
            EXPECT_EQ(controller()->labelText(), c.label);
        }
        EXPECT_EQ(view.keyboardRing().hidden, !c.ring);
        // Checked for hidden rings too: the popover cases still expect the frame to follow the
        // selected tile.
        if (c.keyboard) {
            const std::size_t k = *c.keyboard == first ? 0 : 1;
            // The outer ring lies 2 points outside the tile, and the inner one, inset by 2 again,
            // matches the tile's own rectangle.
            const Rect ring = view.viewRect(view.arrangement().rects[k]).insetBy(-2, -2);
            expectRect(view.keyboardRing().frame(), ring, "ring");
            expectRect(view.keyboardRingInner().frame(), ring.insetBy(2, 2), "inner ring");
            EXPECT_EQ(view.keyboardRingInner().hidden, !c.ring);
        }
    }
}

TEST_F(BarLayoutLabel, AFlashedNoticeOutlastsAPassWithoutALabel) {
    pass();
    controller()->flash("Could not open App 3");
    // With no selection, tag or hovered tile this pass has no label of its own, and would hide the
    // panel's label if it took no account of the notice.
    relayout();
    EXPECT_TRUE(labelShown());
    EXPECT_EQ(controller()->labelText(), "Could not open App 3");
}

// A whole bar drawn: applications, a running one and one with a badge, a folder, a separator, a
// spacer and a missing item, at scale 2, in the light and the dark appearance.
class WholeBar : public testing::PanelFixture {
  protected:
    // The base fixture comes first, since the icons below are read from its simulated workspace;
    // its own tiles are then replaced by the eight drawn here.
    void SetUp() override {
        PanelFixture::SetUp();
        tiles.clear();
        const auto appNamed = [](const std::string &name) {
            Tile tile;
            tile.source = Tile::Source::ofItem(DockItem::app("/Applications/" + name + ".app"));
            tile.title = name;
            return tile;
        };
        Tile finder;
        finder.source = Tile::Source::ofItem(
            DockItem::app("/System/Library/CoreServices/Finder.app", "com.apple.finder", "Finder"));
        finder.title = "Finder";
        // The only running tile, so the picture holds a single dot.
        finder.runningApp = tiletest::app(201, "/System/Library/CoreServices/Finder.app");
        Tile mail = appNamed("Mail");
        mail.badge = "3";
        DockItem documents;
        documents.kind = DockItemKind::folder;
        documents.path = "/Users/you/Documents";
        Tile folder;
        folder.source = Tile::Source::ofItem(documents);
        folder.title = "Documents";
        Tile separator;
        separator.source = Tile::Source::ofItem(DockItem::separator());
        separator.slot = TileSlot::separator;
        Tile spacer;
        spacer.source = Tile::Source::ofItem(DockItem::spacer(SpacerSize::small));
        spacer.slot = TileSlot::smallSpacer;
        Tile missing = appNamed("Gone");
        missing.isMissing = true;
        tiles = {finder,    mail,   appNamed("Notes"),    folder,
                 separator, spacer, appNamed("Calendar"), missing};
        // Icons as the tile builder takes them: the workspace's icon of the item's path.
        for (Tile &tile : tiles) {
            // Separators and spacers have no icon, and the missing item keeps none. The item and
            // its path are both optional, so they are tested before they are dereferenced.
            if (tile.slot == TileSlot::icon && tile.source.item && tile.source.item->path &&
                !tile.isMissing) {
                tile.icon = app.record->workspace->icon(*tile.source.item->path);
                tile.iconKey = *tile.source.item->path;
            }
        }
    }

    // The panel drawn after a pass, its background and tint as the bar sets them.
    std::optional<platform::Bitmap> drawn(platform::Appearance appearance,
                                          DockBackgroundTint tint) {
        // The pass builds the bar from the tiles first. Appearance and tint are set after it and
        // before updateBackground, and the final layout fits the new background to the bar.
        pass();
        DockBarView &bar = controller()->barView();
        bar.setAppearance(appearance);
        bar.backgroundTint = tint;
        bar.didChangeEffectiveAppearance();
        bar.updateBackground(DockAppearance::glass, 1, false);
        bar.applyLayout();
        EXPECT_EQ(bar.tiles.size(), 8U);
        // Rendering may give nothing; the empty result goes back to the caller, whose ASSERT_TRUE
        // stops the test before the pixels are read.
        const auto pixels = platform::Renderer::render(*controller()->panel());
        if (!pixels) {
            return std::nullopt;
        }
        EXPECT_EQ(pixels->scale, 2);
        return *pixels;
    }

    // A member and not a local, so it is in place before SetUp runs and stays until the test is
    // over.
    platform::CairoDrawingInstalled drawing;
};

TEST_F(WholeBar, LightBarMatchesItsPicture) {
    const auto pixels = drawn(platform::Appearance::light, DockBackgroundTint::none);
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(testing::matchesReference(*pixels, "bar-whole-light.png"));
}

// Differs from the light picture in appearance and tint only; tiles, layout and the glass
// background are the same.
TEST_F(WholeBar, DarkTintedBarMatchesItsPicture) {
    const auto pixels = drawn(platform::Appearance::dark, DockBackgroundTint::blue);
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(testing::matchesReference(*pixels, "bar-whole-dark-blue.png"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
