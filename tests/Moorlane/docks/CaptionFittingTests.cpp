// Caption fitting: the scale at which a title fits its tile on one or two lines, exact with the
// simulated fonts; the bar's shared line count; and one captioned tile set by the real fonts and
// rendered, against its reference picture.
#include "Moorlane/docks/CaptionFitting.h"
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/TileLayers.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/docks/BarTiles.h"
#include "tests/platform/drawing/PixelTesting.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::appTile;
using testing::metrics48;

TEST(CaptionFitting, ScalesAreExactWithKnownWidths) {
    platform::sim::SimulatedFonts fonts;
    // A 48-point tile leaves 46 points for the text.
    fonts.setWidth("Fits", 40);
    fonts.setWidth("Eighty", 46 / 0.8);
    fonts.setWidth("Tight", 60);
    fonts.setWidth("Over", 46 / 0.74);
    // Words for two lines; a space is one simulated letter, 0.6 × the font size.
    for (const char *word : {"Photo", "Booth", "Extra"}) {
        fonts.setWidth(word, 30);
    }
    fonts.setWidth("Short", 10);
    fonts.setWidth("Long", 50);
    fonts.setWidth("Longest", 70);
    struct Case {
        std::string text;
        int lines;
        std::optional<double> scale;
    };
    const Case cases[] = {
        {"Fits", 1, 1.0},
        {"Eighty", 1, 0.8},
        {"Tight", 1, 46.0 / 60},
        {"Over", 1, std::nullopt},
        {"", 1, 1.0},
        // Two words of 30 and a space do not share a 46-point line: two lines, a third does not
        // fit.
        {"Photo Booth", 2, 1.0},
        {"Photo Booth Extra", 2, std::nullopt},
        // Small words share a line.
        {"Short Short Photo", 2, 1.0},
        // The widest word sets the scale; the rest must fit at it.
        {"Long Short", 2, 46.0 / 50},
        {"Longest Short", 2, std::nullopt},
        {"  Photo   Booth ", 2, 1.0},
        {"", 2, 1.0},
        {"Fits", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\" on " << c.lines);
        const auto scale = DockBarView::captionScale(c.text, 48, c.lines, &fonts);
        ASSERT_EQ(scale.has_value(), c.scale.has_value());
        if (scale) {
            EXPECT_DOUBLE_EQ(*scale, *c.scale);
        }
    }
    // The font sizes match the layout pass's, limited at both ends.
    EXPECT_DOUBLE_EQ(captionFitting::fontSize(48, 1), (48 - 48 * 0.74) * 0.7);
    EXPECT_DOUBLE_EQ(captionFitting::fontSize(10, 1), 8);
    EXPECT_DOUBLE_EQ(captionFitting::fontSize(200, 1), 13);
    EXPECT_DOUBLE_EQ(captionFitting::fontSize(48, 2), (48 - 48 * 0.62) / 2.5);
    EXPECT_DOUBLE_EQ(captionFitting::fontSize(10, 2), 7);
    EXPECT_DOUBLE_EQ(captionFitting::fontSize(200, 3), 12);
}

TEST(CaptionFitting, OneTitleTooWideWrapsEveryCaptionOfTheBar) {
    // The configuration reads the system's version and screens.
    SimulatedApplication app;
    platform::sim::SimulatedFonts fonts;
    fonts.setWidth("Mail", 20);
    fonts.setWidth("Eighty", 46 / 0.8);
    fonts.setWidth("Overlong", 100);
    fonts.setWidth("Photo Booth Extra", 100);
    for (const char *word : {"Photo", "Booth", "Extra"}) {
        fonts.setWidth(word, 30);
    }
    auto bar = std::make_shared<DockBarView>();
    bar->setFrame({{0, 0}, {600, 80}});
    bar->captionFonts = &fonts;
    Tile untitled = appTile("Untitled");
    untitled.title.clear();
    Tile separator;
    separator.source = Tile::Source::ofItem(DockItem::separator());
    separator.slot = TileSlot::separator;
    std::vector<Tile> tiles{appTile("Mail"), appTile("Eighty"), untitled, separator};
    // What the dock's settings would choose; this bar has no dock, so they are set after each
    // configuration and the layers synced again.
    bool captionsOn = true;
    bool windowView = false;
    DockMetrics shownMetrics = metrics48();
    const auto configure = [&] {
        bar->configure(tiles, DockEdge::bottom, shownMetrics, std::nullopt, 0, std::nullopt);
        bar->captions = captionsOn;
        bar->showsWindowView = windowView;
        bar->syncLayers();
        bar->applyLayout();
    };
    const auto scaleOf = [&](const Tile &tile) {
        return bar->tileLayers().at(tile.identity())->captionScale;
    };
    const auto wrapped = [&](const Tile &tile) {
        return bar->tileLayers().at(tile.identity())->caption->wrapped;
    };
    configure();
    EXPECT_EQ(bar->captionLines, 1);
    EXPECT_DOUBLE_EQ(scaleOf(tiles[0]), 1);
    EXPECT_DOUBLE_EQ(scaleOf(tiles[1]), 0.8);
    EXPECT_FALSE(wrapped(tiles[0]));
    // Without a title a tile keeps its scale and takes no part.
    EXPECT_DOUBLE_EQ(scaleOf(untitled), 1);

    // One title anywhere that needs less than 75 %: two lines for all, each scale for two lines.
    tiles.push_back(appTile("Overlong"));
    configure();
    EXPECT_EQ(bar->captionLines, 2);
    for (const Tile &tile : {tiles[0], tiles[1], untitled, tiles[4]}) {
        EXPECT_TRUE(wrapped(tile)) << tile.title;
    }
    EXPECT_DOUBLE_EQ(scaleOf(tiles[0]), 1);
    EXPECT_DOUBLE_EQ(scaleOf(tiles[1]), 46.0 / (46 / 0.8)) << "the one word sets it";
    // The single long word needs 46 / 100 of the size: no scale of its own, drawn at 1 and cut.
    EXPECT_DOUBLE_EQ(scaleOf(tiles[4]), 1);
    // The layout pass sets the font at the scale.
    EXPECT_DOUBLE_EQ(bar->tileLayers().at(tiles[1].identity())->caption->fontSize,
                     captionFitting::fontSize(
                         bar->tileLayers().at(tiles[1].identity())->container->bounds.width(), 2) *
                         0.8);

    // A caption whose words need a third line gets no scale of its own.
    tiles.back() = appTile("Photo Booth Extra");
    configure();
    EXPECT_EQ(bar->captionLines, 2);
    EXPECT_DOUBLE_EQ(scaleOf(tiles[4]), 1);

    // Beside the icons in the wide window layout: one unwrapped line at full size.
    windowView = true;
    shownMetrics.iconLengthFactor = 3;
    configure();
    EXPECT_EQ(bar->captionLines, 1);
    for (const Tile &tile : {tiles[0], tiles[1], tiles[4]}) {
        EXPECT_DOUBLE_EQ(scaleOf(tile), 1);
        EXPECT_FALSE(wrapped(tile));
    }

    // Captions off: one line.
    windowView = false;
    shownMetrics = metrics48();
    tiles.back() = appTile("Overlong");
    configure();
    ASSERT_EQ(bar->captionLines, 2);
    captionsOn = false;
    configure();
    EXPECT_EQ(bar->captionLines, 1);
}

TEST(CaptionFitting, ACaptionedTileSetByTheRealFontsMatchesItsPicture) {
    SimulatedApplication app;
    platform::CairoDrawingInstalled drawing;
    const platform::PangoFonts fonts;
    auto window = app.record->windows->makeWindow({});
    window->setFrame({{0, 0}, {60, 60}}, false);
    ASSERT_EQ(window->backingScale(), 2);
    auto bar = std::make_shared<DockBarView>();
    window->setContentView(bar);
    bar->setFrame({{0, 0}, {60, 60}});
    bar->captionFonts = &fonts;
    // A dark ground around the bar, in place of the pointer tint; the caption lies on the bar's
    // own background in the label colour.
    bar->setPointerRegions(std::vector<Rect>{});
    bar->layer()->background = platform::Color{0.15, 0.15, 0.15, 1};
    const std::vector<Tile> tiles{appTile("Screenshots")};
    bar->configure(tiles, DockEdge::bottom, metrics48(), std::nullopt, 0, std::nullopt);
    // Captions are the dock's setting; this bar has none.
    bar->captions = true;
    bar->syncLayers();
    bar->applyLayout();
    const TileLayers &tile = *bar->tileLayers().at(tiles[0].identity());
    ASSERT_FALSE(tile.caption->hidden);
    // "Screenshots" at 8.7 points is wider than 46 points in the pinned family: scaled down a
    // little, still one line.
    EXPECT_EQ(bar->captionLines, 1);
    EXPECT_LT(tile.captionScale, 1);
    EXPECT_GE(tile.captionScale, 0.75);
    EXPECT_EQ(tile.captionScale, DockBarView::captionScale("Screenshots", 48, 1, &fonts));
    // The icon's place, so the picture shows where the caption sits under it.
    tile.icon->background = platform::Color{0.2, 0.4, 0.8, 1};
    const auto pixels = platform::Renderer::render(*window);
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(testing::matchesReference(*pixels, "bar-captioned-tile.png"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
