// Text measured by Pango in the pinned family: the same widths in every run and at every scale,
// DejaVu Sans whatever else is installed, and truncation and wrapping where text is set.
#include "platform/drawing/PangoFonts.h"

#include "platform/drawing/CairoCanvas.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/drawing/PixelTesting.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// The columns, from the left, where anything is drawn in the row range.
int inkRight(const Bitmap &bitmap, int top, int bottom) {
    int right = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.pixel(x, y)[3] > 0) {
                right = std::max(right, x);
            }
        }
    }
    return right;
}

TEST(PangoFonts, WidthsAreStableAcrossRunsAndGrowWithSizeAndWeight) {
    const PangoFonts fonts;
    const PangoFonts again;
    const Size caption = fonts.measure("Downloads", Font::system(12));
    EXPECT_EQ(again.measure("Downloads", Font::system(12)), caption);
    EXPECT_GT(caption.width, 40);
    EXPECT_LT(caption.width, 80);
    // Unhinted: twice the size is twice as wide.
    EXPECT_NEAR(fonts.measure("Downloads", Font::system(24)).width, 2 * caption.width, 0.05);
    EXPECT_GT(fonts.measure("Downloads", Font::system(12, FontWeight::bold)).width, caption.width);
    EXPECT_EQ(fonts.measure("", Font::system(12)).width, 0);
    EXPECT_EQ(fonts.measure("", Font::system(12)).height, fonts.lineHeight(Font::system(12)));
    EXPECT_GT(fonts.lineHeight(Font::system(12)), 12);
    // Wrapped at a third of its width, a sentence takes several lines.
    const std::string sentence = "The quick brown fox jumps over the lazy dog";
    const Size line = fonts.measure(sentence, Font::system(12));
    const Size wrapped = fonts.measure(sentence, Font::system(12), line.width / 3);
    EXPECT_LE(wrapped.width, line.width / 3);
    EXPECT_GE(wrapped.height, 3 * line.height);
    // Bad input is set as well as it can be, never a crash.
    EXPECT_GT(fonts.measure("Caf\xC3", Font::system(12)).width, 0);
    EXPECT_EQ(fonts.measure("x", Font::system(-1)), (Size{0, 0}));
}

TEST(PangoFonts, RememberedSizesAndLinesAreThoseOfTheirOwnTextFontAndWidth) {
    // Measured and broken into lines afresh every time (nothing remembered), then remembered;
    // and by one that remembers three and starts afresh often. In both orders, so that a size
    // remembered for one of these cases and handed out for another shows.
    const PangoFonts afresh(0);
    const PangoFonts remembering;
    const PangoFonts few(3);
    const std::string sentence = "The quick brown fox jumps over the lazy dog";
    const double width = afresh.measure(sentence, Font::system(12)).width;
    struct Case {
        std::string text;
        Font font;
        std::optional<double> wrap;
    };
    const std::vector<Case> cases = {
        {"Downloads", Font::system(12), {}},
        {"Downloads", Font::system(12, FontWeight::bold), {}},
        {"Downloads", Font::system(12.5), {}},
        {"Downloads", Font::monospacedDigit(12), {}},
        {"Downloads ", Font::system(12), {}},
        {std::string("Down\0loads", 10), Font::system(12), {}},
        {"", Font::system(12), {}},
        {"", Font::system(20), {}},
        {sentence, Font::system(12), {}},
        {sentence, Font::system(12), width / 3},
        {sentence, Font::system(12), width / 2},
        {sentence, Font::system(12), 0.0},
        {sentence, Font::system(12), std::numeric_limits<double>::infinity()},
        {"Caf\xC3", Font::system(12), {}},
    };
    for (const bool reversed : {false, true}) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case &c = cases[reversed ? cases.size() - 1 - i : i];
            const Size truth = afresh.measure(c.text, c.font, c.wrap);
            EXPECT_EQ(remembering.measure(c.text, c.font, c.wrap), truth) << c.text;
            EXPECT_EQ(few.measure(c.text, c.font, c.wrap), truth) << c.text;
            const std::vector<std::string> lines = afresh.lines(c.text, c.font, c.wrap);
            EXPECT_EQ(remembering.lines(c.text, c.font, c.wrap), lines) << c.text;
            EXPECT_EQ(few.lines(c.text, c.font, c.wrap), lines) << c.text;
        }
    }
    EXPECT_EQ(remembering.lineHeight(Font::system(20)), afresh.lineHeight(Font::system(20)));
    // The cases differ where the table says they do.
    EXPECT_NE(remembering.measure("Downloads", Font::system(12)),
              remembering.measure("Downloads", Font::system(12, FontWeight::bold)));
    EXPECT_NE(remembering.measure("Downloads", Font::system(12)),
              remembering.measure("Downloads", Font::system(12.5)));
    EXPECT_GT(remembering.measure(sentence, Font::system(12), width / 3).height,
              remembering.measure(sentence, Font::system(12), width / 2).height);
    EXPECT_GT(remembering.lines(sentence, Font::system(12), width / 3).size(),
              remembering.lines(sentence, Font::system(12), width / 2).size());
}

TEST(PangoFonts, TheFamilyIsDejaVuSansEvenWithAnotherFontFolderAdded) {
    platform::TemporaryFolder temp;
    // Another face in the machine's own configuration does not reach the pinned one.
    const auto other = temp.path() / "fonts";
    std::filesystem::create_directories(other);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                               other / "Other.ttf");
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8 *>(other.c_str()));
    EXPECT_EQ(PangoFonts::resolvedFamily(Font::system(13)), "DejaVu Sans");
    EXPECT_EQ(PangoFonts::resolvedFamily(Font::system(13, FontWeight::bold)), "DejaVu Sans");
    EXPECT_EQ(PangoFonts::resolvedFamily(Font::monospacedDigit(13)), "DejaVu Sans");
}

TEST(PangoFonts, MonospacedDigitsSetEveryDigitEquallyWide) {
    const PangoFonts fonts;
    const Font digits = Font::monospacedDigit(40, FontWeight::semibold);
    const double one = fonts.measure("1111", digits).width;
    EXPECT_GT(one, 0);
    EXPECT_DOUBLE_EQ(fonts.measure("0808", digits).width, one);
}

TEST(PangoFonts, TextIsTruncatedAtTheEndOrInTheMiddleOrWrappedByWords) {
    const TextStyle plain{.font = Font::system(10), .color = Color::black()};
    TextStyle truncated = plain;
    truncated.truncatesEnd = true;
    TextStyle wrapped = plain;
    wrapped.wraps = true;
    const auto set = [](const TextStyle &style) {
        return CairoCanvas::draw(
                   {40, 40}, 1, Appearance::light,
                   [&](Canvas &canvas) {
                       canvas.drawText("Applications and Utilities", {{0, 0}, {40, 40}}, style);
                   })
            .value();
    };
    TextStyle middle = plain;
    middle.truncatesMiddle = true;
    const Bitmap clipped = set(plain);
    const Bitmap ellipsized = set(truncated);
    const Bitmap shortened = set(middle);
    // Cut in the middle: one line that keeps the text's end, so it differs from both.
    EXPECT_EQ(inkRight(shortened, 14, 40), -1);
    EXPECT_NE(shortened, ellipsized);
    EXPECT_NE(shortened, clipped);
    const Bitmap broken = set(wrapped);
    // One line at the top (y up: the rectangle's top is the first row).
    EXPECT_GE(inkRight(clipped, 0, 14), 36);
    EXPECT_EQ(inkRight(clipped, 14, 40), -1);
    EXPECT_EQ(inkRight(ellipsized, 14, 40), -1);
    EXPECT_NE(clipped, ellipsized);
    // Wrapped: more lines below the first, none cut at the side.
    EXPECT_GE(inkRight(broken, 14, 40), 0);
    EXPECT_LT(inkRight(broken, 0, 40), 40);
    EXPECT_TRUE(testing::matchesReference(broken, "wrapped-text.png"));
}

// Texts keep the layout they were set in for the next time they are drawn: a text drawn in one
// box, size, weight, alignment or colour and then in another is set afresh for the other.
TEST(PangoFonts, ATextDrawnAgainInAnotherBoxOrStyleIsSetForThatOne) {
    struct Drawn {
        double width;
        TextStyle style;
    };
    const auto draw = [](const std::string &text, const Drawn &drawn) {
        return CairoCanvas::draw({80, 30}, 1, Appearance::light,
                                 [&](Canvas &canvas) {
                                     canvas.drawText(text, {{0, 0}, {drawn.width, 30}},
                                                     drawn.style);
                                 })
            .value();
    };
    const TextStyle narrow{.font = Font::system(10), .color = Color::black(), .truncatesEnd = true};
    TextStyle bold = narrow;
    bold.font.weight = FontWeight::bold;
    TextStyle larger = narrow;
    larger.font.size = 16;
    TextStyle centred = narrow;
    centred.alignment = TextAlignment::center;
    TextStyle blue = narrow;
    blue.color = Color{0, 0, 1, 1};
    // Ink of the bitmap: its rightmost column, leftmost column, height and blue share.
    const auto left = [](const Bitmap &bitmap) {
        for (int x = 0; x < bitmap.width; ++x) {
            for (int y = 0; y < bitmap.height; ++y) {
                if (bitmap.pixel(x, y)[3] > 0) {
                    return x;
                }
            }
        }
        return bitmap.width;
    };
    const auto alpha = [](const Bitmap &bitmap) {
        long total = 0;
        for (std::size_t i = 3; i < bitmap.rgbaPremultiplied.size(); i += 4) {
            total += bitmap.rgbaPremultiplied[i];
        }
        return total;
    };
    const struct {
        const char *what;
        Drawn first;
        Drawn then;
        std::function<bool(const Bitmap &first, const Bitmap &then)> holds;
    } cases[] = {
        {"a wider box shows more of the text", {16, narrow}, {80, narrow},
         [](const Bitmap &a, const Bitmap &b) { return inkRight(b, 0, 30) > inkRight(a, 0, 30) + 20; }},
        {"a larger size reaches lower", {80, narrow}, {80, larger},
         [](const Bitmap &a, const Bitmap &b) {
             int lowA = 0, lowB = 0;
             for (int y = 0; y < 30; ++y) {
                 lowA = inkRight(a, y, y + 1) >= 0 ? y : lowA;
                 lowB = inkRight(b, y, y + 1) >= 0 ? y : lowB;
             }
             return lowB > lowA + 3;
         }},
        {"bold sets more ink", {80, narrow}, {80, bold},
         [&](const Bitmap &a, const Bitmap &b) { return alpha(b) > alpha(a) * 11 / 10; }},
        {"centred starts further right", {80, narrow}, {80, centred},
         [&](const Bitmap &a, const Bitmap &b) { return left(b) > left(a) + 6; }},
        {"another colour", {80, narrow}, {80, blue},
         [](const Bitmap &, const Bitmap &b) {
             // The most covered pixel: blue as much as it is covered, no red.
             std::size_t most = 0;
             for (std::size_t i = 0; i < b.rgbaPremultiplied.size(); i += 4) {
                 most = b.rgbaPremultiplied[i + 3] > b.rgbaPremultiplied[most + 3] ? i : most;
             }
             return b.rgbaPremultiplied[most + 3] > 100 &&
                    b.rgbaPremultiplied[most + 2] == b.rgbaPremultiplied[most + 3] &&
                    b.rgbaPremultiplied[most] == 0;
         }},
    };
    int round = 0;
    for (const auto &c : cases) {
        // A text of its own, so that no other test set it before.
        const std::string text = "Kept " + std::to_string(round++) + " Apps";
        const Bitmap first = draw(text, c.first);
        const Bitmap then = draw(text, c.then);
        EXPECT_TRUE(c.holds(first, then)) << c.what;
        // Drawn again: the kept layouts give the same pixels.
        EXPECT_EQ(draw(text, c.first), first) << c.what;
        EXPECT_EQ(draw(text, c.then), then) << c.what;
    }
}

TEST(PangoFonts, AWrappedTextStopsAtItsLineLimitWithAnEllipsis) {
    const PangoFonts fonts;
    const Font font = Font::system(10);
    const std::string sentence = "The quick brown fox jumps over the lazy dog and far away";
    TextStyle wrapped{.font = font, .color = Color::black(), .wraps = true};
    TextStyle limited = wrapped;
    limited.maximumLines = 2;
    const auto set = [&](const TextStyle &style) {
        return CairoCanvas::draw({60, 90}, 1, Appearance::light,
                                 [&](Canvas &canvas) {
                                     canvas.drawText(sentence, {{0, 0}, {60, 90}}, style);
                                 })
            .value();
    };
    ASSERT_GE(fonts.lines(sentence, font, 60).size(), 4U);
    const int line = static_cast<int>(std::ceil(fonts.lineHeight(font)));
    const Bitmap all = set(wrapped);
    const Bitmap two = set(limited);
    // Rows from the top: a third line without the limit, none with it, and two lines there.
    EXPECT_GE(inkRight(all, 2 * line + 1, 90), 0);
    EXPECT_EQ(inkRight(two, 2 * line + 1, 90), -1);
    EXPECT_GE(inkRight(two, line + 1, 2 * line), 0);
    // The second line is not the plain one: it ends in "…".
    const auto rows = [](const Bitmap &bitmap, int top, int bottom) {
        const auto stride = static_cast<std::ptrdiff_t>(bitmap.width) * 4;
        return std::vector<std::uint8_t>(bitmap.rgbaPremultiplied.begin() + top * stride,
                                         bitmap.rgbaPremultiplied.begin() + bottom * stride);
    };
    EXPECT_EQ(rows(all, 0, line - 1), rows(two, 0, line - 1));
    EXPECT_NE(rows(all, line, 2 * line), rows(two, line, 2 * line));
}

TEST(PangoFonts, LinesAreTheBreaksOfTheWrappedTextAndWeightsUseTwoFaces) {
    const PangoFonts fonts;
    const Font font = Font::system(12);
    const std::string sentence = "The quick brown fox jumps over the lazy dog";
    const double width = fonts.measure(sentence, font).width / 3;
    const std::vector<std::string> lines = fonts.lines(sentence, font, width);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string &line : lines) {
        EXPECT_LE(fonts.measure(line, font).width, width) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, sentence);
    EXPECT_EQ(fonts.measure(sentence, font, width).height,
              fonts.lineHeight(font) * static_cast<double>(lines.size()));
    EXPECT_EQ(fonts.lines(sentence, font), (std::vector<std::string>{sentence}));
    EXPECT_EQ(fonts.lines("", font), (std::vector<std::string>{""}));
    // Medium is the book face, semibold the bold one.
    EXPECT_EQ(fonts.measure(sentence, Font::system(12, FontWeight::medium)).width,
              fonts.measure(sentence, font).width);
    EXPECT_EQ(fonts.measure(sentence, Font::system(12, FontWeight::semibold)).width,
              fonts.measure(sentence, Font::system(12, FontWeight::bold)).width);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
