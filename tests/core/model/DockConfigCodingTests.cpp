/*
 * Pins the stored form of a dock: which members are written, how older records are turned into the
 * current form, and which faults fail the dock or are passed over. Most tests edit a small valid
 * JSON object, read it and compare the result with a dock built in memory or with a read of the
 * unedited object. Writing goes through text and may take global defaults, which project the
 * appearance overrides into plain fields that older readers understand. Reading may take a ledger,
 * which collects issues, and an identity context, which derives stable IDs for records stored
 * without them.
 */
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/DockConfig.h"
#include "core/model/LegacyIdentityContext.h"

#include <gtest/gtest.h>

#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Fixed IDs make two reads comparable: a dock stored without an ID and read without a context gets
// a new one each time.
const char *const dockID = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
const char *const tabID = "3F2504E0-4F89-41D3-9A0C-0305E82C3302";
const char *const setID = "3F2504E0-4F89-41D3-9A0C-0305E82C3303";

using Defaults = DockConfig::LegacyDefaults;

// Without defaults the plain icon fields are written as the dock holds them. With defaults they
// show the values that the overrides lead to, and the dock's own values are kept apart if they
// differ.
nlohmann::json write(const DockConfig &dock, std::optional<Defaults> defaults = std::nullopt) {
    Encoder encoder;
    dock.encode(encoder, defaults);
    // Through text, as a document would be.
    return parseDocument(writeDocument(encoder.take()));
}

// The default context has neither a ledger nor an identity context, so issues are not collected
// and missing IDs are made up at random.
DockConfig read(const nlohmann::json &json, DecodeContext context = {}) {
    return decodeValue<DockConfig>(json, context);
}

// A dock inside a list, so that paths read as they do in a document.
DockConfig readAsSecondDock(const nlohmann::json &dock, DecodeContext context = {}) {
    // The empty first entry is never decoded; it only moves the dock to index 1, so that the
    // expected paths begin with "docks[1]".
    const nlohmann::json document{{"docks", {nlohmann::json::object(), dock}}};
    return Decoder(document, context)["docks"][1].as<DockConfig>();
}

// A dock with every field set to a value its stored form keeps.
DockConfig richDock() {
    // The ID is random, so two calls give docks that are not equal. A test has to compare a dock
    // with its own copy or its own round trip, not with a second richDock().
    DockConfig dock({.id = Uuid::random(),
                     .displayUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230",
                     .edge = DockEdge::left,
                     .alignment = DockAlignment::end,
                     .enabled = false,
                     .usesOwnItems = true,
                     .items = DockLayout({DockItem::trash(), DockItem::separator()}),
                     .usesOwnIconSize = true,
                     .iconSize = 72.5,
                     .fullScreenBehavior = FullScreenBehavior::makeRoom,
                     .autohide = false,
                     .mirrorsSystemDock = true,
                     .runningAppMonitorScope = RunningAppMonitorScope::dockDisplay,
                     .runningAppsOnCurrentDesktops = true,
                     .zone = DockZone(Rect{{0.1, 0.2}, {0.3, 0.4}}),
                     .magnification = false});
    // Passing items to the constructor gives the dock an initialized tab set with a first tab,
    // which the unchecked accesses here rely on. The selection below takes its ID from that same
    // tab.
    dock.ownTabs.set()->tabs[0].color = TabColor::mint;
    dock.selectedOwnTabID = dock.ownTabs.set()->tabs[0].id;
    dock.selectedSharedTabID = Uuid::random();
    dock.tabStripVisibility = TabStripVisibility::onDemand;
    dock.tabSwitcher = TabSwitcherPlacement::off;
    dock.appearanceOverrides->spacing = 0.3;
    dock.appearanceOverrides->backgroundTint = DockBackgroundTint::teal;
    dock.floating = DockFloat(0.25, 0.75);
    // The values must be ones the stored form keeps, or the equality after a round trip fails: a
    // row count of 1 is left out when written, and 12 is the most columns that are kept.
    dock.rows = 3;
    dock.columns = 12;
    dock.captions = true;
    dock.viewMode = DockViewMode::windows;
    dock.windowGrouping = WindowViewGrouping::app;
    dock.actionPad = true;
    return dock;
}

DockConfig bareDock() {
    DockConfig dock({.id = Uuid::random(), .displayUUID = "D"});
    // The constructor creates an overrides record, so a dock without one has to drop it
    // explicitly.
    dock.appearanceOverrides.reset();
    return dock;
}

TEST(DockConfigCoding, AWrittenDockReadsBackEqual) {
    DockConfig differentOverrides = richDock();
    differentOverrides.appearanceOverrides->iconSize = 40;
    differentOverrides.appearanceOverrides->magnification = true;
    DockConfig followsGlobalSize = richDock();
    // The plain fields and the overrides are separate state. This dock has no magnification of its
    // own while its overrides say false, so a round trip that mixed up the two would show.
    followsGlobalSize.setUsesOwnIconSize(false);
    followsGlobalSize.zone.reset();
    followsGlobalSize.setMagnification(std::nullopt);
    followsGlobalSize.appearanceOverrides->magnification = false;

    // The three cases are no projection, defaults that differ from the rich dock's plain values,
    // and defaults equal to its 72.5 and false. The dock read back must be the same in each case,
    // because defaults change what older readers see and not what the dock holds.
    const std::optional<Defaults> defaultsCases[] = {std::nullopt, Defaults{52, true},
                                                     Defaults{72.5, false}};
    for (const DockConfig &dock : {richDock(), bareDock(), differentOverrides, followsGlobalSize}) {
        for (const auto &defaults : defaultsCases) {
            const nlohmann::json json = write(dock, defaults);
            EXPECT_EQ(read(json), dock) << json.dump();
            // The JSON is compared as well, since a dock that reads back equal could still be
            // written differently the second time.
            EXPECT_EQ(write(read(json), defaults), json) << "writing again gives the same object";
        }
    }

    // The projection of a document's dock writes the dock with the document's values.
    const DockConfig dock = differentOverrides;
    EXPECT_EQ(encodeValue(LegacyAppearanceProjection{dock, 52, true}),
              write(dock, Defaults{52, true}));
    EXPECT_EQ(encodeValue(dock), write(dock));
}

TEST(DockConfigCoding, AMinimalObjectTakesTheDefaults) {
    const DockConfig dock = read({{"displayUUID", "D"}});
    // The ID was made up during the read, so the expected dock has to borrow it. The constructor's
    // overrides record is removed because a read without that member leaves it absent.
    DockConfig expected({.id = dock.id, .displayUUID = "D"});
    expected.appearanceOverrides.reset();
    EXPECT_EQ(dock, expected);
    EXPECT_EQ(dock.iconSize(), 52.0);
    EXPECT_NE(read({{"displayUUID", "D"}}).id, dock.id) << "a fresh ID without a context";

    const nlohmann::json older{{"displayUUID", "D"}};
    // Two separate contexts for the same file stand for two runs of the program. Equal IDs then
    // show that the result depends on the file and the position in it, not on state kept by one
    // context.
    LegacyIdentityContext first(Url::fileURL("/tmp/settings.json"), "Tab");
    LegacyIdentityContext again(Url::fileURL("/tmp/settings.json"), "Tab");
    const Uuid id = readAsSecondDock(older, {nullptr, &first}).id;
    EXPECT_EQ(readAsSecondDock(older, {nullptr, &again}).id, id);
    // The ID is derived from the path of the dock, "docks[1]", while the context records the
    // member it supplied, "docks[1].id".
    EXPECT_EQ(id, LegacyIdentityContext::deterministicID(Url::fileURL("/tmp/settings.json"),
                                                         "decode:docks[1]"));
    ASSERT_EQ(first.supplied.size(), 1u);
    EXPECT_EQ(first.supplied[0].path, "docks[1].id");
}

TEST(DockConfigCoding, ADockWithATabSetNeedsItsIDAndNoLegacyList) {
    const nlohmann::json ownTabs{{"state", "uninitialized"}};
    // Presence is judged differently for the two members. A null ID counts as missing and is
    // refused, but a null "items" still counts as a stored legacy list and is refused too. Even an
    // uninitialized tab set is enough to bring these rules into force.
    const struct {
        nlohmann::json dock;
        const char *description;
    } cases[] = {
        {{{"displayUUID", "D"}, {"ownTabs", ownTabs}},
         "docks[1].id: a dock with a tab set needs its ID"},
        {{{"displayUUID", "D"}, {"ownTabs", ownTabs}, {"id", nullptr}},
         "docks[1].id: a dock with a tab set needs its ID"},
        {{{"displayUUID", "D"},
          {"ownTabs", ownTabs},
          {"id", dockID},
          {"items", nlohmann::json::object()}},
         "docks[1].items: a legacy list is stored next to the dock's tab set"},
        {{{"displayUUID", "D"}, {"ownTabs", ownTabs}, {"id", dockID}, {"items", nullptr}},
         "docks[1].items: a legacy list is stored next to the dock's tab set"},
    };
    for (const auto &c : cases) {
        // The context could derive an ID for an older dock, and the ledger could record an issue,
        // yet neither softens the error: a dock with a tab set is in the current form and must
        // carry its own ID.
        LegacyIdentityContext context(Url::fileURL("/tmp/settings.json"), "Tab");
        DecodeLedger ledger;
        try {
            readAsSecondDock(c.dock, {&ledger, &context});
            // A non-fatal failure lets the loop go on to the remaining cases, where FAIL() would
            // leave the test.
            ADD_FAILURE() << c.dock.dump();
        } catch (const CanonicalStructureError &error) {
            EXPECT_STREQ(error.what(), c.description);
        }
    }
}

TEST(DockConfigCoding, AnOlderRecordReadsIntoTheCurrentForm) {
    // The record has no dock ID, and only the second of its items has one. That leaves the dock,
    // the new tab set, its tab and the trash item in need of IDs.
    const nlohmann::json older = parseDocument(R"({
        "displayUUID": "D", "edge": "top", "usesOwnItems": true,
        "items": {"items": [{"kind": "trash"}, {"id": "3F2504E0-4F89-41D3-9A0C-0305E82C3309",
                                                "kind": "separator"}]},
        "tabSelectionStyle": "strip",
        "usesOwnIconSize": true, "iconSize": 64, "magnification": false})");

    const DockConfig plain = read(older);
    const DockTabSet *set = plain.ownTabs.set();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->tabs.size(), 1u);
    // Without a context the tab made from the legacy list is called "Dock"; with one it takes the
    // name given to the context, as "Tab 1" below.
    EXPECT_EQ(set->tabs[0].name, "Dock");
    EXPECT_EQ(set->primaryTabID, set->tabs[0].id);
    EXPECT_EQ(plain.items().items.size(), 2u);
    EXPECT_EQ(plain.edge, DockEdge::top);
    EXPECT_EQ(plain.contentSource(), DockContentSource::own);
    // The older "strip" style becomes two settings: the bar is always shown and the switcher tile
    // is off.
    EXPECT_EQ(plain.tabStripVisibility, TabStripVisibility::always);
    EXPECT_EQ(plain.tabSwitcher, TabSwitcherPlacement::off);
    EXPECT_TRUE(plain.usesOwnIconSize());
    EXPECT_EQ(plain.iconSize(), 64);
    EXPECT_EQ(plain.magnification(), false);
    EXPECT_FALSE(plain.appearanceOverrides) << "a read record is not made up";

    LegacyIdentityContext first(Url::fileURL("/tmp/settings.json"), "Tab 1");
    const DockConfig withContext = readAsSecondDock(older, {nullptr, &first});
    set = withContext.ownTabs.set();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->tabs.at(0).name, "Tab 1");
    // The context notes the derived IDs of the set and its tab as placeholders, but not those of
    // the dock or the item.
    EXPECT_EQ(first.placeholders, (std::set<Uuid>{set->id, set->tabs[0].id}));
    LegacyIdentityContext again(Url::fileURL("/tmp/settings.json"), "Tab 1");
    const DockConfig reread = readAsSecondDock(older, {nullptr, &again});
    EXPECT_EQ(reread.id, withContext.id);
    EXPECT_EQ(reread.items().items[0].id, withContext.items().items[0].id)
        << "items without IDs get the same derived IDs";

    // The current form written from it reads back as the same dock.
    EXPECT_EQ(read(write(withContext)), withContext);
    EXPECT_TRUE(write(withContext).contains("ownTabs"));
    EXPECT_FALSE(write(withContext).contains("items"));
}

// Every member but one fixed, so that a bad member can be compared with its absence.
nlohmann::json baseObject() {
    // The ID has to be here for two reasons: a tab set requires it, and a made-up one would differ
    // between reads and spoil every comparison with the clean dock.
    return {{"id", dockID}, {"displayUUID", "D"}, {"ownTabs", {{"state", "uninitialized"}}}};
}

TEST(DockConfigCoding, StrictMembersFailTheDockAndLenientOnesAreLeftOut) {
    // A strict member throws on a bad value, while a lenient one leaves the dock equal to one read
    // without it. The display ID is strict about null as well, since it has no default to fall
    // back on. The last row passes because the legacy appearance is looked at only when the dock
    // has overrides.
    const struct {
        const char *key;
        nlohmann::json value;
        bool strict;
    } cases[] = {
        {"id", 5, true},
        {"id", "not a uuid", true},
        {"displayUUID", 5, true},
        {"displayUUID", nullptr, true},
        {"edge", "middle", true},
        {"alignment", 1, true},
        {"enabled", "yes", true},
        {"usesOwnItems", 1, true},
        {"ownTabs", {{"state", "unknown"}}, true},
        {"ownTabs", nullptr, true},
        {"selectedOwnTabID", 5, true},
        {"selectedSharedTabID", true, true},
        {"usesOwnIconSize", "yes", true},
        {"iconSize", "big", true},
        {"autohide", "yes", true},
        {"mirrorsSystemDock", 1, true},
        {"runningAppMonitorScope", "nowhere", true},
        {"runningAppsOnCurrentDesktops", 0, true},
        {"zone", {{"rect", {{0, 0}, {0, 0.5}}}}, true},
        {"magnification", "on", true},
        {"appearanceOverrides", {{"appearance", "shiny"}}, true},
        {"tabStripVisibility", "sometimes", false},
        {"tabSwitcher", 3, false},
        {"tabSelectionStyle", "bar", false},
        {"fullScreenBehavior", "vanish", false},
        {"floating", {{"x", 0.5}}, false},
        {"rows", "two", false},
        {"columns", 2.5, false},
        {"captions", "yes", false},
        {"viewMode", "grid", false},
        {"windowGrouping", 5, false},
        {"actionPad", "yes", false},
        {"legacyAppearance", "ignored without overrides", false},
    };
    const DockConfig clean = read(baseObject());
    for (const auto &c : cases) {
        nlohmann::json json = baseObject();
        // The assignment replaces a member that the base object already has, so rows for "id" or
        // "ownTabs" test the bad value alone.
        json[c.key] = c.value;
        DecodeLedger ledger;
        if (c.strict) {
            EXPECT_THROW(read(json, {&ledger}), DecodingError) << c.key << " " << c.value;
        } else {
            EXPECT_EQ(read(json, {&ledger}), clean) << c.key << " " << c.value;
            EXPECT_TRUE(ledger.issues().empty()) << "lenient members fail silently";
        }
    }

    // "items" is strict where it is read, in an older record.
    nlohmann::json older{{"displayUUID", "D"}, {"items", 5}};
    EXPECT_THROW(read(older), DecodingError);
    older["items"] = {{"items", 5}};
    EXPECT_THROW(read(older), DecodingError);
    // A faulty legacy appearance object fails the dock where it is read.
    nlohmann::json kept = baseObject();
    kept["appearanceOverrides"] = nlohmann::json::object();
    // The kept values lack "usesOwnIconSize", and a number alone is not enough to restore the
    // dock's own size.
    kept["legacyAppearance"] = {{"iconSize", 52}};
    EXPECT_THROW(read(kept), DecodingError);
    // Plain icon fields are not read when the kept values are.
    kept["legacyAppearance"] = {{"usesOwnIconSize", true}, {"iconSize", 60}};
    // Each of these three values would fail the dock if it were read, so a successful read proves
    // that the kept object took their place.
    kept["iconSize"] = "big";
    kept["usesOwnIconSize"] = "yes";
    kept["magnification"] = "on";
    const DockConfig restored = read(kept);
    EXPECT_TRUE(restored.usesOwnIconSize());
    EXPECT_EQ(restored.iconSize(), 60);
    // This checks for an empty optional, not for false: the kept object has no magnification, so
    // the dock has none, and the plain "on" is not consulted.
    EXPECT_FALSE(restored.magnification());
}

TEST(DockConfigCoding, NullReadsAsAbsent) {
    const DockConfig clean = read(baseObject());
    // The ID, the display ID and the tab set are not in the list, because a null there fails the
    // read of this object.
    for (const char *key : {"edge",
                            "alignment",
                            "enabled",
                            "usesOwnItems",
                            "selectedOwnTabID",
                            "selectedSharedTabID",
                            "tabStripVisibility",
                            "tabSwitcher",
                            "tabSelectionStyle",
                            "usesOwnIconSize",
                            "iconSize",
                            "fullScreenBehavior",
                            "autohide",
                            "mirrorsSystemDock",
                            "runningAppMonitorScope",
                            "runningAppsOnCurrentDesktops",
                            "floating",
                            "rows",
                            "zone",
                            "magnification",
                            "columns",
                            "captions",
                            "viewMode",
                            "windowGrouping",
                            "actionPad",
                            "appearanceOverrides"}) {
        nlohmann::json json = baseObject();
        json[key] = nullptr;
        EXPECT_EQ(read(json), clean) << key;
    }
    nlohmann::json older{{"id", dockID}, {"displayUUID", "D"}, {"items", nullptr}};
    // A null legacy list next to no tab set is simply absent, so no set is created. The same null
    // beside a tab set is an error.
    EXPECT_FALSE(read(older).ownTabs.isInitialized());
    nlohmann::json kept = baseObject();
    kept["appearanceOverrides"] = nlohmann::json::object();
    // With overrides present but nothing kept, the reader falls back to the plain fields and takes
    // the 70.
    kept["legacyAppearance"] = nullptr;
    kept["iconSize"] = 70;
    EXPECT_EQ(read(kept).iconSize(), 70);
}

TEST(DockConfigCoding, ASelectionThatIsNotATabIDIsRecorded) {
    nlohmann::json json = baseObject();
    // Text that is not a UUID clears the selection and is recorded, whereas a value of another
    // type, such as 5, fails the dock. The second ID is lower case and must still match the
    // upper-case constant.
    json["selectedOwnTabID"] = "abc";
    json["selectedSharedTabID"] = "3f2504e0-4f89-41d3-9a0c-0305e82c3302";
    DecodeLedger ledger;
    const DockConfig dock = readAsSecondDock(json, {&ledger});
    EXPECT_FALSE(dock.selectedOwnTabID);
    EXPECT_EQ(dock.selectedSharedTabID, Uuid::parse(tabID));
    ASSERT_EQ(ledger.issues().size(), 1u);
    EXPECT_EQ(ledger.issues()[0],
              (SettingsReadIssue{"docks[1].selectedOwnTabID",
                                 "the selected tab is not a tab ID; the primary tab is shown", 0}));
    EXPECT_EQ(ledger.dropped(), 0);
    EXPECT_FALSE(read(json).selectedOwnTabID) << "without a ledger too";
}

TEST(DockConfigCoding, TabBarSwitcherAndTheOlderSelectionStyle) {
    // The older style counts only when both newer members are absent or null. A newer member with
    // an unreadable value still counts as present, so "strip" beside a switcher of "nowhere" gives
    // neither setting. A switcher of "start" reads as unset, because it is the default.
    const struct {
        nlohmann::json members;
        std::optional<TabStripVisibility> bar;
        std::optional<TabSwitcherPlacement> switcher;
    } reads[] = {
        {{{"tabSwitcher", "start"}}, std::nullopt, std::nullopt},
        {{{"tabSelectionStyle", "strip"}}, TabStripVisibility::always, TabSwitcherPlacement::off},
        {{{"tabSelectionStyle", "tile"}}, std::nullopt, std::nullopt},
        {{{"tabSelectionStyle", "strip"}, {"tabSwitcher", "end"}},
         std::nullopt,
         TabSwitcherPlacement::end},
        {{{"tabSelectionStyle", "strip"}, {"tabStripVisibility", "never"}},
         TabStripVisibility::never,
         std::nullopt},
        {{{"tabSelectionStyle", "strip"}, {"tabSwitcher", "nowhere"}}, std::nullopt, std::nullopt},
        {{{"tabSelectionStyle", "strip"}, {"tabSwitcher", nullptr}},
         TabStripVisibility::always,
         TabSwitcherPlacement::off},
    };
    for (const auto &r : reads) {
        nlohmann::json json = baseObject();
        json.update(r.members);
        const DockConfig dock = read(json);
        EXPECT_EQ(dock.tabStripVisibility, r.bar) << r.members.dump();
        EXPECT_EQ(dock.tabSwitcher, r.switcher) << r.members.dump();
    }

    // Older readers get the strip for a bar without a switcher tile, also when it shows only on
    // demand.
    const struct {
        std::optional<TabStripVisibility> bar;
        std::optional<TabSwitcherPlacement> switcher;
        bool writesStrip;
    } writes[] = {
        {TabStripVisibility::always, TabSwitcherPlacement::off, true},
        {TabStripVisibility::onDemand, TabSwitcherPlacement::off, true},
        {TabStripVisibility::never, TabSwitcherPlacement::off, false},
        {std::nullopt, TabSwitcherPlacement::off, false},
        {TabStripVisibility::always, TabSwitcherPlacement::end, false},
        {TabStripVisibility::always, TabSwitcherPlacement::start, false},
    };
    for (const auto &w : writes) {
        // An on-demand bar is written with "strip" for older readers, yet it does not come back as
        // always shown: the switcher's "off" is written too, and its presence makes the reader
        // ignore the older style.
        DockConfig dock = bareDock();
        dock.tabStripVisibility = w.bar;
        dock.tabSwitcher = w.switcher;
        const nlohmann::json json = write(dock);
        EXPECT_EQ(json.contains("tabSelectionStyle"), w.writesStrip);
        if (w.writesStrip) {
            EXPECT_EQ(json["tabSelectionStyle"], "strip");
        }
        // The default "start" and an unset switcher are both left out; "off" and "end" are
        // written.
        EXPECT_EQ(json.contains("tabSwitcher"),
                  w.switcher != TabSwitcherPlacement::start && w.switcher.has_value());
    }
}

TEST(DockConfigCoding, OnlyStoredValuesAreWrittenAndRead) {
    nlohmann::json json = baseObject();
    // Values that equal the default read as unset, so a stored false and a missing member give the
    // same dock. Numbers beyond the range are clamped instead: 40 columns become 12.
    json.update({{"captions", false},
                 {"actionPad", false},
                 {"mirrorsSystemDock", false},
                 {"viewMode", "dock"},
                 {"windowGrouping", "none"},
                 {"rows", 1},
                 {"columns", 40}});
    const DockConfig dock = read(json);
    EXPECT_FALSE(dock.captions);
    EXPECT_FALSE(dock.actionPad);
    EXPECT_FALSE(dock.mirrorsSystemDock);
    EXPECT_FALSE(dock.viewMode);
    EXPECT_FALSE(dock.windowGrouping);
    EXPECT_FALSE(dock.rows);
    EXPECT_EQ(dock.columns, 12);
    // A whole number written as a float is accepted and then clamped to 4 rows, unlike 2.5
    // columns, which is no whole number and is left out.
    json["rows"] = 9.0;
    EXPECT_EQ(read(json).rows, 4);

    // The same rules must hold when writing, as memory can hold values that the stored form has no
    // place for. Setting them directly skips the clean-up that a read would do.
    DockConfig inMemory = bareDock();
    inMemory.captions = false;
    inMemory.actionPad = false;
    inMemory.mirrorsSystemDock = false;
    inMemory.viewMode = DockViewMode::dock;
    inMemory.windowGrouping = WindowViewGrouping::none;
    inMemory.tabSwitcher = TabSwitcherPlacement::start;
    inMemory.rows = 1;
    inMemory.columns = 99;
    const nlohmann::json written = write(inMemory);
    for (const char *key : {"captions", "actionPad", "mirrorsSystemDock", "viewMode",
                            "windowGrouping", "tabSwitcher", "rows"}) {
        EXPECT_FALSE(written.contains(key)) << key;
    }
    EXPECT_EQ(written["columns"], 12);
    EXPECT_NE(read(written), inMemory) << "equal only after passing through the stored form";
    // One pass removes the defaults and clamps the columns; a second pass must then change
    // nothing.
    EXPECT_EQ(read(written), read(write(read(written))));
}

TEST(DockConfigCoding, PlainIconFieldsAreProjectedForOlderReaders) {
    // The dock's own size is 52 and not in use, while its overrides say 64 and no magnification.
    // The projection puts the override values in the plain fields and moves the dock's own pair to
    // "legacyAppearance". That object names no magnification because the dock has none, and
    // reading restores exactly this state.
    DockConfig dock({.id = Uuid::random(), .displayUUID = "D", .iconSize = 52});
    dock.appearanceOverrides->iconSize = 64;
    dock.appearanceOverrides->magnification = false;

    const nlohmann::json projected = write(dock, Defaults{52, true});
    EXPECT_EQ(projected["usesOwnIconSize"], true);
    EXPECT_EQ(projected["iconSize"], 64.0);
    EXPECT_EQ(projected["magnification"], false);
    EXPECT_EQ(projected["legacyAppearance"],
              (nlohmann::json{{"usesOwnIconSize", false}, {"iconSize", 52.0}}));
    const DockConfig back = read(projected);
    EXPECT_FALSE(back.usesOwnIconSize());
    EXPECT_EQ(back.iconSize(), 52);
    EXPECT_FALSE(back.magnification());

    // Without defaults nothing is projected, so the plain fields keep the dock's own values and
    // there is nothing to set aside.
    const nlohmann::json own = write(dock);
    EXPECT_EQ(own["usesOwnIconSize"], false);
    EXPECT_EQ(own["iconSize"], 52.0);
    EXPECT_FALSE(own.contains("magnification"));
    EXPECT_FALSE(own.contains("legacyAppearance"));

    // A free dock without its own magnification has none for older readers; the override
    // that falls back to the global value is stated in the plain field.
    DockConfig free(
        {.id = Uuid::random(), .displayUUID = "D", .zone = DockZone(Rect{{0, 0}, {0.5, 0.5}})});
    // The dock has no magnification of its own, but with a zone the global true is spelled out in
    // the plain field. This differs from what the dock holds, so its own state must be kept beside
    // it. Once the zone is gone, leaving the field out says the same and the extra object
    // disappears.
    const nlohmann::json freeJSON = write(free, Defaults{52, true});
    EXPECT_EQ(freeJSON["magnification"], true);
    EXPECT_EQ(freeJSON["legacyAppearance"],
              (nlohmann::json{{"usesOwnIconSize", false}, {"iconSize", 52.0}}));
    free.zone.reset();
    EXPECT_FALSE(write(free, Defaults{52, true}).contains("legacyAppearance"));

    // Values that already say the same thing are written as they are.
    DockConfig agreeing({.id = Uuid::random(),
                         .displayUUID = "D",
                         .usesOwnIconSize = true,
                         .iconSize = 80,
                         .magnification = true});
    // The dock's own 80 and true win over the defaults of 52 and false, so the plain fields need
    // no change.
    const nlohmann::json agreed = write(agreeing, Defaults{52, false});
    EXPECT_FALSE(agreed.contains("legacyAppearance"));
    EXPECT_EQ(agreed["iconSize"], 80.0);

    DockConfig withoutRecord = dock;
    // Defaults alone do not cause a projection; with no overrides record there is nothing to
    // project.
    withoutRecord.appearanceOverrides.reset();
    EXPECT_FALSE(write(withoutRecord, Defaults{52, true}).contains("legacyAppearance"));
}

TEST(DockConfigCoding, WindowSettingsCanBeIgnored) {
    nlohmann::json json = baseObject();
    json.update({{"viewMode", "windows"},
                 {"windowGrouping", "app"},
                 {"runningAppMonitorScope", "dockDisplay"},
                 {"runningAppsOnCurrentDesktops", true},
                 {"actionPad", true}});
    const DockConfig honoured = read(json);
    EXPECT_EQ(honoured.viewMode, DockViewMode::windows);
    EXPECT_EQ(honoured.runningAppMonitorScope, RunningAppMonitorScope::dockDisplay);

    // The wrapper type reads the same object but leaves the four window members at their defaults.
    // The action pad is not one of them and still comes through.
    const DockConfig ignored = decodeValue<PreWindowDockConfig>(json).value;
    EXPECT_FALSE(ignored.viewMode);
    EXPECT_FALSE(ignored.windowGrouping);
    EXPECT_EQ(ignored.runningAppMonitorScope, RunningAppMonitorScope::allDisplays);
    EXPECT_FALSE(ignored.runningAppsOnCurrentDesktops);
    EXPECT_EQ(ignored.actionPad, true);

    // The monitor scope is normally strict, so this value tells skipping a member apart from
    // reading it and discarding the result.
    json["runningAppMonitorScope"] = "nowhere";
    EXPECT_THROW(read(json), DecodingError);
    EXPECT_NO_THROW(decodeValue<PreWindowDockConfig>(json)) << "an ignored member is not read";
}

TEST(DockConfigCoding, OwnTabsAreReadInTheirStrictStoredForm) {
    // An unknown colour costs the tab only its colour, with an issue recorded at the full path,
    // while the rest of the tab is read.
    const nlohmann::json tab{
        {"id", tabID},          {"name", "Work"},
        {"color", "magenta"},   {"runningApps", "inherit"},
        {"contentRevision", 3}, {"layout", {{"items", nlohmann::json::array()}}}};
    nlohmann::json json = baseObject();
    // The explicit array call keeps the single tab inside a list; plain braces around one JSON
    // value can be taken as a copy of that value.
    json["ownTabs"] = {
        {"state", "initialized"},
        {"set", {{"id", setID}, {"primaryTabID", tabID}, {"tabs", nlohmann::json::array({tab})}}}};
    DecodeLedger ledger;
    const DockConfig dock = readAsSecondDock(json, {&ledger});
    ASSERT_TRUE(dock.ownTabs.isInitialized());
    EXPECT_FALSE(dock.ownTabs.set()->tabs.at(0).color);
    ASSERT_EQ(ledger.issues().size(), 1u);
    EXPECT_EQ(ledger.issues()[0].path, "docks[1].ownTabs.set.tabs[0].color");

    // An empty entry list was accepted above, but a layout without the list is refused: an emptied
    // tab and a damaged one must not look alike.
    json["ownTabs"]["set"]["tabs"][0]["layout"] = nlohmann::json::object();
    try {
        readAsSecondDock(json);
        FAIL();
    } catch (const CanonicalStructureError &error) {
        EXPECT_STREQ(
            error.what(),
            "docks[1].ownTabs.set.tabs[0].layout.items: a stored tab needs its entry list");
    }

    // The mere presence of "set" is the fault here, even though it is null, so the usual rule that
    // null reads as absent does not reach inside the tab set's state.
    json["ownTabs"] = {{"state", "uninitialized"}, {"set", nullptr}};
    try {
        readAsSecondDock(json);
        FAIL();
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.description(), "uninitialized has no set");
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
