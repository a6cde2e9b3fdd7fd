/*
 * Checks the functions that walk the tab layouts and items of a settings document, in the live
 * arrangement as well as in its presets. WalkFixture builds one document and keeps copies of its
 * tab sets, so tests can state the expected ids exactly. tabLayouts sets the order that the
 * mapping functions are held to: live shared tabs, tabs owned by docks, then presets by slot
 * number. Mapping returns its result as a new DockSettings, which the tests compare with the
 * original.
 */
#include "core/settings/DockSettings.h"

#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;

// Takes and returns the item by value, so it can wrap an item inside a nested initializer list.
DockItem withIcon(DockItem item, std::string asset) {
    item.iconAssetID = std::move(asset);
    return item;
}

// A document with two shared tabs, a dock with its own set, a dock without one, and presets in
// slots 3 and 1 (in that list order), each with a shared set and a dock of its own.
struct WalkFixture {
    DockSettings settings;
    DockTabSet shared, own, preset3Shared, preset3Own, preset1Shared;

    WalkFixture() {
        shared = tabSet(
            {tab("S1", {withIcon(DockItem::app("/A.app"), "shared")}),
             tab("S2", {DockItem::group("G", {withIcon(DockItem::app("/M.app"), "member")})})});
        own = tabSet({tab("O1", {withIcon(DockItem::app("/O.app"), "own")})});
        settings.sharedTabs = shared;
        settings.docks = {dockWithOwnTabs("A", own),
                          DockConfig({.id = Uuid::random(), .displayUUID = "B"})};

        // A separate document serves as the source to capture from, so building a preset leaves
        // the live arrangement in settings untouched.
        DockSettings preset3Doc;
        preset3Shared = tabSet({tab("P3", {withIcon(DockItem::app("/P.app"), "preset")})});
        preset3Own = tabSet({tab("P3own")});
        preset3Doc.sharedTabs = preset3Shared;
        preset3Doc.docks = {dockWithOwnTabs("A", preset3Own)};
        DockSettings preset1Doc;
        preset1Shared = tabSet({tab("P1")});
        preset1Doc.sharedTabs = preset1Shared;
        settings.presets = {
            DockPreset{3, "Three", {}, PresetContent::capturing(preset3Doc), {}},
            DockPreset{1, "One", {}, PresetContent::capturing(preset1Doc), {}},
        };
    }
};

TEST(DockSettingsWalk, TabLayoutsInWalkOrder) {
    const WalkFixture f;
    const auto current = ArrangementScope::current();
    const auto slot1 = ArrangementScope::preset(1);
    const auto slot3 = ArrangementScope::preset(3);
    // Presets follow by slot, 1 before 3, although the list holds 3 first. Dock B has no set of
    // its own and gives no record.
    const std::vector<TabLayoutRecord> expected{
        {current, f.shared.id, f.shared.tabs[0].id, f.shared.tabs[0].layout},
        {current, f.shared.id, f.shared.tabs[1].id, f.shared.tabs[1].layout},
        {current, f.own.id, f.own.tabs[0].id, f.own.tabs[0].layout},
        {slot1, f.preset1Shared.id, f.preset1Shared.tabs[0].id, f.preset1Shared.tabs[0].layout},
        {slot3, f.preset3Shared.id, f.preset3Shared.tabs[0].id, f.preset3Shared.tabs[0].layout},
        {slot3, f.preset3Own.id, f.preset3Own.tabs[0].id, f.preset3Own.tabs[0].layout},
    };
    EXPECT_EQ(f.settings.tabLayouts(true), expected);
    // Without presets the walk ends after the three live records: S1, S2 and O1.
    EXPECT_EQ(f.settings.tabLayouts(false),
              std::vector<TabLayoutRecord>(expected.begin(), expected.begin() + 3));
}

TEST(DockSettingsWalk, MapTabLayoutsReplacesOnlyLayouts) {
    const WalkFixture f;
    EXPECT_EQ(f.settings.mapTabLayouts([](DockLayout layout, const ArrangementScope &, const Uuid &,
                                          const Uuid &) { return layout; }),
              f.settings);

    std::vector<Uuid> seen;
    const DockSettings mapped = f.settings.mapTabLayouts(
        [&](DockLayout layout, const ArrangementScope &, const Uuid &, const Uuid &tabID) {
            seen.push_back(tabID);
            layout.items.push_back(DockItem::trash());
            return layout;
        });
    const auto before = f.settings.tabLayouts(true);
    const auto after = mapped.tabLayouts(true);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(seen[i], before[i].tabID);
        EXPECT_EQ(after[i].layout.items.size(), before[i].layout.items.size() + 1);
    }
    // Revisions, sets and everything outside the layouts stay.
    DockSettings restored = mapped.mapTabLayouts(
        [](DockLayout layout, const ArrangementScope &, const Uuid &, const Uuid &) {
            layout.items.pop_back();
            return layout;
        });
    // Taking the appended item off again must give the original document; had either mapping
    // raised a tab's revision, this would fail.
    EXPECT_EQ(restored, f.settings);

    EXPECT_THROW(f.settings.mapTabLayouts([](DockLayout layout, const ArrangementScope &scope,
                                             const Uuid &, const Uuid &) {
        // Throwing just outside the live arrangement shows two things: the callback reaches the
        // presets, and its exception passes through to the caller.
        if (!scope.isCurrent()) {
            throw std::runtime_error("refused");
        }
        return layout;
    }),
                 std::runtime_error);
}

TEST(DockSettingsWalk, IconReferencesCoverEveryTabAndGroupMember) {
    WalkFixture f;
    // The "member" icon sits on an app inside group G, so it is found only if the walk descends
    // into groups.
    EXPECT_EQ(f.settings.appIconReferences(),
              (std::set<std::string>{"member", "own", "preset", "shared"}));

    // A dock without an own set contributes nothing; removing the preset drops its reference.
    f.settings.presets.erase(f.settings.presets.begin());
    // The erased first entry is slot 3, whose shared tab holds the "preset" icon; slot 1 is left.
    EXPECT_EQ(f.settings.appIconReferences(), (std::set<std::string>{"member", "own", "shared"}));
}

TEST(DockSettingsWalk, CompactMapAllItemsVisitsEveryItemMemberAndTarget) {
    WalkFixture f;
    // This group is a target of slot 3, and its member /Never.app must not reach the callback.
    f.settings.presets[0].openOnLoad = {
        DockItem::group("Target group", {DockItem::app("/Never.app")})};
    f.settings.presets[1].openOnLoad = {DockItem::app("/T.app")};

    // The walk order: tabs as tabLayouts has them (each group followed by its members), then
    // every preset's targets in list order, without their members.
    std::vector<std::string> seen;
    const DockSettings same = f.settings.compactMapAllItems([&](DockItem item) {
        // A group built here has no path, so it is recorded by its name. The text is read before
        // the item is moved into the result.
        seen.push_back(item.path.value_or(item.name.value_or("")));
        return std::optional<DockItem>(std::move(item));
    });
    // Slot 3's target group comes before slot 1's /T.app because targets go by list position,
    // unlike the tabs, which go by slot.
    EXPECT_EQ(seen, (std::vector<std::string>{"/A.app", "G", "/M.app", "/O.app", "/P.app",
                                              "Target group", "/T.app"}));
    // Returning each item unchanged rebuilds an equal document, including the group member that
    // the callback never saw.
    EXPECT_EQ(same, f.settings);

    // Dropping everything empties every layout and target list; the tabs stay.
    const DockSettings emptied =
        f.settings.compactMapAllItems([](DockItem) { return std::optional<DockItem>(); });
    // An empty optional drops its item, yet the six tab records remain.
    EXPECT_EQ(emptied.tabLayouts(true).size(), f.settings.tabLayouts(true).size());
    for (const TabLayoutRecord &record : emptied.tabLayouts(true)) {
        EXPECT_TRUE(record.layout.items.empty());
    }
    for (const DockPreset &preset : emptied.presets) {
        EXPECT_TRUE(preset.openOnLoad.empty());
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
