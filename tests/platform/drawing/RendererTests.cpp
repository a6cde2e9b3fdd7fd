// The renderer over real windows of the simulated desktop: the order and effects of layers,
// sampled animations, flipped and unflipped views, the one pixel under the pointer, and PNG
// files published whole.
#include "platform/drawing/Renderer.h"

#include "platform/drawing/CairoCanvas.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/UprightCanvas.h"
#include "platform/input/MenuLayout.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Layer.h"
#include "platform/windows/View.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"
#include "tests/platform/drawing/PixelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <numbers>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using moorlane::testing::alphaAt;

constexpr Color red{1, 0, 0, 1};
constexpr Color blue{0, 0, 1, 1};

// Fills its bounds, or a rectangle of them.
class Swatch : public View {
  public:
    explicit Swatch(Color color, std::optional<Rect> part = {}, bool flipped = false)
        : color_(color), part_(part), flipped_(flipped) {}
    bool isFlipped() const override { return flipped_; }
    void draw(Canvas &canvas) override {
        canvas.fill(BezierPath::rect(part_.value_or(bounds())), color_);
    }

  private:
    Color color_;
    std::optional<Rect> part_;
    bool flipped_;
};

std::shared_ptr<Layer> solid(Rect frame, Color color, double z = 0) {
    auto layer = std::make_shared<Layer>();
    layer->bounds = {{0, 0}, frame.size};
    layer->position = {frame.midX(), frame.midY()};
    layer->background = color;
    layer->zPosition = z;
    return layer;
}

class RendererTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    // A visible window of the standard world's display (scale 2) with the view as content.
    std::shared_ptr<Window> window(Rect frame, std::shared_ptr<View> content) {
        auto made = platform->windows->makeWindow({.level = 21});
        made->setFrame(frame, true);
        content->setFrame({{0, 0}, frame.size});
        made->setContentView(std::move(content));
        made->orderFrontRegardless();
        return made;
    }
    std::shared_ptr<View> hosting(std::shared_ptr<Layer> layer) {
        auto view = std::make_shared<View>();
        view->setLayer(std::move(layer));
        view->setWantsLayer(true);
        return view;
    }
};

TEST_F(RendererTest, LayersDrawByDepthThenInsertionWithTheirEffects) {
    auto root = solid({{0, 0}, {32, 32}}, Color::white());
    // Depth before insertion: the red square added first still covers the blue one.
    root->addSublayer(solid({{2, 18}, {10, 10}}, red, 1));
    root->addSublayer(solid({{6, 22}, {10, 10}}, blue, 0));
    // A group at half opacity: its overlapping squares make one even half-alpha area.
    auto group = solid({{18, 18}, {12, 12}}, Color::clear());
    group->background.reset();
    group->opacity = 0.5;
    group->addSublayer(solid({{0, 0}, {8, 8}}, blue));
    group->addSublayer(solid({{4, 4}, {8, 8}}, blue));
    root->addSublayer(group);
    // Rounded clip, with the border on top of the sublayer that fills it.
    auto rounded = solid({{2, 2}, {12, 12}}, red);
    rounded->cornerRadius = 5;
    rounded->masksToBounds = true;
    rounded->borderWidth = 2;
    rounded->borderColor = Color::black();
    rounded->addSublayer(solid({{0, 0}, {12, 12}}, blue));
    root->addSublayer(rounded);
    // A mask: only the ellipse of the red square stays; and contents fitted whole.
    auto masked = solid({{18, 2}, {12, 6}}, red);
    auto ellipse = std::make_shared<ShapeLayer>();
    ellipse->bounds = {{0, 0}, {12, 6}};
    ellipse->position = {6, 3};
    ellipse->path = BezierPath::ellipse({{0, 0}, {12, 6}});
    ellipse->fill = Color::black();
    masked->mask = ellipse;
    root->addSublayer(masked);
    auto picture = solid({{18, 9}, {12, 6}}, Color::clear());
    picture->background.reset();
    Bitmap wide{2, 1, 1, {0, 0, 255, 255, 255, 0, 0, 255}};
    picture->contents = std::make_shared<const Bitmap>(wide);
    picture->gravity = Gravity::resizeAspect;
    picture->magFilter = Filter::nearest;
    root->addSublayer(picture);

    const auto panel = window({{100, 100}, {32, 32}}, hosting(root));
    const auto pixels = Renderer::render(*panel);
    ASSERT_TRUE(pixels.ok()) << pixels.error().text;
    EXPECT_EQ(pixels->width, 64);
    EXPECT_TRUE(moorlane::testing::matchesReference(*pixels, "layers.png"));
    // Rows from the top: y up 28 points is row (32 - 28) × 2.
    EXPECT_EQ(pixels->pixel(2 * 10, 2 * (32 - 24))[0], 255); // red over blue
    const auto half = pixels->pixel(2 * 24, 2 * (32 - 24));  // in both squares of the group
    const auto once = pixels->pixel(2 * 19, 2 * (32 - 19));  // in one of them
    EXPECT_EQ(half[0], once[0]);
    EXPECT_EQ(half[2], once[2]);
    EXPECT_LT(half[1], 200); // blue over white at half opacity, not white
    EXPECT_EQ(pixels->pixel(2 * 2, 2 * (32 - 2) - 1)[2], 255); // clipped corner: white shows
    EXPECT_EQ(pixels->pixel(2 * 8, 2 * (32 - 8))[2], 255);     // blue sublayer inside
    EXPECT_EQ(pixels->pixel(2 * 8, 2 * (32 - 2) - 2)[0], 0);   // black border at the bottom edge
    EXPECT_EQ(pixels->pixel(2 * 18 + 1, 2 * (32 - 2) - 1)[1], 255); // masked-out corner: white
    EXPECT_EQ(pixels->pixel(2 * 24, 2 * (32 - 5))[1], 0);           // mask's middle: red
}

TEST_F(RendererTest, AnimationsAreSampledAtTheTimeAskedForAndModelValuesDrawnWithoutOne) {
    LayerAnimation bounce{.kind = LayerAnimation::Kind::keyframe,
                          .keyPath = LayerAnimation::translationY,
                          .values = {0, 10, 0},
                          .keyTimes = {0, 0.5, 1},
                          .duration = 1,
                          .repeatCount = INFINITY,
                          .beginTime = 100};
    const LayerAnimation spin{.kind = LayerAnimation::Kind::basic,
                              .keyPath = LayerAnimation::rotationZ,
                              .values = {0, 2 * std::numbers::pi},
                              .duration = 2,
                              .repeatCount = 1,
                              .beginTime = 0};
    const LayerAnimation pulse{.kind = LayerAnimation::Kind::keyframe,
                               .keyPath = LayerAnimation::opacity,
                               .values = {1, 0.25, 1},
                               .duration = 1,
                               .beginTime = 0};
    struct Sample {
        const LayerAnimation &animation;
        double time;
        std::optional<double> value;
    };
    const Sample samples[] = {
        {bounce, 99, std::nullopt},  {bounce, 100.25, 5},       {bounce, 100.5, 10},
        {bounce, 100.75, 5},         {bounce, 1000.5, 10},      {spin, 0.5, std::numbers::pi / 2},
        {spin, 1, std::numbers::pi}, {spin, 2.5, std::nullopt}, {pulse, 0.5, 0.25},
        {pulse, 0.25, 0.625},
    };
    for (const Sample &s : samples) {
        const auto value = s.animation.valueAt(s.time);
        ASSERT_EQ(value.has_value(), s.value.has_value()) << s.animation.keyPath << " " << s.time;
        if (value) {
            EXPECT_NEAR(*value, *s.value, 1e-9) << s.animation.keyPath << " " << s.time;
        }
    }

    auto root = solid({{0, 0}, {20, 20}}, Color::clear());
    root->background.reset();
    auto tile = solid({{5, 0}, {10, 4}}, red);
    tile->addAnimation("bounce", bounce);
    root->addSublayer(tile);
    ASSERT_NE(tile->animation("bounce"), nullptr);
    EXPECT_EQ(*tile->animation("bounce"), bounce);
    const auto panel = window({{0, 0}, {20, 20}}, hosting(root));
    // Model values: at the bottom. At the top of the bounce: 10 points up.
    EXPECT_GT(Renderer::alphaAt(*panel, {10, 2}), 0.99);
    EXPECT_EQ(Renderer::alphaAt(*panel, {10, 12}), 0);
    EXPECT_EQ(Renderer::alphaAt(*panel, {10, 2}, 100.5), 0);
    EXPECT_GT(Renderer::alphaAt(*panel, {10, 12}, 100.5), 0.99);
    EXPECT_GT(Renderer::alphaAt(*panel, {10, 7}, 100.25), 0.99);
    tile->removeAnimation("bounce");
    EXPECT_EQ(tile->animation("bounce"), nullptr);
}

TEST_F(RendererTest, OneFlipPerViewPutsMarksWhereTheirViewsSay) {
    auto content = std::make_shared<Swatch>(Color::clear());
    // A mark at the bottom left in y-up terms, and one at the top left of a flipped view.
    auto mark = std::make_shared<Swatch>(red, Rect{{0, 0}, {2, 2}});
    mark->setFrame({{0, 0}, {20, 10}});
    auto flipped = std::make_shared<Swatch>(blue, Rect{{0, 0}, {2, 2}}, true);
    flipped->setFrame({{0, 10}, {20, 10}});
    content->addSubview(mark);
    content->addSubview(flipped);
    const auto panel = window({{0, 0}, {20, 20}}, content);
    const auto pixels = Renderer::render(*panel);
    ASSERT_TRUE(pixels.ok());
    EXPECT_EQ(pixels->pixel(0, 39)[0], 255);
    EXPECT_EQ(alphaAt(*pixels, 0, 0), 255);
    EXPECT_EQ(pixels->pixel(0, 0)[2], 255);
    EXPECT_EQ(alphaAt(*pixels, 0, 19), 0);
    EXPECT_EQ(alphaAt(*pixels, 0, 20), 0);
}

// Draws a picture over its bounds through UprightCanvas, as flipped views draw pictures.
class FlippedPicture : public View {
  public:
    explicit FlippedPicture(std::shared_ptr<const Image> image) : image_(std::move(image)) {}
    bool isFlipped() const override { return true; }
    void draw(Canvas &canvas) override {
        UprightCanvas upright(canvas);
        upright.drawImage(*image_, bounds(), 1);
    }

  private:
    std::shared_ptr<const Image> image_;
};

TEST_F(RendererTest, ClippingMaskingAndUprightPicturesInFlippedViews) {
    // A view that clips shows only the part of its subview inside its bounds.
    {
        auto content = std::make_shared<Swatch>(Color::clear());
        auto clip = std::make_shared<Swatch>(Color::clear());
        clip->clipsToBounds = true;
        clip->setFrame({{0, 0}, {10, 20}});
        auto wide = std::make_shared<Swatch>(red);
        wide->setFrame({{0, 0}, {20, 20}});
        clip->addSubview(wide);
        content->addSubview(clip);
        const auto pixels = Renderer::render(*window({{0, 0}, {20, 20}}, content));
        ASSERT_TRUE(pixels.ok());
        EXPECT_EQ(pixels->pixel(18, 20)[0], 255);
        EXPECT_EQ(alphaAt(*pixels, 22, 20), 0);
    }
    // A masked material covers only the mask's opaque part, and leaves what lies beneath alone.
    {
        auto content = std::make_shared<Swatch>(red);
        auto material = std::make_shared<EffectView>();
        material->material = EffectView::Material::hudWindow;
        material->maskImage = Image::drawn({20, 20}, [](Canvas &canvas, Appearance) {
            canvas.fill(BezierPath::rect({{0, 0}, {10, 20}}), Color::black());
        });
        material->setFrame({{0, 0}, {20, 20}});
        content->addSubview(material);
        const auto pixels = Renderer::render(*window({{0, 0}, {20, 20}}, content));
        ASSERT_TRUE(pixels.ok());
        EXPECT_LT(pixels->pixel(5, 20)[0], 128);
        EXPECT_EQ(pixels->pixel(35, 20)[0], 255);
        EXPECT_EQ(alphaAt(*pixels, 35, 20), 255);
    }
    // A picture red on top and blue below comes out red on top in a flipped view.
    {
        Bitmap bitmap{2, 2, 1, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}};
        auto content = std::make_shared<FlippedPicture>(Image::fromBitmap(bitmap));
        const auto pixels = Renderer::render(*window({{0, 0}, {20, 20}}, content));
        ASSERT_TRUE(pixels.ok());
        EXPECT_EQ(pixels->pixel(20, 2)[0], 255);
        EXPECT_EQ(pixels->pixel(20, 37)[2], 255);
    }
}

TEST_F(RendererTest, AlphaAtReadsTheFullRendersPixelAndKeepsFaintRegions) {
    auto content = std::make_shared<Swatch>(Color::clear());
    content->addSubview([] {
        auto faint = std::make_shared<Swatch>(Color::black().withAlpha(0.02));
        faint->setFrame({{0, 0}, {30, 10}});
        return faint;
    }());
    content->addSubview([] {
        auto guard = std::make_shared<Swatch>(Color::black().withAlpha(0.01));
        guard->setFrame({{0, 10}, {30, 4}});
        return guard;
    }());
    content->addSubview([] {
        auto tile = std::make_shared<Swatch>(red, Rect{{1.5, 1.5}, {7, 5}});
        tile->setFrame({{10, 0}, {10, 8}});
        tile->alpha = 0.7;
        return tile;
    }());
    const auto panel = window({{0, 0}, {30, 20}}, content);
    const auto pixels = Renderer::render(*panel);
    ASSERT_TRUE(pixels.ok());
    for (double y = 0.25; y < 20; y += 0.75) {
        for (double x = 0.25; x < 30; x += 1.25) {
            const int column = static_cast<int>(x * 2);
            const int row = static_cast<int>((20 - y) * 2);
            EXPECT_DOUBLE_EQ(Renderer::alphaAt(*panel, {x, y}),
                             alphaAt(*pixels, column, row) / 255.0)
                << x << ", " << y;
        }
    }
    EXPECT_NEAR(Renderer::alphaAt(*panel, {2, 5}), 5 / 255.0, 1.5 / 255);
    EXPECT_GE(Renderer::alphaAt(*panel, {2, 12}), 2 / 255.0);
    EXPECT_EQ(Renderer::alphaAt(*panel, {2, 16}), 0);
    EXPECT_EQ(Renderer::alphaAt(*panel, {-1, 5}), 0);
    EXPECT_EQ(Renderer::alphaAt(*panel, {31, 5}), 0);
}

TEST_F(RendererTest, ALayersShadowFallsBeneathItOutsideItsClipAndThePointerProbeSeesIt) {
    auto root = solid({{0, 0}, {32, 32}}, Color::clear());
    root->background.reset();
    auto card = solid({{8, 12}, {12, 12}}, red);
    card->cornerRadius = 2;
    card->masksToBounds = true; // clips the card's drawing, not its shadow
    card->shadowOpacity = 0.5;
    card->shadowRadius = 2;
    card->shadowOffset = {0, -3};
    root->addSublayer(card);
    const auto panel = window({{0, 0}, {32, 32}}, hosting(root));
    const auto pixels = Renderer::render(*panel);
    ASSERT_TRUE(pixels.ok()) << pixels.error().text;
    const auto at = [&](double x, double y) {
        return alphaAt(*pixels, static_cast<int>(x * 2), static_cast<int>((32 - y) * 2));
    };
    EXPECT_EQ(pixels->pixel(2 * 14, 2 * (32 - 18))[0], 255); // the card itself, opaque red
    EXPECT_EQ(at(14, 18), 255);
    // Offset down: dark below the card, faint or nothing above it, nothing far away.
    EXPECT_GT(at(14, 10.5), 40);
    EXPECT_LT(at(14, 10.5), 128); // at most the shadow's opacity
    EXPECT_GT(at(14, 10.5), at(14, 25.5) + 30);
    EXPECT_EQ(at(2, 2), 0);
    EXPECT_EQ(at(30, 30), 0);
    // The one-pixel probe draws the shadow from the whole card, as the full render does.
    for (double y = 4.25; y < 30; y += 1.5) {
        for (double x = 4.25; x < 26; x += 1.5) {
            EXPECT_DOUBLE_EQ(Renderer::alphaAt(*panel, {x, y}), at(x, y) / 255.0) << x << ", " << y;
        }
    }
}

TEST_F(RendererTest, SizesOutOfBoundsAreRefusedWithTheirSize) {
    const auto huge = window({{0, 0}, {9000, 10}}, std::make_shared<View>());
    const auto refused = Renderer::render(*huge);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().text.find("9000 x 10 points at scale 2"), std::string::npos)
        << refused.error().text;
    const auto empty = window({{0, 0}, {0, 10}}, std::make_shared<View>());
    EXPECT_FALSE(Renderer::render(*empty).ok());
    EXPECT_EQ(Renderer::alphaAt(*empty, {0, 0}), 0);
}

TEST_F(RendererTest, PngFilesAppearWholeOrNotAtAll) {
    const auto panel = window({{0, 0}, {8, 4}}, std::make_shared<Swatch>(red));
    const auto pixels = Renderer::render(*panel);
    ASSERT_TRUE(pixels.ok());
    LinuxFiles files;
    const Path file = temp.path() / "dock.png";
    ASSERT_TRUE(Renderer::writePng(*pixels, file, files).ok());
    const auto read = moorlane::testing::readPng(file.string(), 2);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, *pixels);

    const Path missing = temp.path() / "no-such-folder" / "dock.png";
    const auto noFolder = Renderer::writePng(*pixels, missing, files);
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error().code, ENOENT);
    EXPECT_NE(noFolder.error().text.find(missing.string()), std::string::npos);

    sim::FaultyFiles faulty(files);
    faulty.failAlways(sim::FileOp::replace, "*/locked.png", EACCES);
    const Path locked = temp.path() / "locked.png";
    const auto refused = Renderer::writePng(*pixels, locked, faulty);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, EACCES);
    EXPECT_NE(refused.error().text.find(locked.string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(locked));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// The contrast between the lightest and the darkest pixel of a box (pixels, rows from the top),
// as WCAG counts it from their relative luminances: how well strokes read in it.
double strokeContrast(const Bitmap &bitmap, int left, int top, int right, int bottom) {
    const auto linear = [](std::uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    double lightest = 0, darkest = 1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t *p = bitmap.pixel(x, y);
            const double l = 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
            lightest = std::max(lightest, l);
            darkest = std::min(darkest, l);
        }
    }
    return (lightest + 0.05) / (darkest + 0.05);
}

class Caption : public View {
  public:
    void draw(Canvas &canvas) override {
        canvas.drawText("Panel", bounds(),
                        {.font = Font::system(13, FontWeight::regular), .color = Color::black()});
    }
};

// A material of the program's own kind, as a panel's content view that lays out its controls.
class OwnMaterial final : public EffectView {
  public:
    void layout() override {}
};

// A panel's material hides what lies under it as a blurred material does: another window's
// title under it cannot be read through it, while the panel's own text reads at 4.5:1 or more;
// a material of the program's own kind as well.
TEST(RendererDisplay, AMaterialHidesTheTextUnderItAndItsOwnTextReads) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "a material of its own kind" : "a material");
        sim::DesktopWorld world = sim::DesktopWorld::standard();
        world.displays.resize(1);
        world.displays[0].frame = {{0, 0}, {400, 300}};
        world.displays[0].scale = 2;
        const testing::SimulatedRecord simulated({.world = std::move(world)});
        const Platform &platform = *simulated.platform;
        simulated.desktop->launch({.pid = 42, .bundleID = "org.example.atlas", .name = "Atlas"});
        // Its owner's name is drawn along its top, 4 to 20 points below it: y 236 to 252 on screen.
        simulated.desktop->openWindow({.pid = 42,
                                       .bounds = {{20, 48}, {300, 120}},
                                       .ownerName = "Drag items to reorder them"});
        const auto screens = platform.screens->screens();
        ASSERT_EQ(screens.size(), 1U);
        const auto bare = Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                                  *platform.windows, screens[0].displayID);
        ASSERT_TRUE(bare.ok()) << bare.error().text;
        // The title's band, rows from the top: 48 + 4 to 48 + 20 points.
        const int bandTop = (48 + 4) * 2, bandBottom = (48 + 20) * 2;
        const int bandLeft = 60 * 2, bandRight = 280 * 2;
        ASSERT_GT(strokeContrast(*bare, bandLeft, bandTop, bandRight, bandBottom), 3)
            << "the title is not drawn";

        auto panel = platform.windows->makeWindow({.level = 21});
        panel->setFrame({{10, 180}, {340, 100}}, true);
        const std::shared_ptr<EffectView> material =
            own ? std::make_shared<OwnMaterial>() : std::make_shared<EffectView>();
        material->material = EffectView::Material::popover;
        material->setFrame({{0, 0}, {340, 100}});
        auto caption = std::make_shared<Caption>();
        caption->setFrame({{20, 6}, {80, 20}});
        material->addSubview(caption);
        panel->setContentView(material);
        panel->orderFrontRegardless();
        const auto covered = Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                                     *platform.windows, screens[0].displayID);
        ASSERT_TRUE(covered.ok()) << covered.error().text;
        EXPECT_LT(strokeContrast(*covered, bandLeft, bandTop, bandRight, bandBottom), 1.1)
            << "the title reads through the panel";
        // The caption: 20 to 100 points from the panel's left, 74 to 94 from its top (y 180 + 6).
        EXPECT_GE(strokeContrast(*covered, 30 * 2, (300 - 206) * 2, 110 * 2, (300 - 188) * 2), 4.5)
            << "the panel's own text does not read";
        // A part of the display is its pixels there, though the blur reads beyond the part: one
        // inside the panel, one across its edge and the title beneath, one past the display's side.
        const int width = covered->width, height = covered->height;
        for (const PixelBox part : {PixelBox{100, 100, 80, 60}, PixelBox{0, 20, 200, 150},
                                    PixelBox{width - 40, 0, 40, height}}) {
            const auto drawn =
                Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                        *platform.windows, screens[0].displayID, {}, {}, {}, part);
            ASSERT_TRUE(drawn.ok()) << drawn.error().text;
            EXPECT_EQ(*drawn, PictureChanges::crop(*covered, part))
                << "the part at " << part.x << ", " << part.y;
        }
    }
}

// Parts of a display under panels of materials, two lying over each other (the upper blurs what
// the lower blurred), one far from them and one on the other display: each part is the whole
// display's pixels there, however few of the materials reach it, and drawn again after the
// panels grew, moved and were drawn whole.
TEST(RendererDisplay, APartUnderMaterialsLyingOverOneAnotherIsTheWholeDisplaysPixels) {
    sim::DesktopWorld world = sim::DesktopWorld::standard();
    world.displays.resize(1);
    world.displays[0].frame = {{0, 0}, {400, 300}};
    world.displays[0].scale = 2;
    sim::SimulatedDisplay side = world.displays[0];
    side.id = world.displays[0].id + 1;
    side.uuid = "22222222-2222-4222-8222-222222222222";
    side.main = false;
    side.frame = {{400, 0}, {300, 300}};
    side.scale = 1;
    world.displays.push_back(side);
    world.indexDisplays();
    const testing::SimulatedRecord simulated({.world = std::move(world)});
    const Platform &platform = *simulated.platform;
    simulated.desktop->launch({.pid = 42, .bundleID = "org.example.atlas", .name = "Atlas"});
    // Their edges and titles lie under the panels, where the blurs read them.
    std::uint32_t beneath = 0;
    for (const Rect &bounds :
         {Rect{{20, 150}, {300, 120}}, Rect{{60, 40}, {200, 150}}, Rect{{100, 236}, {200, 64}}}) {
        beneath = simulated.desktop->openWindow(
            {.pid = 42, .bounds = bounds, .ownerName = "Drag items to reorder them"});
    }
    const auto panelAt = [&](Rect frame) {
        auto panel = platform.windows->makeWindow({.level = 21});
        panel->setFrame(frame, true);
        auto material = std::make_shared<EffectView>();
        material->material = EffectView::Material::popover;
        material->setFrame({{0, 0}, frame.size});
        auto caption = std::make_shared<Caption>();
        caption->setFrame({{10, 6}, {80, 20}});
        material->addSubview(caption);
        panel->setContentView(material);
        panel->orderFrontRegardless();
        return panel;
    };
    auto lower = panelAt({{40, 10}, {260, 60}});
    auto upper = panelAt({{120, 50}, {150, 60}});
    const auto far = panelAt({{330, 200}, {60, 90}});
    const auto beside = panelAt({{450, 20}, {200, 80}});
    const std::uint32_t display = platform.screens->screens()[0].displayID;
    // The parts before the whole, after what lies beneath moved: no blur is remembered for
    // them, each is drawn with the room its blurs read from.
    const auto partsMatch = [&](const std::string &when) {
        simulated.desktop->editWindow(beneath, [](sim::DesktopWorld &world, std::size_t at) {
            world.windows[at].bounds.origin.x += 3;
        });
        // Inside both panels, across the upper's edge, the lower's corner at the display's
        // bottom, beside the far one only, and far from every material.
        const PixelBox parts[] = {{300, 462, 64, 36},
                                  {220, 370, 100, 60},
                                  {60, 540, 60, 60},
                                  {620, 40, 60, 80},
                                  {20, 20, 40, 40}};
        std::vector<Bitmap> drawn;
        for (const PixelBox &part : parts) {
            const auto one = Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                                     *platform.windows, display, {}, {}, {}, part);
            ASSERT_TRUE(one.ok()) << one.error().text;
            drawn.push_back(*one);
        }
        const auto covered = Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                                     *platform.windows, display);
        ASSERT_TRUE(covered.ok()) << covered.error().text;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i], PictureChanges::crop(*covered, parts[i]))
                << when << ": the part at " << parts[i].x << ", " << parts[i].y;
        }
    };
    partsMatch("at first");
    upper->setFrame({{116, 50}, {158, 64}}, true);
    partsMatch("the upper grown");
    lower->setFrame({{44, 12}, {260, 60}}, true);
    partsMatch("the lower moved");
}

TEST(RendererDisplay, EachDisplayRendersAtItsScaleWithTheDockOnlyInItsBand) {
    sim::DesktopWorld world = sim::DesktopWorld::standard();
    ASSERT_FALSE(world.displays.empty());
    world.displays[0].frame = {{0, 0}, {400, 300}};
    world.displays[0].scale = 2;
    sim::SimulatedDisplay second = world.displays[0];
    second.id = world.displays[0].id + 1;
    second.uuid.reset();
    second.main = false;
    second.frame = {{400, 0}, {300, 200}};
    second.scale = 1;
    world.displays.push_back(second);
    const testing::SimulatedRecord simulated({.world = std::move(world)});
    const Platform &platform = *simulated.platform;
    simulated.desktop->launch({.pid = 42, .bundleID = "org.example.atlas", .name = "Atlas"});
    simulated.desktop->openWindow(
        {.pid = 42, .bounds = {{20, 40}, {200, 100}}, .ownerName = "Atlas"});
    auto own = platform.windows->makeWindow({.level = 21});
    // The second display spans y 100 to 300 in screen space: 50 points from its left edge and
    // 20 from its bottom.
    own->setFrame({{450, 120}, {60, 30}}, true);
    auto content = std::make_shared<Swatch>(red);
    content->setFrame({{0, 0}, {60, 30}});
    own->setContentView(content);
    own->orderFrontRegardless();

    const auto screens = platform.screens->screens();
    ASSERT_EQ(screens.size(), 2U);
    const auto first = Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                               *platform.windows, screens[0].displayID);
    const auto other = Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                               *platform.windows, screens[1].displayID);
    ASSERT_TRUE(first.ok()) << first.error().text;
    ASSERT_TRUE(other.ok()) << other.error().text;
    EXPECT_EQ(first->width, 800);
    EXPECT_EQ(first->height, 600);
    EXPECT_EQ(other->width, 300);
    EXPECT_EQ(other->height, 200);

    const auto same = [](const std::uint8_t *a, const std::uint8_t *b) {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
    };
    const double band = screens[0].visibleFrame.minY() - screens[0].frame.minY();
    ASSERT_GT(band, 2);
    const std::uint8_t *desktopPixel = first->pixel(790, 300);
    // The dock's band at the bottom differs from the desktop; above it the desktop shows.
    EXPECT_FALSE(same(first->pixel(400, 599), desktopPixel));
    EXPECT_TRUE(same(first->pixel(400, static_cast<int>(600 - band * 2) - 2), desktopPixel));
    // The menu bar band is on the first display only.
    EXPECT_FALSE(same(first->pixel(400, 2), desktopPixel));
    EXPECT_TRUE(same(other->pixel(150, 2), other->pixel(150, 100)));
    EXPECT_TRUE(same(other->pixel(150, 199), other->pixel(150, 100)));
    // Atlas's window as a flat light rectangle; the application's own window as drawn.
    EXPECT_GT(first->pixel(60, 2 * 40 + 60)[1], 200);
    EXPECT_EQ(other->pixel(80, 200 - 20 - 15)[0], 255);
    EXPECT_EQ(other->pixel(80, 200 - 20 - 15)[1], 0);

    EXPECT_FALSE(
        Renderer::renderDisplay(*platform.screens, *platform.windowServer, *platform.windows, 999)
            .ok());

    // A status item's image is drawn centred in its button on the menu bar; one on a display
    // without the menu bar is not drawn.
    const auto mark = Image::drawn({12, 12}, [](Canvas &canvas, Appearance) {
        canvas.fill(BezierPath::rect({{0, 0}, {12, 12}}), Color{0, 0, 0, 1});
    });
    const MenuBarItem items[] = {{.frame = {{300, 276}, {24, 24}}, .image = mark},
                                 {.frame = {{500, 176}, {24, 24}}, .image = mark}};
    const auto barred = Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                                *platform.windows, screens[0].displayID, {}, {},
                                                items);
    ASSERT_TRUE(barred.ok()) << barred.error().text;
    // The button's middle (312, 288) is pixel (624, 24); its image spans 306 to 318 points.
    EXPECT_LT(barred->pixel(624, 24)[0], 40);
    EXPECT_TRUE(same(barred->pixel(2 * 302, 24), first->pixel(2 * 302, 24)));
    EXPECT_TRUE(same(barred->pixel(2 * 200, 24), first->pixel(2 * 200, 24)));
    const auto beside = Renderer::renderDisplay(*platform.screens, *platform.windowServer,
                                                *platform.windows, screens[1].displayID, {}, {},
                                                items);
    ASSERT_TRUE(beside.ok()) << beside.error().text;
    EXPECT_TRUE(same(beside->pixel(112, 12), other->pixel(112, 12)));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST_F(RendererTest, TextLayersTruncateAtTheEndOrWrapByWords) {
    const auto textLayer = [](bool truncate, bool wrap) {
        auto layer = std::make_shared<TextLayer>();
        layer->bounds = {{0, 0}, {40, 30}};
        layer->text = "Applications and Utilities";
        layer->fontSize = 10;
        layer->truncateEnd = truncate;
        layer->wrapped = wrap;
        return layer;
    };
    const auto rendered = [&](bool truncate, bool wrap) {
        const auto panel = window({{0, 0}, {40, 30}}, hosting(textLayer(truncate, wrap)));
        auto pixels = Renderer::render(*panel);
        EXPECT_TRUE(pixels.ok());
        return pixels.ok() ? *pixels : Bitmap{};
    };
    // Ink in the rows of the first line only, or below it too.
    const auto inkBelow = [](const Bitmap &bitmap, int row) {
        for (int y = row; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                if (bitmap.pixel(x, y)[3] > 0) {
                    return true;
                }
            }
        }
        return false;
    };
    const Bitmap truncated = rendered(true, false);
    const Bitmap wrapped = rendered(false, true);
    EXPECT_FALSE(inkBelow(truncated, 28));
    EXPECT_TRUE(inkBelow(wrapped, 28));
    EXPECT_TRUE(inkBelow(truncated, 0));
    // The line cut at its tail differs from one clipped at the edge.
    EXPECT_NE(truncated, rendered(false, false));
}

// A view that draws itself in a colour that can change between renders.
class Paint : public View {
  public:
    Color color = red;
    Rect part{{2, 2}, {6, 6}};
    void draw(Canvas &canvas) override { canvas.fill(BezierPath::rect(part), color); }
};

// A view that draws rows itself as a hosted view tree does: each row in a group of its own,
// moved to its place, its plate, its caption and a symbol tinted afresh on every draw.
class Board : public View {
  public:
    int rows = 5;
    int selected = 0;
    std::string caption = "Row";
    double shift = 0;
    std::optional<Shadow> shadow;
    static Rect row(int i) { return {{10, 6 + 22.0 * i}, {80, 16}}; }
    void draw(Canvas &canvas) override {
        canvas.save();
        canvas.concat(Transform::translation(shift, 0));
        for (int i = 0; i < rows; ++i) {
            canvas.save();
            canvas.concat(Transform::translation(row(i).minX(), row(i).minY()));
            if (i == 2) {
                canvas.setShadow(shadow);
            }
            canvas.fill(BezierPath::rect({{0, 0}, row(i).size}),
                        i == selected ? blue : Color{0.8, 0.8, 0.8, 1});
            canvas.drawText(caption + " " + std::to_string(i), {{4, 2}, {50, 12}},
                            {.font = Font::system(9), .color = Color::black()});
            const auto symbol = Image::drawn({12, 12}, [i](Canvas &inner, Appearance) {
                inner.fill(BezierPath::ellipse({{1, 1}, {10, 10}}), Color{0.1 * i, 0.5, 0.2, 1});
            });
            canvas.drawImage(*symbol, {{64, 2}, {12, 12}});
            canvas.restore();
        }
        canvas.restore();
    }
};

// A view that draws itself changes a few of its rows: the window's changes are only what the
// calls that changed reach, before and now, though the symbols it draws are made afresh each
// time; and each key compares with its own last look.
TEST_F(RendererTest, AWindowsChangesAreWhatItsChangedCallsReach) {
    auto board = std::make_shared<Board>();
    const auto panel = window({{40, 40}, {120, 140}}, board);
    ASSERT_TRUE(Renderer::changes(*panel, 1).whole);
    const WindowChanges still = Renderer::changes(*panel, 1);
    EXPECT_FALSE(still.whole);
    EXPECT_TRUE(still.parts.empty());
    // Within the rows given (with the slack of antialiased edges) and reaching each of them.
    const auto onlyRows = [](const WindowChanges &changes, std::vector<int> rows,
                             const std::string &what, double margin = 2) {
        ASSERT_FALSE(changes.whole) << what;
        ASSERT_FALSE(changes.parts.empty()) << what;
        for (const Rect &part : changes.parts) {
            EXPECT_TRUE(std::any_of(
                rows.begin(), rows.end(),
                [&](int i) { return Board::row(i).insetBy(-margin, -margin).contains(part); }))
                << what << ": " << part.minX() << "," << part.minY() << " " << part.width() << "x"
                << part.height();
        }
        for (const int i : rows) {
            EXPECT_TRUE(
                std::any_of(changes.parts.begin(), changes.parts.end(),
                            [&](const Rect &part) { return part.intersects(Board::row(i)); }))
                << what << ": row " << i;
        }
    };
    board->selected = 3;
    onlyRows(Renderer::changes(*panel, 1), {0, 3}, "another row selected");
    board->rows = 6;
    onlyRows(Renderer::changes(*panel, 1), {5}, "a row added");
    board->shadow = Shadow{};
    const WindowChanges shadowed = Renderer::changes(*panel, 1);
    ASSERT_FALSE(shadowed.whole);
    // The shadow reaches past the row, and so does what was damaged; the rows below it change
    // nothing.
    EXPECT_TRUE(std::any_of(shadowed.parts.begin(), shadowed.parts.end(), [](const Rect &part) {
        return !Board::row(2).insetBy(-1, -1).contains(part) && part.intersects(Board::row(2));
    }));
    EXPECT_FALSE(std::any_of(shadowed.parts.begin(), shadowed.parts.end(),
                             [](const Rect &part) { return part.intersects(Board::row(0)); }));
    // Another key has not looked yet.
    EXPECT_TRUE(Renderer::changes(*panel, 2).whole);
    // A transform before every row moves them all.
    board->shift = 3;
    // The shadowed row's parts reach as far as its shadow does, from the rows moved.
    onlyRows(Renderer::changes(*panel, 1), {0, 1, 2, 3, 4, 5}, "all rows moved", 17);
    EXPECT_TRUE(Renderer::changes(*panel, 2).parts.size() > 0);
    panel->setFrame({{40, 40}, {130, 140}}, true);
    EXPECT_TRUE(Renderer::changes(*panel, 1).whole);
}

// Tiles with pictures, captions, dots, a shadow over a group, a mask and a view drawing itself,
// changed one way after another: after each change the window's next render, which paints again
// only what the change reaches, gives exactly the pixels of a render afresh.
TEST_F(RendererTest, ARenderAfterAChangeGivesThePixelsOfARenderAfresh) {
    auto root = solid({{0, 0}, {120, 48}}, Color{0.9, 0.9, 0.92, 0.8});
    root->cornerRadius = 8;
    Bitmap gradient{16, 16, 2, std::vector<std::uint8_t>(16 * 16 * 4)};
    for (int i = 0; i < 16 * 16; ++i) {
        const auto value = static_cast<std::uint8_t>(i % 256);
        gradient.rgbaPremultiplied[4 * i] = value;
        gradient.rgbaPremultiplied[4 * i + 1] = static_cast<std::uint8_t>(255 - value);
        gradient.rgbaPremultiplied[4 * i + 2] = 90;
        gradient.rgbaPremultiplied[4 * i + 3] = 255;
    }
    const auto picture = std::make_shared<const Bitmap>(gradient);
    Bitmap flat{8, 8, 1, std::vector<std::uint8_t>(8 * 8 * 4, 200)};
    const auto otherPicture = std::make_shared<const Bitmap>(flat);
    std::vector<std::shared_ptr<Layer>> tiles;
    std::vector<std::shared_ptr<TextLayer>> captions;
    for (int i = 0; i < 6; ++i) {
        auto tile = solid({{4.0 + 18.5 * i, 20}, {14, 14}}, Color::clear());
        tile->background.reset();
        tile->contents = picture;
        tile->gravity = Gravity::resizeAspect;
        tile->cornerRadius = 3;
        tile->masksToBounds = i % 2 == 0;
        root->addSublayer(tile);
        tiles.push_back(tile);
        auto caption = std::make_shared<TextLayer>();
        caption->bounds = {{0, 0}, {18, 9}};
        caption->position = {11.0 + 18.5 * i, 14};
        caption->text = "App " + std::to_string(i);
        caption->fontSize = 7;
        caption->truncateEnd = true;
        caption->align = TextAlignment::center;
        root->addSublayer(caption);
        captions.push_back(caption);
    }
    auto shadowed = solid({{8, 2}, {30, 8}}, Color::white());
    shadowed->shadowOpacity = 0.7F;
    shadowed->shadowRadius = 2;
    auto inner = solid({{2, 2}, {6, 4}}, blue);
    shadowed->addSublayer(inner);
    root->addSublayer(shadowed);
    auto masked = solid({{44, 2}, {20, 10}}, red);
    auto ellipse = std::make_shared<ShapeLayer>();
    ellipse->bounds = {{0, 0}, {20, 10}};
    ellipse->position = {10, 5};
    ellipse->path = BezierPath::ellipse({{0, 0}, {20, 10}});
    ellipse->fill = Color::black();
    masked->mask = ellipse;
    root->addSublayer(masked);
    auto ring = std::make_shared<ShapeLayer>();
    ring->bounds = {{0, 0}, {10, 10}};
    ring->position = {80, 8};
    ring->path = BezierPath::ellipse({{1, 1}, {8, 8}});
    ring->fill.reset();
    ring->stroke = Color::black();
    ring->lineWidth = 1.5;
    ring->strokeEnd = 0.7;
    root->addSublayer(ring);
    auto fading = solid({{96, 2}, {18, 10}}, blue);
    fading->opacity = 0.6F;
    fading->addSublayer(solid({{4, 2}, {8, 8}}, red));
    root->addSublayer(fading);

    auto content = hosting(root);
    auto painted = std::make_shared<Paint>();
    painted->setFrame({{100, 30}, {12, 12}});
    content->addSubview(painted);
    auto board = std::make_shared<Board>();
    board->rows = 2;
    board->setFrame({{0, 0}, {120, 48}});
    content->addSubview(board);
    const auto panel = window({{10, 10}, {120, 48}}, content);

    double at = 0;
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a tile moves", [&] { tiles[1]->position.x += 3.25; }},
        {"a caption's text", [&] { captions[2]->text = "Longer title here"; }},
        // Out past the top of the layer that casts the shadow: the shadow's shape changes
        // beyond what the moved layer covers.
        {"under a shadow",
         [&] {
             inner->position.x += 10;
             inner->position.y += 5;
         }},
        {"the shadow itself",
         [&] {
             shadowed->shadowOffset = {2, -4};
         }},
        {"a mask's shape",
         [&] {
             ellipse->path = BezierPath::rect({{0, 0}, {10, 10}});
         }},
        {"a group's opacity", [&] { fading->opacity = 0.3F; }},
        {"a stroke's arc", [&] { ring->strokeEnd = 0.2; }},
        {"a path beyond the bounds",
         [&] {
             ring->path = BezierPath::ellipse({{-6, -6}, {20, 20}});
         }},
        {"a layer hidden", [&] { tiles[3]->hidden = true; }},
        {"a layer shown", [&] { tiles[3]->hidden = false; }},
        {"a layer added",
         [&] {
             root->addSublayer(solid({{60, 30}, {20, 10}}, Color{0, 1, 0, 0.5}));
         }},
        {"a layer over the others", [&] { tiles[0]->zPosition = 5; }},
        {"a layer removed", [&] { captions[4]->removeFromSuperlayer(); }},
        {"other contents", [&] { tiles[5]->contents = otherPicture; }},
        {"centred contents larger than the bounds",
         [&] {
             tiles[4]->gravity = Gravity::center;
             tiles[4]->contentsScale = 0.5;
         }},
        {"a view's own drawing", [&] { painted->color = blue; }},
        {"a row of a view's own drawing", [&] { board->selected = 1; }},
        {"a caption of a view's own drawing", [&] { board->caption = "A longer caption"; }},
        {"a row added to a view's own drawing", [&] { board->rows = 3; }},
        {"a shadow in a view's own drawing", [&] { board->shadow = Shadow{}; }},
        {"a transform in a view's own drawing", [&] { board->shift = 2.5; }},
        {"a view moves",
         [&] {
             painted->setFrame({{40, 30}, {12, 12}});
         }},
        {"an animation's later sample",
         [&] {
             tiles[2]->addAnimation("nudge", {.kind = LayerAnimation::Kind::basic,
                                              .keyPath = LayerAnimation::translationY,
                                              .values = {0, 6},
                                              .duration = 1});
             at = 0.5;
         }},
        {"the root's background",
         [&] {
             root->background = Color{0.2, 0.2, 0.25, 0.9};
         }},
        {"the window's size",
         [&] {
             panel->setFrame({{10, 10}, {110, 48}}, true);
         }},
    };
    ASSERT_TRUE(Renderer::render(*panel, at).ok());
    for (const auto &[name, change] : changes) {
        change();
        const auto again = Renderer::render(*panel, at);
        Renderer::forgetFrames();
        const auto afresh = Renderer::render(*panel, at);
        ASSERT_TRUE(again.ok() && afresh.ok()) << name;
        ASSERT_EQ(again->width, afresh->width) << name;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < again->rgbaPremultiplied.size(); i += 4) {
            differing += std::memcmp(&again->rgbaPremultiplied[i], &afresh->rgbaPremultiplied[i],
                                     4) != 0
                             ? 1
                             : 0;
        }
        EXPECT_EQ(differing, 0U) << "after " << name;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
