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

// Regions of one whole, blurred through the memo in turn at other places and sizes (a material
// that grows, moves, or is drawn within a part of the display): every pixel of the needed box
// whose window lies in the box, or is cut only by the whole's edges, is the whole's own blur
// there, whether the memo served it or blurred afresh; and a byte changed inside the box is
// never served the blur of the pixels before.
TEST(BoxBlur, TheMemoServesRegionsOfAWholeTheirOwnBlur) {
    constexpr int wholeWidth = 120, wholeHeight = 70, radius = 3, passes = 3;
    constexpr int reads = radius * passes;
    std::mt19937 random(5);
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(wholeWidth * wholeHeight * 4));
    for (std::uint8_t &byte : whole) {
        byte = static_cast<std::uint8_t>(random());
    }
    std::vector<std::uint8_t> changed = whole;
    // A byte inside the last step's needed box.
    changed[(static_cast<std::size_t>(30) * wholeWidth + 60) * 4 + 1] ^= 0x21;
    const auto blurredWhole = [&](std::vector<std::uint8_t> pixels) {
        boxBlur(pixels.data(), wholeWidth, wholeHeight, wholeWidth * 4, radius, passes);
        return pixels;
    };
    const std::vector<std::uint8_t> expected = blurredWhole(whole);
    const std::vector<std::uint8_t> expectedChanged = blurredWhole(changed);
    struct Step {
        const char *what;
        bool changed;
        // The given pixels in the whole, and the needed box in them.
        int x, y, width, height;
        int neededX, neededY, neededWidth, neededHeight;
    };
    const Step steps[] = {
        {"a first region", false, 20, 10, 80, 40, 10, 10, 60, 20},
        {"the same again", false, 20, 10, 80, 40, 10, 10, 60, 20},
        {"a box grown inside the first", false, 22, 10, 76, 40, 4, 6, 70, 28},
        {"moved inside it", false, 30, 12, 60, 30, 5, 5, 40, 20},
        {"reaching past it", false, 10, 10, 100, 40, 5, 5, 90, 30},
        {"at the whole's corner", false, 0, 0, 50, 30, 0, 0, 40, 25},
        {"inside that, at the corner", false, 0, 0, 40, 26, 0, 0, 30, 20},
        {"a changed byte inside", true, 30, 12, 60, 30, 5, 5, 40, 20},
        {"the whole", false, 0, 0, wholeWidth, wholeHeight, 0, 0, wholeWidth, wholeHeight},
    };
    BlurMemo memo(3);
    for (const Step &step : steps) {
        const std::vector<std::uint8_t> &from = step.changed ? changed : whole;
        const std::vector<std::uint8_t> &want = step.changed ? expectedChanged : expected;
        const std::ptrdiff_t stride = step.width * 4 + 8;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * step.height));
        for (int y = 0; y < step.height; ++y) {
            std::copy_n(from.data() + ((step.y + y) * wholeWidth + step.x) * 4, step.width * 4,
                        pixels.data() + y * stride);
        }
        memo.blur(pixels.data(), step.width, step.height, stride, radius, passes,
                  {.x = step.x,
                   .y = step.y,
                   .wholeWidth = wholeWidth,
                   .wholeHeight = wholeHeight,
                   .neededX = step.neededX,
                   .neededY = step.neededY,
                   .neededWidth = step.neededWidth,
                   .neededHeight = step.neededHeight});
        // The needed box in the whole; a side on the whole's edge holds the blur there.
        const int left = step.x + step.neededX, top = step.y + step.neededY;
        const int right = left + step.neededWidth, bottom = top + step.neededHeight;
        const auto inner = [&](int v, int low, int high, int limit) {
            return (low == 0 || v - reads >= low) && (high == limit || v + reads < high);
        };
        std::size_t differing = 0, checked = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (!inner(x, left, right, wholeWidth) || !inner(y, top, bottom, wholeHeight)) {
                    continue;
                }
                ++checked;
                const std::uint8_t *got = pixels.data() + (y - step.y) * stride + (x - step.x) * 4;
                differing +=
                    std::equal(got, got + 4, want.data() + (y * wholeWidth + x) * 4) ? 0 : 1;
            }
        }
        EXPECT_GT(checked, 0U) << step.what;
        EXPECT_EQ(differing, 0U) << step.what;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
