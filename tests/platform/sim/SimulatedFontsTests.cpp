// Simulated text sizes: 0.6 × size per grapheme cluster, lines 1.2 × size, widths set per text.
#include "platform/sim/SimulatedFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(SimulatedFonts, WidthsCountGraphemeClustersAndLinesAreOneAndAFifthTheSize) {
    const SimulatedFonts fonts;
    struct Case {
        const char *text;
        double clusters;
    };
    const Case cases[] = {
        {"", 0},
        {"Mail", 4},
        {"\U0001F1EB\U0001F1F7", 1}, // a flag
        {"e\xCC\x81", 1},            // e and a combining acute accent
        {"Caf\xC3\xA9 \xF0\x9F\x91\x8D", 6},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(fonts.measure(c.text, Font::system(10)).width, 6 * c.clusters) << c.text;
        EXPECT_DOUBLE_EQ(fonts.measure(c.text, Font::system(10)).height, 12) << c.text;
    }
    EXPECT_DOUBLE_EQ(fonts.lineHeight(Font::menu()), 1.2 * 14);
}

TEST(SimulatedFonts, SetWidthsAndWrappingByWords) {
    SimulatedFonts fonts;
    fonts.setWidth("Mail", 30);
    EXPECT_EQ(fonts.measure("Mail", Font::system(20)), (Size{30, 24}));
    // "aaa bbb ccc" at size 10 is 66 wide and "aaa bbb" 42: at 40 each word takes a line.
    EXPECT_EQ(fonts.measure("aaa bbb ccc", Font::system(10), 40), (Size{18, 36}));
    EXPECT_EQ(fonts.measure("aaa bbb ccc", Font::system(10), 45), (Size{42, 24}));
    EXPECT_EQ(fonts.measure("aaa bbb ccc", Font::system(10), 100), (Size{66, 12}));
    // A word wider than the line (a path) breaks between characters, each piece as long as
    // fits; a character of several code points (a flag) is never split.
    struct Case {
        const char *text;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a bbbbbbbbbb c", 30, {"a", "bbbbb", "bbbbb", "c"}},
        {"/home/.config/settings.tabs-v4.json",
         60,
         {"/home/.con", "fig/settin", "gs.tabs-v4", ".json"}},
        {"\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7",
         13,
         {"\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7", "\U0001F1EB\U0001F1F7"}},
        // Narrower than one character: one to a line.
        {"abc", 2, {"a", "b", "c"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fonts.lines(c.text, Font::system(10), c.width), c.lines) << c.text;
    }
    EXPECT_EQ(fonts.measure("a bbbbbbbbbb c", Font::system(10), 30), (Size{30, 48}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim
