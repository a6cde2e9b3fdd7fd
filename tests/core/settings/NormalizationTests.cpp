/*
 * Checks that normalising turns damaged settings into values the store accepts and leaves valid
 * ones as they are. normalizeOptions covers numbers, appearance records and option texts,
 * normalizeStoredValues covers display data and tab sets, and normalizePresets covers what presets
 * hold. Tests of a single step call one of these on a small document; later tests run normalize as
 * a whole and let SettingsEncoding::encode judge the result. Texts lose their unclean characters
 * first and are then cut to 200 bytes, which explains expected values such as a short word
 * followed by 194 filler letters.
 */
#include "core/settings/DockSettings.h"

#include "core/settings/SettingsEncoding.h"

#include "tests/core/settings/SettingsTestDocuments.h"
#include "tests/foundation/TextMapPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A dock as older documents hold it: no appearance record, its own fields decide.
DockConfig dockWithoutRecord(std::string display, bool usesOwnIconSize = false,
                             double ownIconSize = DockConfig::defaultIconSize) {
    DockConfig dock({.id = Uuid::random(), .displayUUID = std::move(display)});
    // The record goes before the values are set, so they stand in the dock's own fields alone.
    // normalizeOptions then has to build a record from them, which the tests below check.
    dock.appearanceOverrides.reset();
    dock.setUsesOwnIconSize(usesOwnIconSize);
    dock.setIconSize(ownIconSize);
    return dock;
}

TEST(Normalization, OptionsAreClampedIntoTheirRanges) {
    using Field = double DockSettings::*;
    // NaN and infinities fall to the lower bound and not to the nearest one: edgeMargin at +inf
    // gives 0, while a finite 41 is cut to 40. The lower bound of magnifiedSize also depends on
    // the icon size; with default settings NaN gives 52.
    const struct {
        const char *name;
        Field field;
        double input;
        double expected;
    } cases[] = {
        {"iconSize NaN", &DockSettings::iconSize, nan, 24},
        {"iconSize high", &DockSettings::iconSize, 200, 128},
        {"iconSize in range", &DockSettings::iconSize, 30.5, 30.5},
        {"iconSize -inf", &DockSettings::iconSize, -inf, 24},
        {"magnifiedSize NaN", &DockSettings::magnifiedSize, nan, 52},
        {"magnifiedSize high", &DockSettings::magnifiedSize, 1000, 256},
        {"spacing low", &DockSettings::spacing, 0, 0.02},
        {"spacing inf", &DockSettings::spacing, inf, 0.02},
        {"spacing high", &DockSettings::spacing, 1, 0.4},
        {"edgeMargin negative", &DockSettings::edgeMargin, -3, 0},
        {"edgeMargin NaN", &DockSettings::edgeMargin, nan, 0},
        {"edgeMargin +inf", &DockSettings::edgeMargin, inf, 0},
        {"edgeMargin high", &DockSettings::edgeMargin, 41, 40},
        {"roundness negative zero", &DockSettings::roundness, -0.0, 0},
        {"roundness high", &DockSettings::roundness, 0.6, 0.5},
        {"backgroundOpacity 0", &DockSettings::backgroundOpacity, 0, 0.2},
        {"backgroundOpacity NaN", &DockSettings::backgroundOpacity, nan, 0.2},
        {"backgroundOpacity high", &DockSettings::backgroundOpacity, 3, 1},
        {"autohideDelay negative", &DockSettings::autohideDelay, -1, 0},
        {"autohideDelay high", &DockSettings::autohideDelay, 5, 2},
        {"autohideHideDelay NaN", &DockSettings::autohideHideDelay, nan, 0},
        {"autohideHideDelay high", &DockSettings::autohideHideDelay, 2.5, 2},
        {"windowPreviewDelay high", &DockSettings::windowPreviewDelay, 9, 2},
        {"windowPreviewDelay in range", &DockSettings::windowPreviewDelay, 1.25, 1.25},
        {"windowPreviewSize low", &DockSettings::windowPreviewSize, 10, 140},
        {"windowPreviewSize high", &DockSettings::windowPreviewSize, 1000, 360},
        {"stackIconSize NaN", &DockSettings::stackIconSize, nan, 32},
        {"stackIconSize high", &DockSettings::stackIconSize, 129, 128},
    };
    for (const auto &c : cases) {
        DockSettings s;
        s.*c.field = c.input;
        s.normalizeOptions();
        EXPECT_EQ(s.*c.field, c.expected) << c.name;
        // EXPECT_EQ treats -0.0 and 0 as equal, so the sign bit is checked separately to catch a
        // negative zero that was kept.
        EXPECT_FALSE(std::signbit(s.*c.field)) << c.name;
    }
}

TEST(Normalization, MagnifiedSizeNeverFallsBelowTheIconSizeOrTheLegacyFloor) {
    DockSettings alone;
    alone.iconSize = 100;
    alone.magnifiedSize = 60;
    alone.normalizeOptions();
    EXPECT_EQ(alone.magnifiedSize, 100);

    DockSettings s;
    s.iconSize = 52;
    s.magnifiedSize = 80;
    // Without a record, the dock's own size of 120 counts towards the lower bound of the global
    // magnified size. The result is the largest of 80, 52 and 120. The same pass then stores 120
    // in the dock's new record.
    s.docks = {dockWithoutRecord("D", true, 120)};
    s.normalizeOptions();
    EXPECT_EQ(s.magnifiedSize, 120);
    ASSERT_TRUE(s.docks[0].appearanceOverrides);
    EXPECT_EQ(s.docks[0].appearanceOverrides->iconSize, 120);

    // Every dock has a record now, so the floor no longer applies and nothing moves.
    s.magnifiedSize = 100;
    s.normalizeOptions();
    EXPECT_EQ(s.magnifiedSize, 100);

    // A dock with a record does not raise the floor, even with a larger own size.
    DockSettings recorded;
    recorded.magnifiedSize = 80;
    recorded.docks = {DockConfig(
        {.id = Uuid::random(), .displayUUID = "D", .usesOwnIconSize = true, .iconSize = 120})};
    recorded.normalizeOptions();
    EXPECT_EQ(recorded.magnifiedSize, 80);
}

TEST(Normalization, DocksWithoutRecordGetOneFromTheirOwnValues) {
    DockSettings s;
    s.iconSize = 60;
    s.magnification = true;
    DockConfig plain = dockWithoutRecord("A");
    DockConfig ownSize = dockWithoutRecord("B", true, 300); // clamped to 128 first
    DockConfig inZone = dockWithoutRecord("C");
    // A dock in a zone without a record is shown unmagnified even when the global option is on.
    // Its new record must say false, or normalising would change how the dock looks.
    inZone.zone = DockZone(Rect{{0.1, 0.1}, {0.5, 0.5}});
    DockConfig ownMagnification = dockWithoutRecord("D");
    ownMagnification.setMagnification(true);
    DockConfig recorded({.id = Uuid::random(), .displayUUID = "E"});
    recorded.appearanceOverrides = DockAppearanceOverrides();
    // Values inside a record are clamped as well, here 500 to 128 and the margin of -2 to 0. The
    // dock's own size of 10 is clamped separately to 24.
    recorded.appearanceOverrides->iconSize = 500;
    recorded.appearanceOverrides->edgeMargin = -2;
    recorded.setIconSizeUnmirrored(10);
    s.docks = {plain, ownSize, inZone, ownMagnification, recorded};

    s.normalizeOptions();

    // A record without values means that the dock follows the global settings. A dock gets it when
    // it has no value of its own that differs from them.
    DockAppearanceOverrides none;
    DockAppearanceOverrides ownSizeRecord;
    ownSizeRecord.iconSize = 128;
    DockAppearanceOverrides unmagnified;
    unmagnified.magnification = false;
    DockAppearanceOverrides rangeOnly;
    rangeOnly.iconSize = 128;
    rangeOnly.edgeMargin = 0;
    EXPECT_EQ(s.docks[0].appearanceOverrides, none);
    EXPECT_EQ(s.docks[1].appearanceOverrides, ownSizeRecord);
    EXPECT_EQ(s.docks[1].iconSize(), 128);
    EXPECT_EQ(s.docks[2].appearanceOverrides, unmagnified);
    EXPECT_EQ(s.docks[3].appearanceOverrides, none); // its own true equals the global true
    EXPECT_EQ(s.docks[4].appearanceOverrides, rangeOnly);
    // The own size is clamped without being passed on to the record.
    EXPECT_EQ(s.docks[4].iconSize(), 24);
}

TEST(Normalization, SystemDockOptionsAndDisplayTexts) {
    DockSettings s;
    // The top edge is not accepted for the system dock and is cleared, while left is kept further
    // down.
    s.systemDockEdgeChoice = DockEdge::top;
    s.pinSystemDockDisplayUUID = "\x01\x02\u200B";
    // The same text ends differently in the two fields. With nothing left after cleaning, the
    // pinned display becomes absent, but the window placement display stays present as an empty
    // string.
    s.windowPlacementDisplayUUID = "\x01\x02\u200B";
    s.normalizeOptions();
    EXPECT_EQ(s.systemDockEdgeChoice, std::nullopt);
    EXPECT_EQ(s.pinSystemDockDisplayUUID, std::nullopt);
    EXPECT_EQ(s.windowPlacementDisplayUUID, std::string());

    s.systemDockEdgeChoice = DockEdge::left;
    // The tab character is removed before the cut. "AB" and 198 of the letters then fill the 200
    // bytes; cutting first would leave only 199.
    s.pinSystemDockDisplayUUID = "A\tB" + std::string(300, 'x');
    s.normalizeOptions();
    EXPECT_EQ(s.systemDockEdgeChoice, DockEdge::left);
    EXPECT_EQ(s.pinSystemDockDisplayUUID, "AB" + std::string(198, 'x'));
}

TEST(Normalization, DisabledBadgeIdentifiersAreValidUniqueSortedAndAtMost300) {
    DockSettings s;
    // IDs are added from 349 down, so sorting has to come before the cut: keeping the first 300 as
    // added would lose 000 to 049. Three digits with leading zeros make text order equal number
    // order, hence 000 to 299 remain.
    for (int n = 349; n >= 0; --n) {
        char id[16];
        std::snprintf(id, sizeof id, "com.app%03d", n);
        s.disabledBadgeBundleIDs.push_back(id);
    }
    // One repeat, one ID with a space and one empty ID, none of which may take a place among the
    // 300.
    s.disabledBadgeBundleIDs.push_back("com.app000");
    s.disabledBadgeBundleIDs.push_back("com.with space");
    s.disabledBadgeBundleIDs.push_back("");
    s.normalizeOptions();
    ASSERT_EQ(s.disabledBadgeBundleIDs.size(), 300U);
    EXPECT_EQ(s.disabledBadgeBundleIDs.front(), "com.app000");
    EXPECT_EQ(s.disabledBadgeBundleIDs.back(), "com.app299");
    EXPECT_TRUE(std::is_sorted(s.disabledBadgeBundleIDs.begin(), s.disabledBadgeBundleIDs.end()));
    EXPECT_EQ(std::adjacent_find(s.disabledBadgeBundleIDs.begin(), s.disabledBadgeBundleIDs.end()),
              s.disabledBadgeBundleIDs.end());
}

TEST(Normalization, KnownDisplaysAreCleanedAndTheFirstKeyInOrderWins) {
    DockSettings s;
    // "A" sorts before "A\u200B", so its value is the one kept.
    s.knownDisplays = {{"A\u200B", "Second"}, {"A", "First"}, {"B", "Line\nbreak"}};
    s.normalizeStoredValues();
    EXPECT_EQ(s.knownDisplays, (TextMap{{"A", "First"}, {"B", "Linebreak"}}));

    DockSettings clean;
    // An empty display name is valid, so this map is already within the rules and has to come back
    // unchanged.
    clean.knownDisplays = {{"A", "One"}, {"B", ""}};
    const auto before = clean.knownDisplays;
    clean.normalizeStoredValues();
    EXPECT_EQ(clean.knownDisplays, before);
}

// Within the rules exactly when normalising leaves them as they are: a name at or past the
// byte limit, in ASCII or beyond it, and one unclean character anywhere.
TEST(Normalization, KnownDisplaysAreWithinTheRulesWhenNormalisingKeepsThem) {
    // The limit counts bytes, not characters. The accented letter takes two in UTF-8, so 198
    // letters and that one make 200 and pass, while 199 and that one make 201 and fail.
    const std::string ascii200(200, 'x');
    const struct {
        std::string name;
        bool within;
    } cases[] = {
        {"", true},
        {"Caf\u00e9 \u4e2d \U0001F600", true},
        {ascii200, true},
        {ascii200 + "x", false},
        {std::string(198, 'x') + "\u00e9", true},
        {std::string(199, 'x') + "\u00e9", false},
        {"tab\there", false},
        {"del\x7f", false},
        {"soft\u00adhyphen", false},
        {std::string(20, 'x') + "\x1f" + std::string(20, 'x'), false},
        {"bad\xff", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Keys and names follow the same rules, so each text is tried in both places beside an
        // entry that is valid.
        for (const bool asKey : {false, true}) {
            DockSettings s;
            s.knownDisplays = {{"A", "First"}};
            s.knownDisplays.emplace(asKey ? c.name : "K", asKey ? "Name" : c.name);
            EXPECT_EQ(s.knownDisplaysWithinRules(), c.within) << asKey;
            // Ties the check to the repair: knownDisplaysWithinRules must say true exactly when
            // normalising changes nothing. If one of the two gets a new rule without the other,
            // this comparison fails.
            const auto before = s.knownDisplays;
            s.normalizeStoredValues();
            EXPECT_EQ(s.knownDisplays == before, c.within) << asKey;
            EXPECT_TRUE(s.knownDisplaysWithinRules()) << asKey;
        }
    }
}

TEST(Normalization, DisplayIdentitiesAreCleanedWithoutNegativeSizes) {
    DockSettings s;
    DisplayDeviceIdentity damaged;
    damaged.vendor = 7;
    // "Studio" without the control character has 6 bytes, so 194 of the 250 filler letters fit
    // into the limit of 200.
    damaged.name = "Studio\x07" + std::string(250, 'n');
    damaged.pixelWidth = -5120;
    damaged.pixelHeight = -1;
    DisplayDeviceIdentity other;
    other.name = "Other";
    other.pixelWidth = 1920;
    other.pixelHeight = 1080;
    // The two keys end in different separator characters and both clean to "D". The first key in
    // order wins, so the damaged identity is kept and repaired, with vendor 7, and the valid one
    // is dropped.
    s.displayIdentities = {{"D\u2028", damaged}, {"D\u2029", other}};
    s.normalizeStoredValues();
    ASSERT_EQ(s.displayIdentities.size(), 1U);
    const DisplayDeviceIdentity &kept = s.displayIdentities.at("D");
    EXPECT_EQ(kept.vendor, 7U);
    EXPECT_EQ(kept.name, "Studio" + std::string(194, 'n'));
    EXPECT_EQ(kept.pixelWidth, 0);
    EXPECT_EQ(kept.pixelHeight, 0);
}

TEST(Normalization, TabSetsKeepTheirIdentityAndCleanTheirValues) {
    DockItem named = DockItem::app("/Applications/Mail.app", "com.example\tmail", "Ma\x1Bil");
    DockAction audio(DockActionKind::audioOutput, "speaker\x01" + std::string(250, 's'));
    DockItem action{.id = Uuid::random(), .kind = DockItemKind::action};
    // The same device text is used in a step of a sequence and directly in a tile. Cleaning has to
    // reach both, or the nested one would keep its control character and its length.
    action.action = DockAction(DockActionKind::sequence, std::nullopt,
                               std::vector<DockActionStep>{{audio, 0.5}});
    DockItem single{.id = Uuid::random(), .kind = DockItemKind::action};
    single.action = audio;
    DockTab first = tab("Tab\u00AD one", {named, action, single});
    first.color = TabColor::mint;
    first.runningApps = RunningAppsChoice::off;
    // Cleaning does not count as a change of the contents, so the revision has to come back as 9
    // although texts change.
    first.contentRevision = 9;
    DockTabSet set = tabSet({first, tab(std::string(250, 't'))});
    // The second tab is made primary so that a fall back to the first tab would be noticed.
    set.primaryTabID = set.tabs[1].id;

    const DockTabSet clean = set.withCleanValues();

    EXPECT_EQ(clean.id, set.id);
    EXPECT_EQ(clean.primaryTabID, set.primaryTabID);
    ASSERT_EQ(clean.tabs.size(), 2U);
    const DockTab &cleanFirst = clean.tabs[0];
    EXPECT_EQ(cleanFirst.id, first.id);
    EXPECT_EQ(cleanFirst.name, "Tab one");
    EXPECT_EQ(cleanFirst.color, TabColor::mint);
    EXPECT_EQ(cleanFirst.runningApps, RunningAppsChoice::off);
    EXPECT_EQ(cleanFirst.contentRevision, 9U);
    EXPECT_EQ(clean.tabs[1].name, std::string(200, 't'));
    ASSERT_EQ(cleanFirst.layout.items.size(), 3U);
    EXPECT_EQ(cleanFirst.layout.items[0], named.withCleanValues(false));
    EXPECT_EQ(cleanFirst.layout.items[0].name, "Mail");
    const std::string device = "speaker" + std::string(193, 's');
    EXPECT_EQ(cleanFirst.layout.items[1].action->sequenceSteps().at(0).action.deviceUID, device);
    EXPECT_EQ(cleanFirst.layout.items[2].action->deviceUID, device);
}

TEST(Normalization, StoredValuesOfDocksAndSharedSetAreCleaned) {
    DockSettings s;
    DockConfig own = dockWithOwnTabs("Display\u200E", tabSet({tab("Own\n")}));
    // This dock has no tab set of its own, and cleaning must not create one for it. Its ID of 260
    // letters is cut to 200.
    DockConfig shared({.id = Uuid::random(), .displayUUID = std::string(260, 'd')});
    s.docks = {own, shared};
    s.sharedTabs = tabSet({tab("Shared\r")});
    s.normalizeStoredValues();
    EXPECT_EQ(s.docks[0].displayUUID, "Display");
    EXPECT_EQ(s.docks[0].ownTabs.set()->tabs[0].name, "Own");
    EXPECT_EQ(s.docks[0].ownTabs.set()->id, own.ownTabs.set()->id);
    EXPECT_EQ(s.docks[1].displayUUID, std::string(200, 'd'));
    EXPECT_FALSE(s.docks[1].ownTabs.isInitialized());
    EXPECT_EQ(s.sharedTabs.tabs[0].name, "Shared");
}

TEST(Normalization, NormalizeDropsOnlyUnreferencedIconAssets) {
    DockSettings s;
    DockItem current = DockItem::app("/Applications/A.app");
    current.iconAssetID = "current";
    DockItem inPreset = DockItem::app("/Applications/B.app");
    inPreset.iconAssetID = "preset";
    s.sharedTabs = tabSet({tab("T", {current})});
    DockSettings presetSource;
    presetSource.sharedTabs = tabSet({tab("P", {inPreset})});
    // This asset is used by a preset and not by the current arrangement. Presets count as
    // references too; dropping it would leave the preset without its icon.
    s.presets = {DockPreset{1, "P", {}, PresetContent::capturing(presetSource), {}}};
    s.appIconAssets = {{"current", "AAAA"}, {"preset", "BBBB"}, {"orphan", "CCCC"}};
    s.normalize();
    EXPECT_EQ(s.appIconAssets,
              (std::map<std::string, std::string>{{"current", "AAAA"}, {"preset", "BBBB"}}));
}

TEST(Normalization, PresetsGetNormalisedContentAndTargetsOnly) {
    DockSettings source;
    source.iconSize = nan;
    source.spacing = 9;
    source.docks = {dockWithoutRecord("Display\u200B", true, 70)};
    source.sharedTabs = tabSet({tab("Shared\t")});
    PresetContent content = PresetContent::capturing(source);
    // The first target has no absolute path and is dropped. The other two name the same app, so
    // one of them stays, with the control character gone from its name.
    const std::vector<DockItem> targets = {
        DockItem::app("relative/App.app"),
        DockItem::app("/Applications/Mail.app", std::nullopt, "Mail\x01"),
        DockItem::app("/Applications/Mail.app")};

    DockSettings s;
    // Slot, name and display sets are damaged on purpose and must stay: a repeated slot 2, a
    // control character and an unsorted set. normalizePresets changes only content and targets.
    s.presets = {DockPreset{2, "Same\x01", {{"B", "A"}}, content, targets},
                 DockPreset{2, "Second", {}, content, {}}};
    s.normalizePresets();

    ASSERT_EQ(s.presets.size(), 2U);
    for (const DockPreset &preset : s.presets) {
        EXPECT_EQ(preset.slot, 2);
        EXPECT_EQ(preset.content, content.normalized());
        // Normalising content that is already normalised must give the same content, so repeated
        // saves do not shift values.
        EXPECT_EQ(preset.content.normalized(), preset.content);
        EXPECT_EQ(preset.content.iconSize, 24);
        EXPECT_EQ(preset.content.spacing, 0.4);
        EXPECT_EQ(preset.content.docks.at(0).displayUUID, "Display");
        ASSERT_TRUE(preset.content.docks[0].appearanceOverrides);
        EXPECT_EQ(preset.content.docks[0].appearanceOverrides->iconSize, 70);
        EXPECT_EQ(preset.content.sharedTabs.tabs.at(0).name, "Shared");
    }
    EXPECT_EQ(s.presets[0].name, "Same\x01");
    EXPECT_EQ(s.presets[0].displaySets, (std::vector<std::vector<std::string>>{{"B", "A"}}));
    EXPECT_EQ(s.presets[1].name, "Second");
    ASSERT_EQ(s.presets[0].openOnLoad.size(), 1U);
    EXPECT_EQ(s.presets[0].openOnLoad[0].name, "Mail");
}

DockItem actionTile(DockAction action) {
    DockItem item{.id = Uuid::random(), .kind = DockItemKind::action};
    item.action = std::move(action);
    return item;
}

DockItem weatherTile(std::string place) {
    DockItem item = DockItem::widgetItem(DockWidget::weather);
    item.weatherLocation = DockWeatherLocation{std::move(place), 48.1, 11.6};
    return item;
}

// Mixes control characters with the printable text "[31m", so the cases also cover control
// characters that are not next to each other.
const std::string controls = "\x01\x1B[31m\n";
const std::string overlong(260, 'x');

// A document the store accepts, so that each damage below is the only fault.
DockSettings storableDocument() {
    DockSettings s;
    s.docks = {dockWithOwnTabs("D1", tabSet({tab("Own")}))};
    // After normalize the dock has an appearance record as well as its own tab set. The damages
    // below rely on this when they reach into docks[0] without checking that either is there.
    s.normalize();
    return s;
}

// Where the same damage is done to the current arrangement and to a preset's content.
using Damage = std::function<void(DockSettings &)>;

TEST(Normalization, DamagedValuesOfEveryKindBecomeStorable) {
    const struct {
        const char *name;
        Damage damage;
    } cases[] = {
        {"icon size NaN", [](DockSettings &s) { s.iconSize = nan; }},
        {"magnified size infinite", [](DockSettings &s) { s.magnifiedSize = inf; }},
        {"spacing NaN", [](DockSettings &s) { s.spacing = nan; }},
        {"edge margin NaN", [](DockSettings &s) { s.edgeMargin = nan; }},
        {"opacity NaN", [](DockSettings &s) { s.backgroundOpacity = nan; }},
        {"roundness -inf", [](DockSettings &s) { s.roundness = -inf; }},
        {"autohide delay NaN", [](DockSettings &s) { s.autohideDelay = nan; }},
        {"hide delay NaN", [](DockSettings &s) { s.autohideHideDelay = nan; }},
        {"preview delay NaN", [](DockSettings &s) { s.windowPreviewDelay = nan; }},
        {"preview size NaN", [](DockSettings &s) { s.windowPreviewSize = nan; }},
        {"stack icon size NaN", [](DockSettings &s) { s.stackIconSize = nan; }},
        {"dock icon size NaN", [](DockSettings &s) { s.docks[0].setIconSizeUnmirrored(nan); }},
        {"dock override NaN",
         [](DockSettings &s) { s.docks[0].appearanceOverrides->spacing = nan; }},
        {"dock display UUID with controls",
         [](DockSettings &s) { s.docks[0].displayUUID = "D1" + controls; }},
        {"dock display UUID overlong", [](DockSettings &s) { s.docks[0].displayUUID = overlong; }},
        {"shared tab name", [](DockSettings &s) { s.sharedTabs.tabs[0].name = controls; }},
        {"own tab name overlong",
         [](DockSettings &s) { s.docks[0].ownTabs.set()->tabs[0].name = overlong; }},
        {"item name",
         [](DockSettings &s) {
             s.sharedTabs.tabs[0].layout.items.push_back(
                 DockItem::app("/Applications/A.app", std::nullopt, "A" + controls + overlong));
         }},
        {"bundle ID with controls",
         [](DockSettings &s) {
             s.sharedTabs.tabs[0].layout.items.push_back(
                 DockItem::app("/Applications/A.app", "com.example" + controls));
         }},
        {"bundle ID overlong",
         [](DockSettings &s) {
             s.sharedTabs.tabs[0].layout.items.push_back(
                 DockItem::app("/Applications/A.app", overlong));
         }},
        {"oversized bookmark",
         [](DockSettings &s) {
             DockItem item = DockItem::app("/Applications/A.app");
             // One byte more than an item may hold, the smallest size that breaks the limit. The
             // item's path and the rest of it are valid.
             item.bookmark = Bytes(DockItem::maxBookmarkSize + 1, 7);
             s.sharedTabs.tabs[0].layout.items.push_back(item);
         }},
        {"weather place of controls only",
         [](DockSettings &s) {
             s.sharedTabs.tabs[0].layout.items.push_back(weatherTile(controls));
         }},
        {"group symbol and member name",
         [](DockSettings &s) {
             DockItem group = DockItem::group(
                 "Tools", {DockItem::app("/Applications/B.app", std::nullopt, controls + "B")});
             group.symbol = "Star-Fill";
             s.sharedTabs.tabs[0].layout.items.push_back(group);
         }},
        {"audio device with controls",
         [](DockSettings &s) {
             s.sharedTabs.tabs[0].layout.items.push_back(
                 actionTile(DockAction(DockActionKind::audioOutput, "spk" + controls)));
         }},
        {"audio device of a step overlong",
         [](DockSettings &s) {
             // The overlong device sits in a step of a sequence, so cleaning the action of the
             // tile alone would not repair it.
             s.sharedTabs.tabs[0].layout.items.push_back(actionTile(DockAction(
                 DockActionKind::sequence, std::nullopt,
                 std::vector<DockActionStep>{{DockAction(DockActionKind::audioInput, overlong)}})));
         }},
        {"known display key and name",
         [](DockSettings &s) {
             s.knownDisplays = {{"K" + controls, "Name" + controls}, {overlong, overlong}};
         }},
        {"display identity",
         [](DockSettings &s) {
             DisplayDeviceIdentity identity;
             identity.name = controls + overlong;
             identity.pixelWidth = -1;
             identity.pixelHeight = -2;
             s.displayIdentities = {{"K" + controls, identity}, {overlong, identity}};
         }},
        {"preset content",
         [](DockSettings &s) {
             // The faults sit inside a preset while the document around it stays storable, so
             // normalize has to go into the content of presets too.
             DockSettings content = storableDocument();
             content.iconSize = nan;
             content.docks[0].displayUUID = controls;
             content.sharedTabs.tabs[0].name = overlong;
             content.sharedTabs.tabs[0].layout.items.push_back(
                 actionTile(DockAction(DockActionKind::audioOutput, controls + "spk")));
             s.presets = {
                 DockPreset{2, "Work", {{"A", "B"}}, PresetContent::capturing(content), {}}};
         }},
        {"preset targets",
         [](DockSettings &s) {
             std::vector<DockItem> targets{DockItem::app("relative/A.app"),
                                           DockItem::app("/Applications/A.app", controls)};
             for (int n = 0; n < 14; ++n)
                 targets.push_back(DockItem::app("/Applications/T" + std::to_string(n) + ".app"));
             s.presets = {
                 DockPreset{1, "", {}, PresetContent::capturing(storableDocument()), targets}};
         }},
        {"unreferenced icon asset with a bad ID",
         [](DockSettings &s) { s.appIconAssets[overlong] = "AAAA"; }},
    };

    // If the undamaged document were refused, the refusals below would say nothing about the
    // damage, so the test stops here in that case.
    ASSERT_NO_THROW(SettingsEncoding::encode(storableDocument()));
    // Collects the damage of every case in one document, without normalising in between. A case
    // must therefore leave docks[0] with its record and own tabs, and sharedTabs with its first
    // tab, because other cases reach into them.
    DockSettings everything = storableDocument();
    for (const auto &c : cases) {
        DockSettings s = storableDocument();
        c.damage(s);
        c.damage(everything);
        // The damage is real: validation or the store refuses the document as it is.
        EXPECT_ANY_THROW({
            s.validateTabs();
            SettingsEncoding::encode(s);
        }) << c.name;
        s.normalize();
        EXPECT_NO_THROW(SettingsEncoding::encode(s)) << c.name;
    }
    // Faults that can be repaired one at a time must also be repaired in a single pass when they
    // occur together.
    everything.normalize();
    EXPECT_NO_THROW(everything.validateTabs());
    EXPECT_NO_THROW(SettingsEncoding::encode(everything));
}

TEST(Normalization, NormalisingTwiceChangesNothingMore) {
    DockSettings s = everythingSet();
    s.iconSize = nan;
    // The first pass clamps 200 to 128 and builds a record from it; the second must leave that
    // record alone. The icon size has to be a number by then too, since NaN is unequal even to its
    // own copy.
    s.docks.push_back(dockWithoutRecord("B\x01", true, 200));
    s.knownDisplays["K\u200B"] = "Name\n";
    s.normalize();
    DockSettings again = s;
    again.normalize();
    EXPECT_EQ(again, s);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
