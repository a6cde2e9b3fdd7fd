/*
 * Decodes JSON documents into DockSettings and checks what is accepted, repaired, dropped or
 * refused. Documents with a schema header are tabs documents and are held to a strict structure,
 * while those without one are older forms that get converted. The helpers build a valid document,
 * a test damages one part of it, and read() sends it through text before decoding. A DecodeContext
 * may carry a ledger, which records dropped entries and repairs, and an identity context, from
 * which older documents derive stable IDs. The expected error type matters throughout: structure
 * errors, decoding errors and unsupported schemas are kept apart.
 */
#include "core/icons/AppIconAssets.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"
#include "core/settings/SettingsReadError.h"

#include "tests/core/settings/SettingsTestDocuments.h"
#include "tests/foundation/TextMapPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;
using nlohmann::json;

// Through text, as the store reads a file.
DockSettings read(const json &document, DecodeContext context = {}) {
    // Writing and parsing first means the decoder sees what a file could hold, not the in-memory
    // value a test assembled.
    return decodeValue<DockSettings>(parseDocument(writeDocument(document)), context);
}

// Both sides of a comparison made with this have been through text, so differences that exist only
// in memory do not count.
json written(const DockSettings &settings) {
    return parseDocument(writeDocument(encodeValue(settings)));
}

// The default document as written: a valid tabs document of the current schema.
json tabsDocument() { return written(DockSettings()); }

json dockObject(const std::string &display, DockEdge edge = DockEdge::bottom,
                DockAlignment alignment = DockAlignment::center) {
    // The encoded dock is in the current form, with ownTabs and appearanceOverrides present. Tests
    // that need an older dock erase ownTabs from it. The ID is random, so docks from separate
    // calls do not share one.
    DockConfig dock({.id = Uuid::random(), .displayUUID = display, .items = DockLayout()});
    dock.edge = edge;
    dock.alignment = alignment;
    return encodeValue(dock);
}

CanonicalStructureError structureError(const json &document, DecodeContext context = {}) {
    // Only a structure error is caught here. An error of another type leaves the helper and fails
    // the calling test.
    try {
        read(document, context);
    } catch (const CanonicalStructureError &error) {
        return error;
    }
    // The empty error returned after this failure matches no expected path, so the caller's own
    // checks fail as well instead of passing by accident.
    ADD_FAILURE() << "read without a structure error: " << document.dump();
    return {"", ""};
}

// The pair of schema and schemaVersion decides how a document is read: 5 and 4 are accepted, other
// numbers below 6 are structure errors, and from 6 on the schema is reported as unsupported.
TEST(DocumentReading, ClassifiesTheHeader) {
    struct Case {
        const char *name;
        std::function<void(json &)> change;
        const char *path; // empty: reads
        const char *reason;
    };
    const Case cases[] = {
        {"current", [](json &) {}, "", ""},
        {"schema 4", [](json &d) { d["schemaVersion"] = 4; }, "", ""},
        {"tab sets without header",
         [](json &d) {
             // Both header keys go but the tab sets stay. Such a document must not pass for an
             // older one, where conversion would look for lists it does not have.
             d.erase("schema");
             d.erase("schemaVersion");
         },
         "sharedTabs", "tab sets without a schema header"},
        {"other schema", [](json &d) { d["schema"] = "dockfile"; }, "schema",
         "not the Moorlane tabs schema"},
        {"schema 0", [](json &d) { d["schemaVersion"] = 0; }, "schemaVersion",
         "tabs schema 0 was never written"},
        {"schema 3", [](json &d) { d["schemaVersion"] = 3; }, "schemaVersion",
         "tabs schema 3 was never written"},
        {"schema -1", [](json &d) { d["schemaVersion"] = -1; }, "schemaVersion",
         "tabs schema -1 was never written"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        json document = tabsDocument();
        c.change(document);
        // An empty path marks the cases that must read; the remaining ones name the place and
        // reason of the refusal.
        if (*c.path == '\0') {
            EXPECT_NO_THROW(read(document));
            continue;
        }
        const CanonicalStructureError error = structureError(document);
        EXPECT_EQ(error.path(), c.path);
        EXPECT_EQ(error.reason(), c.reason);
    }

    // A newer schema gets its own error kind and carries the number found, so that it can be told
    // from a damaged document.
    for (std::int64_t version : {6, 7, 1000}) {
        json document = tabsDocument();
        document["schemaVersion"] = version;
        try {
            read(document);
            ADD_FAILURE() << version;
        } catch (const SettingsReadError &error) {
            EXPECT_EQ(error.kind(), SettingsReadError::Kind::unsupportedSchema);
            EXPECT_EQ(error.number(), version);
        }
    }

    // A header of half a schema, or of the wrong types, fails as a decoding error.
    for (const auto &change : std::vector<std::function<void(json &)>>{
             [](json &d) { d.erase("schema"); },
             [](json &d) { d.erase("schemaVersion"); },
             [](json &d) { d["schemaVersion"] = "5"; },
             [](json &d) { d["schemaVersion"] = 4.5; },
             [](json &d) { d["schema"] = 5; },
             [](json &d) { d.erase("documentID"); },
             [](json &d) { d.erase("sharedTabs"); },
         }) {
        // Removing one header key gives a decoding error, whereas removing both, as above, gives a
        // structure error. The last two changes leave the header intact and remove parts a tabs
        // document also requires.
        json document = tabsDocument();
        change(document);
        EXPECT_THROW(read(document), DecodingError) << document.dump();
    }
}

TEST(DocumentReading, AWrittenDocumentReadsBackEqual) {
    DockSettings s = everythingSet();
    // The version fields are set to the current values beforehand, because reading puts those in
    // whatever the file says and the comparison would otherwise fail on them.
    s.version = DockSettings::currentVersion;
    s.schema = DockSettings::schemaName;
    s.schemaVersion = DockSettings::currentVersion;
    const DockSettings back = read(written(s));
    EXPECT_EQ(back, s);
    // Equality of settings treats canonically equivalent texts as equal, so comparing the written
    // forms as well shows that the stored spelling survives.
    EXPECT_EQ(written(back), written(s));

    // Whatever the file held, the version fields are the current ones once read.
    json document = written(s);
    // The value 99 has no say in whether the document is accepted; schemaVersion alone selects the
    // reading.
    document["version"] = 99;
    document["schemaVersion"] = 4;
    const DockSettings older = read(document);
    EXPECT_EQ(older.version, 5);
    EXPECT_EQ(older.schemaVersion, 5);
    EXPECT_EQ(older.schema, "moorlane-tabs");
}

// With a header present, a missing part or a leftover older list is refused with its exact path,
// not filled in or converted.
TEST(DocumentReading, TabsDocumentsAreStrictInStructure) {
    struct Case {
        const char *name;
        std::function<void(json &)> change;
        const char *path;
        const char *reason;
    };
    const Case cases[] = {
        {"legacy list beside the tab sets",
         [](json &d) {
             d["sharedLayout"] = json{{"items", json::array()}};
         },
         "sharedLayout", "a legacy list is stored next to the tab sets"},
        {"no docks", [](json &d) { d.erase("docks"); }, "docks", "the docks are missing"},
        {"null docks", [](json &d) { d["docks"] = nullptr; }, "docks", "the docks are missing"},
        {"dock without set state",
         [](json &d) {
             // A sound dock comes first, so the expected index 1 shows that the path names the
             // offending dock and not just the list.
             json older = dockObject("B");
             older.erase("ownTabs");
             d["docks"] = json::array({dockObject("A"), older});
         },
         "docks[1].ownTabs", "a dock of a tabs document needs its set state"},
        {"preset without shared tabs",
         [](json &d) {
             // The same idea for presets: the first is intact and the second lacks its shared
             // tabs, hence presets[1].
             json preset = encodeValue(everythingSet().presets[0]);
             preset["content"].erase("sharedTabs");
             d["presets"] = json::array({encodeValue(everythingSet().presets[0]), preset});
         },
         "presets[1].content.sharedTabs", "a preset of a tabs document needs its shared tab set"},
        {"preset content with a legacy list",
         [](json &d) {
             json preset = encodeValue(everythingSet().presets[0]);
             preset["content"]["sharedLayout"] = json{{"items", json::array()}};
             d["presets"] = json::array({preset});
         },
         "presets[0].content.sharedLayout", "a legacy list is stored next to the tab sets"},
        {"preset content docks without set state",
         [](json &d) {
             // The rule for docks holds inside a preset's content too, and the path then runs
             // through the preset, its content and the dock.
             json preset = encodeValue(everythingSet().presets[0]);
             json older = dockObject("B");
             older.erase("ownTabs");
             preset["content"]["docks"] = json::array({older});
             d["presets"] = json::array({preset});
         },
         "presets[0].content.docks[0].ownTabs", "a dock of a tabs document needs its set state"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        json document = tabsDocument();
        c.change(document);
        const CanonicalStructureError error = structureError(document);
        EXPECT_EQ(error.path(), c.path);
        EXPECT_EQ(error.reason(), c.reason);
    }

    // One unreadable dock fails the document, also with a ledger.
    json document = tabsDocument();
    json broken = dockObject("A");
    broken["edge"] = "middle";
    document["docks"] = json::array({broken});
    // A ledger lets an older document lose unreadable presets, but in a tabs document it does not
    // turn a broken dock into a dropped entry.
    DecodeLedger ledger;
    EXPECT_THROW(read(document, {&ledger}), DecodingError);
}

// Some options tolerate a value they cannot read and take a fallback, while others fail the
// document. This table fixes which option belongs to which group, so moving one between them shows
// up here.
TEST(DocumentReading, OptionsOfTheWrongKindFailOrFallBack) {
    struct Case {
        const char *key;
        json value;
        // Empty: the document fails.
        std::function<bool(const DockSettings &)> reads;
    };
    // Tolerant options also appear with a valid value other than the fallback, such as hide, left
    // or ask. Without those rows a reader that ignored the key altogether would pass. For
    // systemDockEdgeChoice even top, an edge docks can have, reads as no choice.
    const Case cases[] = {
        {"cameraHousingMode", 5,
         [](const DockSettings &s) { return s.cameraHousingMode == CameraHousingMode::show; }},
        {"cameraHousingMode", "sideways",
         [](const DockSettings &s) { return s.cameraHousingMode == CameraHousingMode::show; }},
        {"cameraHousingMode", "hide",
         [](const DockSettings &s) { return s.cameraHousingMode == CameraHousingMode::hide; }},
        {"scrollOnIcon", "spin",
         [](const DockSettings &s) { return s.scrollOnIcon == IconScrollAction::none; }},
        {"clickOnActiveApp", json::array(),
         [](const DockSettings &s) {
             return s.clickOnActiveApp == ActiveAppClickAction::activate;
         }},
        {"tabStripVisibility", true,
         [](const DockSettings &s) { return s.tabStripVisibility == TabStripVisibility::never; }},
        {"systemDockEdgeChoice", "top",
         [](const DockSettings &s) { return !s.systemDockEdgeChoice; }},
        {"systemDockEdgeChoice", "left",
         [](const DockSettings &s) { return s.systemDockEdgeChoice == DockEdge::left; }},
        {"systemDockEdgeChoice", 3, [](const DockSettings &s) { return !s.systemDockEdgeChoice; }},
        {"presetSwitching", "sometimes",
         [](const DockSettings &s) { return s.presetSwitching == PresetSwitching::manual; }},
        {"presetSwitching", 2,
         [](const DockSettings &s) { return s.presetSwitching == PresetSwitching::manual; }},
        {"presetSwitching", "ask",
         [](const DockSettings &s) { return s.presetSwitching == PresetSwitching::ask; }},
        // Null is absence: the default document's value.
        {"iconSize", nullptr, [](const DockSettings &s) { return s.iconSize == 52.0; }},
        {"appearance", nullptr,
         [](const DockSettings &s) { return s.appearance == DockAppearance::glass; }},
        {"appearance", "sideways", {}},
        {"backgroundTint", "plaid", {}},
        {"fullScreenBehavior", "vanish", {}},
        {"windowPlacement", 1, {}},
        {"iconSize", "big", {}},
        {"showLabels", "yes", {}},
        {"disabledBadgeBundleIDs", "com.example", {}},
        {"launcherShortcut", "cmd-space", {}},
        {"windowSwitcherShortcut", "cmd-tab", {}},
        {"windowPlacementDisplayUUID", 7, {}},
        {"pinSystemDockDisplayUUID", json::object(), {}},
        {"offerLoginAtFirstSetup", "yes", {}},
        {"appIconAssets", json::array(), {}},
        {"displayIdentities", "none", {}},
        {"displayArrangements", 1, {}},
        {"knownDisplays", json::array(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        json document = tabsDocument();
        document[c.key] = c.value;
        // An empty std::function converts to false, which is how a row says that reading must
        // throw.
        if (!c.reads) {
            EXPECT_THROW(read(document), DecodingError);
            continue;
        }
        EXPECT_TRUE(c.reads(read(document)));
    }
}

// The older hideInFullScreen flag counts only when fullScreenBehavior is absent: true gives hide,
// false gives show, and with neither key the result is reveal.
TEST(DocumentReading, FullScreenBehaviourFallsBackOnTheOlderKey) {
    struct Case {
        json fullScreenBehavior;                 // null: absent
        json hideInFullScreen;                   // null: absent
        std::optional<FullScreenBehavior> reads; // absent: fails
    };
    const Case cases[] = {
        {nullptr, false, FullScreenBehavior::show},
        {nullptr, true, FullScreenBehavior::hide},
        {nullptr, nullptr, FullScreenBehavior::reveal},
        {nullptr, "yes", std::nullopt},
        {"makeRoom", true, FullScreenBehavior::makeRoom},
        // The older key is not read at all beside the current one.
        {"makeRoom", "yes", FullScreenBehavior::makeRoom},
    };
    for (const Case &c : cases) {
        // The fallback is the same with and without a schema header, so each row runs against both
        // a tabs document and a minimal older one.
        for (bool tabs : {true, false}) {
            json document = tabs ? tabsDocument() : json{{"docks", json::array()}};
            // The default tabs document writes this key itself. It has to go first, or the rows
            // that rely on its absence would never reach the older key.
            document.erase("fullScreenBehavior");
            if (!c.fullScreenBehavior.is_null()) {
                document["fullScreenBehavior"] = c.fullScreenBehavior;
            }
            // Null in the table means the key is left out here, not that null is stored.
            if (!c.hideInFullScreen.is_null()) {
                document["hideInFullScreen"] = c.hideInFullScreen;
            }
            SCOPED_TRACE(document.dump());
            // Only a flag that is actually consulted can fail the document: the text yes throws
            // when it stands alone and is ignored beside makeRoom.
            if (!c.reads) {
                EXPECT_THROW(read(document), DecodingError);
            } else {
                EXPECT_EQ(read(document).fullScreenBehavior, *c.reads);
            }
        }
    }
}

// When no camera housing choice is stored, one is derived from the docks: a dock on the top edge
// aligned to the start or end gives hide. A centred, floating or zoned dock, or one on another
// edge, leaves it at show.
TEST(DocumentReading, DocksInTheTopCornersKeepTheCameraZoneClear) {
    struct Case {
        DockEdge edge;
        DockAlignment alignment;
        bool floating;
        bool zone;
        CameraHousingMode reads;
    };
    // The first two rows are the corners. Each later row changes one condition of the first, or
    // its alignment, and that alone brings the result back to show.
    const Case cases[] = {
        {DockEdge::top, DockAlignment::start, false, false, CameraHousingMode::hide},
        {DockEdge::top, DockAlignment::end, false, false, CameraHousingMode::hide},
        {DockEdge::top, DockAlignment::center, false, false, CameraHousingMode::show},
        {DockEdge::top, DockAlignment::start, true, false, CameraHousingMode::show},
        {DockEdge::top, DockAlignment::start, false, true, CameraHousingMode::show},
        {DockEdge::bottom, DockAlignment::start, false, false, CameraHousingMode::show},
    };
    for (const Case &c : cases) {
        json dock = dockObject("A", c.edge, c.alignment);
        if (c.floating) {
            dock["floating"] = encodeValue(DockFloat{0.5, 0.5});
        }
        if (c.zone) {
            dock["zone"] = encodeValue(DockZone(Rect{{0, 0}, {0.5, 0.5}}));
        }
        json document = tabsDocument();
        document["docks"] = json::array({dock});
        // A default document stores show, which would stand as a choice and keep the derivation
        // from running.
        document.erase("cameraHousingMode");
        SCOPED_TRACE(document["docks"].dump());
        EXPECT_EQ(read(document).cameraHousingMode, c.reads);

        // A stored choice always stands.
        document["cameraHousingMode"] = "show";
        // The docks are unchanged from the read above, so for the corner rows the stored value
        // overrides a derived hide.
        EXPECT_EQ(read(document).cameraHousingMode, CameraHousingMode::show);
    }
}

// Under schema 4 the view mode, the running app monitor scope and the window switcher shortcut are
// not read, even when the document holds them. Everything else is read as usual.
TEST(DocumentReading, SchemaFourReadsTheFormsFromBeforeTheWindowFeatures) {
    DockSettings s = everythingSet();
    s.version = s.schemaVersion = DockSettings::currentVersion;
    s.schema = DockSettings::schemaName;
    s.docks[0].viewMode = DockViewMode::windows;
    s.docks[0].runningAppMonitorScope = RunningAppMonitorScope::dockDisplay;
    // The docks with window features are placed in a preset as well, since preset contents go
    // through the same older reading.
    DockSettings content = DockSettings();
    content.docks = s.docks;
    s.presets[0].content = PresetContent::capturing(content);

    json document = written(s);
    // Reading at the current schema first shows that the values do survive a round trip, so their
    // absence below comes from the version number alone.
    const DockSettings current = read(document);
    EXPECT_EQ(current.docks[0].viewMode, DockViewMode::windows);
    EXPECT_TRUE(current.windowSwitcherShortcut.has_value());

    document["schemaVersion"] = 4;
    const DockSettings older = read(document);
    EXPECT_FALSE(older.docks[0].viewMode.has_value());
    // The scope is not optional, so an unread value becomes allDisplays instead of no value.
    EXPECT_EQ(older.docks[0].runningAppMonitorScope, RunningAppMonitorScope::allDisplays);
    EXPECT_FALSE(older.presets[0].content.docks[0].viewMode.has_value());
    EXPECT_FALSE(older.windowSwitcherShortcut.has_value());
    // The launcher shortcut sits beside the switcher shortcut but is still read under schema 4.
    EXPECT_EQ(older.launcherShortcut, s.launcherShortcut);

    // Unread, so even a shortcut of the wrong form does not matter there.
    document["windowSwitcherShortcut"] = "cmd-tab";
    // The same text makes a document of the current schema fail, as the table of options above
    // checks.
    EXPECT_NO_THROW(read(document));
}

TEST(DocumentReading, PresetsTakeDefaultsForWhatTheyLeaveOut) {
    json preset{{"slot", 2},
                {"content",
                 {{"sharedTabs", encodeValue(DockSettings().sharedTabs)},
                  {"docks", json::array()},
                  {"iconSize", 64}}},
                {"openOnLoad", 5}};
    json document = tabsDocument();
    document["presets"] = json::array({preset});
    // This preset has no name and no display sets, and its openOnLoad is a number. All three come
    // back empty, and settings missing from the content take default values.
    const DockPreset back = read(document).presets.at(0);
    EXPECT_EQ(back.slot, 2);
    EXPECT_EQ(back.name, "");
    EXPECT_TRUE(back.displaySets.empty());
    EXPECT_TRUE(back.openOnLoad.empty());
    EXPECT_EQ(back.content.iconSize, 64);
    EXPECT_EQ(back.content.backgroundTint, DockBackgroundTint::none);
    EXPECT_EQ(back.content.magnifiedSize, 80);

    // Display sets are kept as written; their canonical form is the normalisation's business.
    preset["displaySets"] = json::array({json::array({"B", "A", "A"})});
    document["presets"] = json::array({preset});
    EXPECT_EQ(read(document).presets.at(0).displaySets,
              (std::vector<std::vector<std::string>>{{"B", "A", "A"}}));

    // Targets that cannot be read cost the targets only, with or without a ledger.
    preset["openOnLoad"] =
        json::array({encodeValue(DockItem::app("/Applications/Mail.app")), json{{"kind", 7}}});
    document["presets"] = json::array({preset});
    // Without a ledger a single unreadable target empties the whole list, though the preset and
    // the document still read.
    EXPECT_TRUE(read(document).presets.at(0).openOnLoad.empty());
    DecodeLedger ledger;
    // With a ledger the good target is kept and the bad one counted: two entries in, one read, one
    // dropped.
    EXPECT_EQ(read(document, {&ledger}).presets.at(0).openOnLoad.size(), 1u);
    EXPECT_EQ(ledger.dropped(), 1);

    struct Broken {
        const char *key;
        json value; // null: the key is removed
    };
    // These members get no such tolerance. A fractional slot, a display set that is a bare text,
    // or a missing content fails the document.
    for (const Broken &b : {Broken{"slot", nullptr}, Broken{"slot", "1"}, Broken{"slot", 1.5},
                            Broken{"name", 5}, Broken{"displaySets", json::array({"A"})},
                            Broken{"content", nullptr}, Broken{"content", 3}}) {
        // The copy still carries the unreadable target from above, which was just shown not to
        // fail a read, so the exception comes from the changed member.
        json bad = preset;
        if (b.value.is_null()) {
            bad.erase(b.key);
        } else {
            bad[b.key] = b.value;
        }
        document["presets"] = json::array({bad});
        EXPECT_THROW(read(document), DecodingError) << bad.dump();
    }
}

TEST(DocumentReading, PresetContentReadsOnItsOwn) {
    // A content alone, as the export document carries it: the default document's values for
    // what it leaves out, and the older forms accepted.
    json dock = dockObject("A");
    // Removed so that the check below shows the reader putting the overrides back, not merely
    // keeping them.
    dock.erase("appearanceOverrides");
    const json current{{"sharedTabs", encodeValue(DockSettings().sharedTabs)},
                       {"docks", json::array({dock})},
                       {"appearance", "dark"}};
    // The content is decoded directly, with neither a header nor a surrounding document to tell it
    // which form it is in; its own keys have to decide.
    const PresetContent content = decodeValue<PresetContent>(current);
    EXPECT_EQ(content.appearance, DockAppearance::dark);
    EXPECT_EQ(content.docks.size(), 1u);
    EXPECT_EQ(content.stackIconSize, 64);
    // In range, with every dock holding its overrides.
    EXPECT_TRUE(content.docks[0].appearanceOverrides.has_value());

    // With an older list and no sharedTabs the content is converted, and the single item is then
    // found through sharedLayout().
    const json older{{"sharedLayout", {{"items", json::array({encodeValue(DockItem::trash())})}}}};
    const PresetContent converted = decodeValue<PresetContent>(older);
    EXPECT_EQ(converted.sharedLayout().items.size(), 1u);
    EXPECT_TRUE(converted.docks.empty());
}

TEST(DocumentReading, ATabsDocumentComesBackInRange) {
    json document = tabsDocument();
    document["iconSize"] = 500;
    document["spacing"] = -1;
    json preset = encodeValue(everythingSet().presets[0]);
    preset["content"]["iconSize"] = 1;
    document["presets"] = json::array({preset});
    json dock = dockObject("A");
    dock.erase("appearanceOverrides");
    document["docks"] = json::array({dock});

    const DockSettings s = read(document);
    // Values outside their range are moved to the nearest bound and not refused: 500 becomes 128,
    // -1 becomes 0.02, and the preset's 1 becomes 24.
    EXPECT_EQ(s.iconSize, 128);
    EXPECT_EQ(s.spacing, 0.02);
    EXPECT_EQ(s.presets.at(0).content.iconSize, 24);
    // Every dock holds its overrides once in range.
    EXPECT_TRUE(s.docks.at(0).appearanceOverrides.has_value());
}

TEST(DocumentReading, AssetsAreCheckedAgainstTheirBudgets) {
    json document = tabsDocument();
    json assets = json::object();
    // The loop includes its upper bound and so makes one asset more than allowed; with a limit of
    // 3 it would run for 0 to 3 and make 4. The keys differ, as a repeated key would replace an
    // entry instead of adding one.
    for (std::size_t i = 0; i <= AppIconAssets::maxAssetCount; ++i) {
        assets["asset-" + std::to_string(i)] = "iVBORw0KGgo=";
    }
    document["appIconAssets"] = assets;
    // Going over the limit is reported with the asset error, not as a decoding error.
    EXPECT_THROW(read(document), AppIconAssetError);
}

// ---- Older documents ----

json legacyDisplaysDocument() {
    // A document from before docks: displays are kept under keys, and lists refer to them by those
    // keys. Two entries share UUID-A, and only first has a list, so ordering, duplicate UUIDs and
    // missing lists can be tested from one document. Having no schema header makes it an older
    // document.
    return json{
        {"iconSize", 60},
        {"mode", "individual"},
        {"displays",
         {{"second", {{"uuid", "UUID-B"}, {"name", "Side"}, {"edge", "left"}}},
          {"first", {{"uuid", "UUID-A"}, {"name", "Main"}, {"enabled", false}}},
          {"again", {{"uuid", "UUID-A"}, {"name", "Main again"}}}}},
        {"displayLayouts",
         {{"first",
           {{"items", json::array({json{{"kind", "app"}, {"path", "/Applications/Mail.app"}}})}}}}},
        {"sharedLayout", {{"items", json::array({json{{"kind", "trash"}}})}}},
    };
}

TEST(DocumentReading, AnOlderDocumentMakesADockPerDisplay) {
    const DockSettings s = read(legacyDisplaysDocument());
    ASSERT_EQ(s.docks.size(), 3u);
    // By UUID, then by key.
    EXPECT_EQ(s.docks[0].displayUUID, "again");
    // Sorted by UUID and then key, the entries are UUID-A again, UUID-A first and UUID-B second.
    // The dock takes over the entry's key as its displayUUID, not the uuid stored inside.
    EXPECT_EQ(s.docks[1].displayUUID, "first");
    EXPECT_EQ(s.docks[2].displayUUID, "second");
    EXPECT_EQ(s.docks[1].enabled, false);
    // An entry that names no edge gets the bottom one.
    EXPECT_EQ(s.docks[0].edge, DockEdge::bottom);
    EXPECT_EQ(s.docks[2].edge, DockEdge::left);
    for (const DockConfig &dock : s.docks) {
        // The mode individual applies to all the docks, including the two whose displays have no
        // list in displayLayouts.
        EXPECT_TRUE(dock.usesOwnItems);
        EXPECT_EQ(dock.alignment, DockAlignment::center);
        ASSERT_NE(dock.ownTabs.set(), nullptr);
    }
    // The list goes to the dock made from the key first. The dock from again starts with an empty
    // list of its own and does not borrow the shared one.
    EXPECT_EQ(s.layout(s.docks[1].id).items.size(), 1u);
    EXPECT_TRUE(s.layout(s.docks[0].id).items.empty());
    EXPECT_EQ(s.sharedLayout().items.size(), 1u);
    // One name per UUID: the entry whose key sorts first.
    EXPECT_EQ(s.knownDisplays, (TextMap{{"UUID-A", "Main again"}, {"UUID-B", "Side"}}));

    json shared = legacyDisplaysDocument();
    // Without a mode the docks use the shared list.
    shared.erase("mode");
    // The loop binds to a data member of the returned value, which keeps that whole temporary
    // alive until the loop ends.
    for (const DockConfig &dock : read(shared).docks) {
        EXPECT_FALSE(dock.usesOwnItems);
    }

    struct Broken {
        const char *name;
        std::function<void(json &)> change;
    };
    // No ledger is passed here, and a fault in any of these older parts fails the whole document.
    for (const Broken &b : {
             Broken{"display without uuid", [](json &d) { d["displays"]["first"].erase("uuid"); }},
             Broken{"display with a bad edge",
                    [](json &d) { d["displays"]["first"]["edge"] = "middle"; }},
             Broken{"mode not text", [](json &d) { d["mode"] = 1; }},
             Broken{"displays not an object", [](json &d) { d["displays"] = json::array(); }},
             Broken{"list not a layout", [](json &d) { d["displayLayouts"]["first"] = 4; }},
         }) {
        json document = legacyDisplaysDocument();
        b.change(document);
        EXPECT_THROW(read(document), DecodingError) << b.name;
    }
}

TEST(DocumentReading, AnOlderDocumentWithDocksReadsThemInTheirOlderForm) {
    // A current dock is turned into an older one by removing its set state and adding a plain item
    // list. Leaving ownTabs in would get the document refused, as a later test checks.
    json dock = dockObject("A", DockEdge::left);
    dock["usesOwnItems"] = true;
    dock["viewMode"] = "windows";
    dock.erase("ownTabs");
    dock["items"] = {{"items", json::array({json{{"kind", "trash"}}})}};
    const json document{
        {"docks", json::array({dock})},
        {"knownDisplays", {{"A", "Main"}}},
        {"windowSwitcherShortcut", encodeValue(WindowSwitcherShortcut{48, ShortcutModifiers{}})}};
    const DockSettings s = read(document);
    ASSERT_EQ(s.docks.size(), 1u);
    EXPECT_EQ(s.docks[0].edge, DockEdge::left);
    // Older documents skip the window features just as schema 4 does: the stored view mode and the
    // switcher shortcut are both ignored.
    EXPECT_FALSE(s.docks[0].viewMode.has_value());
    EXPECT_EQ(s.layout(s.docks[0].id).items.size(), 1u);
    EXPECT_EQ(s.knownDisplays.at("A"), "Main");
    EXPECT_FALSE(s.windowSwitcherShortcut.has_value());
}

TEST(DocumentReading, AnOlderDocumentLeavesOutPresetsItCannotRead) {
    json good{{"slot", 1}, {"name", "Desk"}, {"content", json::object()}};
    json bad{{"name", "No slot"}, {"content", json::object()}};
    // The unreadable preset stands first, so the good one has index 0 in the result but index 1 in
    // the file, and the two cannot be confused.
    json document{{"docks", json::array()}, {"presets", json::array({bad, good})}};

    DecodeLedger ledger;
    LegacyIdentityContext context(Url::fileURL("/tmp/settings.json"), "Dock");
    const DockSettings s = read(document, {&ledger, &context});
    ASSERT_EQ(s.presets.size(), 1u);
    EXPECT_EQ(s.presets[0].name, "Desk");
    // The context remembers where each surviving preset stood in the file, which the resulting
    // list no longer shows.
    EXPECT_EQ(context.presetSourceIndices, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(ledger.dropped(), 1);
    EXPECT_EQ(ledger.issues().at(0).path, "presets[0]");

    // Without a ledger the first unreadable preset fails the document.
    EXPECT_THROW(read(document), DecodingError);

    // A list that is no list costs the presets, recorded as one drop.
    document["presets"] = "none";
    // A new ledger and context are needed, because the first pair already holds a drop and a
    // source index from the read above.
    DecodeLedger second;
    LegacyIdentityContext again(Url::fileURL("/tmp/settings.json"), "Dock");
    EXPECT_TRUE(read(document, {&second, &again}).presets.empty());
    EXPECT_TRUE(again.presetSourceIndices.empty());
    EXPECT_EQ(second.dropped(), 1);
    // The path names the list itself, without an index, since no single entry was at fault.
    EXPECT_EQ(second.issues().at(0).path, "presets");
    EXPECT_THROW(read(document), DecodingError);

    // A structure error is never absorbed: a preset content holding tab sets is current.
    json canonicalContent{{"slot", 1},
                          {"content",
                           {{"sharedTabs", encodeValue(DockSettings().sharedTabs)},
                            {"sharedLayout", {{"items", json::array()}}}}}};
    document["presets"] = json::array({canonicalContent});
    // The ledger is there to show that it makes no difference; the same read would drop a preset
    // that was merely unreadable.
    DecodeLedger third;
    EXPECT_THROW(read(document, {&third}), CanonicalStructureError);
}

TEST(DocumentReading, AnOlderDocumentGetsItsIdentityFromItsFile) {
    const json document = legacyDisplaysDocument();
    // The document is passed in memory, so this path serves only as input for deriving the IDs.
    const Url source = Url::fileURL("/home/someone/.config/Moorlane/settings.json");
    LegacyIdentityContext context(source, "Dock");
    const DockSettings s = read(document, {nullptr, &context});
    // The derived ID depends on the source and a label, so the expected value can be computed here
    // without reading anything.
    EXPECT_EQ(s.documentID, LegacyIdentityContext::deterministicID(source, "document"));
    // Index 1 is the dock made from the display key first, and the label contains that key, not
    // the dock's position.
    EXPECT_EQ(s.docks[1].id,
              LegacyIdentityContext::deterministicID(source, "decode:displays.first"));

    // Without a context nothing is derived.
    const DockSettings plain = read(document);
    const DockSettings plainAgain = read(document);
    // Two reads of the same document give different IDs when there is no context, so stable IDs
    // for an older file need one.
    EXPECT_NE(plain.documentID, plainAgain.documentID);
    EXPECT_NE(plain.docks[0].id, plainAgain.docks[0].id);
}

TEST(DocumentReading, AnOlderFileRepairsToTheSameValidDocumentEveryTime) {
    json document = legacyDisplaysDocument();
    // Damage the repair must mend: a repeated dock display edge and a repeated item ID.
    json item = json{{"kind", "app"},
                     {"path", "/Applications/Notes.app"},
                     {"id", "6F9619FF-8B86-4011-B42D-00C04FC964FF"}};
    // Both entries carry the same ID, which the repair has to resolve in the same way on each
    // read.
    document["sharedLayout"]["items"] = json::array({item, item});
    const Url source = Url::fileURL("/home/someone/.config/Moorlane/settings.json");
    // Each call makes its own context and ledger, so equal results cannot come from state left by
    // the first read.
    const auto readOnce = [&] {
        LegacyIdentityContext context(source, "Dock");
        DecodeLedger ledger;
        DockSettings settings = read(document, {&ledger, &context});
        // The audit is taken from the context this very read has filled, and must be made before
        // the context ends with the lambda.
        return std::pair{settings, settings.legacyIdentityAudit(context)};
    };
    const auto [first, audit] = readOnce();
    const auto [second, auditAgain] = readOnce();
    EXPECT_NO_THROW(first.validateTabs());
    // Comparing the written text covers the IDs too, including those derived while repairing.
    EXPECT_EQ(writeDocument(encodeValue(first)), writeDocument(encodeValue(second)));
    EXPECT_EQ(audit, auditAgain);
    EXPECT_FALSE(audit.empty()) << "the repeated item ID is reported";
}

TEST(DocumentReading, AnOlderDocumentLeavesOutDocksOnNoDisplay) {
    json document = legacyDisplaysDocument();
    // A display key of invisible characters alone, with a list of its own, while a display set
    // is active: kept, its dock would make every write of the document fail.
    document["displays"]["\u200b\u2060"] = {{"uuid", "UUID-G"}, {"name", "Ghost"}};
    document["displayLayouts"]["\u200b\u2060"] = {
        {"items", json::array({json{{"kind", "app"}, {"path", "/Applications/Ghost.app"}}})}};
    // The active display set names just UUID-A; the ghost's display is not part of it.
    document["displayArrangements"] = {
        {"active", json::array({"UUID-A"})},
        {"saved",
         json::array({json{{"displays", json::array({"UUID-A"})}, {"positions", json::array()}}})}};

    LegacyIdentityContext context(Url::fileURL("/home/someone/.config/Moorlane/settings.json"),
                                  "Dock");
    DecodeLedger ledger;
    const DockSettings s = read(document, {&ledger, &context});
    // Four displays go in and three docks come out: the two entries for UUID-A and the one for
    // UUID-B.
    ASSERT_EQ(s.docks.size(), 3u);
    for (const DockConfig &dock : s.docks) {
        EXPECT_FALSE(dock.displayUUID.empty());
    }
    // Ordered by UUID, the ghost's entry made the fourth dock.
    const SettingsReadIssue leftOut{
        "docks[3]", "a dock whose monitor ID is empty once cleaned is left out with its own list",
        1};
    // The expected record gives the dock's index before removal. UUID-G sorts after UUID-A and
    // UUID-B, hence docks[3]. Its final 1 counts the dropped items, here the one app in the
    // ghost's list.
    const auto audit = s.legacyIdentityAudit(context);
    EXPECT_NE(std::find(audit.begin(), audit.end(), leftOut), audit.end());
    // Encoding throws on a document it cannot write, so this shows that the one just repaired can
    // be saved. The result itself is not needed.
    EXPECT_NO_THROW((void)SettingsEncoding::encode(s));

    // Without a context the dock is left out alike, without a record.
    const DockSettings plain = read(document);
    // Leaving the dock out does not depend on a context or a ledger; only the record of it does.
    EXPECT_EQ(plain.docks.size(), 3u);
    EXPECT_NO_THROW((void)SettingsEncoding::encode(plain));
}

// Current tab sets without a header are refused wherever they sit: in a dock, in a preset's
// content, or in a dock within one.
TEST(DocumentReading, AnOlderDocumentCarryingCurrentTabSetsIsRefused) {
    const json sharedTabs = encodeValue(DockSettings().sharedTabs);
    const struct {
        const char *name;
        json document;
        const char *path;
    } cases[] = {
        {"a dock's own tab set", json{{"docks", json::array({dockObject("A")})}},
         "docks[1].ownTabs"},
        {"a preset's shared tab set",
         json{{"docks", json::array()},
              {"presets",
               json::array({json{{"slot", 1}, {"content", {{"sharedTabs", sharedTabs}}}}})}},
         "presets[0].content.sharedTabs"},
        {"a dock's own tab set in a preset",
         json{{"docks", json::array()},
              {"presets",
               json::array(
                   {json{{"slot", 1}, {"content", {{"docks", json::array({dockObject("A")})}}}}})}},
         "presets[0].content.docks[0].ownTabs"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        json document = c.document;
        // The first case lists a single dock yet expects index 1, because the older dock is put in
        // front of it here. The paths of the other cases start with presets and leave their
        // documents alone.
        if (std::string_view(c.path).starts_with("docks")) {
            // An older dock first: the refusal names the dock that carries the set.
            json older = dockObject("B");
            older.erase("ownTabs");
            document["docks"].insert(document["docks"].begin(), older);
        }
        const CanonicalStructureError error = structureError(document);
        EXPECT_EQ(error.path(), c.path);
        EXPECT_EQ(error.reason(), "tab sets without a schema header");
        // Never repaired, never left out as an unreadable entry.
        DecodeLedger ledger;
        // Both the ledger and the context are supplied, giving the reader all it needs to repair
        // or drop entries, and the refusal must still come through.
        LegacyIdentityContext context(Url::fileURL("/tmp/settings.json"), "Dock");
        EXPECT_THROW(read(document, {&ledger, &context}), CanonicalStructureError);
    }
}

// Tabs documents are strict in structure, but a dock pointing at a shared tab that does not exist
// is no reason to refuse one. The selection is removed and the ledger keeps a note.
TEST(DocumentReading, ASelectionOfAMissingTabIsClearedAndRecorded) {
    DockSettings settings;
    settings.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "A"}),
                      DockConfig({.id = Uuid::random(), .displayUUID = "B"})};
    // A fresh random ID belongs to no shared tab. Only the second dock gets one, so the recorded
    // index must be 1.
    settings.docks[1].selectedSharedTabID = Uuid::random();
    DecodeLedger ledger;
    const DockSettings back = read(written(settings), {&ledger, nullptr});
    EXPECT_EQ(back.docks[1].selectedSharedTabID, std::nullopt);
    // Exactly one issue is expected: the first dock, which has no selection, must not be reported.
    ASSERT_EQ(ledger.issues().size(), 1u);
    EXPECT_EQ(ledger.issues()[0].path, "docks[1].selectedSharedTabID");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
