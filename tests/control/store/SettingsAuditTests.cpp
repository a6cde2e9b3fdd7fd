/*
 * Checks the audit that tells what was lost or changed between a stored settings document and the
 * settings in use. Most tests build a document with SettingsFixture, edit its JSON and compare the
 * repairs with an exact list of key, old value, new value and text. The helper audit runs the real
 * reader over the document, while against pairs it with settings chosen by the test, so that a
 * single difference can be shown without the reader's own decisions. A second group of tests feeds
 * read issues straight to SettingsAudit::repairs, and the last one covers the dock identifiers
 * derived from display and edge.
 */
#include "control/store/SettingsAudit.h"

#include "control/foundation/OptionTable.h"
#include "foundation/Coding.h"
#include "foundation/Sha256.h"
#include "core/store/SettingsReader.h"
#include "tests/control/SettingsFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsFixture;

// Serves as the key of the named display and as the display of its docks, which is how repair
// texts arrive at "Studio Display". It has digits only, so upper and lower case make no difference
// to it.
const std::string studio = "11111111-2222-3333-4444-555555555555";

JSONValue parsed(const Bytes &bytes) { return JSONValue::parse(bytes); }

// Goes through the encoder's text and back, so the value has the form it would have in a stored
// document.
template <class T> JSONValue encoded(const T &value) {
    return JSONValue::parse(encodeDocument(value).text());
}

// The stored document decoded as the reader does, and audited against itself as parsed.
std::vector<SettingsRepair> audit(const JSONValue &document) {
    // Decoding and comparing both start from this one text, so a repair cannot come from a
    // difference between the value in memory and its written form.
    const std::string text = document.serialized();
    const Bytes bytes(text.begin(), text.end());
    const SettingsRead read =
        SettingsReader::decode(bytes, Url::fileURL("/audit/settings.json"), "General");
    // The empty result alone would look like a document without repairs. The recorded failure
    // makes the test fail even where an empty list is expected.
    if (!read.settings) {
        ADD_FAILURE() << "not decoded: " << read.outcome.reason() << "\n" << text;
        return {};
    }
    return SettingsAudit::compare(JSONValue::parse(text), *read.settings).repairs;
}

// The stored document, as the reader parses it, against settings the test decoded itself.
std::vector<SettingsRepair> against(const JSONValue &document, const DockSettings &settings) {
    // Writing and parsing again gives numbers and strings the form they have when read from a
    // file.
    return SettingsAudit::compare(JSONValue::parse(document.serialized()), settings).repairs;
}

// The value must hold an object, as the pointer is dereferenced without a check. The reference
// leads into the value itself, so a set through it changes the document in place.
JSONObject &object(JSONValue &value) { return *value.objectValue(); }

// A current document with a named display, a dock on the shared list and one with its own
// list holding a group.
SettingsFixture tabsFixture() {
    // Tests below rely on these positions: docks[0] is the bottom dock, docks[1] the left one, and
    // in the single tab of its own list items[0] is Safari and items[1] the group Office with two
    // members.
    const DockItem group =
        DockItem::group("Office", {SettingsFixture::app("Mail"), SettingsFixture::app("Notes")});
    SettingsFixture fixture;
    fixture.display(studio, "Studio Display")
        .dock(studio, DockEdge::bottom)
        .dock(studio, DockEdge::left,
              {testing::tab("Work", {SettingsFixture::app("Safari"), group})})
        .shared({SettingsFixture::app("Mail"), DockItem::trash()});
    return fixture;
}

JSONValue tabsDocument() { return parsed(tabsFixture().bytes()); }

// In the legacy form the list sits one level deeper, as an object under "items" that has its own
// "items" array. The dock has no id.
JSONValue legacyDock(const std::string &uuid, const std::string &edge,
                     std::vector<DockItem> items) {
    JSONValue::Array stored;
    for (const DockItem &item : items) {
        stored.push_back(encoded(item));
    }
    return JSONObject{
        {"displayUUID", uuid}, {"edge", edge}, {"items", JSONObject{{"items", std::move(stored)}}}};
}

TEST(SettingsAudit, AFaithfulDocumentNeedsNoRepair) {
    EXPECT_TRUE(audit(tabsDocument()).empty());
    // A document that is not an object has no members to compare, so it gives no repairs, even
    // though its content has nothing in common with the settings.
    EXPECT_TRUE(SettingsAudit::compare(JSONValue::Array{}, DockSettings()).repairs.empty());
    EXPECT_TRUE(SettingsAudit::compare(JSONValue("text"), DockSettings()).repairs.empty());
}

TEST(SettingsAudit, KnownNamesComeFromTheEncoders) {
    for (const char *name : {"schema", "docks", "sharedTabs", "iconSize", "presets",
                             "windowSwitcherShortcut", "systemDockEdgeChoice"}) {
        EXPECT_TRUE(SettingsAudit::settingsKeys().contains(name)) << name;
    }
    // The two formats keep separate name sets: the shared list is sharedTabs in the current one
    // and sharedLayout in the legacy one, and neither set may take over the other's names by
    // accident.
    EXPECT_FALSE(SettingsAudit::legacySettingsKeys().contains("sharedTabs"));
    EXPECT_TRUE(SettingsAudit::legacySettingsKeys().contains("sharedLayout"));
    for (const char *name : {"id", "displayUUID", "edge", "ownTabs", "actionPad", "zone"}) {
        EXPECT_TRUE(SettingsAudit::dockKeys().contains(name)) << name;
    }
    // The same split for docks: a dock's own list is ownTabs now and was items before.
    EXPECT_FALSE(SettingsAudit::legacyDockKeys().contains("ownTabs"));
    EXPECT_TRUE(SettingsAudit::legacyDockKeys().contains("items"));
}

TEST(SettingsAudit, TellsTabsDocumentsFromLegacyOnes) {
    // The presence of a key decides, not its value: an unfamiliar schema name and a null
    // sharedTabs both count. The docks key exists in both formats and so proves nothing.
    const struct {
        const char *json;
        bool tabs;
    } cases[] = {
        {R"({"schema":"other"})", true},
        {R"({"schemaVersion":5})", true},
        {R"({"sharedTabs":null})", true},
        {R"({"docks":[]})", false},
        {R"({})", false},
        {R"([])", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsAudit::isTabsDocument(JSONValue::parse(std::string_view(c.json))), c.tabs)
            << c.json;
    }
}

TEST(SettingsAudit, ForeignKeysNeedAnUnknownNameAndNoSettingsMark) {
    using Names = std::optional<std::vector<std::string>>;
    // Expected names come sorted and leave out the known ones, so iconSize is not listed beside
    // alpha and zeta. A mark needs the right type: docks as an array, sharedTabs or sharedLayout
    // as an object. The displays object is a mark just while there is no docks key, which is why
    // "docks":5 cancels it. No unknown name, or no object at all, gives nullopt and not an empty
    // list.
    const struct {
        const char *json;
        Names names;
    } cases[] = {
        {R"({"colour":1})", Names({"colour"})},
        {R"({"zeta":1,"alpha":2,"iconSize":3})", Names({"alpha", "zeta"})},
        {R"({"colour":1,"docks":[]})", std::nullopt},
        {R"({"colour":1,"sharedTabs":{}})", std::nullopt},
        {R"({"colour":1,"sharedLayout":{}})", std::nullopt},
        {R"({"colour":1,"displays":{}})", std::nullopt},
        {R"({"colour":1,"displays":{},"docks":5})", Names({"colour"})},
        {R"({"colour":1,"sharedTabs":[]})", Names({"colour"})},
        {R"({"iconSize":1,"mode":"x"})", std::nullopt},
        {R"({})", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsAudit::foreignKeys(JSONValue::parse(std::string_view(c.json))), c.names)
            << c.json;
    }
}

TEST(SettingsAudit, UnknownTopLevelMembersAreReportedWithTheirShownValue) {
    JSONValue document = tabsDocument();
    // The stored value is shown as it is because it is short, and the new value is null because
    // the key has no place in the settings.
    object(document).set("colour", 7);
    EXPECT_EQ(audit(document), (std::vector<SettingsRepair>{
                                   {"colour", 7, nullptr,
                                    "the key \"colour\", which the app does not know, dropped"}}));

    // Two limits are tested on both sides. A key of 40 characters is shown whole and one of 41 is
    // cut to 40 with its length added. A value of 80 characters in its written form is shown and
    // one of 81 is replaced by its type.
    const std::string forty(40, 'k');
    const std::string fortyOne(41, 'm');
    document = tabsDocument();
    object(document).set(forty, JSONValue::Array{});
    object(document).set(fortyOne, std::string(79, 'v')); // 81 characters with its quotes
    object(document).set("n", std::string(78, 'v'));      // 80
    const std::vector<SettingsRepair> repairs = audit(document);
    ASSERT_EQ(repairs.size(), 3u);
    EXPECT_EQ(repairs[0].key, forty);
    // A container is named by its type, even when it is empty.
    EXPECT_EQ(repairs[0].from, JSONValue("(array)"));
    EXPECT_EQ(repairs[0].text, "the key \"" + forty + "\", which the app does not know, dropped");
    // The string of 79 letters is 81 characters long with its quotes, one over the limit.
    EXPECT_EQ(repairs[1].from, JSONValue("(string)"));
    EXPECT_EQ(repairs[1].text, "the key \"" + std::string(40, 'm') +
                                   "… (41 characters)\", which the app does not know, dropped");
    // 78 letters and two quotes make exactly 80, which still fits.
    EXPECT_EQ(repairs[2].from, JSONValue(std::string(78, 'v')));
}

TEST(SettingsAudit, OptionsAreComparedByKind) {
    // The defaults are the settings side of each case, so a stored value is faithful when it means
    // the same as the default.
    const DockSettings settings; // iconSize 52, appearance glass
    // Values are compared by meaning: 52.0 and the text "52" both match the number 52, and null
    // counts as not set. 500 and 52.5 differ from the 52 in use and are reported. The name of 90
    // letters is over the length limit, so its type stands in the text. For a shortcut the text
    // gives just the value in use, read through OptionTable so that the test does not repeat its
    // written form.
    const struct {
        const char *key;
        JSONValue stored;
        std::optional<std::string> text; // nothing: no repair
    } cases[] = {
        {"iconSize", 52.0, std::nullopt},
        {"iconSize", "52", std::nullopt},
        {"iconSize", 500, "iconSize 500 → 52"},
        {"iconSize", 52.5, "iconSize 52.5 → 52"},
        {"appearance", nullptr, std::nullopt},
        {"appearance", "glass", std::nullopt},
        {"appearance", "shiny", "appearance \"shiny\" → \"glass\" (a value the app does not know)"},
        {"appearance", std::string(90, 's'),
         "appearance \"(string)\" → \"glass\" (a value the app does not know)"},
        {"windowSwitcherShortcut", 5,
         "windowSwitcherShortcut → " +
             OptionTable::find("windowSwitcherShortcut")->read(settings).serialized() +
             " (the settings reader did not retain the written value)"},
    };
    for (const auto &c : cases) {
        // The schema member makes this a current document, and both members are known names, so a
        // repair can come from the option alone.
        const JSONValue document = JSONObject{{"schema", "moorlane-tabs"}, {c.key, c.stored}};
        const std::vector<SettingsRepair> repairs = against(document, settings);
        if (!c.text) {
            EXPECT_TRUE(repairs.empty()) << c.key << " " << c.stored.serialized();
            continue;
        }
        // Stops the test here when the count is wrong, as repairs[0] is read next.
        ASSERT_EQ(repairs.size(), 1u) << c.key;
        EXPECT_EQ(repairs[0].key, c.key);
        EXPECT_EQ(repairs[0].text, *c.text);
    }
}

TEST(SettingsAudit, LegacyDocumentsMayHoldTheOldestMembersOnlyWithoutDocks) {
    // Has no docks key, so these members are taken as the oldest form and none is reported as
    // unknown.
    JSONValue oldest = JSONObject{{"version", 2},
                                  {"displays", JSONObject{}},
                                  {"mode", "individual"},
                                  {"displayLayouts", JSONObject{}},
                                  {"hideInFullScreen", true}};
    EXPECT_TRUE(audit(oldest).empty());

    // An empty docks array is enough to change the outcome: the same four members now count as
    // unknown. The version key stays known in both cases.
    JSONValue withDocks = oldest;
    object(withDocks).set("docks", JSONValue::Array{});
    std::vector<std::string> keys;
    for (const SettingsRepair &repair : audit(withDocks)) {
        keys.push_back(repair.key);
    }
    // The repairs come in the order of the names.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"displayLayouts", "displays", "hideInFullScreen", "mode"}));
}

TEST(SettingsAudit, DroppedPresetsAndTheFirstStoredElementOfASlot) {
    SettingsFixture fixture;
    fixture.display(studio, "Studio Display").dock(studio, DockEdge::bottom).preset(2, "Desk");
    JSONValue document = parsed(fixture.bytes());
    // The array is copied out of the document, so the edited copy has to be set back before it has
    // any effect.
    JSONValue::Array presets = *object(document)["presets"]->arrayValue();
    JSONValue second = presets[0];
    // The copy's content loses its docks: the comparison must use the first element.
    object(*object(second)["content"]).set("docks", JSONValue::Array{});
    presets.push_back(second);
    object(document).set("presets", presets);
    // Two elements are stored and one preset is in the settings, which gives 2 → 1. If the emptied
    // copy had been compared, the missing docks would have added to this list.
    EXPECT_EQ(
        against(document, fixture.settings()),
        (std::vector<SettingsRepair>{
            {"presets", 2, 1,
             "1 preset dropped (not readable, no slot from 1 to 3, or a slot named twice)"}}));

    // The same slot first without content: nothing is compared for it.
    presets[0] = JSONObject{{"slot", 2.0}};
    // The slot's second element has an empty content, which would differ from the preset in use if
    // it were compared.
    presets[1] = JSONObject{{"slot", 2}, {"content", JSONObject{}}};
    object(document).set("presets", presets);
    // The one repair left is the count of two stored presets against one.
    EXPECT_EQ(against(document, fixture.settings()).size(), 1u);
}

TEST(SettingsAudit, LegacyDocksAtTheSameEdgeAreNamedWhenDropped) {
    // Both docks name the same display and edge, and the reader keeps one of them. Just the second
    // has items, so the three in the text show which dock was lost.
    JSONValue document = JSONObject{
        {"version", 3},
        {"knownDisplays", JSONObject{{studio, "Studio Display"}}},
        {"docks", JSONValue::Array{
                      legacyDock(studio, "bottom", {}),
                      legacyDock(studio, "bottom",
                                 {SettingsFixture::app("Mail"), SettingsFixture::app("Notes"),
                                  SettingsFixture::app("Safari")}),
                  }}};
    const std::vector<SettingsRepair> repairs = audit(document);
    ASSERT_FALSE(repairs.empty());
    // The first repair alone is fixed here; the test leaves open whether others follow.
    EXPECT_EQ(repairs[0],
              (SettingsRepair{"docks", 2, 1,
                              "a second dock at the bottom edge of Studio Display (with its own "
                              "list of 3 items) dropped"}));
}

TEST(SettingsAudit, DroppedTabsDocksAreCountedOnly) {
    JSONValue document = tabsDocument();
    JSONValue::Array docks = *object(document)["docks"]->arrayValue();
    JSONValue broken = docks[0];
    // Two things in the copy could be reported, this unknown key and the id it shares with
    // docks[0]. The expected list has neither, as a dropped dock of a current document is told by
    // number alone.
    object(broken).set("colour", 1);
    docks.push_back(broken);
    object(document).set("docks", docks);
    // The settings come from the fixture without the edit and so stand for a reader that left the
    // third dock out: 3 stored, 2 in use.
    EXPECT_EQ(against(document, tabsFixture().settings()),
              (std::vector<SettingsRepair>{{"docks", 3, 2, "1 dock dropped"}}));
}

TEST(SettingsAudit, DockMembersIdentityAndIconSize) {
    const SettingsFixture fixture = tabsFixture();
    // Document and settings come from one fixture, so the edits below are the only differences
    // between them.
    const DockSettings settings = fixture.settings();
    JSONValue document = parsed(fixture.bytes());
    JSONValue::Array docks = *object(document)["docks"]->arrayValue();
    // Gives the second dock the id of the first, while the settings still hold a separate id for
    // each.
    object(docks[1]).set("id", *docks[0]["id"]);
    object(docks[1]).set("sparkle", true);
    object(docks[0]).set("iconSize", 1000);
    object(document).set("docks", docks);
    const std::vector<SettingsRepair> repairs = against(document, settings);
    // The repairs go dock by dock, so the size of docks[0] comes first although it was edited
    // last. Within docks[1] the id comes before the unknown key.
    ASSERT_EQ(repairs.size(), 3u);
    EXPECT_EQ(repairs[0],
              (SettingsRepair{"docks[0].iconSize", 1000, 52,
                              "icon size of the dock at the bottom edge of Studio Display 1000 → "
                              "52"}));
    EXPECT_EQ(
        repairs[1],
        (SettingsRepair{"docks[1].id", settings.docks[0].id.text(), settings.docks[1].id.text(),
                        "the dock at the left edge of Studio Display carried the id of "
                        "another dock and gets an id of its own"}));
    EXPECT_EQ(repairs[2],
              (SettingsRepair{"docks[1].sparkle", true, nullptr,
                              "the key \"sparkle\" of the dock at the left edge of Studio Display, "
                              "which the app does not know, dropped"}));
}

// The stored document of the fixture with one more member in the group of the own list's first
// tab and, when there is a second tab, one more item there.
JSONValue withDroppedEntries(const SettingsFixture &fixture) {
    // Each level below is a copy, so the way back matters: members go into items, items into
    // layout, layout into the tab, tabs into set, and docks into the document last. A step left
    // out would lose the edits beneath it. The fixture must have a second dock with its own list,
    // whose first tab has a group as its second item.
    JSONValue document = parsed(fixture.bytes());
    JSONValue::Array docks = *object(document)["docks"]->arrayValue();
    JSONValue set = *(*docks[1]["ownTabs"])["set"];
    JSONValue::Array tabs = *set["tabs"]->arrayValue();
    JSONValue layout = *tabs[0]["layout"];
    JSONValue::Array items = *layout["items"]->arrayValue();
    JSONValue::Array members = *items[1]["members"]->arrayValue();
    // A third stored member of a kind that does not exist, while the group in the settings has
    // two.
    members.push_back(JSONObject{{"kind", "unheard-of"}});
    object(items[1]).set("members", members);
    object(layout).set("items", items);
    object(tabs[0]).set("layout", layout);
    // The second tab's list is replaced by one item of an unknown kind. With the empty tab the
    // test adds, this gives 1 stored against 0 in use.
    if (tabs.size() > 1) {
        JSONValue second = *tabs[1]["layout"];
        object(second).set("items", JSONValue::Array{JSONObject{{"kind", "?"}}});
        object(tabs[1]).set("layout", second);
    }
    object(set).set("tabs", tabs);
    // Here ownTabs is changed in place through the reference, so just the local docks array
    // remains to be set back.
    object(*object(docks[1])["ownTabs"]).set("set", set);
    object(document).set("docks", docks);
    return document;
}

TEST(SettingsAudit, DroppedItemsAndGroupMembersOfTabs) {
    SettingsFixture fixture = tabsFixture();
    // Shared by both comparisons below; the part before it, which names the place, is what
    // differs.
    const std::string reason =
        "dropped (no usable path, not an app, file or folder, twice in the group, or over the "
        "limit of 64 per group and 600 per list)";
    // With a single tab the text speaks of the own list and leaves out the tab's name, while the
    // key still has tabs[0].
    EXPECT_EQ(against(withDroppedEntries(fixture), fixture.settings()),
              (std::vector<SettingsRepair>{
                  {"docks[1].ownTabs.set.tabs[0].layout.items[1].members", 3, 2,
                   "1 member of the group Office in the own list of the dock at the left edge of "
                   "Studio Display " +
                       reason}}));

    // With a second tab the place names the tab; a tab's lost items are counted.
    fixture.edit([](DockSettings &settings) {
        // Changes the fixture itself, so the new tab appears both in the stored document and in
        // the settings, and is not a difference of its own.
        settings.docks[1].ownTabs.set()->tabs.push_back(testing::tab("Play"));
    });
    const std::vector<SettingsRepair> repairs =
        against(withDroppedEntries(fixture), fixture.settings());
    ASSERT_EQ(repairs.size(), 2u);
    EXPECT_EQ(
        repairs[0].text,
        "1 member of the group Office in the tab Work of the own list of the dock at the left "
        "edge of Studio Display " +
            reason);
    EXPECT_EQ(repairs[1],
              (SettingsRepair{"docks[1].ownTabs.set.tabs[1].layout.items", 1, 0,
                              "1 item of the tab Play of the own list of the dock at the left "
                              "edge of Studio Display dropped (no usable path, a kind this "
                              "version does not know, or over the limit of 300)"}));
}

TEST(SettingsAudit, TheOldestDisplaysObjectCountsTwiceNamedDisplays) {
    SettingsFixture fixture;
    // One dock in the settings against three entries in the document, so 3 − 1 = 2 entries are
    // reported as dropped.
    fixture.dock(studio, DockEdge::bottom);
    const JSONValue entry = JSONObject{{"edge", "bottom"}};
    const JSONValue document =
        JSONObject{{"version", 1},
                   {"displays", JSONObject{{studio, entry}, {"second", entry}, {"third", entry}}}};
    EXPECT_EQ(
        against(document, fixture.settings()),
        (std::vector<SettingsRepair>{
            {"displays", 3, 1,
             "2 entries of the old list \"displays\" dropped (the same display named twice)"}}));
}

// ---- Read issues ----

std::vector<SettingsRepair> fromIssues(std::vector<SettingsReadIssue> issues, std::string json) {
    // The bytes are passed on unparsed, because repairs has to cope with text that is no JSON.
    const Bytes bytes(json.begin(), json.end());
    return SettingsAudit::repairs(issues, bytes);
}

TEST(SettingsAuditIssues, AnIssueShowsTheStoredValue) {
    const std::string json =
        R"({"docks":[{},{"edge":"middle","zone":{"x":1}}],"sharedTabs":{"tabs":[]}})";
    // The third field of an issue is the number of entries dropped. With 0 the issue becomes a
    // repair of its own, and its path is looked up in the document: a short value is shown, an
    // object is named by its type, and a position past the end gives null.
    EXPECT_EQ(fromIssues({{"docks[1].edge", "an edge this version does not know", 0},
                          {"docks[1].zone", "unusable", 0},
                          {"docks[7]", "gone", 0}},
                         json),
              (std::vector<SettingsRepair>{
                  {"docks[1].edge", "middle", nullptr,
                   "docks[1].edge: an edge this version does not know"},
                  {"docks[1].zone", "(object)", nullptr, "docks[1].zone: unusable"},
                  {"docks[7]", nullptr, nullptr, "docks[7]: gone"},
              }));
}

TEST(SettingsAuditIssues, DroppedEntriesAreSummedPerListAfterTheIssues) {
    // Members of a group count as entries of the list around it. The first list has 6 items and 2
    // members, so 8; the list under "items" has 3 and 2, so 5; the list of docks[2] has 2.
    const std::string json = R"({"sharedTabs":{"tabs":[{"layout":{"items":[
        {"kind":"app"},{"kind":"group","members":[1,2]},{"kind":"app"},{},{},{}]}}]},
        "items":[{"kind":"app"},{"kind":"group","members":[{},{}]},{}],
        "docks":[{},{},{"items":{"items":[{},{}]}}]})";
    // Drops of one list are added up: 1 at items[3] and 2 inside items[5] make 3, so 8 becomes 5.
    // The preset issue has no drops and comes first, although it stands second in the input. The
    // lists follow in the order in which they were first named. The positions need not exist in
    // the document, as items[9] shows, because just the list part of the path is used.
    EXPECT_EQ(fromIssues({{"sharedTabs.tabs[0].layout.items[3]", "r", 1},
                          {"presets[1]", "not readable", 0},
                          {"sharedTabs.tabs[0].layout.items[5].members[0]", "r", 2},
                          {"items[4]", "r", 1},
                          {"docks[2].items.items[9]", "r", 1}},
                         json),
              (std::vector<SettingsRepair>{
                  {"presets[1]", nullptr, nullptr, "presets[1]: not readable"},
                  {"sharedTabs.tabs[0].layout.items", 8, 5,
                   "3 entries of sharedTabs.tabs[0].layout.items left out (members of groups "
                   "counted)"},
                  {"items", 5, 4, "1 entry of items left out (members of groups counted)"},
                  {"docks[2].items", 2, 1,
                   "1 entry of docks[2].items left out (members of groups counted)"},
              }));
}

TEST(SettingsAuditIssues, PathsWithoutAListAndBytesWithoutJSON) {
    // "[x]" is no position; with an array under ".items" the drop counts against it.
    EXPECT_EQ(
        fromIssues({{"docks[x]", "r", 2}, {"docks[0]", "r", 1}}, R"({"docks":[{"items":[1]}]})"),
        (std::vector<SettingsRepair>{
            {"docks[x]", nullptr, nullptr, "docks[x]: r"},
            {"docks[0].items", 1, 0,
             "1 entry of docks[0].items left out (members of groups counted)"}}));
    // Without a readable document there is no list to count, so the number dropped stands in for
    // the old count: 3 → 0.
    EXPECT_EQ(fromIssues({{"items[2]", "r", 3}}, "not json"),
              (std::vector<SettingsRepair>{
                  {"items", 3, 0, "3 entries of items left out (members of groups counted)"}}));

    // The prefix has 9 characters, so the path has 139. The text keeps the first 120 and adds the
    // full length, while the key keeps the whole path for lookups.
    const std::string path = "docks[0]." + std::string(130, 'p');
    const std::vector<SettingsRepair> repairs = fromIssues({{path, "r", 0}}, "{}");
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].key, path);
    EXPECT_EQ(repairs[0].text, path.substr(0, 120) + "… (139 characters): r");
}

TEST(SettingsAuditIssues, StableDockIdentifiers) {
    // The identifier depends on display and edge alone, so asking twice must give the same one.
    const Uuid bottom = SettingsAudit::stableDockID(studio, DockEdge::bottom);
    EXPECT_EQ(bottom, SettingsAudit::stableDockID(studio, DockEdge::bottom));
    EXPECT_NE(SettingsAudit::stableDockID(studio, DockEdge::left),
              SettingsAudit::stableDockID(studio, DockEdge::right));
    // The display's text goes in as it is written, so a change of case gives another identifier.
    EXPECT_NE(SettingsAudit::stableDockID("AAAA", DockEdge::top),
              SettingsAudit::stableDockID("aaaa", DockEdge::top));
    const std::string text = bottom.text();
    // In the 8-4-4-4-12 form, position 14 is the first digit of the third group, the version, and
    // position 19 the first digit of the fourth, which holds the variant bits. The latter are 10
    // in binary, so that digit is 8, 9, A or B.
    EXPECT_EQ(text[14], '5');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    // The digest's first bytes with the version and variant bits set.
    const Sha256::Digest digest =
        Sha256::hash(std::string_view("Moorlane.dock|" + studio + "|bottom"));
    // Bytes 0 and 15 are taken over unchanged, so the identifier is made of the digest's first 16
    // bytes. In byte 6 the low half is kept and the high half replaced by 5.
    EXPECT_EQ(bottom.bytes()[0], digest[0]);
    EXPECT_EQ(bottom.bytes()[6], (digest[6] & 0x0F) | 0x50);
    EXPECT_EQ(bottom.bytes()[15], digest[15]);

    // Both docks have the same display and no edge given, so both would derive the same
    // identifier.
    DockSettings settings;
    settings.docks.emplace_back(DockConfig::Init{.id = Uuid::random(), .displayUUID = studio});
    settings.docks.emplace_back(DockConfig::Init{.id = Uuid::random(), .displayUUID = studio});
    const Uuid second = settings.docks[1].id;
    // Index 9 is past the end of the two docks and must be passed over.
    const std::vector<std::size_t> indices{0, 1, 9};
    SettingsAudit::assignStableIDs(settings, indices);
    EXPECT_EQ(settings.docks[0].id, bottom);
    // The first dock has already taken the identifier, so the second keeps its random one; two
    // docks must not share an id.
    EXPECT_EQ(settings.docks[1].id, second);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
