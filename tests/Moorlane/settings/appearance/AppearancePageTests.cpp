// The appearance page for all docks over a running manager: its sections, ranges and value
// labels, the rows the bare material disables, the swatches (selection, clicks, the layout that
// fits) checked in the settings file on disk, and the badge rows in each availability.
#include "Moorlane/settings/appearance/AppearancePage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "core/environment/Capability.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Drives the appearance page as a user would, through labels, clicks and slider values, against a
// running manager. A change enters either through the page's controls or through the model, then
// settle() brings model, page and layout into step before anything is read. Results are checked in
// three places: the nodes of the page, the model's settings and the JSON file on disk. Frames and
// texts are only current after settle(), so each helper that changes something calls it, and a
// test that clicks directly has to call it itself.
class AppearancePageTest : public ManagerFixture {
  protected:
    // The manager has to run first, because the page is built on its settings model; the closing
    // settle() gives the nodes their first frames.
    void SetUp() override {
        startOnSharedTabs();
        page = std::make_unique<ui::Host>(AppearancePage{manager->settingsModel()},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    // The loop runs once for work already queued and again for what refresh() sets off; layout
    // comes last so that frames reflect the final state. The width decides how the swatches wrap.
    void settle(double width = 700) {
        app.time.runUntilIdle();
        model().refresh();
        app.time.runUntilIdle();
        page->layout({width, 3000});
    }
    // Changes the settings past the page's controls, so a test can set up values whatever rows are
    // disabled.
    void edit(const std::function<void(DockSettings &)> &change) {
        model().mutate(std::nullopt, change);
        settle();
    }
    // Replaces the published runtime facts while the page is open, so the same page has to follow
    // the change.
    void environment(RuntimeFacts facts) {
        manager->publishedEnvironment.set(RuntimeEnvironment(std::move(facts)));
        settle();
    }
    bool shows(const std::string &text) { return page->find(ui::Query::text(text)) != nullptr; }
    // A missing label is recorded as a failure and yields -1, so the test goes on without
    // dereferencing null.
    double top(const std::string &label) {
        const ui::Node *node = page->find(ui::Query::label(label));
        EXPECT_NE(node, nullptr) << label;
        return node ? node->placedFrame.minY() : -1;
    }
    nlohmann::json onDisk() {
        const std::optional<Bytes> bytes = fileBytes();
        EXPECT_TRUE(bytes);
        return nlohmann::json::parse(bytes->begin(), bytes->end());
    }
    // Whether a slider takes a value: false while it is disabled.
    bool sliderTakes(const std::string &title, double value) {
        const bool taken = page->set(ui::Query::label(title), ui::Value(value));
        settle();
        return taken;
    }

    // Created in SetUp because it needs the running manager. As a member of the derived class it
    // is destroyed before the fixture's own members.
    std::unique_ptr<ui::Host> page;
};

TEST_F(AppearancePageTest, TheSectionsStandInOrderAndTheDefaultsFollowTheIcons) {
    std::vector<double> tops;
    for (const char *probe :
         {"appearance.size", "appearance.background", "appearance.icons", "appearance.defaults"}) {
        const ui::Node *node = page->find(ui::Query::probe(probe));
        ASSERT_NE(node, nullptr) << probe;
        EXPECT_GT(node->placedFrame.height(), 0) << probe;
        tops.push_back(node->placedFrame.minY());
    }
    // is_sorted also accepts equal tops, so the two checks below demand a strict order for the
    // first pair and the last pair.
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[2], tops[3]);
    for (const char *title :
         {"Icon size", "Magnification", "Magnified size", "Spacing between icons",
          "Distance to the screen edge", "Tint", "Background opacity", "Fade docks behind windows",
          "Corner roundness", "Show a dot under running apps", "Show names on hover"}) {
        EXPECT_NE(page->find(ui::Query::label(title)), nullptr) << title;
    }
}

// The lower end is the larger of the icon size and 32; the upper end is 256, or one above the
// lower end if that is more. An icon size of 24 gives 32 to 256, and 256 gives 256 to 257, so the
// slider always has some width.
TEST(AppearanceMagnifiedSize, TheRangeStartsAtTheIconSizeOr32AndNeverCollapses) {
    struct Case {
        double iconSize, lower, upper;
    };
    for (const Case c : {Case{24, 32, 256}, Case{32, 32, 256}, Case{100, 100, 256},
                         Case{128, 128, 256}, Case{256, 256, 257}, Case{300, 300, 301}}) {
        const AppearancePage::Range range = AppearancePage::magnifiedSizeRange(c.iconSize);
        EXPECT_EQ(range.lower, c.lower) << c.iconSize;
        EXPECT_EQ(range.upper, c.upper) << c.iconSize;
    }
}

// Spacing and opacity are shown as plain percentages, 0.08 as "8 %". Roundness ends at 0.5, so it
// is doubled: 0.25 reads "50 %" and 0.5 reads "100 %". The values are chosen so that the five
// labels differ.
TEST_F(AppearancePageTest, ValueLabelsFormatPointsPercentAndRoundnessAsTwiceItsValue) {
    edit([](DockSettings &s) {
        s.iconSize = 52;
        s.spacing = 0.08;
        s.backgroundOpacity = 0.2;
        s.roundness = 0.25;
        s.edgeMargin = 7;
    });
    for (const char *label : {"52 pt", "8 %", "20 %", "50 %", "7 pt"}) {
        EXPECT_TRUE(shows(label)) << label;
    }
    edit([](DockSettings &s) { s.roundness = 0.5; });
    EXPECT_TRUE(shows("100 %"));
}

TEST_F(AppearancePageTest, MagnificationOffDisablesOnlyTheMagnifiedSizeAndKeepsItsValue) {
    edit([](DockSettings &s) {
        s.magnification = false;
        s.magnifiedSize = 90;
    });
    // Read back from the model instead of assuming 90, so the later comparisons hold against what
    // was really stored.
    const double kept = model().state().settings().magnifiedSize;
    EXPECT_FALSE(sliderTakes("Magnified size", kept + 10));
    EXPECT_TRUE(sliderTakes("Spacing between icons", 0.1));
    EXPECT_EQ(model().state().settings().magnifiedSize, kept);
    edit([](DockSettings &s) { s.magnification = true; });
    EXPECT_EQ(model().state().settings().magnifiedSize, kept);
    EXPECT_TRUE(sliderTakes("Magnified size", kept + 10));
    // The fallback 0.0 makes a missing key fail the comparison instead of throwing.
    EXPECT_EQ(onDisk().value("magnifiedSize", 0.0), kept + 10);
}

TEST_F(AppearancePageTest, TheBareMaterialDisablesTheBackgroundRowsButNotFading) {
    edit([](DockSettings &s) {
        s.appearance = DockAppearance::clear;
        s.backgroundOpacity = 0.5;
        s.roundness = 0.2;
    });
    // Both values differ from the stored 0.5 and 0.2, so a slider that wrongly accepted one would
    // show up in the file below.
    EXPECT_FALSE(sliderTakes("Background opacity", 0.7));
    EXPECT_FALSE(sliderTakes("Corner roundness", 0.4));
    EXPECT_TRUE(page->click(ui::Query::label("Fade docks behind windows")));
    settle();
    const nlohmann::json json = onDisk();
    EXPECT_EQ(json.value("backgroundOpacity", 0.0), 0.5);
    EXPECT_EQ(json.value("roundness", 0.0), 0.2);
    EXPECT_TRUE(json.value("fadeWhenOverlapped", false));
    // Any refusal must end with the bare material: the same opacity that was refused above is now
    // taken.
    edit([](DockSettings &s) { s.appearance = DockAppearance::dark; });
    EXPECT_TRUE(sliderTakes("Background opacity", 0.7));
}

TEST_F(AppearancePageTest, TheTintIsOneStepAndDisabledWithoutABackground) {
    ASSERT_TRUE(page->click(ui::Query::label("Blue")));
    settle();
    EXPECT_EQ(onDisk().value("backgroundTint", std::string()), "blue");
    EXPECT_EQ(page->find(ui::Query::label("Blue"))->accessibility("trait.selected"), "true");
    ASSERT_TRUE(page->click(ui::Query::label("No Color")));
    settle();
    EXPECT_EQ(model().state().settings().backgroundTint, DockBackgroundTint::none);
    // One undo returns from no colour to blue, not further, so each click on a tint is a step of
    // its own.
    ASSERT_TRUE(model().undo());
    settle();
    EXPECT_EQ(model().state().settings().backgroundTint, DockBackgroundTint::blue);
    edit([](DockSettings &s) { s.appearance = DockAppearance::clear; });
    EXPECT_FALSE(page->click(ui::Query::label("Teal")));
    EXPECT_EQ(model().state().settings().backgroundTint, DockBackgroundTint::blue);
}

// Walks the enum's entries, so a colour added to StackTint is covered without a change here. Both
// enums must use the same raw text for a colour; "none" has no StackTint and maps to an empty
// optional.
TEST(AppearanceTint, EveryColourMapsToItsTintAndBack) {
    EXPECT_EQ(tintColor(DockBackgroundTint::none), std::nullopt);
    EXPECT_EQ(backgroundTint(std::nullopt), DockBackgroundTint::none);
    for (const auto &entry : rawEnumEntries<StackTint>()) {
        const DockBackgroundTint tint = backgroundTint(entry.value);
        EXPECT_EQ(rawValue(tint), rawValue(entry.value));
        EXPECT_EQ(tintColor(tint), entry.value);
    }
}

TEST_F(AppearancePageTest, ASlidersStepValueIsStoredAsItsDecimal) {
    ASSERT_TRUE(sliderTakes("Spacing between icons", 0.1234));
    // The file holds the shortest text of the stored double.
    const std::optional<Bytes> bytes = fileBytes();
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    // Relies on the file's layout of one space after the colon. The second search rules out a
    // neighbouring double, whose shortest text would run on as 0.1200000 and more digits.
    EXPECT_NE(text.find("\"spacing\": 0.12"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.1200000"), std::string::npos) << text;
}

TEST_F(AppearancePageTest, OneSwatchIsSelectedAndClickingTheSelectedOneAddsNoStep) {
    // Collects every selected swatch, so comparing with a single name also catches two selected at
    // once. The spoken value has to agree with the selected trait.
    const auto selected = [this] {
        std::vector<std::string> names;
        for (const char *name : {"Glass", "Dark", "Light", "None"}) {
            const ui::Node *swatch = page->find(ui::Query::label(name));
            EXPECT_NE(swatch, nullptr) << name;
            if (swatch && swatch->accessibility("trait.selected") == "true") {
                EXPECT_EQ(swatch->accessibility("value"), "Selected") << name;
                names.push_back(name);
            }
        }
        return names;
    };
    EXPECT_EQ(selected(), std::vector<std::string>{"Glass"});
    ASSERT_TRUE(page->click(ui::Query::label("Dark")));
    settle();
    EXPECT_EQ(selected(), std::vector<std::string>{"Dark"});
    EXPECT_EQ(onDisk().value("appearance", std::string()), "dark");
    // A second click on the selected one records nothing: one undo brings "Glass" back.
    ASSERT_TRUE(page->click(ui::Query::label("Dark")));
    settle();
    ASSERT_TRUE(model().undo());
    settle();
    EXPECT_EQ(selected(), std::vector<std::string>{"Glass"});
    EXPECT_EQ(onDisk().value("appearance", std::string()), "glass");
}

// Equal tops mean the same row. At 330 points the order Glass, Dark, Light, None breaks after
// Dark.
TEST_F(AppearancePageTest, TheSwatchesTakeOneRowWhenWideAndTwoRowsOfTwoWhenNarrow) {
    settle(900);
    EXPECT_EQ(top("Glass"), top("None"));
    EXPECT_EQ(top("Dark"), top("Light"));
    settle(330);
    EXPECT_EQ(top("Glass"), top("Dark"));
    EXPECT_EQ(top("Light"), top("None"));
    EXPECT_LT(top("Glass"), top("Light"));
}

TEST_F(AppearancePageTest, TheNoneSwatchDrawsNoBar) {
    EXPECT_EQ(page->findAll(ui::Query::probe("appearance.swatch.bar")).size(), 3u);
}

// Without the sandbox the evidence keeps its default value; only the entitlement marks the process
// as sandboxed.
RuntimeFacts facts(bool trusted, bool sandboxed) {
    RuntimeFacts result;
    result.accessibilityTrusted = trusted;
    if (sandboxed) {
        result.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    }
    return result;
}

TEST_F(AppearancePageTest, BadgeRowsFollowTheirAvailability) {
    const char *toggle = "Show notification badges";
    environment(facts(true, false));
    ASSERT_NE(page->find(ui::Query::label(toggle)), nullptr);
    EXPECT_FALSE(shows("No effect yet"));

    // Without the accessibility permission the switch stays usable but has no effect, which the
    // page says while badges are on.
    environment(facts(false, false));
    EXPECT_TRUE(shows("No effect yet"));
    const auto iconsHeight = [this] {
        return page->find(ui::Query::probe("appearance.icons"))->placedFrame.height();
    };
    // Measured while the hint is showing, as the reference for both later heights; a hint that
    // left an empty gap behind would fail them.
    const double withHint = iconsHeight();
    edit([](DockSettings &s) { s.showBadges = false; });
    EXPECT_FALSE(shows("No effect yet"));
    // The permission hint goes with the switch.
    EXPECT_LT(iconsHeight(), withHint);
    environment(facts(true, false));
    const double available = iconsHeight();
    EXPECT_LT(available, withHint);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
