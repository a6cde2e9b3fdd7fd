// The material blur's box passes against their plain definition: each pixel the floored mean of
// those within the radius along a row, then a column, the edges held.
#include "platform/drawing/BoxBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// One pass along lines of `count` pixels, `step` bytes apart, the lines `lineStep` apart.
void plainPass(std::uint8_t *data, int count, int lines, std::ptrdiff_t step,
               std::ptrdiff_t lineStep, int radius) {
    for (int l = 0; l < lines; ++l) {
        std::uint8_t *first = data + l * lineStep;
        std::vector<std::uint8_t> was(static_cast<std::size_t>(count) * 4);
        for (int i = 0; i < count; ++i) {
            std::copy_n(first + i * step, 4, was.begin() + i * 4);
        }
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (int j = i - radius; j <= i + radius; ++j) {
                    sum += was[static_cast<std::size_t>(std::clamp(j, 0, count - 1)) * 4 +
                               static_cast<std::size_t>(c)];
                }
                first[i * step + c] = static_cast<std::uint8_t>(sum / (2 * radius + 1));
            }
        }
    }
}

TEST(BoxBlur, EveryPixelIsTheFlooredMeanOfItsWindowPassAfterPass) {
    struct Case {
        int width, height, padding, radius, passes;
    };
    // Wide and tall pictures, a single row and column, a radius wider than the picture, rows
    // with bytes past their pixels, and the radii of a material at scales 1 to 3.
    const Case cases[] = {{64, 40, 0, 10, 3}, {37, 91, 12, 20, 3}, {1, 50, 0, 4, 2},
                          {50, 1, 4, 4, 2},   {5, 7, 0, 30, 3},    {200, 60, 0, 30, 1}};
    std::mt19937 random(7);
    for (const Case &c : cases) {
        const std::ptrdiff_t stride = c.width * 4 + c.padding;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * c.height));
        for (std::uint8_t &byte : pixels) {
            byte = static_cast<std::uint8_t>(random());
        }
        std::vector<std::uint8_t> expected = pixels;
        for (int pass = 0; pass < c.passes; ++pass) {
            plainPass(expected.data(), c.width, c.height, 4, stride, c.radius);
            plainPass(expected.data(), c.height, c.width, stride, 4, c.radius);
        }
        boxBlur(pixels.data(), c.width, c.height, stride, c.radius, c.passes);
        EXPECT_EQ(pixels, expected) << c.width << " × " << c.height << ", radius " << c.radius;
    }
}

// A picture blurred again gets its blur again, and one changed by a single byte, or of another
// size or radius, its own, never a blur remembered for another picture.
TEST(BoxBlur, TheMemoGivesEachPictureItsOwnBlur) {
    std::mt19937 random(11);
    const auto picture = [&](int width, int height) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
        for (std::uint8_t &byte : pixels) {
            byte = static_cast<std::uint8_t>(random());
        }
        return pixels;
    };
    const auto blurred = [](std::vector<std::uint8_t> pixels, int width, int height, int radius) {
        boxBlur(pixels.data(), width, height, width * 4, radius, 3);
        return pixels;
    };
    BlurMemo memo(2);
    const std::vector<std::uint8_t> first = picture(30, 20);
    std::vector<std::uint8_t> changed = first;
    changed[417] ^= 0x40;
    const std::vector<std::uint8_t> other = picture(20, 30);
    struct Step {
        const std::vector<std::uint8_t> *pixels;
        int width, height, radius;
    };
    // The first picture again after others pushed it out, and the same bytes as another shape.
    for (const Step &step : std::vector<Step>{{&first, 30, 20, 5},
                                              {&first, 30, 20, 5},
                                              {&changed, 30, 20, 5},
                                              {&first, 30, 20, 6},
                                              {&other, 20, 30, 5},
                                              {&first, 20, 30, 5},
                                              {&first, 30, 20, 5}}) {
        std::vector<std::uint8_t> pixels = *step.pixels;
        memo.blur(pixels.data(), step.width, step.height, step.width * 4, step.radius, 3);
        EXPECT_EQ(pixels, blurred(*step.pixels, step.width, step.height, step.radius));
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
