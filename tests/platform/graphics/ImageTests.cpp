// Images drawn on demand or made from pixels, kept by object; rasterizing through the one
// replaceable function; and the recording canvas that keeps each call as data.
#include "platform/graphics/Image.h"

#include "platform/graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// Gives every channel, alpha included, the value 200, so no colour exceeds its alpha and the bytes
// are valid premultiplied pixels. The byte count always matches the width and height given, so
// solid(0, 4, 1) has an empty buffer of the right length and is malformed only by its width.
Bitmap solid(int width, int height, double scale) {
    Bitmap bitmap{width, height, scale, {}};
    bitmap.rgbaPremultiplied.assign(static_cast<std::size_t>(width * height * 4), 200);
    return bitmap;
}

TEST(Image, ADrawingRunsOnlyWhenTheImageIsDrawn) {
    int runs = 0;
    const auto badge = Image::drawn(
        {16, 8},
        [&runs](Canvas &canvas, Appearance appearance) {
            // The closure counts through a reference, so the counter is declared before the image
            // and outlives it.
            ++runs;
            canvas.fill(BezierPath::ellipse({{0, 0}, {16, 8}}),
                        appearance == Appearance::dark ? Color::white() : Color::black());
        },
        "Badge");
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(badge->size(), (Size{16, 8}));
    EXPECT_EQ(badge->accessibilityDescription(), "Badge");
    // An image made from a drawing owns no pixels, so there is no bitmap to hand out.
    EXPECT_EQ(badge->bitmap(), nullptr);
    // The simulated raster does not draw either.
    EXPECT_TRUE(badge->rasterize(32).has_value());
    // The raster came back without the closure being called, so its pixels tell nothing about what
    // a drawing would look like.
    EXPECT_EQ(runs, 0);

    RecordingCanvas canvas;
    badge->draw(canvas, Appearance::dark);
    EXPECT_EQ(runs, 1);
    // The whole list is compared, so one fill and nothing else was drawn. White shows that the
    // dark appearance reached the closure; light would have recorded black.
    EXPECT_EQ(canvas.calls(), (std::vector<RecordingCanvas::Call>{RecordingCanvas::Fill{
                                  BezierPath::ellipse({{0, 0}, {16, 8}}), Color::white()}}));
}

TEST(Image, BitmapsGiveTheirSizeInPointsAndDrawThemselves) {
    // 64 × 32 pixels at 2 pixels a point make 32 × 16 points.
    const auto image = Image::fromBitmap(solid(64, 32, 2));
    EXPECT_EQ(image->size(), (Size{32, 16}));
    ASSERT_NE(image->bitmap(), nullptr);
    EXPECT_EQ(image->bitmap()->width, 64);
    EXPECT_FALSE(image->accessibilityDescription());
    RecordingCanvas canvas;
    image->draw(canvas, Appearance::light);
    ASSERT_EQ(canvas.calls().size(), 1U);
    // The image is drawn at its size in points, not in pixels, from the origin and at full
    // opacity.
    EXPECT_EQ(canvas.calls()[0],
              RecordingCanvas::Call(RecordingCanvas::DrawImage{image, Rect{{0, 0}, {32, 16}}, 1}));
}

TEST(Image, MalformedInputIsAProgrammingError) {
    // Each entry breaks one rule: no width, a scale of zero, a scale that is not a number, and 63
    // bytes where 4 × 4 × 4 = 64 are needed. NAN has its own entry because it compares false with
    // everything, so a plain "scale <= 0" would let it through.
    const Bitmap malformed[] = {solid(0, 4, 1), solid(4, 4, 0), solid(4, 4, NAN),
                                Bitmap{4, 4, 1, std::vector<std::uint8_t>(63)}};
    for (const Bitmap &bitmap : malformed) {
        EXPECT_THROW(Image::fromBitmap(bitmap), std::invalid_argument);
    }
    // A callable that draws nothing, so that in the next two checks only the size can be at fault.
    const auto nothing = [](Canvas &, Appearance) {};
    EXPECT_THROW(Image::drawn({-1, 4}, nothing), std::invalid_argument);
    EXPECT_THROW(Image::drawn({INFINITY, 4}, nothing), std::invalid_argument);
    EXPECT_THROW(Image::drawn({4, 4}, nullptr), std::invalid_argument);
    // Zero is the lowest size a drawing may have, while a bitmap with no width is refused above.
    EXPECT_NO_THROW(Image::drawn({0, 0}, nothing));
}

TEST(Image, RasterizingGivesASquareOrNothing) {
    const auto image = Image::drawn({20, 10}, [](Canvas &, Appearance) {});
    // Just outside both ends of the range: zero and below, and one past the maximum.
    for (const int pixels : {0, -1, Image::maxRasterPixels + 1}) {
        EXPECT_FALSE(image->rasterize(pixels)) << pixels;
    }
    const auto bitmap = image->rasterize(40);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 40);
    EXPECT_EQ(bitmap->height, 40);
    // The longer side decides the scale: 40 pixels over 20 points is 2.
    EXPECT_EQ(bitmap->scale, 2);
    EXPECT_TRUE(bitmap->isWellFormed());
    // 20 × 10 points at 2 pixels a point, centred: rows 10 to 29 are the image.
    for (const int row : {0, 9, 30, 39}) {
        // The image is 10 × 2 = 20 rows high, which leaves (40 - 20) / 2 = 10 clear rows above and
        // below. The rows tested are the outermost and those that touch the image, so a shift by
        // one row shows.
        EXPECT_EQ(bitmap->pixel(20, row)[3], 0) << row;
    }
    for (const int row : {10, 29}) {
        // The longer side fills the square, so the first and last columns are opaque too.
        EXPECT_EQ(bitmap->pixel(0, row)[3], 255) << row;
        EXPECT_EQ(bitmap->pixel(39, row)[3], 255) << row;
    }
}

// The simulated raster follows the image and the size asked, and nothing else, so a cache that
// mixes up images or sizes shows it.
TEST(Image, TheSimulatedRasterTellsImagesAndSizesApart) {
    const auto nothing = [](Canvas &, Appearance) {};
    // Both images have the same size and the same closure, so only their being separate objects
    // can make their rasters differ.
    const auto one = Image::drawn({8, 8}, nothing);
    const auto other = Image::drawn({8, 8}, nothing);
    EXPECT_EQ(one->rasterize(16), one->rasterize(16));
    EXPECT_NE(one->rasterize(16), other->rasterize(16));
    const auto small = one->rasterize(16);
    const auto large = one->rasterize(32);
    ASSERT_TRUE(small && large);
    // Bitmaps of 16 and 32 pixels differ by their size anyway, so the four bytes of the first
    // pixel are compared instead: the size asked must show in the colour itself.
    EXPECT_NE(std::vector<std::uint8_t>(small->pixel(0, 0), small->pixel(0, 0) + 4),
              std::vector<std::uint8_t>(large->pixel(0, 0), large->pixel(0, 0) + 4));
    // The appearance takes part as well, so a cache has to keep light and dark apart.
    EXPECT_NE(one->rasterize(16, Appearance::light), one->rasterize(16, Appearance::dark));
}

TEST(Image, EveryRasterGoesThroughTheInstalledRasterizer) {
    const auto image = Image::drawn({8, 8}, [](Canvas &, Appearance) {});
    std::vector<int> asked;
    // The rasterizer is shared by all images and this one writes to a local vector, so it has to
    // be replaced again before the test returns. The checks in between are EXPECTs, which do not
    // leave the test when they fail.
    const auto previous = Image::setRasterizer(
        [&asked](const Image &, int pixels, Appearance) -> std::optional<Bitmap> {
            asked.push_back(pixels);
            // One pixel is not the 64 asked for, so getting exactly this back shows that the
            // result is passed on unchanged.
            return Bitmap{1, 1, 1, {1, 2, 3, 4}};
        });
    EXPECT_FALSE(previous); // the simulated one was in place
    EXPECT_EQ(image->rasterize(64), (Bitmap{1, 1, 1, {1, 2, 3, 4}}));
    EXPECT_FALSE(image->rasterize(0));
    // Only 64 was asked: the size 0 was turned down before the installed function was called.
    EXPECT_EQ(asked, std::vector<int>{64});
    // Null brings the simulated raster back, and the function that was installed is handed to the
    // caller.
    const auto mine = Image::setRasterizer(nullptr);
    EXPECT_TRUE(mine);
    EXPECT_EQ(image->rasterize(8), Image::simulatedRaster(*image, 8, Appearance::light));
}

// Every call is kept in order with its numbers; a drawn image stays alive as long as the record.
TEST(RecordingCanvas, KeepsEveryCallWithItsNumbers) {
    RecordingCanvas canvas;
    std::weak_ptr<const Image> weak;
    {
        // This is the only owner outside the canvas, and it ends with the block. From then on the
        // record alone keeps the image alive.
        const auto member = Image::drawn({4, 4}, [](Canvas &, Appearance) {});
        weak = member;
        canvas.save();
        canvas.concat(Transform::translation(3, 5));
        canvas.clip(BezierPath::rect({{0, 0}, {10, 10}}), FillRule::evenOdd);
        canvas.setShadow(Shadow{Color::black().withAlpha(0.5), {0, -1}, 2});
        canvas.setBlendMode(BlendMode::sourceAtop);
        canvas.linearGradient(BezierPath::rect({{0, 0}, {10, 10}}), {0, 0}, {0, 10}, Color::white(),
                              Color::black());
        canvas.stroke(BezierPath().moveTo({0, 0}).lineTo({1, 1}), {.width = 1.5, .dash = {2, 1}},
                      Color{1, 0, 0, 1});
        canvas.drawImage(*member, {{1, 1}, {4, 4}}, 0.5);
        canvas.drawText("Ab", {{0, 0}, {10, 4}}, {.font = Font::system(11)});
        canvas.restore();
    }
    EXPECT_FALSE(weak.expired());
    ASSERT_EQ(canvas.calls().size(), 10U);
    using R = RecordingCanvas;
    // A translation is the identity matrix followed by its two offsets. The save is call 0, so
    // this is call 1.
    EXPECT_EQ(canvas.calls()[1], R::Call(R::Concat{Transform{1, 0, 0, 1, 3, 5}}));
    EXPECT_EQ(canvas.callsOf<R::Clip>()[0].rule, FillRule::evenOdd);
    EXPECT_EQ(canvas.callsOf<R::SetShadow>()[0].shadow->blurRadius, 2);
    EXPECT_EQ(canvas.callsOf<R::LinearGradient>()[0].to, (Point{0, 10}));
    EXPECT_EQ(canvas.callsOf<R::Stroke>()[0].style.dash, (std::vector<double>{2, 1}));
    EXPECT_EQ(canvas.callsOf<R::DrawImage>()[0].opacity, 0.5);
    EXPECT_EQ(canvas.callsOf<R::DrawImage>()[0].image.get(), weak.lock().get());
    EXPECT_EQ(canvas.callsOf<R::DrawText>()[0].text, "Ab");
    // Clearing drops the last owner, and the image goes with it.
    canvas.clear();
    EXPECT_TRUE(weak.expired());
}

TEST(Transform, ConcatenatingAppliesTheFirstThenTheSecond) {
    const Transform moveThenDouble =
        Transform::translation(1, 2).concatenating(Transform::scaling(2, 2));
    // (1, 1) moves to (2, 3) and doubles to (4, 6). The other order would give (3, 4).
    EXPECT_EQ(moveThenDouble.apply({1, 1}), (Point{4, 6}));
    const Point turned = Transform::rotation(std::numbers::pi / 2).apply({1, 0});
    // Pi / 2 is not exact in a double, so its cosine is a tiny number rather than zero.
    EXPECT_NEAR(turned.x, 0, 1e-15);
    EXPECT_NEAR(turned.y, 1, 1e-15);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
