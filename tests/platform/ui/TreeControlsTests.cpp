/*
 * Builds small trees of controls, gives each to a Host on a virtual main loop with simulated
 * fonts, and checks what the host measures, places, stores and runs. Since the fonts give fixed
 * widths and line heights, expected frames can be worked out by hand from the texts. Tests that
 * look at placed frames or hits lay the host out first. Input goes in through calls such as set,
 * click and key, and its effects are read back from values the test shares with the bindings and
 * actions.
 */
#include "platform/input/KeyCodes.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

// GoogleTest makes a fresh fixture for each test, so no virtual time or queued work passes from
// one to the next.
struct ControlFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

// A value the controls write through, with every write kept.
template <class T> struct Recorded {
    // Shared, so that copies of a Recorded, such as the one a component's closure captures, and
    // the bindings made from it see one value.
    std::shared_ptr<T> value;
    // Counts calls of the setter, not changes: writing the value already there adds one too.
    std::shared_ptr<int> writes = std::make_shared<int>(0);
    explicit Recorded(T initial) : value(std::make_shared<T>(std::move(initial))) {}
    Binding<T> binding() const {
        // Getter and setter hold the pointers and not this object, so a binding still works after
        // its Recorded is gone.
        return {[v = value] { return *v; },
                [v = value, w = writes](T next) {
                    *v = std::move(next);
                    ++*w;
                }};
    }
};

std::vector<PickerOption> sizes() { return {{"s", "Small"}, {"m", "Medium"}}; }

// Caption text: 6 points a grapheme, lines 12 high.
TEST_F(ControlFixture, ControlsAreMeasuredFromTheirTexts) {
    const Binding<bool> closed = Binding<bool>::constant(false);
    const Binding<bool> open = Binding<bool>::constant(true);
    const struct {
        const char *name;
        Node control;
        Size size;
    } cases[] = {
        {"slider", slider(Binding<double>::constant(0)), {160, 20}},
        // Title, gap, widest option, padding and arrows.
        {"picker",
         picker("Size", Binding<std::string>::constant("s"), sizes()),
         {24 + 6 + 36 + 16 + 20, 18}},
        {"untitled picker",
         picker("", Binding<std::string>::constant("s"), sizes()),
         {36 + 16 + 20, 18}},
        // A pull-down shows its title, not its entries, until it opens.
        {"menu",
         menu("Actions", {{"Open"}, {.separator = true}, {"Remove all"}}),
         {42 + 16 + 20, 18}},
        {"closed disclosure", disclosure("More", closed, text("abcdefgh")), {16 + 24, 12}},
        {"open disclosure", disclosure("More", open, text("abcdefgh")), {16 + 48, 12 + 8 + 12}},
        {"shape", shape({.fill = platform::Color{1, 0, 0, 1}}), {10, 10}},
    };
    for (const auto &c : cases) {
        // The cases are const, so the control is copied before the font is set on it. Caption
        // widths are whole multiples of 6, so sizes can be compared exactly.
        Host host(Node(c.control).font(TextStyle::caption), time.mainLoop(), fonts);
        EXPECT_EQ(host.fittingSize({}), c.size) << c.name;
    }
}

TEST_F(ControlFixture, TitlesPopUpsAndDisclosedContentArePlaced) {
    // With no spacing the heights add up: the picker takes 0 to 18, the open disclosure's 12 + 8 +
    // 12 = 32 takes 18 to 50, and the toggle starts at 50.
    Node root =
        vstack({.align = Alignment::leading, .spacing = 0},
               picker("Size", Binding<std::string>::constant("m"), sizes()).anchor("picker"),
               disclosure("More", Binding<bool>::constant(true), text("abcdefgh"))
                   .anchor("disclosure"),
               toggle("On", Binding<bool>::constant(true)).anchor("toggle"))
            .font(TextStyle::caption);
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({200, 200});
    const Node *picked = host.find(Query::anchor("picker"));
    EXPECT_EQ(picked->placedFrame, (Rect{{0, 0}, {102, 18}}));
    // The 12-high title is centred in the picker's 18, at (18 - 12) / 2 = 3. The cell starts after
    // title and gap, at 24 + 6 = 30.
    EXPECT_EQ(picked->placedLines, (std::vector<TextLine>{{"Size", {{0, 3}, {24, 12}}}}));
    EXPECT_EQ(picked->placedCells, (std::vector<Rect>{{{30, 0}, {72, 18}}}));
    // The options show only in the opened pop-up, so no click lands on them.
    EXPECT_EQ(picked->children.at(1).placedFrame, (Rect{{0, 0}, {0, 0}}));
    EXPECT_EQ(host.nodeAt({60, 9}), nullptr);

    const Node *disclosed = host.find(Query::anchor("disclosure"));
    EXPECT_EQ(disclosed->placedFrame, (Rect{{0, 18}, {64, 32}}));
    EXPECT_EQ(disclosed->placedCells, (std::vector<Rect>{{{0, 18}, {64, 12}}}));
    EXPECT_EQ(disclosed->placedLines, (std::vector<TextLine>{{"More", {{16, 18}, {24, 12}}}}));
    EXPECT_EQ(host.find(Query::text("abcdefgh"))->placedFrame, (Rect{{16, 38}, {48, 12}}));
    // This point is in the title row but left of the title, so the whole row can be hit, not just
    // its text.
    EXPECT_EQ(host.nodeAt({2, 20}), disclosed);

    EXPECT_EQ(host.find(Query::anchor("toggle"))->placedLines,
              (std::vector<TextLine>{{"On", {{20, 51}, {12, 12}}}}));
}

TEST_F(ControlFixture, ASliderClampsAndSnapsAndNeverStoresANonFiniteValue) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        // Minimum, maximum and step, where a step of 0 snaps nothing. Snapping counts from the
        // minimum: with {1, 10, 3}, 5.4 is 4.4 past it, nearest to one step, giving 1 + 3 = 4. A
        // maximum below the minimum gives way to the minimum, so 3 in {5, 1} becomes 5.
        SliderOptions options;
        double input;
        std::optional<double> stored;
    } cases[] = {
        {"inside", {0, 10, 0}, 5.5, 5.5},
        {"above", {0, 10, 0}, 12, 10},
        {"below", {0, 10, 0}, -3, 0},
        {"snapped down", {0, 10, 2.5}, 6.2, 5},
        {"half away from zero", {0, 10, 2.5}, 6.25, 7.5},
        {"from the minimum", {1, 10, 3}, 5.4, 4},
        {"never past the maximum", {0, 10, 3}, 10, 9},
        {"not a number", {0, 10, 0}, nan, std::nullopt},
        {"infinite", {0, 10, 0}, inf, std::nullopt},
        {"bounds not finite", {nan, inf, 0}, 5, 1},
        {"maximum below minimum", {5, 1, 0}, 3, 5},
        {"step not finite", {0, 10, nan}, 3.3, 3.3},
    };
    for (const auto &c : cases) {
        // No case expects -1, so a slider that stored nothing can't pass for one that stored its
        // result.
        Recorded<double> value(-1);
        Host host(slider(value.binding(), c.options).anchor("s"), time.mainLoop(), fonts);
        // set returns true even for a number that is not stored; the write count tells the two
        // apart.
        EXPECT_TRUE(host.set(Query::anchor("s"), c.input)) << c.name;
        if (c.stored) {
            EXPECT_EQ(*value.writes, 1) << c.name;
            EXPECT_DOUBLE_EQ(*value.value, *c.stored) << c.name;
        } else {
            EXPECT_EQ(*value.writes, 0) << c.name;
        }
    }
    // Shown within its bounds whatever the binding holds.
    Host host(slider(Binding<double>::constant(nan), {2, 4}), time.mainLoop(), fonts);
    EXPECT_EQ(host.tree().props.at("value"), Value(2.0));
}

TEST_F(ControlFixture, PickersMenusAndDisclosuresRunWhatTheyOffer) {
    Recorded<std::string> size("m");
    auto opened = std::make_shared<int>(0);
    auto removed = std::make_shared<int>(0);
    // The component below captures a copy, which shares its value with this one, so the test sees
    // what a click writes.
    Recorded<bool> expanded(false);
    Node root = vstack(
        {}, picker("Size", size.binding(), sizes()).anchor("picker"),
        menu("Actions",
             {{"Open", [opened] { ++*opened; }},
              {.separator = true},
              {.title = "Remove all", .action = [removed] { ++*removed; }, .enabled = false}})
            .anchor("menu"),
        component("more", [expanded](Context &) {
            return disclosure("More", expanded.binding(), text("inside")).anchor("more");
        }));
    Host host(std::move(root), time.mainLoop(), fonts);

    EXPECT_TRUE(host.set(Query::anchor("picker"), std::string("s")));
    EXPECT_EQ(*size.value, "s");
    host.set(Query::anchor("picker"), std::string("xl"));
    EXPECT_EQ(*size.writes, 1) << "a tag no option has selects nothing";
    EXPECT_TRUE(host.click(Query::text("Medium")));
    EXPECT_EQ(*size.value, "m");

    // Clicking the item and setting its title on the menu both run the action, hence two runs.
    EXPECT_TRUE(host.click(Query::text("Open")));
    host.set(Query::anchor("menu"), std::string("Open"));
    EXPECT_EQ(*opened, 2);
    EXPECT_FALSE(host.click(Query::text("Remove all")));
    host.set(Query::anchor("menu"), std::string("Remove all"));
    EXPECT_FALSE(host.chooseMenuItem(Query::anchor("menu"), "Remove all"));
    EXPECT_EQ(*removed, 0) << "a disabled item runs no way";
    EXPECT_EQ(host.menu(Query::anchor("menu")).size(), 3u);

    // Found by their titles, as a person names them.
    EXPECT_EQ(host.find(Query::label("Size")), host.find(Query::anchor("picker")));
    EXPECT_EQ(host.find(Query::label("Actions")), host.find(Query::anchor("menu")));
    EXPECT_EQ(host.find(Query::text("inside")), nullptr);
    EXPECT_TRUE(host.click(Query::label("More")));
    EXPECT_TRUE(*expanded.value);
    // The expanded value is kept outside the component's state, so the test asks for the rebuild
    // itself; the disclosed text is looked for once it has run.
    host.invalidate();
    time.runUntilIdle();
    EXPECT_NE(host.find(Query::text("inside")), nullptr);
}

TEST_F(ControlFixture, AnAlertLiesOverTheWindowAndTakesClicksAndKeys) {
    auto ran = std::make_shared<std::vector<std::string>>();
    // Makes an action that notes its name when run. Both hosts write to the one list, so it shows
    // their runs in order.
    const auto record = [ran](std::string what) { return [ran, what] { ran->push_back(what); }; };
    const auto page = [&](bool alerting) {
        return vstack({.align = Alignment::leading},
                      button("Save", record("save"))
                          .keyboardShortcut(ShortcutRole::defaultAction)
                          .anchor("save"),
                      alerting ? alert("Delete?", "It cannot be undone.",
                                       {{"Delete", record("delete"), AlertRole::destructive},
                                        {"Keep", record("keep"), AlertRole::cancel}})
                                     .anchor("alert")
                               : empty(),
                      text("below").anchor("below"));
    };
    // The same page with empty() in the alert's place, to compare positions and to show where
    // Return goes with no alert up.
    Host plain(page(false), time.mainLoop(), fonts);
    Host host(page(true), time.mainLoop(), fonts);
    plain.layout({400, 300});
    host.layout({400, 300});
    // It takes no room where it stands.
    EXPECT_EQ(host.find(Query::anchor("below"))->placedFrame,
              plain.find(Query::anchor("below"))->placedFrame);

    const Node *alerting = host.find(Query::anchor("alert"));
    EXPECT_EQ(alerting->placedFrame, (Rect{{0, 0}, {400, 300}}));
    // Padding, title, message and buttons, spaced by 10; centred.
    const Rect card = alerting->children.front().placedFrame;
    // Comes to 111.6, so the card's top is at (300 - 111.6) / 2 = 94.2, and its left edge at (400
    // - 260) / 2 = 70.
    const double height = 20 + 15.6 + 10 + 14.4 + 10 + 21.6 + 20;
    EXPECT_DOUBLE_EQ(card.size.width, 260);
    EXPECT_NEAR(card.size.height, height, 1e-9);
    EXPECT_DOUBLE_EQ(card.origin.x, 70);
    EXPECT_NEAR(card.origin.y, (300 - height) / 2, 1e-9);

    // Pointer and keys go to the alert, not to the page behind it.
    const Rect save = host.find(Query::anchor("save"))->placedFrame;
    EXPECT_EQ(host.nodeAt({save.origin.x + 2, save.origin.y + 2}), nullptr);
    const Node *keep = host.find(Query::label("Keep"));
    EXPECT_EQ(host.nodeAt({keep->placedFrame.origin.x + 2, keep->placedFrame.origin.y + 2}), keep);
    // Return runs Delete, although it is destructive, and not the page's default button; Escape
    // runs the cancel button. Without an alert, Return reaches Save.
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    EXPECT_TRUE(host.key(platform::KeyCode::escape));
    EXPECT_TRUE(plain.key(platform::KeyCode::returnKey));
    EXPECT_EQ(*ran, (std::vector<std::string>{"delete", "keep", "save"}));
}

TEST_F(ControlFixture, AlertButtonsTooLongForTheirShareStandOneAboveAnother) {
    auto ran = std::make_shared<std::vector<std::string>>();
    const auto record = [ran](std::string what) { return [ran, what] { ran->push_back(what); }; };
    // At 7.8 points a grapheme, Restore Defaults needs 16 x 7.8 = 124.8, more than half of the 260
    // - 2 x 20 = 220 inside the card. Both buttons then take the full 220, even the short Cancel.
    Host host(alert("Restore the defaults?", "",
                    {{"Restore Defaults", record("restore")},
                     {"Cancel", record("cancel"), AlertRole::cancel}}),
              time.mainLoop(), fonts);
    host.layout({400, 300});
    const Node *restore = host.find(Query::label("Restore Defaults"));
    const Node *cancel = host.find(Query::label("Cancel"));
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(cancel, nullptr);
    const Rect top = restore->placedFrame;
    const Rect below = cancel->placedFrame;
    // Each title on one line, the buttons across the card inside its padding, in their order.
    EXPECT_NEAR(top.size.height, 21.6, 1e-9);
    EXPECT_NEAR(below.size.height, 21.6, 1e-9);
    EXPECT_DOUBLE_EQ(top.size.width, 220);
    EXPECT_DOUBLE_EQ(below.size.width, 220);
    EXPECT_DOUBLE_EQ(top.origin.x, below.origin.x);
    EXPECT_NEAR(below.origin.y, top.origin.y + 21.6 + 8, 1e-9);
    EXPECT_EQ(host.nodeAt({below.origin.x + 2, below.origin.y + 2}), cancel);
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    EXPECT_TRUE(host.key(platform::KeyCode::escape));
    EXPECT_EQ(*ran, (std::vector<std::string>{"restore", "cancel"}));
}

TEST_F(ControlFixture, ASheetHangsFromTheTopOfTheWindow) {
    Host host(zstack({text("page"), sheet(text("Sheet").padding(10).anchor("card"))}),
              time.mainLoop(), fonts);
    host.layout({400, 300});
    // Body text: 7.8 points a grapheme, lines 15.6 high.
    const Rect card = host.find(Query::anchor("card"))->placedFrame;
    EXPECT_NEAR(card.origin.x, (400 - 59) / 2.0, 1e-9);
    EXPECT_EQ(card.origin.y, 0);
    EXPECT_NEAR(card.size.width, 59, 1e-9);
    EXPECT_NEAR(card.size.height, 35.6, 1e-9);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui
