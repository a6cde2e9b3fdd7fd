// Every drawn symbol in real pixels: at 16 and 32 points each covers part of its square, never
// none of it and never all of it.
#include "platform/drawing/CairoCanvas.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(SymbolPixels, EverySymbolIsNeitherEmptyNorFullAtBothSizes) {
    const auto previous = installCairoRasterizer();
    DrawnSymbols symbols;
    for (const std::string_view name : DrawnSymbols::names()) {
        for (const int points : {16, 32}) {
            const auto image = symbols.image(name, points);
            ASSERT_NE(image, nullptr) << name;
            const auto pixels = image->rasterize(points * 2, Appearance::dark);
            ASSERT_TRUE(pixels.has_value()) << name;
            std::size_t inked = 0;
            for (std::size_t i = 3; i < pixels->rgbaPremultiplied.size(); i += 4) {
                inked += pixels->rgbaPremultiplied[i] > 0 ? 1 : 0;
            }
            const std::size_t all = pixels->rgbaPremultiplied.size() / 4;
            EXPECT_GT(inked, all / 50) << name << " at " << points;
            EXPECT_LT(inked, all * 9 / 10) << name << " at " << points;
        }
    }
    for (const char *name : {"plus", "arrow.uturn.backward", "arrow.uturn.forward", "trash"}) {
        EXPECT_NE(symbols.image(name, 16), nullptr) << name;
    }
    EXPECT_EQ(symbols.image("no.such.symbol", 16), nullptr);
    Image::setRasterizer(previous);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
