/*
 * Checks the lines that describe how one settings value differs from another. Each test starts
 * from two equal copies, changes one or both, and compares the complete list of lines, so wording,
 * order and absence of extra lines are all covered. The lines come from differences() for whole
 * settings, dockChanges() for one dock and the static tabChanges() for two tab sets. Exchanging or
 * copying the two values afterwards gives the opposite direction or a new starting point.
 */
#include "control/engine/ControlEngine.h"

#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsFixture;
using testing::tab;
using Lines = std::vector<std::string>;

// Two settings values to compare: `before` as the fixture builds it, `after` a copy to change.
struct SettingsChangesTest : testing::ItemCalls {
    DockSettings before;
    DockSettings after;

    SettingsChangesTest() {
        // Dock 0 is studio/bottom on the shared list, dock 1 is side/right with an own list of one
        // tab and one item. The tests rely on these indexes.
        fixture.shared({SettingsFixture::app("Mail")})
            .dock(studio, DockEdge::bottom)
            .dock(side, DockEdge::right, {tab("General", {SettingsFixture::app("Safari")})});
        take();
    }

    // Overwrites both values, so it has to run after a change to the fixture and before the edits
    // a test wants to see reported.
    void take() {
        build();
        before = settings;
        after = settings;
    }
    // Built anew for each comparison, so it takes the machine and style as they are at that
    // moment.
    ControlEngine engine() const { return ControlEngine(machine, style); }
    Lines differences() const { return engine().differences(before, after); }
    // Pairs the docks by index, not by id, so it suits tests that keep the order of the docks. The
    // settings go along with each dock because inherited options take their value from them.
    Lines dockChanges(std::size_t n) const {
        return engine().dockChanges(before.docks.at(n), before, after.docks.at(n), after);
    }
    // Dereferences set() without a check: use it for a dock that has an own list, such as dock 1.
    DockTabSet &ownSet(std::size_t n) { return *after.docks.at(n).ownTabs.set(); }
};

TEST_F(SettingsChangesTest, EqualSettingsAndAnotherShownTabGiveNoLine) {
    EXPECT_EQ(differences(), Lines{});
    // Which tab is shown differs on both docks now, yet that is no change worth a line.
    after.docks[0].selectedSharedTabID = Uuid::random();
    after.docks[1].selectedOwnTabID = Uuid::random();
    // A tab switcher at start, written out or left out, is the same.
    after.docks[1].tabSwitcher = TabSwitcherPlacement::start;
    EXPECT_EQ(differences(), Lines{});
}

TEST_F(SettingsChangesTest, LinesComeInTheirFixedOrder) {
    fixture.dock(side, DockEdge::top)
        .sharedTabs({tab("General", {SettingsFixture::app("Mail")}), tab("Work")});
    take();
    after.iconSize = 64;
    after.autohide = true;
    // A copy of the id, not a reference into docks: erase_if moves elements while the predicate is
    // still comparing.
    const Uuid removed = after.docks[2].id;
    std::erase_if(after.docks, [&](const DockConfig &dock) { return dock.id == removed; });
    // The fresh id has no partner in `before`, so this dock is reported as "back", while side/top,
    // missing in `after`, is "removed".
    after.docks.emplace_back(
        DockConfig::Init{.id = Uuid::random(), .displayUUID = studio, .edge = DockEdge::left});
    after.docks[1].alignment = DockAlignment::start;
    // Changes both the items of the first own tab (1 to 2) and, with the next line, the number of
    // tabs (1 to 2). The two are told in separate lines.
    ownSet(1).tabs[0].layout.items.push_back(SettingsFixture::app("Pages"));
    ownSet(1).tabs.push_back(tab("Later"));
    after.sharedTabs.tabs[0].layout.items.clear();
    after.sharedTabs.tabs[1].layout.items.push_back(SettingsFixture::app("Numbers"));

    // studio/bottom inherits the new icon size too but has no line, since nothing in the dock
    // itself changed. The first tab of the shared list is reported as "shared list"; a line with a
    // tab name starts with the second tab.
    EXPECT_EQ(differences(),
              (Lines{"iconSize 52 → 64", "autohide false → true", "dock side/top removed",
                     "list of dock side/right: 1 item → 2 items",
                     // The settings' icon size reaches the changed dock too.
                     "dock side/right: alignment center → start, icon size 52 → 64 (shared)",
                     "dock studio/left back", "shared list: 1 item → 0 items",
                     "tab Work of the shared list: 0 items → 1 item",
                     "tabs of the own list of dock side/right: 1 → 2"}));
}

TEST_F(SettingsChangesTest, AMovedDockIsNamedByWhereItWas) {
    // The id stays the same, so this is one moved dock and not a removal plus an addition.
    after.docks[0].displayUUID = side;
    after.docks[0].edge = DockEdge::left;
    EXPECT_EQ(differences(),
              Lines{"dock studio/bottom: display Studio → Side, edge bottom → left"});

    // A display only the settings know is named as unknown.
    after.docks[0].displayUUID = "GONE";
    after.docks[0].edge = DockEdge::bottom;
    EXPECT_EQ(differences(), Lines{"dock studio/bottom: display Studio → Unknown display"});
    // With the unknown display on the old side as well, the name of the dock has to do without an
    // alias and starts with "unknown".
    before = after;
    after.docks[0].alignment = DockAlignment::end;
    EXPECT_EQ(differences(), Lines{"dock unknown/bottom: alignment center → end"});
}

TEST_F(SettingsChangesTest, DocksOutsideEdgesAreNamedByTheirID) {
    fixture.freeDock(studio);
    // Puts the free dock into both values; otherwise it would be reported as new instead of
    // switched off.
    take();
    DockConfig &free = after.docks.back();
    free.enabled = false;
    EXPECT_EQ(differences(), Lines{"dock " + free.id.text() + ": switched off"});
    // `free` dangles from here on, and `after` no longer holds the dock, so the expected id is
    // read from `before`.
    after.docks.pop_back();
    EXPECT_EQ(differences(), Lines{"dock " + before.docks.back().id.text() + " removed"});
}

TEST_F(SettingsChangesTest, FieldsTheReportDoesNotDescribeGiveAsItWas) {
    after.docks[0].captions = true;
    after.docks[0].rows = 2;
    // The docks are unequal although no described field differs. differences() still gives the
    // dock a line, while dockChanges() returns the bare, empty list.
    EXPECT_EQ(differences(), Lines{"dock studio/bottom: as it was"});
    EXPECT_EQ(dockChanges(0), Lines{});
}

TEST_F(SettingsChangesTest, OwnItemsAreCountedOnlyForDocksThatUseThem) {
    // The first dock shows the shared list; its stale own list changes unseen.
    after.docks[0].setItems(DockLayout({SettingsFixture::app("Pages")}));
    // The stored own lists now differ, one item against none. Since the dock does not use its
    // list, not even the "as it was" line may appear.
    before.docks[0].setItems(DockLayout());
    EXPECT_EQ(differences(), Lines{});

    after.docks[1].setItems(DockLayout());
    EXPECT_EQ(differences(), Lines{"list of dock side/right: 1 item → 0 items"});

    // Switched to the shared list with its own list kept: no list line, the mode line.
    after = before;
    // Only the flag changes; the list stays stored, which the text in brackets confirms.
    after.docks[1].usesOwnItems = false;
    EXPECT_EQ(differences(),
              Lines{"dock side/right: mode individual → mirrored (shows the shared list; its own "
                    "list is kept)"});
}

TEST_F(SettingsChangesTest, EveryContentSwitchHasItsLine) {
    // `content` is 0 for the macOS Dock, 1 for an own list and 2 for the shared list, the same
    // order as `names`. Not mirroring is written as nullopt rather than false.
    const auto set = [](DockConfig &dock, int content) {
        dock.mirrorsSystemDock = content == 0 ? std::optional<bool>(true) : std::nullopt;
        dock.usesOwnItems = content == 1;
    };
    const char *names[] = {"macos_dock", "own", "shared"};
    // Keys are {from, to} and cover the six ordered pairs of different contents. Switches between
    // own and shared are worded as "mode", those from or to the macOS Dock as "content".
    const std::map<std::pair<int, int>, std::string> expected{
        {{0, 2}, "content macos_dock → shared (shows the shared list)"},
        {{0, 1}, "content macos_dock → own (own list with 1 item)"},
        {{2, 1}, "mode mirrored → individual (own list with 1 item)"},
        {{1, 2}, "mode individual → mirrored (shows the shared list; its own list is kept)"},
        {{2, 0},
         "content shared → macos_dock (shows the macOS Dock, read-only here; the shared "
         "list stays as it is)"},
        {{1, 0},
         "content own → macos_dock (shows the macOS Dock, read-only here; its own list "
         "is kept)"},
    };
    // Dock 1 is used because it stores an own list with 1 item. Each round sets both sides afresh,
    // so the order in which the map is walked does not matter.
    for (const auto &[pair, line] : expected) {
        set(before.docks[1], pair.first);
        set(after.docks[1], pair.second);
        EXPECT_EQ(dockChanges(1), Lines{line}) << names[pair.first] << " → " << names[pair.second];
    }
    set(before.docks[1], 0);
    set(after.docks[1], 0);
    EXPECT_EQ(dockChanges(1), Lines{});
}

TEST_F(SettingsChangesTest, InheritedOptionsNameTheirOrigin) {
    before.iconSize = 48;
    after.iconSize = 48;
    after.docks[0].setUsesOwnIconSize(true);
    after.docks[0].setIconSize(48);
    after.docks[0].fullScreenBehavior = FullScreenBehavior::makeRoom;
    after.docks[0].autohide = false;
    after.docks[0].tabStripVisibility = TabStripVisibility::always;
    after.docks[0].tabSwitcher = TabSwitcherPlacement::off;
    after.docks[0].enabled = false;
    // The size is 48 on both sides, yet there is a line because its origin moves from the settings
    // to the dock. In the same way autohide false differs from an unset autohide, though both read
    // "off".
    EXPECT_EQ(dockChanges(0),
              (Lines{"switched off", "icon size 48 → 48 (own)",
                     "in full screen reveal (default) → makeRoom (own)",
                     "automatic hiding off (default) → off (own)",
                     "tab bar never (default) → always (own)", "tab switcher start → off"}));

    // Back to the settings' values, which changed meanwhile.
    std::swap(before, after);
    // The swap made the dock with own options the old side; these three settings values are what
    // it falls back to. 60.5 keeps its fraction, while 48 is written without one.
    after.iconSize = 60.5;
    after.autohide = true;
    after.fullScreenBehavior = FullScreenBehavior::hide;
    EXPECT_EQ(dockChanges(0),
              (Lines{"switched on", "icon size 48 → 60.5 (shared)",
                     "in full screen makeRoom (own) → hide (default)",
                     "automatic hiding off (own) → on (default)",
                     "tab bar always (own) → never (default)", "tab switcher off → start"}));
    // The settings have automatic hiding off here, but a value of the dock itself takes
    // precedence.
    EXPECT_EQ(ControlEngine::autohideNote(true, before), "on (own)");
}

TEST_F(SettingsChangesTest, TabLinesSkipThePrimaryTabAndSingleTabLists) {
    // One tab on each side: nothing, whatever its items.
    DockTabSet one = testing::tabSet({tab("Dock", {SettingsFixture::app("Mail")})});
    DockTabSet changed = one;
    changed.tabs[0].layout.items.clear();
    EXPECT_EQ(ControlEngine::tabChanges(&one, &changed, "the shared list"), Lines{});
    // A null set counts as 0 tabs. 0 to 1 gives nothing, while 2 to 0 further down gives a line:
    // the count is told once either side has more than one tab.
    EXPECT_EQ(ControlEngine::tabChanges(nullptr, &one, "the shared list"), Lines{});

    // Growing to two tabs: the count alone; the new tab has no old counterpart.
    DockTabSet two = one;
    two.tabs.push_back(tab("Work", {SettingsFixture::app("Pages")}));
    EXPECT_EQ(ControlEngine::tabChanges(&one, &two, "the shared list"),
              Lines{"tabs of the shared list: 1 → 2"});
    EXPECT_EQ(ControlEngine::tabChanges(&two, nullptr, "the shared list"),
              Lines{"tabs of the shared list: 2 → 0"});

    // A renamed tab is named by its new name, invisible characters removed and long names cut.
    DockTabSet renamed = two;
    // Emptying the first tab must stay without a line here, so only the second tab is expected.
    renamed.tabs[0].layout.items.clear();
    // The zero-width space is removed before counting, which leaves 75 characters; 60 are kept and
    // the full length follows in brackets.
    renamed.tabs[1].name = "\u200B" + std::string(75, 'w');
    renamed.tabs[1].layout.items.clear();
    EXPECT_EQ(ControlEngine::tabChanges(&two, &renamed, "the shared list"),
              Lines{"tab " + std::string(60, 'w') +
                    "… (75 characters) of the shared list: 1 item → 0 items"});
}

TEST_F(SettingsChangesTest, PresetsAreNamedByTheirSlots) {
    // Saved in `before` and then copied, so both values start with equal slots.
    ASSERT_TRUE(before.savePreset(1, "Day"));
    ASSERT_TRUE(before.savePreset(2, "Travel"));
    after = before;
    EXPECT_EQ(differences(), Lines{});

    // A rename alone, as `preset update 1 --name Night` makes, is a line of its own.
    after.renamePreset(1, "Night");
    EXPECT_EQ(differences(), Lines{"preset 1: name Day → Night"});
    ASSERT_TRUE(after.clearPreset(2));
    EXPECT_EQ(differences(), (Lines{"preset 1: name Day → Night", "preset 2 removed"}));
    // The removal now reads as a return, and such a line also gives the name of the preset.
    std::swap(before, after);
    EXPECT_EQ(differences(), (Lines{"preset 1: name Night → Day", "preset 2 back (Travel)"}));

    // Another arrangement stored in a slot is told too, after the lines of the docks.
    after = before;
    after.docks[0].alignment = DockAlignment::start;
    // Without a name the slot keeps the one it has, so no rename line follows, just the one about
    // the stored arrangement with its new alignment.
    ASSERT_TRUE(after.savePreset(1, std::nullopt));
    const Lines lines = differences();
    // back() on an empty vector is undefined, so the test stops here if there is no line.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "preset 1: stored arrangement, displays or targets changed");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
