// The tab switcher's card (plan by icon size and tab count, initial, colours and their contrast,
// back cards, page dots and the number) and the action tiles' symbols, as recorded calls.
#include "Moorlane/docks/WidgetArtwork.h"
#include "Moorlane/support/LocaleFormatModule.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "core/widgets/LocaleFormat.h"
#include "foundation/RawEnum.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/SystemColors.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "platform/linux/LinuxProcesses.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Appearance;
using platform::Color;
using platform::RecordingCanvas;
using Plan = WidgetArtwork::TabCardPlan;

// Checks tile artwork without looking at pixels: an image is drawn into a recording canvas, and
// the recorded fills, gradients, strokes and texts are compared with sizes worked out from the
// plate. Calls are picked by their position, so the tests also fix the drawing order: back cards
// before page dots, the plate's gradient before the front card's. The plate is W wide and starts
// at 12.8; 12.8 + 102.4 + 12.8 gives a canvas of 128, with its middle at 64. Plans, initials and
// colours are checked directly, with no drawing.
constexpr double W = 102.4;
constexpr double plateMinY = 12.8;
constexpr double plateMidX = 64;

// Reads the first element only. A path that is empty or does not begin with a rounded rectangle
// throws, which fails the test instead of comparing a wrong shape.
Rect shapeRect(const platform::BezierPath &path) {
    return std::get<platform::BezierPath::RoundedRectShape>(path.elements().at(0)).rect;
}

RecordingCanvas drawn(const std::shared_ptr<const platform::Image> &image,
                      Appearance look = Appearance::light) {
    // The appearance is given at drawing time, so one image can be recorded in both looks.
    RecordingCanvas canvas;
    image->draw(canvas, look);
    return canvas;
}

class TabCards : public ::testing::Test {
  protected:
    SimulatedApplication app;
};

// Each case is tried with 1 to 12 tabs, which covers both sides of every limit for the dots.
TEST_F(TabCards, ThePlanFollowsTheIconSizeAndTheRoomForDots) {
    struct Case {
        double iconSize;
        // Pixels for each point; it decides whether a name would be large enough to read.
        double scale;
        // Dots from 2 tabs up to this count; above it none (or the number at full size).
        std::int64_t lastDots;
        Plan::LabelKind label;
        WidgetArtwork::TabSwitcherDetail detail;
    };
    // An icon size that is not a number falls to the bare card, while such a scale gives the same
    // plan as scale 1: compare the rows for 40 points.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {48, 2, 8, Plan::LabelKind::name, WidgetArtwork::TabSwitcherDetail::full},
        {40, 2, 8, Plan::LabelKind::name, WidgetArtwork::TabSwitcherDetail::full},
        {39, 2, 7, Plan::LabelKind::initial, WidgetArtwork::TabSwitcherDetail::initial},
        {32, 2, 5, Plan::LabelKind::initial, WidgetArtwork::TabSwitcherDetail::initial},
        {24, 2, 4, Plan::LabelKind::initial, WidgetArtwork::TabSwitcherDetail::initial},
        {23.9, 2, 0, Plan::LabelKind::none, WidgetArtwork::TabSwitcherDetail::cardOnly},
        {nan, 2, 0, Plan::LabelKind::none, WidgetArtwork::TabSwitcherDetail::cardOnly},
        // One pixel a point: the name would be 5.4 pixels high at 40 points and 8 from 59 on;
        // below that the initial's card, whose dots follow the size in points.
        {40, 1, 7, Plan::LabelKind::initial, WidgetArtwork::TabSwitcherDetail::initial},
        {58, 1, 8, Plan::LabelKind::initial, WidgetArtwork::TabSwitcherDetail::initial},
        {59, 1, 8, Plan::LabelKind::name, WidgetArtwork::TabSwitcherDetail::full},
        {40, nan, 7, Plan::LabelKind::initial, WidgetArtwork::TabSwitcherDetail::initial},
        {20, 1, 0, Plan::LabelKind::none, WidgetArtwork::TabSwitcherDetail::cardOnly},
    };
    for (const Case &c : cases) {
        const std::string size =
            std::to_string(c.iconSize) + " points at scale " + std::to_string(c.scale);
        EXPECT_EQ(WidgetArtwork::tabSwitcherDetail(c.iconSize, c.scale), c.detail) << size;
        for (std::int64_t count = 1; count <= 12; ++count) {
            const Plan plan = WidgetArtwork::tabCardPlan("work", count, c.iconSize, c.scale);
            const std::string what = size + ", " + std::to_string(count) + " tabs";
            EXPECT_EQ(plan.label, c.label) << what;
            // The initial is filled in only when it is the label; a card with the full name leaves
            // it empty.
            EXPECT_EQ(plan.initial, c.label == Plan::LabelKind::initial ? "W" : "") << what;
            Plan::Position expected = Plan::Position::none;
            // One tab never gets a position. On a name card the dots end at 8 and the number
            // begins at 9, so no count is left without one. On an initial's card nothing follows
            // the dots: at 39 points, 7 tabs show dots and 8 show none.
            if (count >= 2 && count <= c.lastDots) {
                expected = Plan::Position::dots;
            } else if (c.label == Plan::LabelKind::name && count >= 9) {
                expected = Plan::Position::number;
            }
            EXPECT_EQ(plan.position, expected) << what;
        }
    }
    // 30 points would call for the initial, but a name of blanks has none, so the label falls back
    // to none.
    EXPECT_EQ(WidgetArtwork::tabCardPlan("  ", 3, 30, 2).label, Plan::LabelKind::none);
    EXPECT_EQ(WidgetArtwork::tabCardPlan("work", 3, 30, 2).description(), "card(initial:W,dots)");
    // The description has to differ wherever the drawn card does; here dots for 3 tabs give way to
    // the number for 9.
    EXPECT_NE(WidgetArtwork::tabCardPlan("work", 3, 48, 2).description(),
              WidgetArtwork::tabCardPlan("work", 9, 48, 2).description());
    EXPECT_NE(WidgetArtwork::tabCardPlan("work", 3, 40, 2).description(),
              WidgetArtwork::tabCardPlan("work", 3, 40, 1).description())
        << "a dock moved to a display of another scale draws its card again";
}

TEST_F(TabCards, TheInitialIsTheFirstCharacterOfTheTrimmedNameInUpperCase) {
    EXPECT_EQ(WidgetArtwork::initialLetter("  work"), "W");
    EXPECT_EQ(WidgetArtwork::initialLetter(" \t\n "), std::nullopt);
    EXPECT_EQ(WidgetArtwork::initialLetter(""), std::nullopt);
    // A letter and its combining accent count as one character; cutting after the first code point
    // would lose the accent.
    EXPECT_EQ(WidgetArtwork::initialLetter("e\u0301clair"), "E\u0301") << "with its mark";
    // A flag is a pair of regional indicators, and half of it would no longer be a flag.
    EXPECT_EQ(WidgetArtwork::initialLetter("\U0001F1EB\U0001F1F7 Travel"), "\U0001F1EB\U0001F1F7");

    // The locale's full case mapping, from the locale data.
    app.record->plugins = std::make_unique<platform::LinuxPluginLoader>();
    app.record->processes = std::make_unique<platform::LinuxProcesses>();
    const LocaleFormatEntryPoints *points = LocaleFormatModule::loadBesideExecutable();
    // Stops before anything is installed, so a failure here leaves nothing to undo.
    ASSERT_NE(points, nullptr);
    LocaleFormat::install(points);
    // One character may become two in upper case, so the result is not bound to a single letter.
    EXPECT_EQ(WidgetArtwork::initialLetter("ßtraße"), "SS");
    // The installed entry points are shared by the whole process; taking them out keeps later
    // tests independent of the order they run in.
    LocaleFormat::install(nullptr);
}

TEST_F(TabCards, CardColoursReachTheContrastWantedOnBothEnds) {
    // Begins with no colour, then takes the whole enumeration, so a newly added tab colour is
    // checked without touching this test.
    std::vector<std::optional<TabColor>> colors{std::nullopt};
    for (const auto &entry : rawEnumEntries<TabColor>()) {
        colors.emplace_back(entry.value);
    }
    for (const auto &tab : colors) {
        for (const bool dark : {false, true}) {
            for (const bool contrast : {false, true}) {
                const Appearance look = dark ? Appearance::dark : Appearance::light;
                // The system colour is resolved for the appearance under test, since the same tab
                // colour can differ between light and dark.
                const std::optional<Color> color = tab ? std::optional(platform::systemColor(
                                                             DockTabsView::systemColor(*tab), look))
                                                       : std::nullopt;
                const auto colors = WidgetArtwork::cardColors(color, dark, contrast);
                const std::string what = (tab ? std::string(rawValue(*tab)) : "none") +
                                         (dark ? " dark" : " light") +
                                         (contrast ? " contrast" : "");
                EXPECT_TRUE(colors.ink == Color::white() ||
                            colors.ink == (Color{0.08, 0.08, 0.08, 1}))
                    << what;
                const double wanted = contrast ? 7.0 : 4.5;
                // The ink lies over a gradient, so the end with the weaker contrast decides.
                const double worst =
                    std::min(WidgetArtwork::contrastRatio(colors.ink, colors.top),
                             WidgetArtwork::contrastRatio(colors.ink, colors.bottom));
                // Either both ends reach the threshold, or the 40 passes ran out and the card
                // is flat in the base.
                EXPECT_TRUE(worst >= wanted || colors.top == colors.bottom) << what;
                // With increased contrast the card is flat in any case, whether or not the
                // threshold was reached.
                if (contrast) {
                    EXPECT_EQ(colors.top, colors.bottom) << what;
                }
            }
        }
    }
    // Without a colour: the grey of the appearance, its top 16 % toward white.
    const auto light = WidgetArtwork::cardColors(std::nullopt, false, false);
    EXPECT_EQ(light.bottom, (Color{0.86, 0.86, 0.86, 1}));
    // 0.14 is the distance from 0.86 to white, and 16 % of it raises the top to 0.8824.
    EXPECT_NEAR(light.top.red, 0.86 + 0.14 * 0.16, 1e-12);
    EXPECT_EQ(light.ink, (Color{0.08, 0.08, 0.08, 1}));
    EXPECT_EQ(WidgetArtwork::cardColors(std::nullopt, true, false).bottom,
              (Color{0.34, 0.34, 0.34, 1}));
    // A mid grey reaches 4.5 with the dark ink at once, but must be lightened for 7.
    const Color grey{0.5, 0.5, 0.5, 1};
    // The base comes back unchanged when the normal threshold is already met, so a tab keeps its
    // own colour where it can.
    EXPECT_EQ(WidgetArtwork::cardColors(grey, false, false).bottom, grey);
    const auto lightened = WidgetArtwork::cardColors(grey, false, true);
    EXPECT_GT(lightened.bottom.red, 0.5);
    EXPECT_GE(WidgetArtwork::contrastRatio(lightened.ink, lightened.bottom), 7.0);
    EXPECT_NEAR(WidgetArtwork::luminance(Color::white()), 1, 1e-12);
    EXPECT_NEAR(WidgetArtwork::luminance(Color::black()), 0, 1e-12);
}

TEST_F(TabCards, FurtherTabsPeekOutBehindTheFrontCard) {
    // These counts ask for 0, 1, 2 and again 2 back cards: beyond three tabs the stack stops
    // growing.
    for (const std::int64_t count : {1, 2, 3, 5}) {
        const auto canvas = drawn(WidgetArtwork::tabSwitcherImage("Work", TabColor::blue, 0, count,
                                                                  48, 2, false, "Tabs"));
        const auto backs = canvas.callsOf<RecordingCanvas::Fill>();
        const auto gradients = canvas.callsOf<RecordingCanvas::LinearGradient>();
        ASSERT_EQ(gradients.size(), 2U) << "the plate and the front card";
        const Rect card = shapeRect(gradients[1].area);
        EXPECT_NEAR(card.width(), 0.78 * W, 1e-9);
        EXPECT_NEAR(card.height(), 0.46 * W, 1e-9);
        const std::size_t expected = std::min<std::int64_t>(count - 1, 2);
        // The page dots follow the back cards among the fills.
        ASSERT_GE(backs.size(), expected) << count;
        for (std::size_t i = 0; i < expected; ++i) {
            // How far back the card lies. The farthest is drawn first, so with two cards i = 0
            // gives k = 2: 0.72 of the front card's width, raised by 0.11 W, alpha 0.04. The
            // nearer one, k = 1, has 0.86, 0.055 W and 0.12.
            const double k = static_cast<double>(expected - i);
            const Rect back = shapeRect(backs[i].path);
            EXPECT_NEAR(back.width(), (1 - 0.14 * k) * card.width(), 1e-9) << count;
            EXPECT_NEAR(back.minY(), card.minY() + 0.055 * W * k, 1e-9) << count;
            EXPECT_NEAR(back.midX(), card.midX(), 1e-9);
            EXPECT_NEAR(backs[i].color.alpha, 0.2 - 0.08 * k, 1e-12);
        }
    }
}

TEST_F(TabCards, PageDotsMarkTheCurrentTabAndManyTabsShowTheirNumber) {
    const auto canvas =
        drawn(WidgetArtwork::tabSwitcherImage("Work", std::nullopt, 1, 3, 48, 2, false, "Tabs"),
              Appearance::dark);
    const auto fills = canvas.callsOf<RecordingCanvas::Fill>();
    ASSERT_EQ(fills.size(), 2U + 3U) << "two back cards, three dots";
    // The full-size band: 0.76 W wide, 0.075 W high, its lower edge 0.09 W above the plate's.
    const double d = std::min(0.76 * W / (2 * 3 + 1.4), 0.075 * W);
    // Centres the row: two dots of d, the current one of 2.4 d and two gaps of d make 6.4 d, or
    // 49.152, so the first dot starts at 64 - 24.576 = 39.424.
    double x = plateMidX - (2 * d * 2 + 2.4 * d) / 2;
    for (std::size_t i = 0; i < 3; ++i) {
        const Rect dot = shapeRect(fills[2 + i].path);
        const double width = i == 1 ? 2.4 * d : d;
        EXPECT_NEAR(dot.minX(), x, 1e-9) << i;
        EXPECT_NEAR(dot.width(), width, 1e-9) << i;
        EXPECT_NEAR(dot.height(), d, 1e-9) << i;
        EXPECT_NEAR(dot.midY(), plateMinY + 0.09 * W + 0.075 * W / 2, 1e-9);
        EXPECT_EQ(fills[2 + i].color, Color::white().withAlpha(i == 1 ? 1 : 0.3)) << i;
        // The gap equals a plain dot's width; the wider current dot pushes the following ones
        // along.
        x += width + d;
    }
    const auto texts = canvas.callsOf<RecordingCanvas::DrawText>();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0].text, "Work");
    EXPECT_TRUE(texts[0].style.truncatesEnd);

    const auto many =
        drawn(WidgetArtwork::tabSwitcherImage("Work", std::nullopt, 2, 12, 48, 2, true, "Tabs"));
    const auto numbers = many.callsOf<RecordingCanvas::DrawText>();
    ASSERT_EQ(numbers.size(), 2U);
    // The zero-based tab 2 is shown as the third of twelve.
    EXPECT_EQ(numbers[1].text, "3/12");
    EXPECT_TRUE(numbers[1].style.font.monospacedDigits);
    EXPECT_EQ(numbers[1].style.color, (Color{0.12, 0.12, 0.12, 1})) << "full ink with contrast";
    EXPECT_EQ(many.callsOf<RecordingCanvas::Fill>().size(), 2U) << "back cards, no dots";
    const auto strokes = many.callsOf<RecordingCanvas::Stroke>();
    ASSERT_EQ(strokes.size(), 4U) << "the plate, two back cards and the front card";
    // Starts at 1 because the first stroke belongs to the plate, which this check leaves out.
    for (std::size_t i = 1; i < strokes.size(); ++i) {
        EXPECT_EQ(strokes[i].color.alpha, 0.6) << "outlined for contrast";
    }
    // The front card is drawn last, so its outline is the last stroke: 2 * 102.4 / 128 = 1.6 wide.
    EXPECT_NEAR(strokes[3].style.width, 2 * W / 128, 1e-9);
}

TEST_F(TabCards, SmallIconsDrawTheInitialOrOnlyTheCard) {
    // 30 points, and 40 points on a display of one pixel a point, where a name would not read.
    for (const auto &[iconSize, scale] : {std::pair{30.0, 2.0}, std::pair{40.0, 1.0}}) {
        const auto initial = drawn(WidgetArtwork::tabSwitcherImage("  work", TabColor::red, 0, 2,
                                                                   iconSize, scale, false, "Tabs"));
        const auto texts = initial.callsOf<RecordingCanvas::DrawText>();
        ASSERT_EQ(texts.size(), 1U) << iconSize;
        EXPECT_EQ(texts[0].text, "W");
        EXPECT_EQ(texts[0].style.font.weight, platform::FontWeight::bold);
        const auto gradients = initial.callsOf<RecordingCanvas::LinearGradient>();
        ASSERT_EQ(gradients.size(), 2U);
        // Without a full name the card is narrower, 0.70 W instead of 0.78 W.
        EXPECT_NEAR(shapeRect(gradients[1].area).width(), 0.70 * W, 1e-9) << iconSize;
    }

    // 20 points is below the 24 an initial needs, so neither text nor dots may appear although
    // there are three tabs.
    const auto bare =
        drawn(WidgetArtwork::tabSwitcherImage("work", TabColor::red, 0, 3, 20, 2, false, "Tabs"));
    EXPECT_TRUE(bare.callsOf<RecordingCanvas::DrawText>().empty());
    const auto gradients = bare.callsOf<RecordingCanvas::LinearGradient>();
    ASSERT_EQ(gradients.size(), 2U);
    const Rect card = shapeRect(gradients[1].area);
    EXPECT_NEAR(card.width(), 0.70 * W, 1e-9);
    // The plate's middle, raised by 5.12, plus half the card's height of 26.624: the upper edge
    // lies at 95.744.
    EXPECT_NEAR(card.maxY(), 64 + 0.05 * W + 0.52 * W / 2, 1e-9) << "centred and raised";
    EXPECT_EQ(bare.callsOf<RecordingCanvas::Fill>().size(), 2U) << "only the back cards";
}

TEST_F(TabCards, AnActionIsItsSymbolOnThePlateDimmedWhileUnavailable) {
    for (const bool available : {true, false}) {
        for (const Appearance look : {Appearance::light, Appearance::dark}) {
            const auto image = WidgetArtwork::actionImage("speaker.slash.fill", available, "Mute");
            EXPECT_EQ(image->accessibilityDescription(), "Mute");
            const auto canvas = drawn(image, look);
            const auto symbols = canvas.callsOf<RecordingCanvas::DrawImage>();
            ASSERT_EQ(symbols.size(), 1U);
            EXPECT_DOUBLE_EQ(symbols[0].opacity, available ? 1.0 : 0.4);
            // Taken off on both sides, which leaves the symbol 0.56 W, or 57.344, wide.
            const double inset = 0.22 * W;
            EXPECT_NEAR(symbols[0].rect.width(), W - 2 * inset, 1e-9);
            // The outer canvas records the symbol only as a nested image, so its tint shows up
            // once that image is drawn into a canvas of its own, in the same look.
            RecordingCanvas inner;
            symbols[0].image->draw(inner, look);
            EXPECT_EQ(inner.callsOf<RecordingCanvas::Fill>().back().color,
                      look == Appearance::dark ? Color::white() : (Color{0.12, 0.12, 0.12, 1}));
        }
    }
    // An unknown symbol name still gives an image that can be drawn, only with no symbol in it.
    EXPECT_TRUE(drawn(WidgetArtwork::actionImage("no.such.symbol", true, "x"))
                    .callsOf<RecordingCanvas::DrawImage>()
                    .empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
