// The inspector's tabs section over a started manager: when it shows, the row's two
// arrangements, the shown-tab picker, the commands menu with its positions and refusals, the
// rename dialog bound to the tab it opened on, and the per-dock tab switcher and tab bar with
// their notes.
#include "Moorlane/settings/inspector/DockTabsSection.h"

#include "Moorlane/tabs/TabCommand.h"

#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using DockTabsSectionTest = testing::InspectorFixture;

// Works the tabs section through its menu, pickers and rename dialog, and compares the outcome
// with what state().shownTabs(dock) returns. A command changes that state first; settle() then
// lets the section redraw, so menus and nodes have to be fetched again afterwards. menuTitles()
// flattens a menu into strings, with a dash for a separator and "(off)" after a disabled entry, so
// that one comparison covers order and availability together. Tests that need more tabs add them
// to the shared list before open(). Refused commands are recognised by their notice and by the
// unchanged tabs.
std::vector<std::string> menuTitles(const std::vector<ui::MenuItem> &items) {
    std::vector<std::string> out;
    for (const ui::MenuItem &item : items) {
        out.push_back(item.separator ? "—" : item.title + (item.enabled ? "" : " (off)"));
    }
    return out;
}

TEST(DockTabsRowLayout, TheRowIsWideFromSixtyEightPlusTheScaledMinimum) {
    struct Case {
        double width, scale;
        bool wide;
    };
    // The pairs enclose the limit at each scale and fit a minimum of 467: 68 + 467 = 535 at 1, and
    // 68 + 934 = 1002 at 2. A scale of 0.8 has the limit of 1. A scale of 1.2 behaves like the
    // next quarter, 1.25: 68 + 583.75 = 651.75, so 652 is wide and 651 is not.
    const Case cases[] = {{535, 1, true},   {534, 1, false},   {1002, 2, true},  {1001, 2, false},
                          {535, 0.8, true}, {534, 0.8, false}, {652, 1.2, true}, {651, 1.2, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(DockTabsRow::isWide(c.width, c.scale), c.wide) << c.width << " at " << c.scale;
    }
}

TEST_F(DockTabsSectionTest, OneTabOffersItsCommandsButNoOptionsAndAMirrorNoSection) {
    open();
    ASSERT_TRUE(has("inspector.tabsSection"));
    EXPECT_TRUE(has("inspector.tabs.new"));
    EXPECT_FALSE(has("inspector.tabs.switcher"));
    EXPECT_FALSE(has("inspector.tabs.stripVisibility"));
    // Comparing the whole list fixes the order as well. Both moves are off because a single tab
    // has nowhere to go.
    EXPECT_EQ(menuTitles(host->menu(ui::Query::label("Tabs"))),
              (std::vector<std::string>{"New Tab", "Rename Tab…", "Tab Color", "Running Apps",
                                        "Duplicate Tab", "Move Tab Left (off)",
                                        "Move Tab Right (off)", "—", "Remove Tab…"}));
    const auto shownTab = state().shownTabs(dock);
    // The value is optional, so it is checked before the name is read through it.
    ASSERT_TRUE(shownTab);
    EXPECT_TRUE(hasText("Main tab: “" + shownTab->tabs.front().name +
                        "” – commands without a tab name use it."));
    EXPECT_TRUE(hasText("Shared tabs – choosing one changes this dock only"));
    EXPECT_TRUE(host->find(ui::Query::anchor("Shown tab")));

    // The colour submenu: none checked means "No Color"; a colour chosen is checked.
    std::vector<ui::MenuItem> items = host->menu(ui::Query::label("Tabs"));
    const ui::MenuItem *none = ui::menuEntry(items, {"Tab Color", "No Color"});
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->checked);
    ASSERT_TRUE(host->chooseMenuPath(ui::Query::label("Tabs"), {"Tab Color", "Mint"}));
    settle();
    EXPECT_EQ(state().shownTabs(dock)->tabs.front().color, TabColor::mint);
    // The earlier list is a snapshot and would still show the old check mark. Assigning the new
    // one also invalidates `none`, which pointed into it.
    items = host->menu(ui::Query::label("Tabs"));
    EXPECT_TRUE(ui::menuEntry(items, {"Tab Color", "Mint"})->checked);
    const ui::MenuItem *inherit =
        ui::menuEntry(items, {"Running Apps", "As set for all docks (Show running apps)"});
    ASSERT_NE(inherit, nullptr);
    // Checked because the tab has no choice of its own yet; the entry names the general setting in
    // brackets.
    EXPECT_TRUE(inherit->checked);
    ASSERT_TRUE(
        host->chooseMenuPath(ui::Query::label("Tabs"), {"Running Apps", "Hide running apps"}));
    settle();
    EXPECT_EQ(state().shownTabs(dock)->tabs.front().runningApps, RunningAppsChoice::off);

    // Turning the same dock into a mirror takes the section away while the inspector is open.
    editDock(dock, [](DockConfig &d) { d.mirrorsSystemDock = true; });
    EXPECT_FALSE(has("inspector.tabsSection"));
}

TEST_F(DockTabsSectionTest, TwoTabsBringTheSwitcherAndTabBarAndTheCommandsActOnTheShownTab) {
    addSharedTabsOnStrip({"Work"});
    // Sets the default for all docks before opening. The first picker entry shows it in brackets,
    // and the note about the tab bar follows from it.
    edit([](DockSettings &s) { s.tabStripVisibility = TabStripVisibility::onDemand; });
    open();
    ASSERT_TRUE(has("inspector.tabs.switcher"));
    EXPECT_EQ(shown("Tab switcher in Dock"), "At the start");
    EXPECT_EQ(shown("Show tab bar"), "As set for all docks (When needed)");
    EXPECT_TRUE(hasText("When needed, the tab bar appears while the pointer is on the dock or "
                        "when you switch tabs. It covers windows instead of taking space."));

    // The picker shows the other tab; the shown one chosen again runs nothing.
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(choose("Shown tab", state().shownTabs(dock)->tabs.front().name));
    // The choice is accepted, but it adds no undo step because nothing changed.
    EXPECT_EQ(model().undoStepCount(), steps);
    ASSERT_TRUE(choose("Shown tab", "Work"));
    const auto tabs = state().shownTabs(dock);
    ASSERT_TRUE(tabs);
    // "Work" was added after the first tab, so it is the last in the list.
    EXPECT_EQ(tabs->shownTabID, tabs->tabs.back().id);
    const std::vector<std::string> menu = menuTitles(host->menu(ui::Query::label("Tabs")));
    // Ensures that the two entries indexed below exist.
    ASSERT_GE(menu.size(), 7u);
    // With the last of two tabs shown, only the way to the left is open.
    EXPECT_EQ(menu[5], "Move Tab Left");
    EXPECT_EQ(menu[6], "Move Tab Right (off)");
    // Final positions: "Move Tab Left" from 1 lands at 0.
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Tabs"), "Move Tab Left"));
    settle();
    EXPECT_EQ(state().shownTabs(dock)->tabs.front().name, "Work");

    // The tab bar: a value of the dock's own, then the first entry follows the default again.
    ASSERT_TRUE(choose("Show tab bar", "Never"));
    EXPECT_EQ(config().tabStripVisibility, TabStripVisibility::never);
    // Hiding the bar alone brings no note, because the switcher in the dock still offers the tabs.
    // The note comes once both are off and goes when the switcher returns.
    EXPECT_FALSE(hasText("You can still choose tabs from the dock menu."));
    ASSERT_TRUE(choose("Tab switcher in Dock", "Off"));
    EXPECT_EQ(config().tabSwitcher, TabSwitcherPlacement::off);
    EXPECT_TRUE(hasText("You can still choose tabs from the dock menu."));
    ASSERT_TRUE(choose("Tab switcher in Dock", "At the start"));
    // "At the start" is the default and is stored as no value, just as when written through the
    // binding.
    EXPECT_EQ(config().tabSwitcher, std::nullopt);
    EXPECT_FALSE(hasText("You can still choose tabs from the dock menu."));
    ASSERT_TRUE(choose("Show tab bar", "As set for all docks (When needed)"));
    // No value is stored, so the dock follows the general setting again instead of keeping a copy
    // of "When needed".
    EXPECT_EQ(config().tabStripVisibility, std::nullopt);
}

TEST_F(DockTabsSectionTest, RenameIsBoundToTheTabItOpenedOnAndCancelChangesNothing) {
    addSharedTabsOnStrip({"Work"});
    open();
    // A copy, so the first names and ids stay at hand while the tabs change below.
    const auto before = *state().shownTabs(dock);
    // Finds the text field inside the dialog, or null when no dialog is open, so a null result
    // also serves as the check that it closed. The search runs anew at each call, because typing
    // and settling may rebuild the nodes.
    const auto field = [&]() -> const ui::Node * {
        const ui::Node *alert = host->find(ui::Query::label("Rename tab"));
        // A std::function, because the lambda calls itself by name to search depth first for the
        // first text field.
        std::function<const ui::Node *(const ui::Node &)> descend =
            [&](const ui::Node &at) -> const ui::Node * {
            if (at.kind == ui::Kind::textField) {
                return &at;
            }
            for (const ui::Node &child : at.children) {
                if (const ui::Node *found = descend(child)) {
                    return found;
                }
            }
            return nullptr;
        };
        return alert ? descend(*alert) : nullptr;
    };

    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Tabs"), "Rename Tab…"));
    settle();
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(std::get<std::string>(field()->handlers->get()), before.tabs.front().name);
    EXPECT_TRUE(hasText("An empty name gives the tab its automatic name."));
    // Writes through the field's own handler, as typing would. Until Rename is pressed the text is
    // only a draft, so Cancel has nothing to undo.
    field()->handlers->set(ui::Value(std::string("Errands")));
    settle();
    ASSERT_TRUE(host->click(ui::Query::label("Cancel")));
    settle();
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(state().shownTabs(dock)->tabs.front().name, before.tabs.front().name);

    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Tabs"), "Rename Tab…"));
    settle();
    field()->handlers->set(ui::Value(std::string("Errands")));
    settle();
    ASSERT_TRUE(host->click(ui::Query::label("Rename")));
    settle();
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(state().shownTabs(dock)->tabs.front().name, "Errands");

    // The dock shows another tab while the dialog is open: the rename is refused, not applied to
    // the tab now shown.
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Tabs"), "Rename Tab…"));
    settle();
    field()->handlers->set(ui::Value(std::string("Later")));
    // Switches the shown tab by a direct command, past the dialog, which stays open with its
    // draft.
    state().runTabCommand(TabCommand::select(before.tabs.back().id), dock, std::nullopt);
    settle();
    ASSERT_TRUE(host->click(ui::Query::label("Rename")));
    settle();
    const auto after = *state().shownTabs(dock);
    // Both names are checked: "Later" must reach neither the tab the dialog was opened on nor the
    // one shown now.
    EXPECT_EQ(after.tabs.front().name, "Errands");
    EXPECT_EQ(after.tabs.back().name, "Work");
}

TEST_F(DockTabsSectionTest, AFullListRefusesNewAndDuplicateTabsWithTheNotice) {
    // Eleven tabs join the one already there, which makes 12, the most a list can hold.
    addSharedTabsOnStrip({"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
    open();
    ASSERT_EQ(state().shownTabs(dock)->tabs.size(), 12u);
    for (const char *entry : {"New Tab", "Duplicate Tab"}) {
        const std::size_t notices = noticeTexts().size();
        // The entry can still be chosen in a full list; the refusal comes from the command, not
        // from a disabled item.
        ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Tabs"), entry));
        settle();
        EXPECT_EQ(state().shownTabs(dock)->tabs.size(), 12u) << entry;
        // Counted anew for each entry, so each refusal has to add exactly one notice.
        ASSERT_EQ(noticeTexts().size(), notices + 1) << entry;
        EXPECT_EQ(noticeTexts().back(), "A list can hold at most 12 tabs. Remove a tab you no "
                                        "longer need, then try again.");
    }
}

TEST_F(DockTabsSectionTest, AtLargeTextTheRowStacksThePickerUnderItsTextsAndBelowOneItStaysWide) {
    // At a scale of 1 (and below, which counts as 1) the texts and the picker share a line; at
    // twice the size the inspector's width no longer holds them side by side.
    struct Case {
        double scale;
        bool wide;
    };
    for (const Case c : {Case{1, true}, Case{0.8, true}, Case{2, false}}) {
        SCOPED_TRACE(c.scale);
        // The window size is the same in each case, so only the text scale can change the
        // arrangement.
        open({1200, 900}, c.scale);
        const ui::Node *texts = host->find(ui::Query::probe("inspector.tabs.text"));
        const ui::Node *picker = host->find(ui::Query::probe("inspector.tabs.picker"));
        ASSERT_TRUE(texts && picker);
        const Rect t = texts->placedFrame;
        const Rect p = picker->placedFrame;
        if (c.wide) {
            // Side by side means that the picker starts where the texts end or further right, and
            // that its top lies above their bottom edge.
            EXPECT_GE(p.minX(), t.maxX());
            EXPECT_LT(p.minY(), t.maxY());
        } else {
            // Stacked is the reverse: the picker starts at or below the bottom of the texts and
            // left of their right edge.
            EXPECT_GE(p.minY(), t.maxY());
            EXPECT_LT(p.minX(), t.maxX());
        }
    }
}

TEST_F(DockTabsSectionTest, RenameOfADockThatNoLongerShowsATabReportsItAndOpensNoDialog) {
    open();
    // The menu as it was built; the dock then shows the macOS Dock, which has no tabs.
    const std::vector<ui::MenuItem> items = host->menu(ui::Query::label("Tabs"));
    // The iterator points into `items`, so that list must stay unchanged until the action has run.
    const auto rename = std::find_if(items.begin(), items.end(), [](const ui::MenuItem &item) {
        return item.title == "Rename Tab…";
    });
    ASSERT_NE(rename, items.end());
    editDock(dock, [](DockConfig &d) { d.mirrorsSystemDock = true; });
    const std::size_t notices = noticeTexts().size();
    // Runs the action straight from the kept item, since a mirror has no tabs section left to
    // choose it from. The command must therefore check the dock when it runs, not when the menu
    // was built.
    rename->action();
    settle();
    ASSERT_EQ(noticeTexts().size(), notices + 1);
    EXPECT_EQ(noticeTexts().back(),
              "This dock shows no tab that could be changed, so nothing was changed.");
    // The notice takes the place of the dialog, which would have no tab to rename.
    EXPECT_FALSE(host->find(ui::Query::label("Rename tab")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
