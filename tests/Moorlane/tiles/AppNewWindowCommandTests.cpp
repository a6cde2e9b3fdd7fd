// The rules that find an application's own new-window command in its menus: the Command-N
// pick, words and choice titles, the re-check before a press, and the planner's search,
// choices and neighbours.
#include "Moorlane/tiles/AppNewWindowCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace anw = AppNewWindowCommand;

// The defaults give an enabled entry with key N and modifiers recorded as 0, which the pick cases
// below accept as the plain command. A value of 1 stands for the Shift variant in those cases and
// is turned down.
anw::MenuEntry commandN(std::string title, std::int64_t modifiers = 0, bool enabled = true,
                        std::string key = "N") {
    // The modifiers are passed on even when they are 0. An entry made without them is a different
    // case: "no modifiers recorded" below builds one directly and expects no pick.
    return anw::entryTitled(std::move(title), enabled, std::move(key), modifiers);
}
// Carries neither key nor modifiers, so it can't be mistaken for the command itself. An empty or
// blank title makes it a separator in the planner tests.
anw::MenuEntry plain(std::string title, bool enabled = true) {
    return anw::entryTitled(std::move(title), enabled);
}

// Counts up over all tests in the process and is never reset. Tests therefore compare a planned
// handle with the handle of a node they built, not with a fixed number.
std::uint64_t nextHandle = 1;
// Each call draws a new handle, while a copy of a node keeps the handle it was given. That lets a
// test put one child into several menus and still recognise it in the plan.
anw::MenuNode node(anw::MenuEntry entry, std::vector<anw::MenuNode> children = {}) {
    return {std::move(entry), platform::AXElement{7, nextHandle++}, std::move(children)};
}

// Reduces items to their titles, in order, so that one comparison checks the choice, the count and
// the sequence together.
std::vector<std::string> titles(const std::vector<anw::DockPlan::Item> &items) {
    std::vector<std::string> out;
    for (const auto &item : items) {
        out.push_back(item.title);
    }
    return out;
}

TEST(AppNewWindowCommand, PickTakesTheSingleEnabledCommandN) {
    const struct {
        const char *name;
        std::vector<std::vector<anw::MenuEntry>> menus;
        // The expected index counts through all menus as one list. With Open in the first menu and
        // Copy, New in the second, New is 0 + 1 + 1 = 2. No value is expected when nothing
        // qualifies or when two entries do.
        std::optional<std::size_t> expected;
    } cases[] = {
        {"one", {{plain("Open"), commandN("New Window")}}, 1},
        {"second menu counts on", {{plain("Open")}, {plain("Copy"), commandN("New")}}, 2},
        {"two anywhere", {{commandN("New Window")}, {commandN("New Note")}}, std::nullopt},
        {"shift, disabled, blank; lower-case n wins",
         {{commandN("New Tab", 1), commandN("New", 0, false), commandN(" \n "),
           commandN("New Window", 0, true, "n")}},
         3},
        {"no modifiers recorded", {{anw::entryTitled("New", true, "N")}}, std::nullopt},
        {"none", {{plain("Open")}}, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(anw::pick(c.menus), c.expected) << c.name;
    }
}

// The first word is lower-cased beyond ASCII, as Öffnen shows, and ends at a line break or a
// no-break space just as at a plain one. A blank title gives an empty word.
TEST(AppNewWindowCommand, WordsAndChoiceTitles) {
    EXPECT_EQ(anw::firstWord("   New Window"), "new");
    EXPECT_EQ(anw::firstWord("New\nWindow"), "new");
    EXPECT_EQ(anw::firstWord("Öffnen\u00a0Fenster"), "öffnen");
    EXPECT_EQ(anw::firstWord("  "), "");

    // A choice is taken off the end of the title together with the separators before it: "New
    // Window with Profile – Basic" loses "Basic", then the dash and spaces. "NewBasic" gives
    // nothing because no separator stands before the choice, and "Basic" or " - Basic" because no
    // title would be left.
    const struct {
        std::string title;
        std::vector<std::string> choices;
        std::optional<std::string> expected;
    } cases[] = {
        {"New Window with Profile \u2013 Basic", {"Coast", "Basic"}, "New Window with Profile"},
        {"Open: Recent", {"Recent"}, "Open"},
        {"Basic", {"Basic"}, std::nullopt},
        {"NewBasic", {"Basic"}, std::nullopt},
        {"New - Basic", {"Basic"}, "New"},
        {" - Basic", {"Basic"}, std::nullopt},
        {"New\u00a0Basic", {"Basic"}, "New"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(anw::choicesTitle(c.title, c.choices), c.expected) << c.title;
    }
}

// The title as read from the menu decides, not its cleaned form. Two entries can look the same
// after cleaning and still be different menu items, and then the press must not go ahead.
TEST(AppNewWindowCommand, StillAvailableComparesRawTitles) {
    const anw::MenuEntry read = commandN("New\u202eWindow");
    EXPECT_EQ(read.title, "NewWindow");
    EXPECT_TRUE(anw::isStillAvailable(read, read));
    EXPECT_FALSE(anw::isStillAvailable(read, std::nullopt));
    // Both titles clean to "NewWindow", but the entry read earlier held a direction mark that this
    // one lacks, so it no longer counts as the same.
    EXPECT_FALSE(anw::isStillAvailable(read, commandN("NewWindow")));
    // An equal title isn't enough: the modifiers have changed from 0 to 1.
    EXPECT_FALSE(anw::isStillAvailable(read, commandN("New\u202eWindow", 1)));
}

TEST(AppNewWindowCommand, TitlesAreFoldedCleanedAndBounded) {
    // The run of line break and tab becomes one space, and so does the line separator with the two
    // spaces after it. The direction mark before the x goes without leaving a space.
    EXPECT_EQ(anw::cleanedTitle("New\r\n\tWindow\u2028  \u200ex"), "New Window x");
    const std::string huge(2 * 1024 * 1024, 'a');
    // The size counts bytes, not characters, so the two-megabyte title must come out within 200
    // bytes.
    EXPECT_LE(anw::cleanedTitle(huge).size(), 200u);
    // A lone 0xFF byte is never valid UTF-8. It turns into the replacement character, whose three
    // bytes are written out here.
    EXPECT_EQ(anw::cleanedTitle("\xff"), "\xef\xbf\xbd");
}

// Blank titles at 1 and 9 bound the group around the command at 3, so Open File and New Other lie
// outside it. Within the group the submenu Nest, the disabled News and the unrelated Open are left
// out, while "Ne" still counts as related to "New".
TEST(AppNewWindowCommand, TopLevelCandidateWithNeighbours) {
    const std::vector<std::vector<anw::MenuNode>> menus{
        {node(plain("Open File")), node(plain("")), node(plain("New Tab")),
         node(commandN("New Window")), node(plain("New Private Window")),
         node(plain("Nest"), {node(plain("x"))}), node(plain("News", false)), node(plain("Ne")),
         node(plain("Open")), node(plain("")), node(plain("New Other"))}};
    const auto plan = anw::plan(menus);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->newWindow.title, "New Window");
    // The title alone would not prove which node was chosen. The handle does: it has to be that of
    // the fourth entry.
    EXPECT_EQ(plan->newWindow.handle, menus[0][3].handle);
    EXPECT_FALSE(plan->choices);
    EXPECT_EQ(titles(plan->others),
              (std::vector<std::string>{"New Tab", "New Private Window", "Ne"}));

    // In a later menu: no neighbours.
    const auto later = anw::plan({{node(plain("New Tab"))}, {node(commandN("New Note"))}});
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->others.empty());
    EXPECT_EQ(later->newWindow.title, "New Note");
}

// Nine related entries follow the command. The list stops at the limit and begins with the first
// of them in menu order.
TEST(AppNewWindowCommand, NeighboursAreAtMostSix) {
    std::vector<anw::MenuNode> menu{node(commandN("New Window"))};
    for (int i = 0; i < 9; ++i) {
        menu.push_back(node(plain("New " + std::to_string(i))));
    }
    const auto plan = anw::plan({menu});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->others.size(), anw::maxNeighbours);
    EXPECT_EQ(plan->others.front().title, "New 0");
}

TEST(AppNewWindowCommand, SubmenuCandidateWithChoices) {
    // Kept apart so that its handle can be compared with the planned one. The menus below hold
    // copies, which share that handle.
    const auto child = node(commandN("New Window with Profile \u2013 Basic"));
    // The submenu has two separators, the empty title at 1 and the blank one at 6. Of the tail
    // after the second, Off is disabled, which leaves Work. Basic and Coast stand before it and
    // drop out, as do the keyed entry and the nested menu.
    const std::vector<std::vector<anw::MenuNode>> menus{
        {node(plain("New Window"),
              {child, node(plain("")), node(plain("Basic")), node(plain("Coast")),
               node(anw::entryTitled("Keyed", true, "K", 0)),
               node(plain("Sub"), {node(plain("x"))}), node(plain(" ")), node(plain("Work")),
               node(plain("Off", false))}),
         node(plain("New Tab"))}};
    // The last separator starts the tail: only Work is an option.
    auto plan = anw::plan(menus);
    ASSERT_TRUE(plan);
    // The tile shows the parent's title, while the handle and the entry are the child's, so that
    // the press and the check before it concern the item that really opens the window.
    EXPECT_EQ(plan->newWindow.title, "New Window");
    EXPECT_EQ(plan->newWindow.handle, child.handle);
    EXPECT_EQ(plan->newWindow.entry.title, "New Window with Profile \u2013 Basic");
    ASSERT_TRUE(plan->choices);
    // The command's title doesn't end in "Work", so no choice can be cut off it and the parent's
    // title serves as the heading.
    EXPECT_EQ(plan->choices->title, "New Window");
    EXPECT_EQ(titles(plan->choices->items), std::vector<std::string>{"Work"});
    // The neighbours come from the top level around the parent, not from the submenu.
    EXPECT_EQ(titles(plan->others), std::vector<std::string>{"New Tab"});

    // With one separator the tail is Basic and Coast. The command's title ends in "Basic", so the
    // heading becomes the rest of it, "New Window with Profile".
    auto simple = menus;
    simple[0][0].children = {child, node(plain("")), node(plain("Basic")), node(plain("Coast"))};
    plan = anw::plan(simple);
    ASSERT_TRUE(plan && plan->choices);
    EXPECT_EQ(plan->choices->title, "New Window with Profile");
    EXPECT_EQ(titles(plan->choices->items), (std::vector<std::string>{"Basic", "Coast"}));

    // Without a separator there is no tail, and so no choices, even though the same titles are
    // present.
    simple[0][0].children = {child, node(plain("Basic")), node(plain("Coast"))};
    plan = anw::plan(simple);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->choices);

    // Forty-five options stand behind the separator, and the list of choices has to end at its
    // limit.
    simple[0][0].children = {child, node(plain(""))};
    for (int i = 0; i < 45; ++i) {
        simple[0][0].children.push_back(node(plain("Option " + std::to_string(i))));
    }
    plan = anw::plan(simple);
    ASSERT_TRUE(plan && plan->choices);
    EXPECT_EQ(plan->choices->items.size(), anw::maxChoices);
}

TEST(AppNewWindowCommand, SubmenuSearchLimitsAndAmbiguity) {
    // Both arguments count from zero. The menu gets parent + 1 entries, and just the last one has
    // children: position plain items at most, with the command as the final child. So (11, 19)
    // puts it twentieth in the twelfth submenu.
    auto withChildAt = [](std::size_t parent, std::size_t position) {
        std::vector<anw::MenuNode> menu;
        for (std::size_t j = 0; j <= parent; ++j) {
            std::vector<anw::MenuNode> children;
            // The test on j stays true or false for the whole inner loop, which leaves the earlier
            // parents without children.
            for (std::size_t c = 0; j == parent && c <= position; ++c) {
                children.push_back(node(c == position ? commandN("New") : plain("Item")));
            }
            menu.push_back(node(plain("Parent"), std::move(children)));
        }
        return std::vector<std::vector<anw::MenuNode>>{menu};
    };
    // Twelve parents and twenty children are the last positions searched. One step further in
    // either direction finds nothing.
    EXPECT_TRUE(anw::plan(withChildAt(11, 19)));
    EXPECT_FALSE(anw::plan(withChildAt(12, 0)));
    EXPECT_FALSE(anw::plan(withChildAt(0, 20)));
    EXPECT_FALSE(anw::plan({}));

    // The menu already holds the command under its second parent. A second one under the first
    // makes the choice ambiguous, and the planner gives no plan rather than taking the first it
    // meets.
    auto two = withChildAt(1, 0);
    two[0][0].children.push_back(node(commandN("New Other")));
    EXPECT_FALSE(anw::plan(two));
    // A disabled top-level Command-N sends the search into the submenus.
    auto disabled = withChildAt(1, 0);
    disabled[0].push_back(node(commandN("New", 0, false)));
    EXPECT_TRUE(anw::plan(disabled));
}

// Pressing an entry hands its own item to the callback, with a flag that is true for the
// new-window entry alone. The caller can tell by it which press concerns the command and which a
// choice or a neighbour.
TEST(AppNewWindowCommand, EntriesPressTheirItemsWithTheNewWindowFlag) {
    anw::DockPlan plan{{"New Window", platform::AXElement{7, 1}, commandN("New Window")}};
    plan.choices = anw::DockPlan::Choices{"Profiles", {{"Basic", platform::AXElement{7, 2}, {}}}};
    plan.others = {{"New Tab", platform::AXElement{7, 3}, {}}};
    std::vector<std::pair<std::uint64_t, bool>> pressed;
    const auto entries =
        anw::DockEntries::make(plan, [&](const anw::DockPlan::Item &item, bool isNew) {
            // The handle's number identifies the item: 1 is the command, 2 the choice and 3 the
            // neighbour.
            pressed.emplace_back(item.handle.id, isNew);
        });
    ASSERT_TRUE(entries.newWindow && entries.choices);
    EXPECT_EQ(entries.choices->title, "Profiles");
    entries.newWindow->action();
    entries.choices->commands.at(0).action();
    entries.others.at(0).action();
    EXPECT_EQ(pressed,
              (std::vector<std::pair<std::uint64_t, bool>>{{1, true}, {2, false}, {3, false}}));
    EXPECT_TRUE(anw::DockEntries::none().isNone());
    EXPECT_FALSE(entries.isNone());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
