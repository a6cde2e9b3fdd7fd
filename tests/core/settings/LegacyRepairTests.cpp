/*
 * Checks how settings read from an older document are brought into a form that
 * SettingsEncoding::encode accepts. The helpers build docks, lists and presets with chosen faults.
 * A LegacyIdentityContext makes their tab sets with placeholder IDs; finalizeLegacyDocument later
 * replaces these with IDs derived from the file URL and records its changes in the context's
 * repairs and capacity lists. The normalizeLegacy methods make such repairs without a context and
 * so without a record. An issue consists of a path, a text and a number, and the number counts the
 * items lost.
 */
#include "core/settings/DockSettings.h"

#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/settings/SettingsEncoding.h"
#include "tests/core/settings/SettingsTestDocuments.h"
#include "tests/foundation/TextMapPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;
using Sets = std::vector<std::vector<std::string>>;

const Url source = Url::fileURL("/home/a/.config/Moorlane/settings.json");

// Contexts made here share one file URL, so the same key gives the same derived ID in each of
// them. "Dock" becomes the name of the tab made from an older list.
LegacyIdentityContext makeContext() { return LegacyIdentityContext(source, "Dock"); }

std::vector<DockItem> apps(int count, const std::string &prefix = "/Applications/A") {
    std::vector<DockItem> items;
    for (int n = 0; n < count; ++n)
        items.push_back(DockItem::app(prefix + std::to_string(n) + ".app"));
    return items;
}

PresetContent emptyContent() { return PresetContent::capturing(DockSettings()); }

DockPreset preset(std::int64_t slot, std::string name = "", Sets sets = {}) {
    return DockPreset{slot, std::move(name), std::move(sets), emptyContent(), {}};
}

// An edge dock made from an older item list, as the reading makes it with a context.
DockConfig legacyDock(LegacyIdentityContext &context, std::string display,
                      std::vector<DockItem> items = {}, DockEdge edge = DockEdge::bottom) {
    DockConfig dock({.id = Uuid::random(), .displayUUID = std::move(display), .edge = edge});
    dock.appearanceOverrides.reset();
    dock.usesOwnItems = true;
    // The set and its tab hold placeholder IDs until finalizeLegacyDocument runs with the context
    // that made them. Even an empty item list gives an initialized set, so the dock has its own
    // tabs either way.
    dock.ownTabs = OwnTabs::initialized(context.legacySet(DockLayout(std::move(items))));
    return dock;
}

std::vector<std::int64_t> slotsOf(const DockSettings &s) {
    std::vector<std::int64_t> slots;
    for (const DockPreset &p : s.presets)
        slots.push_back(p.slot);
    return slots;
}

// Path, text and number must all match, while other issues in the list are ignored. Tests that
// must rule out extra issues compare the whole vector instead.
bool hasIssue(const std::vector<SettingsReadIssue> &issues, const SettingsReadIssue &issue) {
    return std::find(issues.begin(), issues.end(), issue) != issues.end();
}

std::string capacity(int count, const char *word, int limit) {
    return "holds " + std::to_string(count) + " " + word + "; at most " + std::to_string(limit) +
           " fit. Nothing is cut for a writable state.";
}

TEST(LegacyRepair, PresetsKeepTheFirstOfEachValidSlotInSlotOrder) {
    DockSettings s;
    // Valid slots are 1 to 3, so "b" in slot 0 and "e" in slot 4 go. Of the two presets in slot 3
    // the earlier "a" stays, and sorting then puts "c" in front of it.
    s.presets = {preset(3, "a"), preset(0, "b"), preset(1, "c"), preset(3, "d"), preset(4, "e")};
    s.normalizeLegacyPresets();
    EXPECT_EQ(slotsOf(s), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(s.presets[0].name, "c");
    EXPECT_EQ(s.presets[1].name, "a");
}

TEST(LegacyRepair, PresetNamesAreCleanedTrimmedAndMadeUnique) {
    const std::string long200(200, 'n');
    DockSettings s;
    // Names are made unique in slot order, not list order, so slot 1 keeps "Work" although it
    // stands second. Slot 2 is trimmed to "work", which clashes once case is ignored and becomes
    // "work 2". Slot 3 has nothing left after cleaning and stays empty.
    s.presets = {preset(2, "work \t"), preset(1, "Work"), preset(3, "\x01   ")};
    s.normalizeLegacyPresets();
    EXPECT_EQ(s.presets[0].name, "Work");
    EXPECT_EQ(s.presets[1].name, "work 2");
    EXPECT_EQ(s.presets[2].name, "");

    // The number added to a repeated name has to fit into the limit of 200 bytes. The second name
    // therefore gives up two letters: 198 plus the two characters of " 2" make 200.
    s.presets = {preset(1, long200), preset(2, long200), preset(3, "")};
    s.normalizeLegacyPresets();
    EXPECT_EQ(s.presets[1].name, std::string(198, 'n') + " 2");
    EXPECT_EQ(s.presets[2].name, "");
}

TEST(LegacyRepair, DisplaySetsAreCanonicalDistinctAndAtMostEight) {
    DockSettings s;
    Sets many;
    for (int n = 0; n < 10; ++n)
        many.push_back({"M" + std::to_string(n)});
    const Sets damaged{{}, {"M0"}}; // empty, and a repeat of the first
    // The list is now M0, empty, M0, M1 to M9. Dropped sets must not use up places: the eight kept
    // are M0 to M7, whereas counting the damaged ones would end at M5.
    many.insert(many.begin() + 1, damaged.begin(), damaged.end());
    // Slot 1 is handled first although it stands second here. Its three IDs clean to A, B, A and
    // shrink to A, B. The set of slot 2 sorts to the same A, B, which is taken, so that preset
    // keeps no set.
    s.presets = {preset(2, "", {{"B", "A"}}), preset(1, "", {{"A", "B", "A\u200B"}}),
                 preset(3, "", many)};
    s.normalizeLegacyPresets();
    EXPECT_EQ(s.presets[0].displaySets, (Sets{{"A", "B"}}));
    EXPECT_EQ(s.presets[1].displaySets, Sets{});
    Sets firstEight;
    for (int n = 0; n < 8; ++n)
        firstEight.push_back({"M" + std::to_string(n)});
    EXPECT_EQ(s.presets[2].displaySets, firstEight);

    // A set left out because its preset was full is still free for a later preset.
    Sets nine = firstEight;
    nine.push_back({"X"});
    s.presets = {preset(1, "", nine), preset(2, "", {{"X"}})};
    s.normalizeLegacyPresets();
    EXPECT_EQ(s.presets[0].displaySets, firstEight);
    EXPECT_EQ(s.presets[1].displaySets, (Sets{{"X"}}));
}

TEST(LegacyRepair, LegacyPresetsGetNormalisedContentsAndTargets) {
    DockSettings source;
    source.iconSize = 500;
    DockSettings s;
    s.presets = {DockPreset{1,
                            "P",
                            {},
                            PresetContent::capturing(source),
                            {DockItem::app("relative.app"), DockItem::app("/A.app")}}};
    s.normalizeLegacyPresets();
    EXPECT_EQ(s.presets[0].content.iconSize, 128);
    ASSERT_EQ(s.presets[0].openOnLoad.size(), 1U);
    EXPECT_EQ(s.presets[0].openOnLoad[0].path, "/A.app");
}

TEST(LegacyRepair, SelectionsNamingNoTabAreClearedAndRecorded) {
    DockSettings s;
    DockConfig shared({.id = Uuid::random(), .displayUUID = "A"});
    shared.selectedSharedTabID = Uuid::random();
    // Both selections of this dock name tabs that exist. The shared one must survive too, although
    // the dock has its own tabs.
    DockConfig own = dockWithOwnTabs("B", tabSet({tab("Own")}));
    own.selectedOwnTabID = own.ownTabs.set()->tabs[0].id;
    own.selectedSharedTabID = s.sharedTabs.tabs[0].id;
    DockConfig uninitialized({.id = Uuid::random(), .displayUUID = "C"});
    uninitialized.selectedOwnTabID = Uuid::random();
    s.docks = {shared, own, uninitialized};

    DecodeLedger ledger;
    // Copied before the repair, which works in place; otherwise the run without a ledger would
    // have nothing left to clear.
    DockSettings withoutLedger = s;
    s.repairSelections({CodingKey::key("export"), CodingKey::key("settings")}, &ledger);
    EXPECT_EQ(s.docks[0].selectedSharedTabID, std::nullopt);
    EXPECT_EQ(s.docks[1].selectedOwnTabID, own.selectedOwnTabID);
    EXPECT_EQ(s.docks[1].selectedSharedTabID, own.selectedSharedTabID);
    EXPECT_EQ(s.docks[2].selectedOwnTabID, std::nullopt);
    // Clearing a selection loses no item, so both issues carry 0 and the ledger's count does not
    // move.
    EXPECT_EQ(ledger.dropped(), 0);
    EXPECT_EQ(ledger.issues(),
              (std::vector<SettingsReadIssue>{
                  {"export.settings.docks[0].selectedSharedTabID",
                   "the selected shared tab does not exist; the primary tab is shown", 0},
                  {"export.settings.docks[2].selectedOwnTabID",
                   "the selected own tab does not exist; the primary tab is shown", 0}}));

    withoutLedger.repairSelections({}, nullptr);
    EXPECT_EQ(withoutLedger.docks[0].selectedSharedTabID, std::nullopt);
}

TEST(LegacyRepair, ArrangementKeepsOneEdgeDockPerDisplayEdgeAndEveryFreeDock) {
    LegacyIdentityContext context = makeContext();
    DockSettings s;
    s.sharedTabs = context.legacySet(DockLayout());
    DockConfig first = legacyDock(context, "D", apps(2));
    // As text this monitor ID differs from "D", but once cleaned it names the same monitor, and
    // the edge is bottom as well. The dock loses to the earlier one together with its three apps,
    // hence the 3 in the issue.
    DockConfig second = legacyDock(context, "D\u200B", apps(3, "/Other/B"));
    DockConfig free = legacyDock(context, "D");
    // A zone makes this a free dock. It does not compete for an edge and stays beside the first
    // dock, although both are on monitor D.
    free.zone = DockZone(Rect{{0.1, 0.1}, {0.5, 0.5}});
    DockConfig otherEdge = legacyDock(context, "D", {}, DockEdge::left);
    s.docks = {first, second, free, otherEdge};

    s.finalizeLegacyDocument(context);

    ASSERT_EQ(s.docks.size(), 3U);
    EXPECT_EQ(s.docks[0].id, first.id);
    EXPECT_EQ(s.docks[1].id, free.id);
    EXPECT_EQ(s.docks[2].id, otherEdge.id);
    // Paths use the positions from before the repair. This cleaning is recorded although the dock
    // is then left out, because IDs must be clean before edges are compared.
    EXPECT_TRUE(
        hasIssue(context.repairs,
                 {"docks[1].displayUUID",
                  "the monitor ID was cleaned of invisible characters or cut to its length", 0}));
    EXPECT_TRUE(hasIssue(
        context.repairs,
        {"docks[1]",
         "a second dock at the same edge of the same monitor is left out with its own list", 3}));
    EXPECT_NO_THROW(SettingsEncoding::encode(s));

    // Without a context the same repair is silent.
    DockSettings silent;
    silent.docks = {first, second, free, otherEdge};
    silent.normalizeLegacyArrangement();
    EXPECT_EQ(silent.docks.size(), 3U);
    EXPECT_NO_THROW(SettingsEncoding::encode(silent));
}

TEST(LegacyRepair, DocksOnNoDisplayAreLeftOutAndReported) {
    const std::string reason =
        "a dock whose monitor ID is empty once cleaned is left out with its own list";
    LegacyIdentityContext context = makeContext();
    DockSettings s;
    s.sharedTabs = context.legacySet(DockLayout());
    // Both characters are invisible, so the cleaned ID is empty. The dock goes with its two apps,
    // which gives the 2 in its issue.
    DockConfig invisible = legacyDock(context, "\u200b\u2060", apps(2));
    DockConfig kept = legacyDock(context, "D", apps(1));
    DockConfig empty = legacyDock(context, "");
    DockConfig free = legacyDock(context, "\x01", apps(1, "/Free/F"));
    free.zone = DockZone(Rect{{0.1, 0.1}, {0.5, 0.5}});
    // `empty` shares the bottom edge of no display with `invisible`: it is reported for its
    // display, not as a second dock on that edge.
    s.docks = {invisible, kept, empty, free};
    s.displayArrangements.active = std::vector<std::string>{"D"};

    s.finalizeLegacyDocument(context);

    ASSERT_EQ(s.docks.size(), 1U);
    EXPECT_EQ(s.docks[0].id, kept.id);
    // The whole list is compared, so an issue for a cleaned ID or a second dock beside these three
    // would fail the test.
    EXPECT_EQ(context.repairs,
              (std::vector<SettingsReadIssue>{
                  {"docks[0]", reason, 2}, {"docks[2]", reason, 0}, {"docks[3]", reason, 1}}));
    EXPECT_NO_THROW(SettingsEncoding::encode(s));

    DockSettings silent;
    silent.docks = {invisible, kept, empty, free};
    silent.displayArrangements.active = std::vector<std::string>{"D"};
    silent.normalizeLegacyArrangement();
    ASSERT_EQ(silent.docks.size(), 1U);
    EXPECT_EQ(silent.docks[0].id, kept.id);
    EXPECT_NO_THROW(SettingsEncoding::encode(silent));
}

TEST(LegacyRepair, AtMost64DocksAndRepeatedDockIDsReplacedDeterministically) {
    LegacyIdentityContext context = makeContext();
    DockSettings s;
    s.sharedTabs = context.legacySet(DockLayout());
    // Each dock has a monitor of its own, so no clash at an edge removes one before the limit
    // applies. Docks 64 and 65 are cut, and their two apps each make the loss of 4.
    for (int n = 0; n < 66; ++n)
        s.docks.push_back(
            legacyDock(context, "D" + std::to_string(n), n >= 64 ? apps(2) : apps(0)));
    s.docks[5].id = s.docks[2].id;
    const Uuid repeated = s.docks[2].id;

    s.finalizeLegacyDocument(context);

    ASSERT_EQ(s.docks.size(), 64U);
    EXPECT_TRUE(hasIssue(context.capacity, {"docks", capacity(66, "docks", 64), 4}));
    // The replacement must avoid the IDs already taken by docks 0 to 4. It is computed from the
    // key and this set, so the test has to pass the same two inputs to arrive at the same ID.
    std::set<Uuid> others;
    for (int n = 0; n < 5; ++n)
        others.insert(s.docks[n].id);
    EXPECT_EQ(s.docks[2].id, repeated);
    EXPECT_EQ(s.docks[5].id, context.replacementID("current/dock:5", others));
    EXPECT_TRUE(hasIssue(context.repairs,
                         {"docks[5].id", "repeated dock ID replaced deterministically", 0}));
    EXPECT_NO_THROW(SettingsEncoding::encode(s));
}

TEST(LegacyRepair, LegacyListsGetDerivedIDsAndRepeatedItemIDsReplaced) {
    LegacyIdentityContext context = makeContext();
    std::vector<DockItem> items = apps(3);
    items[2].id = items[0].id;
    DockItem group = DockItem::group("G", apps(2, "/Group/M"));
    group.members->at(1).id = items[1].id;
    items.push_back(group);
    DockSettings s;
    s.sharedTabs = context.legacySet(DockLayout(items));

    s.finalizeLegacyDocument(context);

    const DockTab &tab = s.sharedTabs.tabs.at(0);
    EXPECT_EQ(s.sharedTabs.id,
              LegacyIdentityContext::deterministicID(source, "current/shared/set"));
    EXPECT_EQ(tab.id, LegacyIdentityContext::deterministicID(source, "current/shared/tab:0"));
    EXPECT_EQ(s.sharedTabs.primaryTabID, tab.id);
    EXPECT_EQ(tab.name, "Dock");
    ASSERT_EQ(tab.layout.items.size(), 4U);
    EXPECT_EQ(tab.layout.items[0].id, items[0].id);
    EXPECT_EQ(tab.layout.items[1].id, items[1].id);
    // When item 2 is reached, the IDs of items 0 and 1 are taken. The key names the tab and the
    // position, so another read of the same file leads to the same replacement.
    EXPECT_EQ(tab.layout.items[2].id,
              context.replacementID("current/shared/tab:0/item:2", {items[0].id, items[1].id}));
    EXPECT_NE(tab.layout.items[3].members->at(1).id, items[1].id);
    EXPECT_TRUE(hasIssue(context.repairs, {"sharedLayout.items[2].id",
                                           "repeated ID replaced deterministically", 0}));
    EXPECT_TRUE(hasIssue(context.repairs, {"sharedLayout.items[3].members[1].id",
                                           "repeated ID replaced deterministically", 0}));
    EXPECT_NO_THROW(SettingsEncoding::encode(s));
}

TEST(LegacyRepair, OverfullListsAreCutAndReportedOnceWithTheLoss) {
    LegacyIdentityContext context = makeContext();
    DockSettings s;
    s.sharedTabs = context.legacySet(DockLayout(apps(310)));
    s.finalizeLegacyDocument(context);
    EXPECT_EQ(s.sharedTabs.tabs[0].layout.items.size(), 300U);
    EXPECT_EQ(context.capacity, (std::vector<SettingsReadIssue>{
                                    {"sharedLayout.items", capacity(310, "entries", 300), 10}}));
    EXPECT_NO_THROW(SettingsEncoding::encode(s));

    DockSettings silent;
    silent.sharedTabs = DockSettings::singleSharedTabSet(DockLayout(apps(310)));
    silent.normalizeLegacyArrangement();
    EXPECT_EQ(silent.sharedTabs.tabs[0].layout.items.size(), 300U);
}

TEST(LegacyRepair, OverfullGroupsAreReportedWithTheLossOnTheFirstIssueOnly) {
    LegacyIdentityContext context = makeContext();
    std::vector<DockItem> items{DockItem::separator()};
    // The separator at position 0 puts group 0 at items[1]. Its 70 members exceed the limit of 64
    // for one group; the others hold 60, so a cut there comes from the limit for the whole list.
    for (int g = 0; g < 10; ++g)
        items.push_back(
            DockItem::group("G", apps(g == 0 ? 70 : 60, "/G" + std::to_string(g) + "/")));
    DockItem broken = DockItem::link(*Url::parse("https://example.com"));
    // The factory takes a parsed Url, so the link is spoiled afterwards. It breaks a rule for
    // items and not a capacity limit, and is therefore counted under repairs with a loss of 1.
    broken.url = "not a link";
    items.push_back(broken);
    DockSettings s;
    s.docks = {legacyDock(context, "D", items)};

    s.finalizeLegacyDocument(context);

    // 70 + 9 * 60 = 610 members: group 0 loses 6, the last group 4 more to the list's 600.
    const std::string list = "docks[0].items";
    // The first issue holds the whole loss of 6 + 4 = 10, so the second carries 0 and a sum over
    // the issues does not count members twice. Both texts give the numbers from before the cuts,
    // 70 and 610.
    EXPECT_EQ(context.capacity, (std::vector<SettingsReadIssue>{
                                    {list + ".items[1].members", capacity(70, "members", 64), 10},
                                    {list, capacity(610, "group members", 600), 0}}));
    EXPECT_TRUE(hasIssue(context.repairs,
                         {list,
                          "1 entries outside the app's rules left out, 0 brought into the app's "
                          "rules",
                          1}));
    EXPECT_EQ(s.docks[0].ownTabs.set()->tabs[0].layout.memberCount(), 600U);
    EXPECT_NO_THROW(SettingsEncoding::encode(s));
}

TEST(LegacyRepair, FinalizingRepairsPresetsAndTheirArrangements) {
    LegacyIdentityContext context = makeContext();
    DockSettings s;
    s.sharedTabs = context.legacySet(DockLayout());
    DockSettings content;
    content.sharedTabs = context.legacySet(DockLayout(apps(2)));
    // Cleaned, both IDs are "P", so the second dock goes with its one app. Before that the content
    // holds 2 + 1 + 1 = 4 items, which is the loss reported when a preset with this content is
    // left out.
    content.docks = {legacyDock(context, "P\x01", apps(1)), legacyDock(context, "P", apps(1))};
    const PresetContent stored = PresetContent::capturing(content);
    s.presets = {
        DockPreset{0, "zero", {}, stored, {}}, DockPreset{2, "Work ", {{"B", "A"}}, stored, {}},
        DockPreset{2, "again", {}, stored, {}}, DockPreset{4, "four", {}, emptyContent(), {}}};
    // Gives the position in the file for each entry of s.presets, here as if entries 1 and 4 had
    // not been read. Issue paths use it: s.presets[1], the one kept, is reported as presets[2].
    context.presetSourceIndices = {0, 2, 3, 5};

    s.finalizeLegacyDocument(context);

    ASSERT_EQ(slotsOf(s), (std::vector<std::int64_t>{2}));
    const DockPreset &kept = s.presets[0];
    EXPECT_EQ(kept.name, "Work");
    EXPECT_EQ(kept.displaySets, (Sets{{"A", "B"}}));
    const std::vector<SettingsReadIssue> expected{
        {"presets[0]", "a preset with an invalid or repeated slot (0) is left out", 4},
        {"presets[3]", "a preset with an invalid or repeated slot (2) is left out", 4},
        {"presets[5]", "a preset with an invalid or repeated slot (4) is left out", 0},
        {"presets[2].name", "the preset name was cleaned or made unique", 0},
        {"presets[2].displaySets", "monitor sets were brought into their stored form", 0},
        {"presets[2].content.docks[0].displayUUID",
         "the monitor ID was cleaned of invisible characters or cut to its length", 0},
        {"presets[2].content.docks[1]",
         "a second dock at the same edge of the same monitor is left out with its own list", 1}};
    EXPECT_EQ(context.repairs, expected);
    ASSERT_EQ(kept.content.docks.size(), 1U);
    // The key starts with the preset here and with "current" for the arrangement in use, which
    // keeps their set IDs apart. The key of an own set also contains the ID of its dock.
    EXPECT_EQ(kept.content.sharedTabs.id,
              LegacyIdentityContext::deterministicID(source, "preset:2/shared/set"));
    EXPECT_EQ(kept.content.docks[0].ownTabs.set()->id,
              LegacyIdentityContext::deterministicID(
                  source, "preset:2/own:" + kept.content.docks[0].id.text() + "/set"));
    EXPECT_NO_THROW(SettingsEncoding::encode(s));
}

TEST(LegacyRepair, KnownDisplaysAreLimitedToReferencedOnesBeyond256) {
    DockSettings s;
    for (int n = 0; n < 300; ++n) {
        const std::string key = "K" + std::to_string(n);
        s.knownDisplays[key] = "Name";
        DisplayDeviceIdentity identity;
        identity.pixelWidth = -1;
        s.displayIdentities[key] = identity;
    }
    // 300 entries exceed the limit of 256, so just the referenced ones stay: K7 through this dock
    // and K42 through the display set of the preset.
    s.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "K7"})};
    s.presets = {preset(1, "", {{"K42"}})};
    s.normalizeLegacyKnownDisplays();
    EXPECT_EQ(s.knownDisplays, (TextMap{{"K42", "Name"}, {"K7", "Name"}}));
    ASSERT_EQ(s.displayIdentities.size(), 2U);
    EXPECT_EQ(s.displayIdentities.at("K7").pixelWidth, 0);

    // Up to 256 entries stay, cleaned; identities of unknown displays go.
    DockSettings few;
    few.knownDisplays = {{"A\u200B", "One\n"}, {"B", "Two"}};
    // Identity "A" belongs to a known display only once that key has lost its invisible character,
    // so the keys must be cleaned before identities are matched against them.
    few.displayIdentities = {{"A", DisplayDeviceIdentity()}, {"Z", DisplayDeviceIdentity()}};
    few.normalizeLegacyKnownDisplays();
    EXPECT_EQ(few.knownDisplays, (TextMap{{"A", "One"}, {"B", "Two"}}));
    EXPECT_EQ(few.displayIdentities.size(), 1U);
    EXPECT_TRUE(few.displayIdentities.contains("A"));
}

TEST(LegacyRepair, FinalizingRecordsCleanedKnownDisplays) {
    LegacyIdentityContext context = makeContext();
    DockSettings s;
    s.knownDisplays = {{"A\x01", "Desk"}};
    s.finalizeLegacyDocument(context);
    EXPECT_EQ(context.repairs,
              (std::vector<SettingsReadIssue>{
                  {"knownDisplays", "the known monitors were limited or cleaned", 0}}));
}

// One older document with a fault of every kind the repair handles.
DockSettings damagedLegacyDocument(LegacyIdentityContext &context) {
    std::vector<DockItem> items = apps(305);
    // The audio item inserted in front moves these two to positions 4 and 5. It also brings the
    // list to 306 entries, so the cut to 300 applies as well.
    items[4].id = items[3].id;
    items[6].name = "Name\x01" + std::string(300, 'n');
    DockItem audio{.id = Uuid::random(), .kind = DockItemKind::action};
    audio.action = DockAction(DockActionKind::audioOutput, std::nullopt);
    items.insert(items.begin(), audio);
    DockSettings s;
    s.iconSize = std::numeric_limits<double>::quiet_NaN();
    s.sharedTabs = context.legacySet(DockLayout(items));
    DockConfig first = legacyDock(context, "D\u200B", apps(2));
    DockConfig second = legacyDock(context, "D", apps(2));
    // An overlong monitor ID and a repeated dock ID in one dock. It has a monitor and an edge of
    // its own, so it is not left out as a second dock and both faults must be repaired.
    DockConfig repeated = legacyDock(context, std::string(300, 'd'), apps(1), DockEdge::top);
    repeated.id = first.id;
    s.docks = {first, second, repeated};
    s.knownDisplays = {{"D\u200B", "Desk\n"}, {"D", "Desk"}};
    DisplayDeviceIdentity identity;
    identity.pixelHeight = -3;
    identity.name = "Screen\x1B";
    s.displayIdentities = {{"D", identity}};
    DockSettings content;
    content.sharedTabs = context.legacySet(DockLayout(apps(2)));
    content.docks = {legacyDock(context, "D", apps(1)), legacyDock(context, "D", apps(1))};
    s.presets = {
        DockPreset{3, "a", {{"D", "D"}, {}}, PresetContent::capturing(content), {}},
        DockPreset{
            1, "A\t", {{"D"}}, PresetContent::capturing(content), {DockItem::app("relative")}},
        DockPreset{1, "c", {}, emptyContent(), {}}};
    return s;
}

// The same document as a second read of the same file gives it: equal content, but the tab sets
// made for the older lists carry other random placeholder IDs.
DockSettings readAgain(const DockSettings &read, LegacyIdentityContext &context) {
    // The layout and its item IDs stay; set and tab get new placeholders from the given context.
    // Finalizing must still lead both documents to equal IDs.
    const auto remake = [&](DockTabSet &set) { set = context.legacySet(set.tabs.at(0).layout); };
    const auto remakeArrangement = [&](DockTabSet &shared, std::vector<DockConfig> &docks) {
        remake(shared);
        for (DockConfig &dock : docks) {
            if (DockTabSet *own = dock.ownTabs.set())
                remake(*own);
        }
    };
    DockSettings copy = read;
    remakeArrangement(copy.sharedTabs, copy.docks);
    for (DockPreset &p : copy.presets) {
        DockSettings content;
        p.content.apply(content);
        remakeArrangement(content.sharedTabs, content.docks);
        p.content = PresetContent::capturing(content);
    }
    return copy;
}

TEST(LegacyRepair, RepairedDocumentsAreStorableAndDeterministic) {
    LegacyIdentityContext context = makeContext();
    const DockSettings read = damagedLegacyDocument(context);
    LegacyIdentityContext secondContext = makeContext();
    DockSettings second = readAgain(read, secondContext);
    DockSettings first = read;
    // Shows that the document is refused before the repair, so that the checks after it mean
    // something.
    EXPECT_ANY_THROW(SettingsEncoding::encode(first));

    first.finalizeLegacyDocument(context);
    // The legacy repair settles structure and IDs; normalize then brings plain values such as the
    // NaN icon size into range.
    first.normalize();
    EXPECT_NO_THROW(first.validateTabs());
    EXPECT_NO_THROW(SettingsEncoding::encode(first));

    second.finalizeLegacyDocument(secondContext);
    second.normalize();
    // Comparing the written text covers the IDs too: a random placeholder left in either document
    // would make the two differ.
    EXPECT_EQ(writeDocument(encodeValue(first)), writeDocument(encodeValue(second)));
    EXPECT_EQ(context.repairs, secondContext.repairs);
    EXPECT_EQ(context.capacity, secondContext.capacity);

    // Without a context the older form is repaired as far, with random IDs and no record.
    DockSettings silent = read;
    for (DockPreset &p : silent.presets) {
        // As the reading repairs every arrangement it reads without a context.
        DockSettings content;
        p.content.apply(content);
        content.normalizeLegacyArrangement();
        p.content = PresetContent::capturing(content);
    }
    silent.normalizeLegacyPresets();
    silent.normalizeLegacyKnownDisplays();
    silent.normalizeLegacyArrangement();
    silent.normalize();
    EXPECT_NO_THROW(SettingsEncoding::encode(silent));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
