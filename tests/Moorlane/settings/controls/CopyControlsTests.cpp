// Copy boxes and lines (one copy of the whole text per press, "Copied" until the earliest pending
// reset, the idle label, the blocks' fills and outlines, the buttons' spoken names) and guide
// steps (markers in their column, what is read).
#include "Moorlane/settings/controls/CopyControls.h"

#include "QuilletUI/SettingsMetrics.h"
#include "tests/QuilletUI/KitFixture.h"

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Hosts copy boxes, copy lines and guide steps and checks their text, timing and spoken names. The
// controls get an action that appends to a list instead of touching the clipboard, so a test can
// count the presses and compare the whole text. The title helper settles the host before it reads
// a button, which lets a reset that has fallen due show up once the test has advanced the
// fixture's clock. Appearance is checked mostly on plain values from CopyBlockLook and GuideSteps,
// with hosted trees to confirm that they are used.
struct CopyControls : KitFixture {
    // One entry per press, in order, shared by every control that a test hosts.
    std::vector<std::string> copies;
    // Captures this fixture, so it must not be called after the test has ended.
    CopyAction copy = [this](const std::string &text) { copies.push_back(text); };

    // Finds the button by its spoken name, which stays the same while the visible title changes.
    // An absent button gives "missing", so the comparison fails with a readable value instead of a
    // null access.
    std::string title(ui::Host &host, const std::string &spoken) {
        settle(host, {500, 200});
        const ui::Node *button = host.find(ui::Query::label(spoken));
        // The visible title is a property of the button's first child; at and std::get throw if
        // the tree has another shape.
        return button ? std::get<std::string>(*button->children.at(0).prop("title")) : "missing";
    }
};

// The presses come at 0 s and 1.0 s, and the title goes back 1.6 s after the first one. It is
// therefore still "Copied" at 1.59 s and "Copy" at 1.61 s: the second press does not extend the
// time.
TEST_F(CopyControls, APressCopiesTheWholeTextAndSaysCopiedFromTheEarliestPendingPress) {
    auto host = makeHost(CopyBox{"Claude (desktop app)", "{\"a\": 1}\n{\"b\": 2}", true, copy});
    const std::string spoken = "Copy “Claude (desktop app)”";
    EXPECT_EQ(title(*host, spoken), "Copy");
    ASSERT_TRUE(host->click(ui::Query::label(spoken)));
    // Both lines arrive in one entry with the line break kept, not as one copy per line.
    EXPECT_EQ(copies, std::vector<std::string>{"{\"a\": 1}\n{\"b\": 2}"});
    EXPECT_EQ(title(*host, spoken), "Copied") << "the spoken name stays";
    time.advance(1.0);
    ASSERT_TRUE(host->click(ui::Query::label(spoken)));
    EXPECT_EQ(copies.size(), 2U);
    time.advance(0.59);
    EXPECT_EQ(title(*host, spoken), "Copied");
    time.advance(0.02);
    EXPECT_EQ(title(*host, spoken), "Copy") << "1.6 s after the first press";
    // Now 2.61 s, past the time when a reset from the second press would be due at 2.6 s; the
    // title does not change again.
    time.advance(1.0);
    EXPECT_EQ(title(*host, spoken), "Copy");

    // A line shows its caller's idle label, the looked-up "Copied" after a press, and is named
    // by its text.
    auto line = makeHost(CopyLine{"Show my docks", "Kopieren", false, copy});
    EXPECT_EQ(title(*line, "Copy “Show my docks”"), "Kopieren");
    ASSERT_TRUE(line->click(ui::Query::label("Copy “Show my docks”")));
    EXPECT_EQ(title(*line, "Copy “Show my docks”"), "Copied");
    EXPECT_EQ(copies.back(), "Show my docks");
}

// The fill is 0.3 in the dark and 0.045 in the light, for boxes and lines alike. The outline rises
// from 0.08 to 0.55 only for a box under increased contrast, so the dark line with increased
// contrast keeps 0.08.
TEST_F(CopyControls, ABlocksFillFollowsTheAppearanceAndOnlyTheBoxsOutlineTheContrast) {
    const struct {
        bool dark;
        bool box;
        bool increased;
        CopyBlockLook look;
    } cases[] = {
        {true, true, false, {0.3, 0.08}},     {false, true, false, {0.045, 0.08}},
        {false, true, true, {0.045, 0.55}},   {true, false, true, {0.3, 0.08}},
        {false, false, false, {0.045, 0.08}},
    };
    for (const auto &c : cases) {
        const CopyBlockLook look = CopyBlockLook::of(c.dark, c.box, c.increased);
        EXPECT_EQ(look.fillOpacity, c.look.fillOpacity);
        EXPECT_EQ(look.outlineOpacity, c.look.outlineOpacity);
    }
    // Hosted under increased contrast in the dark: the box's block carries both.
    ui::Environment environment;
    environment.colorScheme = platform::Appearance::dark;
    environment.increasedContrast = true;
    auto host = makeHost(CopyBox{"Entry", "text", false, copy}, environment);
    settle(*host, {500, 200});
    const std::string dump = host->dump();
    EXPECT_NE(dump.find("fillAlpha=0.3"), std::string::npos) << dump;
}

TEST_F(CopyControls, GuideMarkersLineUpInAScaledColumnAndOnlyTheStepsAreRead) {
    // The column is 16 points times the text scale and stops growing at 32: a scale of 1.25 gives
    // 20, while 2 and 3 both give 32.
    EXPECT_EQ(GuideSteps::markerWidth(1), 16);
    EXPECT_EQ(GuideSteps::markerWidth(1.25), 20);
    EXPECT_EQ(GuideSteps::markerWidth(2), 32);
    EXPECT_EQ(GuideSteps::markerWidth(3), 32);
    // The last two steps have the same text on purpose: each must keep its own row and number.
    const std::vector<std::string> steps{"Open the app.", "Paste the entry.", "Paste the entry."};
    for (const double scale : {1.0, 1.25, 3.0}) {
        SCOPED_TRACE(scale);
        auto host =
            makeHost(ui::Node(GuideSteps{steps, true}).environment(settingsTextScaleKey(), scale));
        settle(*host, {500, 300});
        for (const char *marker : {"1.", "2.", "3."}) {
            const ui::Node *shown = host->find(ui::Query::text(marker));
            ASSERT_NE(shown, nullptr) << marker;
            // The number is already part of the step's label, so a marker that was read as well
            // would say it twice.
            EXPECT_EQ(shown->accessibility("hidden"), std::optional<std::string>("true"));
        }
        // The steps start after the marker column and the 7 points beside it.
        const ui::Node *first = host->find(ui::Query::label("Step 1: Open the app."));
        ASSERT_NE(first, nullptr);
        // For the three scales this is 16 + 7 = 23, 20 + 7 = 27 and 32 + 7 = 39.
        EXPECT_DOUBLE_EQ(first->placedFrame.origin.x, GuideSteps::markerWidth(scale) + 7);
        EXPECT_NE(host->find(ui::Query::label("Step 1: Open the app.")), nullptr);
        EXPECT_NE(host->find(ui::Query::label("Step 3: Paste the entry.")), nullptr);
    }
    // Without numbers the marker is a bullet and the label is the bare text, with no "Step 1:"
    // before it.
    auto bullets = makeHost(GuideSteps{{"Quit the app."}, false});
    settle(*bullets, {500, 300});
    EXPECT_NE(bullets->find(ui::Query::text("\u2022")), nullptr);
    EXPECT_NE(bullets->find(ui::Query::label("Quit the app.")), nullptr);
    EXPECT_EQ(bullets->find(ui::Query::label("Step 1: Quit the app.")), nullptr);
    // An empty list gives an empty node, even with numbering on, so no column or spacing is left
    // behind.
    auto none = makeHost(GuideSteps{{}, true});
    settle(*none, {500, 300});
    EXPECT_EQ(none->tree().kind, ui::Kind::empty);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
