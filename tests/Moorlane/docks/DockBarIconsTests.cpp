// A tile's bitmaps by pixel size (kept, least recently shown dropped first, the resting size
// never), recolouring through the drawing's blend modes, the bar's configuration from the
// settings, tint plates, the tab switch fade, the stand-in widget artwork, and the prewarm chain
// on virtual time.
#include "Moorlane/docks/BarBackground.h"
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/TileLayers.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using BitmapRef = std::shared_ptr<const platform::Bitmap>;

// An opaque white square, four bytes to a pixel. Every call makes a new object, and shared
// pointers compare by address, so a test can tell exactly which raster a layer holds.
BitmapRef solid(int pixels) {
    platform::Bitmap bitmap{.width = pixels, .height = pixels, .scale = 1};
    bitmap.rgbaPremultiplied.assign(static_cast<std::size_t>(pixels * pixels) * 4, 255);
    return std::make_shared<const platform::Bitmap>(std::move(bitmap));
}

// A raster source that counts what it was asked for; sizes in `broken` draw nothing.
struct CountingRaster {
    // Every size in the order it was requested, failed ones included. Its length shows whether
    // show() went to the source or was satisfied without it.
    std::vector<std::int64_t> asked;
    std::set<std::int64_t> broken;
    // The returned function points back at this object, so the object has to outlive every use of
    // the source.
    TileLayers::RasterSource source() {
        return [this](std::int64_t pixels) -> BitmapRef {
            asked.push_back(pixels);
            return broken.contains(pixels) ? nullptr : solid(static_cast<int>(pixels));
        };
    }
};

// The map is ordered, so the sizes come out ascending whatever order they were shown in. The order
// of use is in imageSizes instead.
std::vector<std::int64_t> keys(const std::map<std::int64_t, BitmapRef> &images) {
    std::vector<std::int64_t> out;
    for (const auto &entry : images) {
        out.push_back(entry.first);
    }
    return out;
}

// The fifth size is one too many. 40 is the oldest but is the resting size, so 50 goes and 40, 60,
// 70 and 80 remain.
TEST(TileRasters, KeepsFourSizesAndNeverDropsTheRestingOne) {
    TileLayers layers;
    CountingRaster raster;
    // Has to be set before the sizes are shown, because it is what protects 40 when room is
    // needed.
    layers.restPixels = 40;
    for (const std::int64_t size : {40, 50, 60, 70, 80}) {
        layers.show(size, raster.source());
    }
    // Ordered from the least to the most recently shown, so the next size to drop is the first one
    // here that is not the resting size.
    EXPECT_EQ(layers.imageSizes, (std::vector<std::int64_t>{40, 60, 70, 80}));
    EXPECT_EQ(keys(layers.images), (std::vector<std::int64_t>{40, 60, 70, 80}));
    EXPECT_EQ(layers.icon->contents, layers.images.at(80));
    EXPECT_EQ(layers.shadeMask->contents, layers.images.at(80));

    // A held size is shown from the cache and becomes the most recent one.
    layers.show(60, raster.source());
    // Still the five requests of the loop: the cached 60 did not reach the source.
    EXPECT_EQ(raster.asked.size(), 5U);
    EXPECT_EQ(layers.imageSizes, (std::vector<std::int64_t>{40, 70, 80, 60}));
    EXPECT_EQ(layers.icon->contents, layers.images.at(60));

    // Nothing changes for no size, a negative one, one too large to draw, or the size shown.
    for (const std::int64_t size : {0, -8, 100000, 60}) {
        layers.show(size, raster.source());
        EXPECT_EQ(layers.shownPixels, 60) << size;
        EXPECT_EQ(layers.icon->contents, layers.images.at(60)) << size;
    }
    // None of the refused sizes may reach the source either, so the size check has to come before
    // any drawing.
    EXPECT_EQ(raster.asked.size(), 5U);

    layers.clearImages();
    EXPECT_TRUE(layers.images.empty());
    EXPECT_TRUE(layers.imageSizes.empty());
    // With 0 here no size counts as shown, although the layers still hold a picture.
    EXPECT_EQ(layers.shownPixels, 0);
    EXPECT_NE(layers.icon->contents, nullptr) << "the layers keep what they showed";
}

// Follows one tile from a failed raster to a good one, then sets the mark by hand on a tile that
// does have a picture.
TEST(TileRasters, AnIconThatCannotBeDrawnShowsTheMissingMarkUntilOneCanBe) {
    TileLayers layers;
    CountingRaster raster;
    raster.broken = {48};
    layers.show(48, raster.source());
    EXPECT_EQ(layers.icon->contents, nullptr);
    EXPECT_FALSE(layers.missing->hidden);
    // A failed raster is not stored, so a null bitmap can never be found in the cache as if it
    // were a picture.
    EXPECT_FALSE(layers.images.contains(48));
    // The same size again is not asked for again.
    layers.show(48, raster.source());
    EXPECT_EQ(raster.asked.size(), 1U);

    layers.show(96, raster.source());
    EXPECT_NE(layers.icon->contents, nullptr);
    EXPECT_TRUE(layers.missing->hidden);
    // markedMissing is separate from a failed drawing: the mark appears although the icon has
    // contents, once updateMissingMark() applies it.
    layers.markedMissing = true;
    layers.updateMissingMark();
    EXPECT_FALSE(layers.missing->hidden);

    // A tile with nothing to draw is not a failure.
    TileLayers empty;
    // An empty source means there is nothing to ask, which differs from a source that returns
    // null: here the mark stays hidden.
    empty.show(48, {});
    EXPECT_TRUE(empty.missing->hidden);
    EXPECT_EQ(empty.icon->contents, nullptr);
}

// Every rasterize draws the image on a recording canvas as well, so the calls can be checked.
class RecordingRasterizer {
  public:
    // Replaces the process-wide rasterizer and keeps the earlier one for the destructor. The
    // installed function still returns a simulated raster, so callers get a bitmap as well as
    // having their calls recorded.
    RecordingRasterizer()
        : previous_(platform::Image::setRasterizer(
              [this](const platform::Image &image, int pixels, platform::Appearance look) {
                  image.draw(canvas, look);
                  return platform::Image::simulatedRaster(image, pixels, look);
              })) {}
    ~RecordingRasterizer() { platform::Image::setRasterizer(previous_); }
    // The installed function holds this object's address. A copy would not be the one it records
    // into, and would put the earlier rasterizer back a second time.
    RecordingRasterizer(const RecordingRasterizer &) = delete;
    RecordingRasterizer &operator=(const RecordingRasterizer &) = delete;
    // Declared before previous_, and so constructed first: the initialiser of previous_ installs
    // the function that draws on this canvas. The calls add up over all rasterizes.
    platform::RecordingCanvas canvas;

  private:
    platform::Image::Rasterizer previous_;
};

TEST(TileRasters, RecolouringFillsInTheColourBlendModeAndKeepsTheIconsShape) {
    const BitmapRef icon = solid(8);
    {
        // Lives only in this block, so the earlier rasterizer is back before the check that
        // follows it.
        RecordingRasterizer recording;
        ASSERT_NE(DockBarView::recolored(*icon, platform::Color{1, 0, 0, 0.5}), nullptr);
        using Canvas = platform::RecordingCanvas;
        const auto blends = recording.canvas.callsOf<Canvas::SetBlendMode>();
        ASSERT_EQ(blends.size(), 2U);
        // The color mode takes hue and saturation from the fill and luminosity from what lies
        // beneath. destinationIn then keeps the result only where the image drawn over it is
        // opaque, which undoes the fill's spread over the clear parts.
        EXPECT_EQ(blends[0].mode, platform::BlendMode::color);
        EXPECT_EQ(blends[1].mode, platform::BlendMode::destinationIn);
        const auto fills = recording.canvas.callsOf<Canvas::Fill>();
        ASSERT_EQ(fills.size(), 1U);
        // 60 % colour and 40 % white, opaque, over the whole bitmap.
        EXPECT_EQ(fills[0].color, (platform::Color{1, 0.4, 0.4, 1}));
        EXPECT_EQ(fills[0].path, platform::BezierPath::rect({{0, 0}, {8, 8}}));
        EXPECT_EQ(recording.canvas.callsOf<Canvas::DrawImage>().size(), 2U);
    }
    // A component that is not a number gives no bitmap, so a caller has to be ready for null.
    EXPECT_EQ(DockBarView::recolored(*icon, platform::Color{NAN, 0, 0, 1}), nullptr);
}

// Checks the pixels themselves with Cairo drawing, where the test before it checks just the
// recorded calls.
TEST(TileRasters, RecolouredPixelsTakeTheHueAndKeepLuminosityAndTransparency) {
    const platform::CairoDrawingInstalled drawing;
    // 6 × 4: a grey opaque block in the middle, a half-transparent pixel, the rest clear.
    platform::Bitmap icon{.width = 6, .height = 4, .scale = 2};
    icon.rgbaPremultiplied.assign(6 * 4 * 4, 0);
    // Writes premultiplied values, so grey 64 with alpha 128 is a middle grey at half opacity.
    // Pixel (2, 1) starts at byte (1 × 6 + 2) × 4 = 32.
    const auto set = [&](int x, int y, std::uint8_t grey, std::uint8_t alpha) {
        std::uint8_t *p = icon.rgbaPremultiplied.data() + (y * 6 + x) * 4;
        p[0] = p[1] = p[2] = grey;
        p[3] = alpha;
    };
    set(2, 1, 128, 255);
    set(3, 2, 128, 255);
    set(1, 1, 64, 128);
    const BitmapRef made = DockBarView::recolored(icon, platform::Color{0, 0, 1, 1});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->width, 6);
    ASSERT_EQ(made->height, 4);
    EXPECT_EQ(made->scale, 2);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Runs over all 24 pixels, clear ones included, so colour that spilled outside the
            // icon would show up as alpha. One step is left for rounding.
            EXPECT_NEAR(made->pixel(x, y)[3], icon.pixel(x, y)[3], 1) << x << "," << y;
        }
    }
    // Just the two opaque pixels are checked for colour; in the half-transparent one the stored
    // values are scaled by its alpha.
    for (const auto &[x, y] : {std::pair{2, 1}, std::pair{3, 2}}) {
        const std::uint8_t *p = made->pixel(x, y);
        EXPECT_GT(p[2], p[0] + 40) << "blue hue";
        // Blue mixed with white has equal red and green, and the icon is grey, so these two
        // channels must stay level.
        EXPECT_NEAR(p[0], p[1], 1);
        // The weights of the color blend mode's luminosity. For the source grey they add up to 1,
        // so its luminosity is 128 itself.
        const double luminosity = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
        EXPECT_NEAR(luminosity, 128, 3) << "the grey's own luminosity";
    }
}

TEST(TileRasters, ATintOverTheIconShowsItRecolouredWhileTheShadeKeepsTheShape) {
    TileLayers layers;
    CountingRaster raster;
    // Set before show(), which then keeps two bitmaps for the size: the plain one in images and
    // the coloured one in recolored.
    layers.recolor = platform::Color{0, 0.5, 1, 1};
    layers.show(32, raster.source());
    ASSERT_TRUE(layers.images.contains(32));
    ASSERT_TRUE(layers.recolored.contains(32));
    EXPECT_EQ(layers.icon->contents, layers.recolored.at(32));
    EXPECT_EQ(layers.shadeMask->contents, layers.images.at(32));
    EXPECT_NE(layers.icon->contents, layers.shadeMask->contents);
}

// A bar over a controller whose host has a counting icon cache and the tab content a test sets.
class BarIcons : public testing::PanelFixture {
  protected:
    // The base comes first because it provides the tiles. Each gets an icon that draws nothing,
    // since the host below answers with a plain square, and a key such as "icon:App 0" that the
    // tests can look for.
    void SetUp() override {
        PanelFixture::SetUp();
        for (Tile &tile : tiles) {
            tile.icon =
                platform::Image::drawn({16, 16}, [](platform::Canvas &, platform::Appearance) {});
            tile.iconKey = "icon:" + tile.title;
        }
    }
    // Starts from the fixture's host and replaces four callbacks. They read the fixture's fields
    // when called, so a test changes content or windowTracking and the next configure() sees it.
    DockPanelHost iconHost() {
        DockPanelHost made = host();
        made.iconBitmap = [this](const platform::Image &, std::string_view key, int pixels) {
            const std::string name = std::string(key) + "@" + std::to_string(pixels);
            // Noted before the outcome is known, so failed requests count too. The callback does
            // not look in cached, so a repeated request appears twice in the list.
            drawnKeys.push_back(name);
            if (std::string(key) == "icon:broken") {
                return BitmapRef{};
            }
            // Reached for a bitmap only, so iconCached keeps answering false for the broken icon.
            cached.insert(name);
            return solid(pixels);
        };
        made.iconCached = [this](std::string_view key, int pixels) {
            return cached.contains(std::string(key) + "@" + std::to_string(pixels));
        };
        made.shownContent = [this](const Uuid &) { return content; };
        made.windowTrackingAvailable = [this] { return windowTracking; };
        return made;
    }
    // Makes the controller on first use, so a test can alter tiles and settings beforehand. The
    // reference stays good while owner holds the controller.
    DockBarView &bar() {
        if (!owner) {
            owner = std::make_shared<DockPanelController>(dockID, iconHost());
            owner->barView().controller = owner;
        }
        return owner->barView();
    }
    // The dock with dockID must be in the settings, since the result of the search is dereferenced
    // as it is. Changes reach the bar with the next configure().
    DockConfig &config() {
        return *std::find_if(settings.docks.begin(), settings.docks.end(),
                             [&](const DockConfig &dock) { return dock.id == dockID; });
    }
    // Without a magnified size magnification is off. The pixel sizes expected in the tests come
    // from the 48 given here times the backing scale.
    void configure(std::optional<double> magnified = std::nullopt) {
        bar().configure(tiles, DockEdge::bottom,
                        DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false), magnified, settings,
                        300, std::nullopt);
    }
    // Looked up by identity, and at() throws for a tile that has not been configured. Tests keep
    // the reference over later configure() calls, which works while the tile's identity stays the
    // same.
    TileLayers &layersOf(const Tile &tile) { return *bar().tileLayers().at(tile.identity()); }

    std::shared_ptr<DockPanelController> owner;
    std::vector<std::string> drawnKeys;
    std::set<std::string> cached;
    // What the host reports as shown. Empty means that no content is shown.
    std::optional<ContentContext> content;
    bool windowTracking = true;
};

TEST_F(BarIcons, ConfigurationTakesTheDocksAppearanceOptionsAndContrast) {
    settings.showIndicators = false;
    settings.bounceOnLaunch = false;
    settings.appearance = DockAppearance::dark;
    settings.backgroundOpacity = 0.6;
    config().captions = true;
    configure();
    DockBarView &b = bar();
    EXPECT_FALSE(b.showIndicators);
    EXPECT_FALSE(b.bounceOnLaunch);
    EXPECT_TRUE(b.captions);
    EXPECT_FALSE(b.showsWindowView);
    EXPECT_EQ(b.tintStyle, DockAppearance::dark);
    EXPECT_EQ(b.foreground, barBackground::labelColor(platform::Appearance::dark));
    ASSERT_NE(b.background, nullptr);
    // The opacity from the settings is used as it is here; with increased contrast it gives way to
    // 1.0 although the setting is still 0.6.
    EXPECT_DOUBLE_EQ(b.background->alpha, 0.6);
    EXPECT_FALSE(layersOf(tiles[0]).caption->hidden);
    EXPECT_EQ(layersOf(tiles[0]).caption->color, b.foreground);

    increaseContrast = true;
    configure();
    EXPECT_TRUE(b.highContrast);
    EXPECT_DOUBLE_EQ(b.background->alpha, 1.0);

    // A window-view dock without window tracking shows no windows and forces no captions.
    config().captions.reset();
    config().viewMode = DockViewMode::windows;
    windowTracking = false;
    configure();
    EXPECT_FALSE(b.showsWindowView);
    EXPECT_FALSE(b.captions);
    windowTracking = true;
    configure();
    EXPECT_TRUE(b.showsWindowView);
    EXPECT_TRUE(b.captions);

    // Magnification off ends any magnification in progress.
    b.magnifyProgress = 0.5;
    b.magnifyTarget = 1;
    configure(std::nullopt);
    EXPECT_EQ(b.magnifyProgress, 0);
    EXPECT_EQ(b.magnifyTarget, 0);
}

TEST_F(BarIcons, AnotherTabEmptiesTheBusySetAndADropFollowsOnlyItsOwnTab) {
    const RenderContext shown = shownContext();
    content = shown.content;
    configure();
    DockBarView &b = bar();
    // Set after the first configure(), when the bar already knows its tab. Otherwise the next one
    // could count as a change of tab.
    b.busyIdentities = {tiles[0].identity()};
    b.dropContext = shown.content;

    // A new revision of the same tab: kept, and the drop follows it.
    content->contentRevision += 1;
    configure();
    EXPECT_EQ(b.busyIdentities.size(), 1U);
    EXPECT_EQ(b.dropContext, content);

    // Another tab: the busy set empties and the drop keeps what it addressed.
    const auto addressed = b.dropContext;
    content->tabID = Uuid::random();
    configure();
    EXPECT_TRUE(b.busyIdentities.empty());
    EXPECT_EQ(b.dropContext, addressed);
    // The bar itself does move on to the new tab; the drop alone stays with the old one, so it
    // cannot land in a tab it was not aimed at.
    EXPECT_EQ(b.shownContent, content);
}

// With a scale of 2 as the example, the resting size is 96 pixels, the magnified one 192, and
// after the change of scale the resting size is 48.
TEST_F(BarIcons, IconsComeFromTheSharedCacheAtTheirPixelSizeAndFollowTheScale) {
    configure(96);
    DockBarView &b = bar();
    TileLayers &l = layersOf(tiles[0]);
    // The layout pass shows the face's size, drawn once through the shared cache.
    const double scale = b.backingScale();
    const std::int64_t pixels = std::llround(48 * scale);
    EXPECT_EQ(l.shownPixels, pixels);
    EXPECT_EQ(l.restPixels, pixels);
    // One request for both the shown and the resting size, as they are the same number of pixels.
    EXPECT_EQ(
        std::count(drawnKeys.begin(), drawnKeys.end(), "icon:App 0@" + std::to_string(pixels)), 1);
    EXPECT_EQ(l.icon->contents->width, pixels);

    // While magnifying one large size serves every frame: the magnified size, unless the
    // resting bitmap already is at least as large.
    b.magnifyProgress = 0.3;
    // At a scale of 2 a side of 60 needs 120 pixels, more than the resting 96, so the answer is
    // the full 192 and not 120. That avoids a new bitmap for every frame.
    EXPECT_EQ(b.iconPixels(l, {{0, 0}, {60, 60}}, scale), std::llround(std::ceil(96 * scale)));
    // A side of 40 needs 80 pixels at that scale, and the resting bitmap of 96 covers it.
    EXPECT_EQ(b.iconPixels(l, {{0, 0}, {40, 40}}, scale), pixels);
    b.magnifyProgress = 0;

    // The window moves to a screen of half the scale: shown and resting sizes are rescaled and
    // drawn again at once, and the layout pass runs.
    app.desktop->change([&](platform::sim::DesktopWorld &world) {
        for (auto &display : world.displays) {
            display.scale = scale / 2;
        }
    });
    // The scale is read from the window, so it is new already, while the layers are brought up to
    // date by didChangeBackingProperties() below.
    ASSERT_EQ(b.backingScale(), scale / 2);
    // Cleared after the screen change, so that what follows counts the draws of that one call.
    drawnKeys.clear();
    const int layouts = b.layouts();
    b.didChangeBackingProperties();
    const std::int64_t half = std::llround(static_cast<double>(pixels) / 2);
    EXPECT_EQ(l.shownPixels, half);
    EXPECT_EQ(l.restPixels, half);
    EXPECT_EQ(l.icon->contents->width, half);
    EXPECT_EQ(l.icon->contentsScale, scale / 2);
    const std::string halfSize = "@" + std::to_string(half);
    // One draw for each tile in bar order. The layout pass that follows finds the sizes in place
    // and adds none.
    EXPECT_EQ(drawnKeys,
              (std::vector<std::string>{"icon:App 0" + halfSize, "icon:App 1" + halfSize,
                                        "icon:App 2" + halfSize, "icon:App 3" + halfSize}));
    EXPECT_EQ(b.layouts(), layouts + 1);

    // Another magnified size drops the bitmaps; the layout pass draws the face's size anew.
    drawnKeys.clear();
    configure(120);
    EXPECT_EQ(l.shownPixels, half);
    // One bitmap is left, which shows that the earlier ones were dropped and not just joined by
    // another.
    EXPECT_EQ(l.images.size(), 1U);
    EXPECT_EQ(std::count(drawnKeys.begin(), drawnKeys.end(), "icon:App 0" + halfSize), 1);
}

TEST_F(BarIcons, AnIconThatCannotBeDrawnShowsTheMissingMarkAndAbsurdSizesKeepTheDrawing) {
    tiles[1].iconKey = "icon:broken";
    configure();
    DockBarView &b = bar();
    TileLayers &broken = layersOf(tiles[1]);
    // Shown at 96 directly, so that the failure does not depend on the size the layout pass
    // picked.
    broken.show(96, b.rasterSource(tiles[1], false));
    EXPECT_FALSE(broken.missing->hidden);
    EXPECT_EQ(broken.icon->contents, nullptr);

    TileLayers &good = layersOf(tiles[0]);
    good.show(96, b.rasterSource(tiles[0], false));
    const auto drawn = good.icon->contents;
    drawnKeys.clear();
    // Zero, negative, huge and not-a-number sides all go through iconPixels() and then show().
    // Between them the two must neither replace the picture nor ask for a new one.
    for (const double side : {0.0, -4.0, 1e9, std::nan("")}) {
        good.show(b.iconPixels(good, {{0, 0}, {side, side}}, 2), b.rasterSource(tiles[0], false));
        EXPECT_EQ(good.icon->contents, drawn) << side;
    }
    EXPECT_TRUE(drawnKeys.empty());
}

TEST_F(BarIcons, TintsLieUnderOrOverTheIconAndWindowsGetTheirHighlight) {
    // The tile icon decides where the tint goes: stack puts a plate under the icon, standard
    // recolours the icon itself.
    auto folder = [](StackTileIcon icon) {
        DockItem item{.id = Uuid::random(), .kind = DockItemKind::folder};
        item.tint = StackTint::green;
        item.tileIcon = icon;
        return item;
    };
    // The sources change before the first configure(), because layersOf() finds the records by the
    // identities configured then.
    tiles[0].source = Tile::Source::ofItem(folder(StackTileIcon::stack));
    tiles[1].source = Tile::Source::ofItem(folder(StackTileIcon::standard));
    tiles[2].source = Tile::Source::ofItem(DockItem::group("G", {}));
    tiles[2].source.item->tint = StackTint::red;
    tiles[3].source = Tile::Source::ofWindow(WindowViewEntry{.id = "7", .isFocused = true});
    configure();
    DockBarView &b = bar();
    const platform::Appearance look = b.effectiveAppearance();
    EXPECT_EQ(DockBarView::tint(tiles[0]), (DockBarView::TileTint{StackTint::green, true}));
    EXPECT_EQ(DockBarView::tint(tiles[1]), (DockBarView::TileTint{StackTint::green, false}));
    EXPECT_EQ(DockBarView::tint(tiles[2]), (DockBarView::TileTint{StackTint::red, true}));
    // A window has no tint of its own. Its focus highlight uses the same plate layer, filled with
    // the foreground colour at 0.22.
    EXPECT_FALSE(DockBarView::tint(tiles[3]));

    const TileLayers &stack = layersOf(tiles[0]);
    EXPECT_FALSE(stack.tintPlate->hidden);
    // The plate uses the tint at 0.55, the recoloured icon below at full strength.
    EXPECT_EQ(stack.tintPlate->background,
              barBackground::resolvedTint(StackTint::green, 0.55, b.tintStyle, look));
    EXPECT_FALSE(stack.recolor);
    TileLayers &plain = layersOf(tiles[1]);
    EXPECT_TRUE(plain.tintPlate->hidden);
    EXPECT_EQ(plain.recolor, barBackground::resolvedTint(StackTint::green, 1, b.tintStyle, look));
    const std::int64_t shown = plain.shownPixels;
    ASSERT_GT(shown, 0) << "the layout pass shows the face's size";
    EXPECT_EQ(plain.icon->contents, plain.recolored.at(shown));
    EXPECT_FALSE(layersOf(tiles[2]).tintPlate->hidden);
    const TileLayers &window = layersOf(tiles[3]);
    EXPECT_FALSE(window.tintPlate->hidden);
    EXPECT_EQ(window.tintPlate->background, b.foreground.withAlpha(0.22));

    // The tint gone: the same size is shown again, uncoloured.
    tiles[1].source.item->tint.reset();
    configure();
    EXPECT_FALSE(plain.recolor);
    EXPECT_EQ(plain.shownPixels, shown);
    EXPECT_EQ(plain.icon->contents, plain.images.at(shown));
}

TEST_F(BarIcons, TheTabSwitcherCardFadesWhenItChangesInPlace) {
    // Goes in before the first configure(), so its first appearance makes a new record. The title
    // is not part of its identity: the loop below renames it and keeps using the same layers.
    Tile switcher;
    switcher.source = Tile::Source::tabSelection();
    switcher.title = "Work";
    tiles.insert(tiles.begin(), switcher);
    configure();
    DockBarView &b = bar();
    TileLayers &card = layersOf(switcher);
    EXPECT_FALSE(card.icon->animation("tabSwitch")) << "a new record does not fade";
    // A value means that the card is drawn for a light or a dark bar, as widget faces are.
    EXPECT_TRUE(card.widgetDark.has_value());

    struct Case {
        bool reduceMotion;
        std::optional<double> magnified;
        bool fades;
    };
    // Just the first case fades: reduced motion and a magnified size each turn the fade off on
    // their own.
    const Case cases[] = {
        {false, std::nullopt, true}, {true, std::nullopt, false}, {false, 90.0, false}};
    int step = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "reduce motion " << c.reduceMotion);
        // Removes the fade of the case before, so that an animation found below was started by
        // this one.
        card.icon->removeAllAnimations();
        b.reduceMotion = c.reduceMotion;
        // A new title each time, because the card fades only if what it shows has changed.
        tiles[0].title = "Tab " + std::to_string(++step);
        configure(c.magnified);
        const auto *fade = card.icon->animation("tabSwitch");
        ASSERT_EQ(fade != nullptr, c.fades);
        if (fade) {
            EXPECT_EQ(fade->kind, platform::LayerAnimation::Kind::fadeTransition);
            EXPECT_DOUBLE_EQ(fade->duration, 0.15);
        }
        configure(c.magnified);
    }
}

// Steps come 0.05 s apart. The first falls at 0.05 s and draws a tile; with the pointer over the
// bar the looks fall at 0.10, 0.60 and 1.10 s, which makes the next one due at 1.60 s.
TEST_F(BarIcons, PrewarmingDrawsOneMagnifiedIconPerStepWhileThePointerIsAway) {
    configure(96);
    DockBarView &b = bar();
    ASSERT_NE(b.window(), nullptr);
    const auto target = static_cast<int>(std::ceil(96 * b.backingScale()));
    const auto name = [&](const Tile &tile) { return tile.iconKey + "@" + std::to_string(target); };
    EXPECT_TRUE(b.prewarmPending());
    // The first tile's resting bitmap is already that large: it is left alone.
    layersOf(tiles[0]).restPixels = target;
    drawnKeys.clear();

    app.time.advance(0.049);
    // At 0.049 s the step is not due yet; the next 0.001 s brings it to exactly 0.05 s.
    EXPECT_TRUE(drawnKeys.empty());
    app.time.advance(0.001);
    EXPECT_EQ(drawnKeys, (std::vector<std::string>{name(tiles[1])}));
    EXPECT_TRUE(b.prewarmPending());

    // The pointer over the bar: looked at again every 0.5 s, nothing drawn.
    b.hoverScreenPoint = Point{10, 10};
    // Brings the clock to 1.55 s, between the look at 1.10 s and the one at 1.60 s.
    for (int i = 0; i < 3; ++i) {
        app.time.advance(0.5);
    }
    EXPECT_EQ(drawnKeys.size(), 1U);
    EXPECT_TRUE(b.prewarmPending());
    // Back to one icon per 0.05 s once the pointer is away (the step due at 1.6 s).
    b.hoverScreenPoint.reset();
    // Reaches 1.60 s. Taking the pointer away does not bring the step forward; it just lets the
    // step draw again.
    app.time.advance(0.05);
    EXPECT_EQ(drawnKeys.size(), 2U);
    app.time.advance(0.05);
    EXPECT_EQ(drawnKeys,
              (std::vector<std::string>{name(tiles[1]), name(tiles[2]), name(tiles[3])}));
    // The step that finds nothing to draw ends the chain.
    app.time.advance(0.05);
    EXPECT_FALSE(b.prewarmPending());
    // The result is the number of icons drawn, so 0 with room for 10 means that none is left to
    // do.
    EXPECT_EQ(b.prewarmIconsNow(10), 0);

    // Magnification off: nothing is armed.
    configure(std::nullopt);
    EXPECT_FALSE(b.prewarmPending());
}

TEST_F(BarIcons, PrewarmingTakesTheCaptionsShareAndHoldsTheBarWeakly) {
    config().captions = true;
    configure(100);
    DockBarView &b = bar();
    const double scale = b.backingScale();
    drawnKeys.clear();
    EXPECT_EQ(b.prewarmIconsNow(1), 1);
    // With captions the icon gets 0.74 of the magnified size, so at a scale of 2 it is 100 × 0.74
    // × 2 = 148 pixels.
    EXPECT_EQ(drawnKeys,
              (std::vector<std::string>{"icon:App 0@" + std::to_string(static_cast<int>(
                                                            std::ceil(100 * 0.74 * scale)))}));
    // Two lines leave a share of 0.62, or 124 pixels at a scale of 2. The first tile is drawn
    // again because the cache holds it at the other size.
    b.captionLines = 2;
    drawnKeys.clear();
    EXPECT_EQ(b.prewarmIconsNow(1), 1);
    EXPECT_EQ(drawnKeys,
              (std::vector<std::string>{"icon:App 0@" + std::to_string(static_cast<int>(
                                                            std::ceil(100 * 0.62 * scale)))}));
}

TEST_F(BarIcons, WidgetFacesAreDrawnInTheBarsDarknessAndRedrawnWhenItChanges) {
    tiles[1].source = Tile::Source::ofItem(DockItem::widgetItem(DockWidget::weather));
    tiles[1].widgetFace = WidgetFace{.widget = DockWidget::weather, .value = "12", .spoken = "12°"};
    // The icon goes but iconKey stays "icon:App 1", so a face wrongly drawn through the cache
    // would appear in drawnKeys.
    tiles[1].icon.reset();
    settings.appearance = DockAppearance::light;
    configure();
    DockBarView &b = bar();
    TileLayers &face = layersOf(tiles[1]);
    EXPECT_EQ(face.widgetDark, std::optional<bool>(false));
    // The optional has three states: false for light, true for dark, and no value for a tile that
    // looks the same on both.
    EXPECT_FALSE(layersOf(tiles[0]).widgetDark) << "an application's icon has no darkness";
    const std::int64_t shown = face.shownPixels;
    ASSERT_GT(shown, 0) << "the layout pass shows the face's size";
    ASSERT_NE(face.icon->contents, nullptr);
    EXPECT_EQ(face.icon->contents->width, shown);
    EXPECT_TRUE(std::none_of(drawnKeys.begin(), drawnKeys.end(), [](const std::string &key) {
        return key.starts_with("icon:App 1@");
    })) << "faces are not drawn through the icon cache";

    const int redraws = b.tileRedraws();
    settings.appearance = DockAppearance::dark;
    configure();
    EXPECT_EQ(face.widgetDark, std::optional<bool>(true));
    // The count rises by one for four tiles, so the application icons are left alone when the
    // darkness changes.
    EXPECT_EQ(b.tileRedraws(), redraws + 1) << "only the face is redrawn";
    EXPECT_EQ(face.shownPixels, shown) << "shown again at its size";
}

TEST_F(BarIcons, DragTypesAreRegisteredItemsFirst) {
    // Vectors compare in order, so this also fixes the bar's own item type ahead of the general
    // file and web address types.
    EXPECT_EQ(bar().registeredDragTypes(),
              (std::vector<std::string>{"com.halvardsen.Moorlane.item", "public.file-url",
                                        "public.url"}));
}

TEST_F(BarIcons, APendingPrewarmStepDoesNotKeepTheBarAlive) {
    // Neither bar here has a window or a controller, so these shared pointers are the owners that
    // the test can account for.
    auto standalone = std::make_shared<DockBarView>();
    standalone->configure(tiles, DockEdge::bottom,
                          DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false), 96, settings, 300,
                          std::nullopt);
    // Configuring with a magnified size arms the step even outside a window.
    EXPECT_TRUE(standalone->prewarmPending());
    // Outside a window the step ends the chain.
    auto kept = std::make_shared<DockBarView>();
    kept->configure(tiles, DockEdge::bottom, DockMetrics(48, 4, 0.1, 0.3, 1, std::nullopt, false),
                    96, settings, 300, std::nullopt);
    const std::weak_ptr<DockBarView> weak = standalone;
    standalone.reset();
    // Checked while the step is still waiting, so the step itself cannot be an owner of the bar.
    EXPECT_TRUE(weak.expired());
    // Passes the due time of both steps: the one whose bar is gone must run harmlessly, and the
    // one for kept ends its chain.
    app.time.advance(1);
    EXPECT_FALSE(kept->prewarmPending());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
