/*
 * Compares two pictures square by square and checks the boxes reported as changed, then encodes
 * one box as a PNG and reads it back through the image codec. Both tests start from the same flat,
 * opaque picture, in which single pixels are altered at known places. Boxes are written as x, y,
 * width and height in pixels.
 */
#include "platform/graphics/PictureChanges.h"

#include "foundation/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// A flat grey picture, with each of `spots` (x, y) set to another colour.
Bitmap picture(int width, int height, std::vector<std::pair<int, int>> spots = {}) {
    // The width is widened before multiplying, so the byte count is worked out in std::size_t.
    Bitmap out{width, height, 2, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 90)};
    for (std::size_t alpha = 3; alpha < out.rgbaPremultiplied.size(); alpha += 4) {
        out.rgbaPremultiplied[alpha] = 255;
    }
    for (const auto &[x, y] : spots) {
        std::uint8_t *pixel = out.rgbaPremultiplied.data() + (std::size_t(y) * width + x) * 4;
        // Only the first channel changes, from 90 to 200, so a difference of one byte has to be
        // enough.
        pixel[0] = 200;
    }
    return out;
}

TEST(PictureChanges, FindsTheSquaresThatChangedJoinedAlongRowsAndDown) {
    // The expected boxes hold for a square of 25 to 33 pixels: 100 pixels then take four columns
    // and 70 take three rows.
    constexpr int t = PictureChanges::tile;
    const struct {
        const char *what;
        std::vector<std::pair<int, int>> spots;
        // Left empty, the whole picture is looked at; otherwise only changes inside these boxes
        // count. In the last case the spot at (1, 1) is therefore left out.
        std::vector<PixelBox> within;
        std::vector<PixelBox> boxes;
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"one pixel", {{t + 3, 5}}, {}, {{t, 0, t, t}}},
        {"two squares side by side", {{t + 1, 1}, {2 * t + 1, 1}}, {}, {{t, 0, 2 * t, t}}},
        // The picture is 100 × 70: its last squares are cut at its edges.
        {"a column of squares", {{1, 1}, {1, t + 1}, {1, 2 * t + 1}}, {}, {{0, 0, t, 70}}},
        {"apart", {{1, 1}, {3 * t, 1}}, {}, {{0, 0, t, t}, {3 * t, 0, 100 - 3 * t, t}}},
        {"the corner square", {{99, 69}}, {}, {{3 * t, 2 * t, 100 - 3 * t, 70 - 2 * t}}},
        {"outside what is looked at",
         {{1, 1}, {99, 69}},
         {{90, 60, 10, 10}},
         {{3 * t, 2 * t, 100 - 3 * t, 70 - 2 * t}}},
    };
    const Bitmap before = picture(100, 70);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both pictures are built alike, so the spots are the only difference between them.
        EXPECT_EQ(PictureChanges::between(before, picture(100, 70, c.spots), c.within), c.boxes);
    }
    // Another size is all new.
    EXPECT_EQ(PictureChanges::between(before, picture(60, 70)),
              (std::vector<PixelBox>{{0, 0, 60, 70}}));
}

// A part encoded and decoded again is the part, with its alpha made straight.
TEST(PictureChanges, APartsPngHoldsItsPixels) {
    Bitmap shown = picture(100, 70, {{40, 30}, {41, 30}});
    // A half-transparent pixel: premultiplied 50 of 128 is 100 straight.
    std::uint8_t *half = shown.rgbaPremultiplied.data() + (std::size_t(31) * 100 + 40) * 4;
    // 50 × 255 / 128 is 99.6, which rounds to the 100 expected below.
    half[0] = 50;
    half[1] = 50;
    half[2] = 50;
    half[3] = 128;
    // The box covers columns 32 to 71 and rows 20 to 49, so all three altered pixels lie inside.
    // It is narrower than the picture, so copying with the wrong row length would show.
    const PixelBox box{32, 20, 40, 30};
    const Bytes png = PictureChanges::encodePng(shown, box);
    const auto layout = ImageCodec::pngLayout(png);
    ASSERT_TRUE(layout);
    const auto decoded = ImageCodec::decodePng(png, *layout, 1000);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, box.width);
    ASSERT_EQ(decoded->height, box.height);
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const std::uint8_t *got = decoded->rgba.get() + (std::size_t(y) * box.width + x) * 4;
            const std::uint8_t *was = shown.pixel(box.x + x, box.y + y);
            // Alpha 255 leaves colours the same whether premultiplied or straight, so all four
            // bytes must match. Only the half-transparent pixel takes the other branch.
            if (was[3] == 255) {
                ASSERT_EQ(std::memcmp(got, was, 4), 0) << x << "," << y;
            } else {
                EXPECT_EQ(got[0], 100);
                EXPECT_EQ(got[3], 128);
            }
        }
    }
    // The crop keeps no padding between rows: 40 × 30 × 4 = 4800 bytes.
    EXPECT_EQ(PictureChanges::crop(shown, box).rgbaPremultiplied.size(),
              std::size_t(box.width) * box.height * 4);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
