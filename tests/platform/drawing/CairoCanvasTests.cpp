// The Cairo canvas by pixels: each kind of drawing against a small reference picture, and exact
// probes where geometry matters (the one y-flip, corners, faint alphas, blend modes, shadows).
#include "platform/drawing/CairoCanvas.h"

#include "platform/graphics/Image.h"
#include "tests/platform/drawing/PixelTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using moorlane::testing::alphaAt;
using moorlane::testing::matchesReference;

constexpr Color red{1, 0.2, 0.2, 1};
constexpr Color blue{0.1, 0.3, 0.9, 1};

// A failed draw is recorded without ending the test, and the caller then goes on with a
// default-constructed Bitmap.
Bitmap drawn(Size points, double scale, const std::function<void(Canvas &)> &drawing) {
    auto bitmap = CairoCanvas::draw(points, scale, Appearance::light, drawing);
    EXPECT_TRUE(bitmap.has_value());
    return bitmap.value_or(Bitmap{});
}

// Rows go in from the top, so pixel (0, 0) is blue and (1, 0) red. Every alpha is 255, which makes
// the premultiplied bytes equal to the plain ones.
Bitmap checker() {
    Bitmap bitmap{4, 4, 1, {}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool dark = (x + y) % 2 == 0;
            bitmap.rgbaPremultiplied.insert(
                bitmap.rgbaPremultiplied.end(),
                {std::uint8_t(dark ? 0 : 255), 0, std::uint8_t(dark ? 255 : 0), 255});
        }
    }
    return bitmap;
}

// Each scene draws in 32 x 32 points, y up, so a shape with a small y sits low in its picture.
struct Scene {
    const char *reference;
    std::function<void(Canvas &)> drawing;
};

TEST(CairoCanvas, EachKindOfDrawingMatchesItsReferencePicture) {
    const Scene scenes[] = {
        {"fills.png",
         [](Canvas &c) {
             c.fill(BezierPath::roundedRect({{1, 17}, {14, 14}}, 4), red);
             c.fill(BezierPath::roundedRect({{17, 17}, {14, 14}}, 4, CornerStyle::continuous),
                    blue);
             c.fill(BezierPath::ellipse({{1, 1}, {14, 10}}), Color::black());
             // The two rectangles overlap over x 21 to 27 and y 3 to 7; the union must fill that
             // part too, not leave a hole.
             c.fill(BezierPath::unionOfRects({{{17, 1}, {10, 6}}, {{21, 3}, {10, 10}}}), red);
         }},
        {"strokes.png",
         [](Canvas &c) {
             // The pattern repeats every 6 points and the phase starts it 1 point in, so the first
             // dash is only 3 long: x 2 to 5, then a gap to 7.
             c.stroke(BezierPath().moveTo({2, 26}).lineTo({30, 26}),
                      {.width = 2, .dash = {4, 2}, .dashPhase = 1}, blue);
             // Round caps add half the width at each end, so the line shows from x 2 to 30.
             c.stroke(BezierPath().moveTo({4, 18}).lineTo({28, 18}),
                      {.width = 4, .cap = LineCap::round}, red);
             c.stroke(BezierPath::rect({{4, 3}, {24, 9}}),
                      {.width = 1.5, .dash = {3, 3}, .dashPhase = 0, .join = LineJoin::bevel},
                      Color::black());
         }},
        {"arcs-and-clips.png",
         [](Canvas &c) {
             c.stroke(BezierPath().arc({16, 16}, 12, 0, std::numbers::pi * 1.5, false),
                      {.width = 3, .cap = LineCap::round}, blue);
             c.save();
             // The clip must come before the fill it limits. The rectangle ends at x 16, the
             // middle of the ellipse, so only the left half of the disc turns red.
             c.clip(BezierPath::ellipse({{8, 8}, {16, 16}}));
             c.fill(BezierPath::rect({{0, 0}, {16, 32}}), red);
             c.restore();
         }},
        {"gradient.png",
         [](Canvas &c) {
             // 30 degrees from the x axis.
             c.linearGradient(
                 BezierPath::roundedRect({{2, 2}, {28, 28}}, 6), {4, 4},
                 {4 + 24 * std::cos(std::numbers::pi / 6), 4 + 24 * std::sin(std::numbers::pi / 6)},
                 red, blue.withAlpha(0.5));
         }},
        {"images.png",
         [](Canvas &c) {
             c.drawImage(*Image::fromBitmap(checker()), {{2, 2}, {12, 12}});
             c.drawImage(*Image::fromBitmap(checker()), {{18, 2}, {12, 12}}, 0.4);
             // Only half of the square is covered, so an image drawn upside down would not match.
             const auto dot = Image::drawn({10, 10}, [](Canvas &inner, Appearance) {
                 inner.fill(BezierPath::ellipse({{0, 0}, {10, 5}}), red);
             });
             c.drawImage(*dot, {{2, 18}, {12, 12}});
             c.drawImage(*dot, {{18, 18}, {12, 12}}, 0.5);
         }},
        {"shadow.png",
         [](Canvas &c) {
             // With y up, a negative y offset drops the shadow below the shape. It is canvas
             // state, so it has to be set before the fill that casts it.
             c.setShadow(Shadow{
                 .color = Color::black().withAlpha(0.6), .offset = {2, -3}, .blurRadius = 3});
             c.fill(BezierPath::roundedRect({{6, 10}, {18, 16}}, 3), blue);
         }},
        {"blend-modes.png",
         [](Canvas &c) {
             // The color mode takes its lightness from what lies beneath, so it needs this grey
             // ground to work on.
             c.fill(BezierPath::rect({{0, 16}, {32, 16}}), Color{0.5, 0.5, 0.5, 1});
             c.setBlendMode(BlendMode::color);
             c.fill(BezierPath::rect({{4, 20}, {24, 8}}), red);
             // Without this the blue rectangle below would be blended in color mode as well.
             c.setBlendMode(BlendMode::normal);
             c.fill(BezierPath::rect({{0, 0}, {32, 14}}), blue);
             // Kept only where the ellipse covers, within the clip.
             c.clip(BezierPath::rect({{0, 0}, {32, 14}}));
             // This mode also wipes what lies outside the shape, so without the clip the grey and
             // red above y 16 would go too. Only the alpha of the source counts: the black fill
             // leaves the blue its colour.
             c.setBlendMode(BlendMode::destinationIn);
             c.fill(BezierPath::ellipse({{4, 2}, {24, 10}}), Color::black());
         }},
    };
    for (const Scene &scene : scenes) {
        EXPECT_TRUE(matchesReference(drawn({32, 32}, 2, scene.drawing), scene.reference));
    }
}

TEST(CairoCanvas, OneFlipPutsTheBottomLeftOfTheCanvasInTheBottomRowsOfThePixels) {
    // At scale 2 the square covers 4 x 4 pixels: columns 0 to 3 and rows 16 to 19 of 20. The
    // probes take two opposite corners of it, then the pixels just above and just right of it.
    const Bitmap bitmap = drawn({20, 10}, 2, [](Canvas &c) {
        c.fill(BezierPath::rect({{0, 0}, {2, 2}}), red);
    });
    // Fatal, because the probes below rest on these sizes.
    ASSERT_EQ(bitmap.width, 40);
    ASSERT_EQ(bitmap.height, 20);
    EXPECT_EQ(alphaAt(bitmap, 0, 19), 255);
    EXPECT_EQ(alphaAt(bitmap, 3, 16), 255);
    EXPECT_EQ(alphaAt(bitmap, 0, 0), 0);
    EXPECT_EQ(alphaAt(bitmap, 0, 15), 0);
    EXPECT_EQ(alphaAt(bitmap, 4, 19), 0);
    // A bitmap image keeps its top row at the top.
    const Bitmap image = drawn({4, 4}, 1, [](Canvas &c) {
        c.drawImage(*Image::fromBitmap(checker()), {{0, 0}, {4, 4}});
    });
    // Upside down, the checker's row 3 would be on top, and its first cell is red since 0 + 3 is
    // odd.
    EXPECT_EQ(image.pixel(0, 0)[2], 255);
    EXPECT_EQ(image.pixel(1, 0)[0], 255);
}

TEST(CairoCanvas, FaintAlphasSurviveAsNonZeroPixels) {
    const Bitmap bitmap = drawn({4, 2}, 2, [](Canvas &c) {
        c.fill(BezierPath::rect({{0, 0}, {2, 2}}), Color::black().withAlpha(0.02));
        c.fill(BezierPath::rect({{2, 0}, {2, 2}}), Color::black().withAlpha(0.01));
    });
    for (int y = 0; y < 4; ++y) {
        // 0.02 of 255 is 5.1, and 0.01 is 2.55; the ranges leave room for rounding but not for
        // zero.
        EXPECT_GE(alphaAt(bitmap, 1, y), 4);
        EXPECT_LE(alphaAt(bitmap, 1, y), 6);
        EXPECT_GE(alphaAt(bitmap, 6, y), 2);
        EXPECT_LE(alphaAt(bitmap, 6, y), 3);
    }
}

TEST(CairoCanvas, CornersOfRoundedRectanglesAreCutAndContinuousCornersReachFurther) {
    const auto corner = [](CornerStyle style) {
        return drawn({32, 32}, 1, [style](Canvas &c) {
            c.fill(BezierPath::roundedRect({{0, 0}, {32, 32}}, 8, style), Color::black());
        });
    };
    const Bitmap circular = corner(CornerStyle::circular);
    const Bitmap continuous = corner(CornerStyle::continuous);
    // Even the inner corner of this pixel, (1, 1), is about 9.9 from the arc's centre at (8, 8),
    // beyond the radius of 8, so nothing covers it.
    EXPECT_EQ(alphaAt(circular, 0, 0), 0);
    EXPECT_EQ(alphaAt(circular, 16, 16), 255);
    EXPECT_EQ(alphaAt(circular, 16, 0), 255);
    // Along the side, where the circular corner has ended, the continuous one still curves.
    EXPECT_EQ(alphaAt(circular, 9, 0), 255);
    EXPECT_LT(alphaAt(continuous, 9, 0), 255);
}

TEST(CairoCanvas, StateComesBackWithRestoreAndShadowsFallBesideTheShape) {
    const Bitmap bitmap = drawn({32, 32}, 1, [](Canvas &c) {
        // Each setting made before the restore would spoil the first square if it stayed: a shadow
        // below it, a mode that erases, a shift of 100 points off the canvas.
        c.save();
        c.setShadow(Shadow{.color = Color::black(), .offset = {4, -4}, .blurRadius = 2});
        c.setBlendMode(BlendMode::clear);
        c.concat(Transform::translation(100, 100));
        c.restore();
        // A bare cairo_restore without its save puts the context in an error state in which later
        // drawing is ignored, so the probe inside the red square checks this too.
        c.restore(); // one too many: changes nothing
        c.fill(BezierPath::rect({{0, 16}, {16, 16}}), red);
        c.setShadow(Shadow{.color = Color::black(), .offset = {4, -4}, .blurRadius = 2});
        // The square fills columns 16 to 23 and rows 24 to 31; its shadow starts 4 further right
        // and 4 lower, at column 20 and row 28.
        c.fill(BezierPath::rect({{16, 0}, {8, 8}}), blue);
    });
    // No shadow on the first square: below it (y up) nothing.
    EXPECT_EQ(alphaAt(bitmap, 8, 18), 0);
    EXPECT_EQ(alphaAt(bitmap, 8, 8), 255);
    // The second square's shadow lies right of it and below.
    EXPECT_EQ(alphaAt(bitmap, 20, 28), 255);
    // Column 26 is past the square, so only the shadow can colour it; its exact value depends on
    // the blur.
    EXPECT_GT(alphaAt(bitmap, 26, 30), 0);
    EXPECT_EQ(alphaAt(bitmap, 20, 20), 0);
}

TEST(CairoCanvas, AShadowAndADrawingComeOutTheSameInALargeCanvasAsInASmallOne) {
    // A shadowed shape and a shadowed drawing at the bottom left (y up): the large canvas holds
    // the same pixels there, though each shadow is blurred from a copy of far fewer pixels.
    const auto dot = Image::drawn({10, 10}, [](Canvas &inner, Appearance) {
        // The ellipse runs 1 point past the picture's square on both sides, so the drawing is
        // wider than the rectangle it is given.
        inner.fill(BezierPath::ellipse({{-1, 0}, {12, 6}}), red);
    });
    const auto scene = [&](Canvas &c) {
        c.setShadow(
            Shadow{.color = Color::black().withAlpha(0.6), .offset = {2, -3}, .blurRadius = 3});
        c.fill(BezierPath::roundedRect({{6, 10}, {18, 16}}, 3), blue);
        c.drawImage(*dot, {{16, 1}, {12, 12}});
    };
    const Bitmap small = drawn({32, 32}, 2, scene);
    const Bitmap large = drawn({900, 700}, 2, scene);
    ASSERT_EQ(small.width, 64);
    ASSERT_EQ(large.width, 1800);
    int differing = 0;
    for (int row = 0; row < small.height; ++row) {
        // Both pictures are lined up at their bottom rows: the large one is 1400 high and the
        // small one 64, so row 0 is compared with row 1336.
        const int largeRow = large.height - small.height + row;
        // Here x counts bytes, four to a pixel, so every channel is compared.
        for (int x = 0; x < small.width * 4; ++x) {
            const auto a =
                small.rgbaPremultiplied[static_cast<std::size_t>(row * small.width * 4 + x)];
            const auto b =
                large.rgbaPremultiplied[static_cast<std::size_t>(largeRow * large.width * 4 + x)];
            // A difference of 1 is allowed for rounding; each byte further off adds one to the
            // count.
            differing += std::abs(int(a) - int(b)) > 1;
        }
    }
    EXPECT_EQ(differing, 0);
    // What is compared is drawn: the shape's shadow below it, and the drawing.
    EXPECT_GT(alphaAt(small, 30, small.height - 15), 0);
    // This pixel lies about 7.25 points up, under the shape's lower edge at 10 but inside the
    // shadow, which starts at 7. The blue fill would give this channel a high value.
    EXPECT_EQ(small.pixel(30, small.height - 15)[2], 0) << "the shadow, not the shape";
    EXPECT_GT(alphaAt(small, 44, small.height - 6), 0);
}

TEST(CairoCanvas, AShadowFallsWholeUnderARotation) {
    // A disc at the centre of a canvas turned by 45° about it: its shadow, 4 pixels right and
    // down, must show on every side, not only in a band where the turned clip's corners fall.
    const Bitmap bitmap = drawn({64, 64}, 1, [](Canvas &c) {
        // Each concat acts on points before the ones already set, so a point is moved to the
        // origin, turned, then moved back, and (32, 32) stays in place.
        c.concat(Transform::translation(32, 32));
        c.concat(Transform::rotation(std::numbers::pi / 4));
        c.concat(Transform::translation(-32, -32));
        // Without blur the shadow has a hard edge, so the probes can ask for full alpha.
        c.setShadow(Shadow{.color = Color::black(), .offset = {4, -4}, .blurRadius = 0});
        c.fill(BezierPath::ellipse({{12, 12}, {40, 40}}), red);
    });
    // The disc has radius 20 about (32, 32), the shadow the same about (36, 36) in pixels. This
    // probe is about 23 from the first centre and 18.5 from the second, so only the shadow covers
    // it. Were the offset turned with the shape, the shadow would move straight sideways and miss
    // the next probe.
    EXPECT_EQ(alphaAt(bitmap, 54, 36), 255);
    EXPECT_EQ(alphaAt(bitmap, 36, 54), 255);
    EXPECT_EQ(alphaAt(bitmap, 8, 32), 0);
}

TEST(CairoCanvas, PixelSizesAreRoundedHalfAwayFromZeroAndBounded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 10.25 x 2 is 20.5, which rounds up to 21.
    EXPECT_EQ(CairoCanvas::pixelSize({10.25, 3}, 2), (std::pair{21, 6}));
    EXPECT_EQ(CairoCanvas::pixelSize({0.5, 0.5}, 1), (std::pair{1, 1}));
    EXPECT_EQ(CairoCanvas::pixelSize({16384, 1}, 1), (std::pair{16384, 1}));
    // A side of 16384 passes above and 16385 does not. 8193 x 8193 is refused though each side is
    // in range, so the area is bounded too, and 0.2 rounds to no pixels at all.
    for (const auto &[size, scale] : {std::pair{Size{0, 4}, 1.0},
                                      {Size{-4, 4}, 1.0},
                                      {Size{4, 4}, 0.0},
                                      {Size{nan, 4}, 1.0},
                                      {Size{4, 4}, inf},
                                      {Size{16385, 1}, 1.0},
                                      {Size{1e300, 1e300}, 2.0},
                                      {Size{8193, 8193}, 1.0},
                                      {Size{0.2, 4}, 1.0}}) {
        EXPECT_EQ(CairoCanvas::pixelSize(size, scale), std::nullopt)
            << size.width << " x " << size.height << " at " << scale;
        // Drawing must refuse the same sizes as pixelSize.
        EXPECT_EQ(CairoCanvas::draw(size, scale, Appearance::light, [](Canvas &) {}), std::nullopt);
    }
}

TEST(CairoCanvas, RasterizingImagesDrawsThemThroughTheCanvas) {
    const auto previous = installCairoRasterizer();
    const auto wide = Image::drawn({20, 10}, [](Canvas &c, Appearance appearance) {
        c.fill(BezierPath::rect({{0, 0}, {20, 10}}),
               appearance == Appearance::dark ? Color::white() : Color::black());
    });
    const auto raster = wide->rasterize(40, Appearance::dark);
    // The rasterizer is shared by all images, so the previous one goes back before the ASSERT
    // below, which would leave the test early on failure.
    Image::setRasterizer(previous);
    ASSERT_TRUE(raster.has_value());
    EXPECT_EQ(raster->width, 40);
    // 20 points across 40 pixels give a scale of 2, so the picture is 20 pixels high and fills
    // rows 10 to 29 of the square.
    EXPECT_EQ(raster->scale, 2);
    // Centred: 10 transparent rows above and below.
    EXPECT_EQ(alphaAt(*raster, 20, 9), 0);
    EXPECT_EQ(alphaAt(*raster, 20, 10), 255);
    // Black would be just as opaque, so this channel is what shows that the dark appearance
    // reached the drawing.
    EXPECT_EQ(raster->pixel(20, 20)[0], 255);
    EXPECT_EQ(alphaAt(*raster, 20, 30), 0);
    EXPECT_EQ(wide->rasterize(0), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
