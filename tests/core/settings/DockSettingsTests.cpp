/*
 * Checks the settings document as a value: its defaults, equality and limits, and the lookups that
 * lead from a dock id to a layout or a full-screen behaviour. The later tests cover PresetContent,
 * the part of the document that a preset carries. Capturing copies that part out of one
 * DockSettings, applying writes it into another, and two key lists name which side a field belongs
 * to. Reading a layout through an id that matches nothing gives an empty layout or the primary
 * tab, depending on which id failed.
 */
#include "core/settings/DockSettings.h"

#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;
using nlohmann::json;

TEST(DockSettings, DefaultDocumentHoldsEveryDefault) {
    const DockSettings s;
    // Both sides are json, so one table can hold flags, numbers, texts and lists. Enums and nested
    // values go through encodeValue, which pins their written form as well. Optional fields are
    // compared through has_value, where false means unset.
    const struct {
        const char *field;
        json actual;
        json expected;
    } cases[] = {
        {"version", s.version, 5},
        {"schema", s.schema, "moorlane-tabs"},
        {"schemaVersion", s.schemaVersion, 5},
        {"docks", encodeValue(s.docks), json::array()},
        {"appIconAssets", encodeValue(s.appIconAssets), json::object()},
        {"displayArrangements", encodeValue(s.displayArrangements), {{"saved", json::array()}}},
        {"offerLoginAtFirstSetup", s.offerLoginAtFirstSetup, false},
        {"knownDisplays", encodeValue(s.knownDisplays), json::object()},
        {"displayIdentities", encodeValue(s.displayIdentities), json::object()},
        {"iconSize", s.iconSize, 52.0},
        {"magnification", s.magnification, true},
        {"magnifiedSize", s.magnifiedSize, 80.0},
        {"spacing", s.spacing, 0.08},
        {"edgeMargin", s.edgeMargin, 4.0},
        {"appearance", encodeValue(s.appearance), "glass"},
        {"backgroundOpacity", s.backgroundOpacity, 1.0},
        {"backgroundTint", encodeValue(s.backgroundTint), "none"},
        {"fadeWhenOverlapped", s.fadeWhenOverlapped, false},
        {"roundness", s.roundness, 0.3},
        {"showIndicators", s.showIndicators, true},
        {"showLabels", s.showLabels, true},
        {"showBadges", s.showBadges, true},
        {"disabledBadgeBundleIDs", encodeValue(s.disabledBadgeBundleIDs), json::array()},
        {"showRunningApps", s.showRunningApps, true},
        {"bounceOnLaunch", s.bounceOnLaunch, true},
        {"autohide", s.autohide, false},
        {"autohideDelay", s.autohideDelay, 0.2},
        {"autohideHideDelay", s.autohideHideDelay, 0.1},
        {"fullScreenBehavior", encodeValue(s.fullScreenBehavior), "reveal"},
        {"tabStripVisibility", encodeValue(s.tabStripVisibility), "never"},
        {"cameraHousingMode", encodeValue(s.cameraHousingMode), "show"},
        {"keepWindowsClear", s.keepWindowsClear, true},
        {"magicSwitch", s.magicSwitch, true},
        {"avoidSystemDock", s.avoidSystemDock, true},
        {"showMenuBarIcon", s.showMenuBarIcon, true},
        {"addDockForNewDisplays", s.addDockForNewDisplays, true},
        {"toggleShortcut", s.toggleShortcut, true},
        {"focusShortcut", s.focusShortcut, true},
        {"windowSwitcherShortcut", s.windowSwitcherShortcut.has_value(), false},
        {"launcherShortcut", s.launcherShortcut.has_value(), false},
        {"assistantAccess", s.assistantAccess, true},
        {"windowPlacement", encodeValue(s.windowPlacement), "system"},
        {"windowPlacementDisplayUUID", s.windowPlacementDisplayUUID.has_value(), false},
        {"windowPreviews", s.windowPreviews, false},
        {"windowPreviewDelay", s.windowPreviewDelay, 0.5},
        {"windowPreviewSize", s.windowPreviewSize, 220.0},
        {"scrollOnIcon", encodeValue(s.scrollOnIcon), "none"},
        {"clickOnActiveApp", encodeValue(s.clickOnActiveApp), "activate"},
        {"stackIconSize", s.stackIconSize, 64.0},
        {"stackThumbnails", s.stackThumbnails, true},
        {"dropIntoFolders", s.dropIntoFolders, true},
        {"hideSystemDock", s.hideSystemDock, true},
        {"pinSystemDock", s.pinSystemDock, false},
        {"pinSystemDockDisplayUUID", s.pinSystemDockDisplayUUID.has_value(), false},
        {"systemDockEdgeChoice", s.systemDockEdgeChoice.has_value(), false},
        {"presetSwitching", encodeValue(s.presetSwitching), "manual"},
        {"presets", encodeValue(s.presets), json::array()},
        {"didInitialImport", s.didInitialImport, false},
        {"didOnboard", s.didOnboard, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.field;
    }

    // The shared set: one primary tab "Dock", no colour, inherit, revision 0, no items.
    ASSERT_EQ(s.sharedTabs.tabs.size(), 1u);
    const DockTab &only = s.sharedTabs.tabs[0];
    EXPECT_EQ(s.sharedTabs.primaryTabID, only.id);
    EXPECT_NE(s.sharedTabs.id, only.id);
    EXPECT_EQ(only, (DockTab{only.id, "Dock", std::nullopt, RunningAppsChoice::inherit, 0, {}}));
    // A new document needs an id of its own, not the value of a default-constructed Uuid.
    EXPECT_NE(s.documentID, Uuid());
}

TEST(DockSettings, TwoDefaultDocumentsDifferOnlyInTheirIdentities) {
    const DockSettings a;
    DockSettings b;
    EXPECT_NE(a.documentID, b.documentID);
    EXPECT_NE(a.sharedTabs.id, b.sharedTabs.id);
    EXPECT_NE(a.sharedTabs.tabs[0].id, b.sharedTabs.tabs[0].id);
    EXPECT_FALSE(a == b);
    // The ids are aligned one by one, and the primary id has to follow the tab id because it names
    // that tab. Another difference between two default documents would keep the final comparison
    // false.
    b.documentID = a.documentID;
    b.sharedTabs.id = a.sharedTabs.id;
    b.sharedTabs.tabs[0].id = a.sharedTabs.tabs[0].id;
    b.sharedTabs.primaryTabID = a.sharedTabs.primaryTabID;
    EXPECT_TRUE(a == b);

    // Doubles compare numerically, texts by canonical equivalence.
    DockSettings copy = a;
    // Key and value are both spelled differently on the two sides, so canonical equivalence has to
    // hold for map keys as well as map values.
    copy.knownDisplays["e\u0301"] = "Caf\u00e9";
    DockSettings other = a;
    other.knownDisplays["\u00e9"] = "Cafe\u0301";
    EXPECT_TRUE(copy == other);
    // NaN is unequal to itself, so a document holding one differs even from itself. A shortcut
    // that compared addresses first would break this.
    copy.iconSize = std::nan("");
    EXPECT_FALSE(copy == copy);
}

TEST(DockSettings, LimitsAndRanges) {
    // The expected numbers are written out, so changing a constant fails here until the table is
    // changed too. maxFileSize is 4 * 1024 * 1024.
    const struct {
        const char *name;
        std::int64_t actual;
        std::int64_t expected;
    } limits[] = {
        {"currentVersion", DockSettings::currentVersion, 5},
        {"maxDocks", DockSettings::maxDocks, 64},
        {"maxItemsPerList", DockSettings::maxItemsPerList, 300},
        {"maxGroupMembers", DockSettings::maxGroupMembers, 64},
        {"maxGroupMembersPerList", DockSettings::maxGroupMembersPerList, 600},
        {"maxNameLength", DockSettings::maxNameLength, 200},
        {"maxPathLength", DockSettings::maxPathLength, 4096},
        {"maxBookmarkSize", DockSettings::maxBookmarkSize, 16384},
        {"maxSymbolLength", DockSettings::maxSymbolLength, 64},
        {"maxFileSize", DockSettings::maxFileSize, 4194304},
        {"maxPresets", DockSettings::maxPresets, 3},
        {"maxDisplaySetsPerPreset", DockSettings::maxDisplaySetsPerPreset, 8},
        {"maxDisplaysPerSet", DockSettings::maxDisplaysPerSet, 16},
        {"maxOpenOnLoad", DockPreset::maxOpenOnLoad, 12},
        {"presetSlots.lower", DockSettings::presetSlots.lower, 1},
        {"presetSlots.upper", DockSettings::presetSlots.upper, 3},
    };
    for (const auto &c : limits) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
    EXPECT_EQ(DockSettings::supportedTabsVersions, (std::array<std::int64_t, 2>{4, 5}));
    EXPECT_EQ(DockSettings::schemaName, "moorlane-tabs");
    EXPECT_EQ(DockSettings::defaultAutohideHideDelay, 0.1);

    const struct {
        const char *name;
        DockSettings::Range range;
        double lower;
        double upper;
    } ranges[] = {
        {"iconSize", DockSettings::iconSizeRange, 24, 128},
        {"magnifiedSize", DockSettings::magnifiedSizeRange, 32, 256},
        {"spacing", DockSettings::spacingRange, 0.02, 0.4},
        {"edgeMargin", DockSettings::edgeMarginRange, 0, 40},
        {"opacity", DockSettings::opacityRange, 0.2, 1},
        {"roundness", DockSettings::roundnessRange, 0, 0.5},
        {"autohideDelay", DockSettings::autohideDelayRange, 0, 2},
        {"autohideHideDelay", DockSettings::autohideHideDelayRange, 0, 2},
        {"windowPreviewDelay", DockSettings::windowPreviewDelayRange, 0, 2},
        {"windowPreviewSize", DockSettings::windowPreviewSizeRange, 140, 360},
        {"stackIconSize", DockSettings::stackIconSizeRange, 32, 128},
    };
    // Bounds are compared exactly. This holds for fractions such as 0.02 while both sides come
    // from the same decimal literal; a computed bound could differ in its last bit.
    for (const auto &c : ranges) {
        EXPECT_EQ(c.range.lower, c.lower) << c.name;
        EXPECT_EQ(c.range.upper, c.upper) << c.name;
    }
}

TEST(DockSettings, BadgeBundleIDs) {
    // The length limit is 200: 196 letters plus the four characters of .com just fit, 201 letters
    // do not. The accepted rows use letters, a digit, dots and a hyphen; a space, an underscore, a
    // non-ASCII letter or an empty text makes the id invalid.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"com.example.mail-2", true},   {std::string(196, 'a') + ".com", true},
        {std::string(201, 'a'), false}, {"", false},
        {"com.example mail", false},    {"com_example", false},
        {"com.exämple", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DockSettings::isValidBadgeBundleID(c.text), c.valid) << c.text;
    }
}

TEST(DockSettings, SharedLayoutNeedsOnePrimaryTab) {
    DockSettings s;
    const DockLayout items({DockItem::trash()});
    s.setSharedLayout(items);
    EXPECT_EQ(s.sharedLayout(), items);

    // One copy has a primary id that names no tab, the other has two tabs carrying the primary id.
    // Neither points to exactly one tab, so reading yields an empty layout and writing leaves the
    // set as it was, instead of picking a tab.
    DockSettings missing = s;
    missing.sharedTabs.primaryTabID = Uuid::random();
    DockSettings twice = s;
    twice.sharedTabs.tabs.push_back(twice.sharedTabs.tabs[0]);
    // Pointers let the loop write to the two documents themselves; a braced list of values would
    // hold const copies.
    for (DockSettings *broken : {&missing, &twice}) {
        const DockTabSet before = broken->sharedTabs;
        EXPECT_TRUE(broken->sharedLayout().items.empty());
        broken->setSharedLayout(DockLayout({DockItem::separator()}));
        EXPECT_EQ(broken->sharedTabs, before);
    }
}

TEST(DockSettings, LayoutOfADockFollowsItsSource) {
    DockSettings s;
    const DockTab first = tab("One", {DockItem::trash()});
    const DockTab second = tab("Two", {DockItem::separator()});
    s.sharedTabs = tabSet({first, second});
    const DockTab own = tab("Own", {DockItem::app("/Applications/Notes.app")});
    const DockTab ownOther = tab("Other", {DockItem::widgetItem(DockWidget::clock)});

    DockConfig shared({.id = Uuid::random(), .displayUUID = "A"});
    shared.selectedSharedTabID = Uuid::random(); // names no tab: the primary one is shown
    DockConfig selecting({.id = Uuid::random(), .displayUUID = "A"});
    selecting.selectedSharedTabID = second.id;
    DockConfig ownDock = dockWithOwnTabs("B", tabSet({own, ownOther}));
    // A selection is looked up in the set the dock uses: selectedSharedTabID among the shared
    // tabs, selectedOwnTabID among its own. Choosing the second tab in both cases shows that the
    // selection is followed and the result is not just the primary tab.
    ownDock.selectedOwnTabID = ownOther.id;
    DockConfig mirroring = dockWithOwnTabs("B", tabSet({own}));
    // This dock still has a set of its own, so the empty layout expected below shows that
    // mirroring takes precedence over it.
    mirroring.mirrorsSystemDock = true;
    // usesOwnItems is on, but no set of tabs has been given. Such a dock shows nothing; it does
    // not fall back to the shared layout.
    DockConfig uninitialized({.id = Uuid::random(), .displayUUID = "C", .usesOwnItems = true});
    uninitialized.fullScreenBehavior = FullScreenBehavior::hide;
    s.docks = {shared, selecting, ownDock, mirroring, uninitialized};

    EXPECT_EQ(s.layout(shared.id), first.layout);
    EXPECT_EQ(s.layout(selecting.id), second.layout);
    EXPECT_EQ(s.layout(ownDock.id), ownOther.layout);
    EXPECT_TRUE(s.layout(mirroring.id).items.empty());
    EXPECT_TRUE(s.layout(uninitialized.id).items.empty());
    EXPECT_TRUE(s.layout(Uuid::random()).items.empty());

    ASSERT_TRUE(s.dock(ownDock.id));
    EXPECT_EQ(*s.dock(ownDock.id), ownDock);
    EXPECT_FALSE(s.dock(Uuid::random()));
    // Docks come back in the order they have in s.docks, and a display without docks gives an
    // empty list.
    const auto onB = s.docksOn("B");
    ASSERT_EQ(onB.size(), 2u);
    EXPECT_EQ(onB[0].id, ownDock.id);
    EXPECT_EQ(onB[1].id, mirroring.id);
    EXPECT_TRUE(s.docksOn("Z").empty());

    // The default encodes as "reveal", so show tells a lookup in the document apart from a
    // built-in default. A dock's own choice wins; a dock without one, and an id that matches no
    // dock, get the document's value.
    s.fullScreenBehavior = FullScreenBehavior::show;
    EXPECT_EQ(s.fullScreenBehaviorFor(uninitialized.id), FullScreenBehavior::hide);
    EXPECT_EQ(s.fullScreenBehaviorFor(shared.id), FullScreenBehavior::show);
    EXPECT_EQ(s.fullScreenBehaviorFor(Uuid::random()), FullScreenBehavior::show);
}

TEST(PresetContent, KeysSplitTheDocumentInTwo) {
    // Together the lists name 61 keys. A new document field has to join one of them, and its count
    // here has to rise with it.
    EXPECT_EQ(PresetContent::keys.size(), 36u);
    EXPECT_EQ(DockSettings::globalKeys.size(), 25u);
    EXPECT_EQ(PresetContent::keys.front(), "docks");
    EXPECT_EQ(PresetContent::keys.back(), "dropIntoFolders");
    EXPECT_EQ(DockSettings::globalKeys.front(), "version");
    EXPECT_EQ(DockSettings::globalKeys.back(), "didOnboard");

    // Every key a fully set document writes is named by exactly one of the two lists.
    std::set<std::string> named;
    for (auto key : PresetContent::keys) {
        named.insert(std::string(key));
    }
    for (auto key : DockSettings::globalKeys) {
        // insert reports false for a key already present, which catches a global key that the
        // preset list, or an earlier global entry, has named.
        EXPECT_TRUE(named.insert(std::string(key)).second) << key << " is in both lists";
    }
    std::set<std::string> written;
    const json full = encodeValue(everythingSet());
    for (const auto &[key, value] : full.items()) {
        written.insert(key);
    }
    // Set equality works both ways: a written key missing from both lists fails, and so does a
    // listed key that the full document does not write.
    EXPECT_EQ(named, written);
}

TEST(PresetContent, CaptureAndApplyMoveExactlyTheArrangement) {
    const DockSettings source = everythingSet();
    const PresetContent content = PresetContent::capturing(source);
    DockSettings target;
    // Encoded before apply, as the reference for the global keys that apply must leave alone.
    const json before = encodeValue(target);
    content.apply(target);
    const json after = encodeValue(target);
    const json expected = encodeValue(source);

    for (auto key : PresetContent::keys) {
        const std::string k(key);
        // value returns null for an absent key, so a key that both documents leave out counts as
        // equal.
        EXPECT_EQ(after.value(k, json()), expected.value(k, json())) << k;
    }
    for (auto key : DockSettings::globalKeys) {
        const std::string k(key);
        EXPECT_EQ(after.value(k, json()), before.value(k, json())) << k;
    }
    EXPECT_EQ(PresetContent::capturing(target), content);

    // A content is written as the document writes the same fields.
    json arrangement = json::object();
    for (auto key : PresetContent::keys) {
        // A key that the source document omits must be omitted by the content too, not written as
        // null.
        if (expected.contains(std::string(key))) {
            arrangement[std::string(key)] = expected[std::string(key)];
        }
    }
    EXPECT_EQ(encodeValue(content), arrangement);
}

TEST(PresetContent, EqualityReachesTabRevisionsAndNumbers) {
    DockSettings s = everythingSet();
    const PresetContent content = PresetContent::capturing(s);
    EXPECT_EQ(PresetContent::capturing(s), content);

    // The revision counts in equality even though the tab's layout is unchanged, so two contents
    // with the same items can still be unequal.
    s.sharedTabs.tabs[0].contentRevision += 1;
    EXPECT_NE(PresetContent::capturing(s), content);

    DockSettings nan = everythingSet();
    // As with the whole document, one NaN makes a content unequal to itself, so inequality alone
    // does not prove that something changed.
    nan.spacing = std::numeric_limits<double>::quiet_NaN();
    const PresetContent withNaN = PresetContent::capturing(nan);
    EXPECT_NE(withNaN, withNaN);
}

TEST(PresetContent, DerivedViews) {
    DockSettings s = everythingSet();
    // Copied by value, because the push_back that follows may move the docks to new storage and
    // leave a reference dangling.
    const DockTab own = s.docks[0].ownTabs.set()->tabs[0];
    // The second dock has no tabs of its own: it adds a display to the results below but no
    // layout.
    DockConfig second({.id = Uuid::random(), .displayUUID = "DISPLAY-2"});
    s.docks.push_back(second);
    PresetContent content = PresetContent::capturing(s);

    EXPECT_EQ(content.displayUUIDs(), (std::set<std::string>{"DISPLAY-1", "DISPLAY-2"}));
    // The placement display counts although no dock is on it.
    content.windowPlacementDisplayUUID = "DISPLAY-3";
    EXPECT_EQ(content.displayUUIDs().count("DISPLAY-3"), 1u);

    // Shared tabs come first, then the tabs that docks own.
    EXPECT_EQ(content.layouts(),
              (std::vector<DockLayout>{s.sharedTabs.tabs[0].layout, own.layout}));
    EXPECT_EQ(content.sharedLayout(), s.sharedTabs.tabs[0].layout);

    // From here the primary id names no tab; as in DockSettings, the read is empty and the write
    // changes nothing.
    content.sharedTabs.primaryTabID = Uuid::random();
    const PresetContent before = content;
    EXPECT_TRUE(content.sharedLayout().items.empty());
    content.setSharedLayout(DockLayout({DockItem::trash()}));
    EXPECT_EQ(content, before);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
