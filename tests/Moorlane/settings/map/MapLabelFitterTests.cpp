// Fitting a display's label on the arrangement map, measured with the simulated fonts (0.6 × the
// size per character, 1.2 × the size per line, or a width set for a text): how names are cut,
// the fewest and balanced lines, the three sizes with their extra lines, and the badge.
#include "Moorlane/settings/map/MapLabelFitter.h"

#include "Moorlane/settings/map/MapTextMetrics.h"
#include "platform/sim/SimulatedFonts.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <cmath>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using MapLabelFitter::Token;
using Lines = std::vector<std::string>;

TEST(MapLabelFitter, NamesAreCutIntoWordsAndIntoPiecesAfterBreakingCharacters) {
    struct Case {
        std::string name;
        std::vector<Token> words;
        std::vector<Token> tokens;
    };
    const Case cases[] = {
        {"Display-Port Monitor",
         {{"Display-Port", true}, {"Monitor", true}},
         {{"Display-", true}, {"Port", false}, {"Monitor", true}}},
        {"  A\u2013B/C  d-", // en dash, slash, a trailing hyphen, spaces around
         {{"A\u2013B/C", true}, {"d-", true}},
         {{"A\u2013", true}, {"B/", false}, {"C", false}, {"d-", true}}},
        {"   ", {}, {}},
        {"", {}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MapLabelFitter::words(c.name), c.words) << c.name;
        EXPECT_EQ(MapLabelFitter::tokens(c.name), c.tokens) << c.name;
    }
    const std::vector<Token> pieces = MapLabelFitter::tokens("North-East Wall");
    EXPECT_EQ(MapLabelFitter::text(pieces, 0, 3), "North-East Wall");
    EXPECT_EQ(MapLabelFitter::text(pieces, 1, 3), "East Wall");
}

class MapLabelLines : public ::testing::Test {
  protected:
    platform::sim::SimulatedFonts fonts;
    MapTextMetrics metrics{fonts};
    platform::Font font = MapLabelFonts::name(11.5);

    std::optional<Lines> lines(const std::string &name, double width, int maxLines) {
        return MapLabelFitter::lines(name, font, width, maxLines, metrics);
    }
};

TEST_F(MapLabelLines, TheFewestLinesAreBalancedAndTiesKeepTheShorterEarlyLines) {
    for (const char *text : {"A", "B", "C"}) {
        fonts.setWidth(text, 10);
    }
    fonts.setWidth("A B", 20);
    fonts.setWidth("B C", 20);
    fonts.setWidth("A B C", 30);
    // Greedy: "A B", then "C" would make 30 > 25. Both splits are 20 wide: the shorter first
    // line wins.
    EXPECT_EQ(lines("A B C", 25, 2), (Lines{"A", "B C"}));
    EXPECT_EQ(lines("A B C", 30, 2), (Lines{"A B C"}));
    EXPECT_EQ(lines("A B C", 10, 3), (Lines{"A", "B", "C"}));
    EXPECT_EQ(lines("A B C", 10, 2), std::nullopt);

    // Two lines either way; the split whose widest line is narrowest wins, not the greedy one.
    for (const char *text : {"P", "Q", "R", "S"}) {
        fonts.setWidth(text, 9);
    }
    fonts.setWidth("P Q", 20);
    fonts.setWidth("P Q R", 30);
    fonts.setWidth("Q R", 20);
    fonts.setWidth("Q R S", 30);
    fonts.setWidth("R S", 28);
    EXPECT_EQ(lines("P Q R S", 29, 2), (Lines{"P Q", "R S"}));
    fonts.setWidth("Q R S", 24);
    MapTextMetrics fresh(fonts); // the first metrics keep the widths they measured
    EXPECT_EQ(MapLabelFitter::lines("P Q R S", font, 29, 2, fresh), (Lines{"P", "Q R S"}));
}

TEST_F(MapLabelLines, PiecesAreTriedOnlyWhenWordsDoNotFit) {
    // 6.9 per character at 11.5: "Display-Port" 83, "Display-" 56, "Port" 28, "Monitor" 49.
    EXPECT_EQ(lines("Display-Port Monitor", 90, 2), (Lines{"Display-Port", "Monitor"}));
    // A word too wide: its pieces join without a space where they fit.
    EXPECT_EQ(lines("Display-Port Monitor", 60, 3), (Lines{"Display-", "Port", "Monitor"}));
    EXPECT_EQ(lines("Display-Port Monitor", 60, 2), std::nullopt);
    // One unbreakable word wider than the line fits neither way.
    EXPECT_EQ(lines("Thunderbolt", 40, 3), std::nullopt);
    EXPECT_EQ(lines("", 100, 3), std::nullopt);
}

class MapLabelFit : public ::testing::Test {
  protected:
    // Line heights: name 14 (11.5), 13 (10.5), 12 (9.5); a small line 12 + 1 = 13.
    platform::sim::SimulatedFonts fonts;
    MapTextMetrics metrics{fonts};

    void SetUp() override {
        fonts.setWidth("Office", 40);
        fonts.setWidth("1512 \u00d7 982", 50);
        fonts.setWidth("Main display", 60);
    }
    MapTileLabel fit(const std::string &name, Size size, bool main) {
        const std::optional<std::string> mainText =
            main ? std::optional<std::string>("Main display") : std::nullopt;
        return MapLabelFitter::fit(name, "1512 \u00d7 982", mainText, Rect{{10, 20}, size}, 3,
                                   metrics);
    }
};

TEST_F(MapLabelFit, TheDecisionTableChoosesTheSizeAndTheExtraLines) {
    using Text = MapTileLabel::Text;
    struct Case {
        Size area;
        bool main;
        std::optional<Text> expected; // none: the badge
        Size bounds;
    };
    const Case cases[] = {
        // Room for both extra lines: H 60 ≥ 13 + 13 + 14, L 96 ≥ 60.
        {{100, 60}, true, Text{11.5, {"Office"}, true, true}, {60, 40}},
        // Too low for both, high enough for the size line.
        {{100, 30}, true, Text{11.5, {"Office"}, true, false}, {50, 27}},
        // The main text is wider than L = 57.6, the size line is not.
        {{60, 60}, true, Text{11.5, {"Office"}, true, false}, {50, 27}},
        {{100, 30}, false, Text{11.5, {"Office"}, true, false}, {50, 27}},
        // Tall enough, but L = 48 is narrower than the size line: the name alone.
        {{50, 60}, false, Text{11.5, {"Office"}, false, false}, {40, 14}},
        {{100, 20}, true, Text{11.5, {"Office"}, false, false}, {40, 14}},
        // Too low for size 11.5: the smaller sizes, never with extra lines.
        {{100, 13.5}, true, Text{10.5, {"Office"}, false, false}, {40, 13}},
        {{100, 12}, true, Text{9.5, {"Office"}, false, false}, {40, 12}},
        {{100, 11}, true, std::nullopt, {18, 18}},
        // Narrower than the name at every size.
        {{30, 60}, true, std::nullopt, {18, 18}},
    };
    for (const Case &c : cases) {
        const MapTileLabel label = fit("Office", c.area, c.main);
        const Rect area{{10, 20}, c.area};
        EXPECT_EQ(label.area, area);
        EXPECT_FALSE(label.isOutside);
        if (c.expected) {
            ASSERT_NE(label.text(), nullptr) << c.area.width << " x " << c.area.height;
            EXPECT_EQ(*label.text(), *c.expected) << c.area.width << " x " << c.area.height;
        } else {
            ASSERT_NE(label.badge(), nullptr) << c.area.width << " x " << c.area.height;
            EXPECT_EQ(label.badge()->number, 3);
        }
        EXPECT_EQ(label.bounds.size, c.bounds) << c.area.width << " x " << c.area.height;
        EXPECT_DOUBLE_EQ(label.bounds.midX(), area.midX());
        EXPECT_DOUBLE_EQ(label.bounds.midY(), area.midY());
    }
}

TEST_F(MapLabelFit, ANameNeedingASmallerSizeShowsNoExtraLinesAndEmptyNamesGetTheBadge) {
    // "Display-Port Monitor" at L = 60: three lines, so not at 11.5; at 10.5 three lines of 13.
    const MapTileLabel broken = fit("Display-Port Monitor", {62.5, 200}, true);
    ASSERT_NE(broken.text(), nullptr);
    EXPECT_EQ(*broken.text(),
              (MapTileLabel::Text{10.5, {"Display-", "Port", "Monitor"}, false, false}));
    EXPECT_EQ(broken.bounds.size.height, 39);

    for (const char *blank : {"", "    "}) {
        const MapTileLabel label = fit(blank, {200, 200}, true);
        ASSERT_NE(label.badge(), nullptr) << '"' << blank << '"';
    }
    // The badge keeps its side in an area smaller than itself, centred on it.
    const MapTileLabel small = fit("Office", {8, 6}, false);
    EXPECT_EQ(small.bounds, (Rect{{5, 14}, {18, 18}}));
}

TEST(MapLabelFitterPango, RealFontsGiveWholeWidthsThatFitAndBreakAfterTheBreakingCharacters) {
    const platform::PangoFonts fonts;
    MapTextMetrics metrics(fonts);
    const double width = metrics.width("Studio Display", MapLabelFonts::name(11.5));
    EXPECT_EQ(width, std::ceil(width));
    EXPECT_GT(width, 40);

    const MapTileLabel roomy = MapLabelFitter::fit(
        "Studio Display", "2560 \u00d7 1440", "Main display", {{0, 0}, {200, 100}}, 1, metrics);
    ASSERT_NE(roomy.text(), nullptr);
    EXPECT_EQ(*roomy.text(), (MapTileLabel::Text{11.5, {"Studio Display"}, true, true}));

    // One long word: only its pieces fit, each line within the width, joined without spaces.
    const std::string name = "Thunderbolt-Display/Left";
    const double line = metrics.width("Thunderbolt-", MapLabelFonts::name(9.5)) + 2;
    const auto set = MapLabelFitter::lines(name, MapLabelFonts::name(9.5), line, 3, metrics);
    ASSERT_TRUE(set);
    std::string joined;
    for (const std::string &piece : *set) {
        EXPECT_LE(metrics.width(piece, MapLabelFonts::name(9.5)), line) << piece;
        joined += piece;
    }
    EXPECT_EQ(joined, name);
    EXPECT_GE(set->size(), 2u);
}

TEST(MapTextMetrics, WidthsAreRoundedUpAndMeasuredOncePerFontAndText) {
    struct CountingFonts final : platform::Fonts {
        mutable int measured = 0;
        Size measure(std::string_view text, const platform::Font &font,
                     std::optional<double>) const override {
            ++measured;
            return {static_cast<double>(text.size()) * font.size * 0.51, 10};
        }
        double lineHeight(const platform::Font &font) const override { return font.size * 1.17; }
    } fonts;
    MapTextMetrics metrics(fonts);
    EXPECT_EQ(metrics.width("abc", platform::Font::system(10)), 16); // 15.3
    EXPECT_EQ(metrics.width("abc", platform::Font::system(10)), 16);
    EXPECT_EQ(fonts.measured, 1);
    EXPECT_EQ(metrics.width("abc", platform::Font::monospacedDigit(10)), 16);
    EXPECT_EQ(metrics.width("abc", platform::Font::system(10, platform::FontWeight::bold)), 16);
    EXPECT_EQ(fonts.measured, 3);
    EXPECT_EQ(metrics.lineHeight(platform::Font::system(10)), 12); // 11.7
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
