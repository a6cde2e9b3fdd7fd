// Choices, menus and buttons: the mode by text scale, the picker's shown title, the choice bar's
// single call for another value and its fallback, the scaled look's numbers, chevrons by menu
// kind, and point texts.
#include "Moorlane/settings/controls/SettingsChoices.h"

#include "QuilletUI/QuilletText.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/graphics/SystemColors.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/QuilletUI/KitFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Checks the settings controls in their two forms, the platform's own control at the standard text
// scale and a drawn one at larger scales, together with the number formats for points and
// percents. Most tests put a text scale into the environment, settle a host and look in its tree
// for the kind of control or the chevron. Bindings and callbacks refer to locals of the test, so
// those variables must be declared before the host that uses them. Metrics, control scale and
// formats are plain calculations and are called directly.
struct Choices : KitFixture {
    ui::Node scaled(ui::Node node, double scale) {
        return std::move(node).environment(settingsTextScaleKey(), scale);
    }
    // Searches depth first and counts the starting node itself, so it works on a whole tree as
    // well as on a single candidate.
    bool hasKind(const ui::Node &node, ui::Kind kind) {
        if (node.kind == kind) {
            return true;
        }
        for (const ui::Node &child : node.children) {
            if (hasKind(child, kind)) {
                return true;
            }
        }
        return false;
    }
    // Looks for the symbol's name in the dump, so the host has to be settled first and any chevron
    // in the tree counts.
    bool hasChevron(ui::Host &host) {
        return host.dump().find("chevron.up.chevron.down") != std::string::npos;
    }
};

TEST_F(Choices, TheModeFollowsTheClampedTextScale) {
    // The values 1.1 and 1.125 enclose the switch from the platform's control to the drawn one. A
    // scale below 1, NaN and infinity all give the standard mode; infinity is not treated as a
    // very large scale.
    const struct {
        double scale;
        bool scaledMode;
    } cases[] = {{1.0, false}, {1.1, false},          {1.125, true},     {1.25, true},
                 {3.0, true},  {std::nan(""), false}, {INFINITY, false}, {0.5, false}};
    // Starts at 2 so that the shown title comes from the option after the divider. A divider
    // counted as a choice would shift the title away from "Large".
    int size = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        SettingsPicker<int> picker{"Size",
                                   {[&] { return size; }, [&](int v) { size = v; }},
                                   {SettingsChoice<int>::option(1, "Small"),
                                    SettingsChoice<int>::divider(),
                                    SettingsChoice<int>::option(2, "Large")}};
        auto host = makeHost(scaled(picker, c.scale));
        settle(*host, {500, 200});
        EXPECT_EQ(hasKind(host->tree(), ui::Kind::picker), !c.scaledMode);
        EXPECT_EQ(hasKind(host->tree(), ui::Kind::menu), c.scaledMode);
        EXPECT_EQ(hasChevron(*host), c.scaledMode);
        const ui::Node *named = host->find(ui::Query::label("Size"));
        ASSERT_NE(named, nullptr);
        // Only the drawn menu is asked for its value and width. At 500 points of host width the
        // limit of 320 is a real restriction, since the menu could otherwise fill the row.
        if (c.scaledMode) {
            EXPECT_EQ(named->accessibility("value"), std::optional<std::string>("Large"));
            EXPECT_LE(named->placedFrame.size.width, 320);
        }
    }
    // A scale of 3 is held at 2, so controls stop growing there while the mode stays scaled.
    EXPECT_EQ(settingsControlScale([] {
                  ui::Environment e;
                  e.set(settingsTextScaleKey(), 3.0);
                  return e;
              }()),
              2);
}

TEST_F(Choices, APickerShowsTheFirstMatchingTitleOrNothingAndWritesWhatIsPicked) {
    // No option has the value 7, so the title is empty and does not fall back to the first option.
    // With 2 two options match and the earlier one, "Right", wins. The picker reads the variable
    // through its getter, so the same object shows both results.
    int value = 7;
    SettingsPicker<int> picker{"Edge",
                               {[&] { return value; }, [&](int v) { value = v; }},
                               {SettingsChoice<int>::option(1, "Left"),
                                SettingsChoice<int>::option(2, "Right"),
                                SettingsChoice<int>::option(2, "Right again")}};
    EXPECT_EQ(picker.selectedTitle(), "");
    value = 2;
    EXPECT_EQ(picker.selectedTitle(), "Right");

    // Standard: the pop-up's options select by tag; scaled: the menu's items.
    auto standard = makeHost(ui::component("p", [&](ui::Context &) { return ui::Node(picker); }));
    settle(*standard, {400, 100});
    // The tag is not the option's value: "0" picks the first option, whose value is 1.
    ASSERT_TRUE(standard->set(ui::Query::label("Edge"), std::string("0")));
    EXPECT_EQ(value, 1);
    auto large =
        makeHost(scaled(ui::component("p", [&](ui::Context &) { return ui::Node(picker); }), 1.5));
    settle(*large, {400, 100});
    // The menu is found by the title it shows, and that is "Left" only because the standard pop-up
    // has just written 1. Swapping the two halves would break this lookup.
    ASSERT_TRUE(large->chooseMenuItem(ui::Query::text("Left"), "Right"));
    EXPECT_EQ(value, 2);
}

TEST_F(Choices, AChoiceBarCallsSelectOnceAndOnlyForAnotherValue) {
    std::vector<std::string> calls;
    // The selection is fixed when a bar is built, and the callback only records. Clicks therefore
    // do not move the selection, and each host keeps the one it was given.
    auto bar = [&](std::optional<std::string> selection) {
        return ChoiceBar<std::string>{
            "Layout",
            {{"h", "Horizontal", "Side by side"}, {"v", "Vertical", std::nullopt}},
            std::move(selection),
            [&](std::string v) { calls.push_back(v); }};
    };
    auto host = makeHost(bar("h"));
    settle(*host, {600, 100});
    const ui::Node *horizontal = host->find(ui::Query::label("Horizontal"));
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->accessibility("value"), std::optional<std::string>("selected"));
    // "h" is already selected, so the click succeeds but reports nothing. Without this rule,
    // clicking the current choice would write the same setting again.
    ASSERT_TRUE(host->click(ui::Query::label("Horizontal")));
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(host->click(ui::Query::label("Vertical")));
    EXPECT_EQ(calls, std::vector<std::string>{"v"});
    EXPECT_NE(host->dump().find("Side by side"), std::string::npos);
    // Absent selection: nothing marked, and picking calls select.
    auto none = makeHost(bar(std::nullopt));
    settle(*none, {600, 100});
    EXPECT_EQ(none->find(ui::Query::label("Horizontal"))->accessibility("value"),
              std::optional<std::string>(""));
    // Picking no value makes no call: the list still holds just the "v" from the first host.
    bar(std::nullopt).pick(std::nullopt);
    EXPECT_EQ(calls.size(), 1U);

    // Too narrow for the radio row: the pop-up titled by the label, without the tooltips.
    auto narrow = makeHost(bar("v"));
    settle(*narrow, {60, 100});
    const ui::Node *fits = nullptr;
    // The tree keeps the alternatives side by side, and the one in use is recognised by a width
    // above zero. Searching the whole tree for a picker could also match an alternative that was
    // not placed.
    for (const ui::Node &candidate : narrow->tree().children) {
        if (candidate.placedFrame.size.width > 0) {
            fits = &candidate;
        }
    }
    ASSERT_NE(fits, nullptr);
    EXPECT_TRUE(hasKind(*fits, ui::Kind::picker));
    // Again "0" stands for the first choice. The bar was built with "v", so "h" is another value
    // and is reported.
    ASSERT_TRUE(narrow->set(ui::Query::label("Layout"), std::string("0")));
    EXPECT_EQ(calls, (std::vector<std::string>{"v", "h"}));
}

TEST_F(Choices, TheScaledLookGrowsItsFontMarginsAndCornersAndShowsItsState) {
    const auto light = platform::Appearance::light;
    // At scale 2 the chevron is 0.8 of the font size: 0.8 × 26 = 20.8. The fill's alpha is a
    // factor on the primary colour's own alpha, so the expected value holds even if that colour is
    // not fully opaque.
    const ScaledControlLook two{.scale = 2};
    const auto m = two.metrics(light);
    EXPECT_EQ(m.fontSize, 26);
    EXPECT_EQ(m.marginX, 16);
    EXPECT_EQ(m.marginY, 6);
    EXPECT_EQ(m.cornerRadius, 10);
    EXPECT_EQ(m.spacing, 8);
    EXPECT_DOUBLE_EQ(m.chevronSize, 20.8);
    EXPECT_DOUBLE_EQ(m.fill.alpha, 0.08 * primaryColor(light).alpha);
    EXPECT_EQ(m.outlineWidth, 0.5);
    EXPECT_EQ(m.opacity, 1);

    // Pressing moves the fill in opposite directions: a plain control goes from 0.08 up to 0.22, a
    // prominent one from 1 down to 0.75. Disabling leaves fill and foreground alone and lowers the
    // opacity to 0.45. Prominent wins over destructive for the foreground, which stays white.
    const struct {
        const char *name;
        ScaledControlLook look;
        double fillAlpha;
        platform::Color foreground;
        double opacity;
    } cases[] = {
        {"pressed", {.scale = 1.5, .pressed = true}, 0.22, primaryColor(light), 1},
        {"disabled", {.scale = 1.5, .enabled = false}, 0.08, primaryColor(light), 0.45},
        {"destructive",
         {.scale = 1.5, .destructive = true},
         0.08,
         platform::systemColor(platform::SystemColor::red, light),
         1},
        {"prominent", {.scale = 1.5, .prominent = true}, 1, platform::Color::white(), 1},
        {"prominent destructive pressed",
         {.scale = 1.5, .pressed = true, .destructive = true, .prominent = true},
         0.75,
         platform::Color::white(),
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto metrics = c.look.metrics(light);
        // The factor applies to the accent colour on prominent controls and to the primary colour
        // on the others. Only the fill's alpha is compared here, not its hue.
        const double base = c.look.prominent ? accentColor(light).alpha : primaryColor(light).alpha;
        EXPECT_DOUBLE_EQ(metrics.fill.alpha, c.fillAlpha * base);
        EXPECT_EQ(metrics.foreground, c.foreground);
        EXPECT_EQ(metrics.opacity, c.opacity);
    }
    EXPECT_EQ((ScaledControlLook{.scale = 1, .controlSize = ui::ControlSize::mini})
                  .metrics(light)
                  .fontSize,
              9);
    EXPECT_DOUBLE_EQ((ScaledControlLook{.scale = 1, .controlSize = ui::ControlSize::small})
                         .metrics(light)
                         .chevronSize,
                     8.8);

    // A scaled button draws the look; at the standard size it is the platform's button.
    int pressed = 0;
    auto big = makeHost(scaled(
        SettingsButton{"Remove Dock", [&] { ++pressed; }, SettingsButton::Role::destructive}, 2));
    settle(*big, {400, 100});
    ASSERT_TRUE(big->click(ui::Query::label("Remove Dock")));
    EXPECT_EQ(pressed, 1);
    // The corner radius in the dump marks the drawn look. The standard button below must not have
    // it.
    EXPECT_NE(big->dump().find("cornerRadius"), std::string::npos);
    auto standard = makeHost(SettingsButton{"Remove Dock", [&] { ++pressed; }});
    settle(*standard, {400, 100});
    EXPECT_EQ(standard->dump().find("cornerRadius"), std::string::npos);
    // The platform's button keeps the role, which draws it red; an ordinary one stays plain.
    for (const bool destructive : {true, false}) {
        auto platformButton = makeHost(SettingsButton{
            "Remove Dock", [] {},
            destructive ? SettingsButton::Role::destructive : SettingsButton::Role::normal});
        settle(*platformButton, {400, 100});
        const ui::Node *shown = platformButton->find(ui::Query::label("Remove Dock"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->kind, ui::Kind::button);
        // The property has to be absent on an ordinary button, not present with a false value,
        // because only its presence is looked at.
        EXPECT_EQ(shown->props.contains("destructive"), destructive);
    }
}

TEST_F(Choices, OnlyPopUpMenusShowTheChevronAndOnlyWhenScaled) {
    // All three kinds run at both scales, so the chevron is seen to need both conditions: a scaled
    // look and a kind other than borderless.
    const struct {
        SettingsMenu::Kind kind;
        double scale;
        bool chevron;
    } cases[] = {
        {SettingsMenu::Kind::automatic, 1, false},  {SettingsMenu::Kind::button, 1, false},
        {SettingsMenu::Kind::borderless, 1, false}, {SettingsMenu::Kind::automatic, 1.5, true},
        {SettingsMenu::Kind::button, 1.5, true},    {SettingsMenu::Kind::borderless, 1.5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " at " << c.scale);
        int chosen = 0;
        auto host = makeHost(scaled(
            SettingsMenu{c.kind, "Add", {{.title = "Separator", .action = [&] { ++chosen; }}}},
            c.scale));
        settle(*host, {400, 100});
        EXPECT_EQ(hasChevron(*host), c.chevron);
        // The item must work in every look, with or without a chevron. The counter starts again in
        // each pass, so 1 means exactly one call.
        ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Add"), "Separator"));
        EXPECT_EQ(chosen, 1);
    }
}

TEST_F(Choices, PointsRoundHalvesAwayFromZeroInTheBundlesFormat) {
    // Two cases tell this rounding from its neighbours: 12.5 gives 13, where rounding to even
    // would give 12, and -0.5 gives -1, where rounding halves up would give 0. Values beyond a
    // 32-bit integer stop at its limits, and values that are not finite become 0 before any
    // conversion.
    const struct {
        double value;
        const char *text;
    } cases[] = {{47.4, "47 pt"},         {47.5, "48 pt"},          {-0.5, "-1 pt"},
                 {12.5, "13 pt"},         {std::nan(""), "0 pt"},   {INFINITY, "0 pt"},
                 {1e12, "2147483647 pt"}, {-1e12, "-2147483648 pt"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SettingsFormat::points(c.value), c.text);
    }
    auto bundle = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    bundle->setPreferredLocalizations({"fr"});
    // The English format itself is the lookup key, so changing "%d pt" in the code would lose this
    // translation.
    bundle->setTable("fr", "Localizable", {{"%d pt", "%d points"}});
    // The object needs a name: an unnamed temporary would end at once and the next line would run
    // without the French bundle. The table above runs before it and so uses the fixture's bundle.
    QuilletText::ScopedBundle french(bundle);
    EXPECT_EQ(SettingsFormat::points(47.5), "48 points");
}

TEST_F(Choices, PercentsRoundTheHundredfoldHalvesAwayFromZeroInTheBundlesFormat) {
    // The value is multiplied first and rounded afterwards: 0.125 becomes 12.5 and then 13, 0.004
    // becomes 0.4 and then 0. The limits are those of a 64-bit integer, wider than for points.
    // 1e17 becomes 1e19 and stops at the maximum; the last case lands on the minimum itself, the
    // edge where a conversion is still valid.
    const struct {
        double fraction;
        const char *text;
    } cases[] = {{0.5, "50 %"},
                 {0.125, "13 %"},
                 {-0.125, "-13 %"},
                 {0.004, "0 %"},
                 {0.999, "100 %"},
                 {std::nan(""), "0 %"},
                 {-INFINITY, "0 %"},
                 {1e17, "9223372036854775807 %"},
                 {-1e17, "-9223372036854775808 %"},
                 {-92233720368547758.08, "-9223372036854775808 %"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(SettingsFormat::percent(c.fraction), c.text);
    }
    auto bundle = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    bundle->setPreferredLocalizations({"fr"});
    // The doubled sign yields one literal percent sign after formatting. The translation replaces
    // the plain space by a no-break space, so number and sign stay on one line.
    bundle->setTable("fr", "Localizable", {{"%d %%", "%d\u00a0%%"}});
    QuilletText::ScopedBundle french(bundle);
    EXPECT_EQ(SettingsFormat::percent(0.25), "25\u00a0%");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
