/*
 * Tests export_settings and import_settings from the document handed out to the settings left
 * after an import. Documents are mostly made by exporting a second, different setup and are then
 * imported into the settings of the fixture. A dry run here still leaves its outcome in the
 * settings of the test, which some tests read and then reset before the next import. Most tests
 * compare exact texts and key orders, so a changed wording in the operations shows up here.
 */
#include "control/engine/TransferOperations.h"

#include "foundation/Base64.h"
#include "core/icons/AppIconAssets.h"
#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using Names = std::vector<std::string>;

// Neither id belongs to the displays of the base fixture; a test that needs lectern as a
// remembered display adds it itself.
constexpr const char *beamer = "BBBBBBBB-0000-4000-8000-000000000003";
constexpr const char *lectern = "BBBBBBBB-0000-4000-8000-000000000004";

std::string text(const JSONValue *value) {
    return value == nullptr ? "<none>" : value->serialized();
}

struct TransferTest : ItemCalls {
    TransferTest() {
        // Dock 0 is studio/bottom and dock 1 is side/left. Both show the one shared list of Mail
        // and Safari.
        fixture.shared({SettingsFixture::app("Mail"), SettingsFixture::app("Safari")})
            .dock(studio, DockEdge::bottom)
            .dock(side, DockEdge::left);
        build();
    }

    // The export document another machine would write of the settings, with its display rows.
    static JSONObject documentOf(const DockSettings &source, std::vector<ExportedDisplay> rows,
                                 std::string appVersion = "2.1") {
        // Goes through real encoding and parsing, so an import gets what a file would contain and
        // not values that exist in memory alone.
        const Bytes bytes =
            SettingsExport::make(source, std::move(rows), "/home/elsewhere", std::nullopt, {},
                                 std::move(appVersion), "standard")
                .encoded();
        // objectValue() points into the temporary value. The object is copied into the return
        // value before that temporary ends with the statement.
        return *JSONValue::parse(bytes).objectValue();
    }

    // Another setup: one dock on the Beamer (not connected here) and one on Studio, a shared
    // list of Pages and Keynote.
    static DockSettings otherSetup() {
        SettingsFixture other;
        other.display(studio, "Studio")
            .display(beamer, "Beamer")
            .shared({SettingsFixture::app("Pages"), SettingsFixture::app("Keynote")})
            .dock(studio, DockEdge::top)
            .dock(beamer, DockEdge::bottom);
        return other.settings();
    }
    static std::vector<ExportedDisplay> otherRows() {
        // "connected" speaks of the machine that exported: Beamer is connected there, though not
        // here.
        return {{.uuid = studio, .name = "Studio", .main = true, .connected = true},
                {.uuid = beamer, .name = "Beamer", .connected = true}};
    }

    // Returns the result unjudged, so the tests check ok() before they read the payload. `more`
    // carries the other arguments, such as confirm or dry_run; a "document" in it would be
    // replaced.
    ControlResult import(JSONObject document, JSONObject more = {}) {
        more.set("document", JSONValue(std::move(document)));
        return call("import_settings", more);
    }
};

// ---- export_settings ----

TEST_F(TransferTest, ExportCountsWhatItHoldsAndHandsTheBytesOver) {
    // The bytes are handed over even when the payload has no "document", which the key list below
    // confirms.
    const ControlResult bare = ok("export_settings", {});
    ASSERT_TRUE(bare.documentBytes.has_value());
    // Taken from the bytes themselves, so the expected texts do not depend on the exact length of
    // the encoding.
    const std::string size = std::to_string(bare.documentBytes->size());
    // Both docks show the same shared list, and its 2 items are counted once, not per dock.
    EXPECT_EQ(bare.summary, "The export holds 2 docks, 2 items, 0 presets and 2 displays (" + size +
                                " bytes). Pass include_document=true for the document "
                                "itself.");
    EXPECT_EQ(bare.payload.keys(), (Names{"format", "format_version", "bytes", "docks", "items",
                                          "presets", "displays"}));
    EXPECT_EQ(text(bare.payload["format"]), "\"moorlane-export\"");
    EXPECT_EQ(text(bare.payload["format_version"]), "2");
    EXPECT_EQ(text(bare.payload["bytes"]), size);
    EXPECT_EQ(text(bare.payload["displays"]),
              std::string(R"([{"name":"Side","uuid":")") + side +
                  R"(","connected":true,"docks":1},{"name":"Studio","uuid":")" + studio +
                  R"(","connected":true,"docks":1}])");
    EXPECT_FALSE(bare.changed);
    EXPECT_TRUE(bare.warnings.empty());

    const ControlResult full = ok("export_settings", {{"include_document", true}});
    ASSERT_NE(full.payload["document"], nullptr);
    // The payload and the bytes must describe the same document, whichever of them a caller
    // stores.
    EXPECT_EQ(*full.payload["document"], JSONValue::parse(*full.documentBytes));
    // The sentence about include_document is dropped once the document is part of the answer.
    EXPECT_TRUE(full.summary.ends_with(" bytes).")) << full.summary;
    const SettingsExport back = SettingsExport::decode(*full.documentBytes);
    EXPECT_EQ(back.settings.docks.size(), 2u);
    EXPECT_EQ(back.displays.size(), 2u);
}

TEST_F(TransferTest, ExportWarnsWhenNoDisplayIsVisible) {
    // Without a visible display the remembered ones are listed, none connected.
    machine->displays_.clear();
    const ControlResult blind = ok("export_settings", {});
    // The docks are still counted for their displays. Remembered displays come in another order
    // than the connected ones above: Studio first, then Side.
    EXPECT_EQ(text(blind.payload["displays"]),
              std::string(R"([{"name":"Studio","uuid":")") + studio +
                  R"(","connected":false,"docks":1},{"name":"Side","uuid":")" + side +
                  R"(","connected":false,"docks":1}])");
    EXPECT_EQ(blind.warnings,
              (Names{"No display is visible to this process; the export lists the displays by "
                     "their remembered names only, without size and position, so another Mac "
                     "can match them by name alone."}));
}

TEST_F(TransferTest, AnExportAboveTheLimitIsRefused) {
    // 64 docks with 250 items of long paths each: more than 4 MiB as an export.
    const std::string padding(200, 'x');
    settings.docks.clear();
    // Dividing and taking the remainder by 4 gives each of 16 displays one dock per edge. Dock 5,
    // for example, is the left one of DISPLAY-1, so no two docks claim the same place.
    constexpr DockEdge edges[] = {DockEdge::bottom, DockEdge::left, DockEdge::right, DockEdge::top};
    for (int d = 0; d < 64; ++d) {
        std::vector<DockItem> items;
        for (int i = 0; i < 250; ++i) {
            // d * 1000 + i stays unique because i is below 250. The 16000 paths of more than 200
            // characters make up over 3 MB before names and keys are added.
            items.push_back(SettingsFixture::file("/home/tester/" + padding + "/" +
                                                  std::to_string(d * 1000 + i)));
        }
        DockConfig dock({.id = Uuid::random(),
                         .displayUUID = "DISPLAY-" + std::to_string(d / 4),
                         .edge = edges[d % 4]});
        // An own list per dock is what multiplies the size; a shared list would be stored once.
        dock.usesOwnItems = true;
        dock.ownTabs = OwnTabs::initialized(testing::tabSet({testing::tab("All", items)}));
        settings.docks.push_back(std::move(dock));
    }
    const ControlResult result = call("export_settings", {});
    ASSERT_TRUE(result.error.has_value());
    const ControlError &error = *result.error;
    EXPECT_EQ(error.code, ControlErrorCode::limitReached);
    EXPECT_EQ(error.message,
              "The export would be larger than 4194304 bytes, the most the app reads.");
    EXPECT_EQ(error.hint, "Remove items, docks or presets that are no longer needed.");
    // The limit is also given as a number in the details, so a caller need not read it out of the
    // message.
    EXPECT_EQ(JSONValue(error.details).serialized(), R"({"allowed":{"max":4194304}})");
}

// ---- import_settings: refusals ----

TEST_F(TransferTest, EveryReadingErrorIsWordedForTheCaller) {
    JSONObject presetsOnly = documentOf(otherSetup(), otherRows());
    {
        DockSettings source = otherSetup();
        // The preset captures the docks before the next line removes them, so the document holds
        // docks inside the preset and nowhere else.
        source.presets.push_back(DockPreset{1, "Desk", {}, PresetContent::capturing(source), {}});
        source.docks.clear();
        presetsOnly = documentOf(source, otherRows());
    }
    JSONObject newer = documentOf(otherSetup(), otherRows());
    // Everything else in the document stays valid, so the version alone is the reason for the
    // refusal.
    newer.set("formatVersion", 3);
    JSONObject noDock = documentOf(otherSetup(), otherRows());
    {
        DockSettings source = otherSetup();
        source.docks.clear();
        noDock = documentOf(source, otherRows());
    }
    // The string by itself is as long as the limit; the key, quotes and brackets around it push
    // the document over.
    const JSONObject tooLarge{{"docks", JSONValue::strings({std::string(4194304, 'a')})}};

    // The hint shared by the refusals that have no more specific advice.
    const std::string general = "Nothing was changed. A document comes from export_settings "
                                "(include_document=true) or from \"Export\" in the Moorlane "
                                "settings window.";
    struct Case {
        JSONObject document;
        std::string message;
        std::string hint;
    };
    const Case cases[] = {
        {newer, "The document has format version 3; this version of Moorlane reads up to 2.",
         "Nothing was changed. The document was written by a newer Moorlane: update the app on "
         "this Mac first."},
        {{{"hello", 1}},
         "The document is neither a Moorlane export nor a Moorlane settings file.",
         "Nothing was changed. An export carries \"format\": \"moorlane-export\" and "
         "\"formatVersion\": 2; a settings file carries a non-empty list \"docks\"."},
        {noDock, "The document holds no dock; after importing it no dock would be left.", general},
        {tooLarge, "The document is larger than 4194304 bytes, the most the app reads.", general},
        {presetsOnly,
         "The document holds docks only inside its 1 preset; an import from here takes over the "
         "docks on screen and no presets, so no dock would be left.",
         "Nothing was changed. The presets of a document are imported in the Moorlane settings "
         "window, where the user confirms them."},
    };
    for (const Case &row : cases) {
        // confirm is given in each case, so the refusal has to come from the document and not from
        // a missing confirmation.
        const ControlError error =
            refused("import_settings", {{"document", row.document}, {"confirm", true}});
        EXPECT_EQ(error.code, ControlErrorCode::invalidDocument) << row.message;
        EXPECT_EQ(error.message, row.message);
        EXPECT_EQ(error.hint, row.hint) << row.message;
        EXPECT_EQ(JSONValue(error.details).serialized(), R"({"parameter":"document"})");
    }
    // The kinds no object reaches, and the command line's wording.
    const ControlError notJSON = TransferOperations::invalidDocument(
        SettingsExport::ImportError::notJSON(), CallStyle::commandLine);
    // In the command line style the message is the usual kind of sentence; the hint is what names
    // the other command.
    EXPECT_EQ(notJSON.message, "The document is not a JSON object.");
    EXPECT_EQ(notJSON.hint, "Nothing was changed. A document comes from radozov export --file "
                            "<path> or from \"Export\" in the Moorlane settings window.");
    const ControlError unreadable = TransferOperations::invalidDocument(
        SettingsExport::ImportError::invalidSettings("docks[0].edge is missing"), CallStyle::tool);
    EXPECT_EQ(unreadable.message,
              "The settings inside the document cannot be read: docks[0].edge is missing");
    EXPECT_EQ(unreadable.hint, general);
    const ControlError clipped = TransferOperations::invalidDocument(
        SettingsExport::ImportError::invalidSettings(std::string(400, 'q')), CallStyle::tool);
    // The reason alone has 400 characters, so a message below 400 including its introduction
    // proves that it was cut.
    EXPECT_LT(clipped.message.size(), 400u);
}

TEST_F(TransferTest, AnImportNeedsConfirmationUnlessItIsADryRun) {
    const JSONObject document = documentOf(otherSetup(), otherRows());
    // Neither confirm nor dry_run is given. The message counts docks on both sides: 2 from the
    // document, 2 now.
    const ControlError tool = refused("import_settings", {{"document", document}});
    EXPECT_EQ(tool.code, ControlErrorCode::confirmationRequired);
    EXPECT_EQ(tool.message,
              "import_settings needs confirm=true: the import replaces every dock, every list "
              "and the settings of the pages Docks, Appearance and Behaviour (afterwards 2 docks, "
              "now 2).");
    EXPECT_EQ(tool.hint, "Ask the user first; dry_run=true shows what would change. If they "
                         "agree, call import_settings again with confirm=true.");
    EXPECT_EQ(JSONValue(tool.details).serialized(), R"({"parameter":"confirm"})");
    style = CallStyle::commandLine;
    const ControlError line = refused("import_settings", {{"document", document}});
    EXPECT_TRUE(line.message.starts_with("radozov import needs --confirm: the import replaces"))
        << line.message;
    EXPECT_EQ(line.hint, "Look at it first with --dry-run. To go ahead add --confirm.");
    // Back to the tool wording, which the texts expected further down use.
    style = CallStyle::tool;

    // The dry run leaves the imported docks in `settings`, so the earlier value is kept and put
    // back before the real import. Otherwise that import would find nothing left to change.
    const DockSettings before = settings;
    const ControlResult dry = ok("import_settings", {{"document", document}, {"dry_run", true}});
    EXPECT_TRUE(dry.dryRun);
    // One of the 2 docks is shown: Studio is connected here, while the dock on Beamer waits.
    EXPECT_TRUE(dry.summary.starts_with("Dry run, nothing was saved. Imported 2 docks (1 shown "
                                        "on the displays connected now), the shared list with 2 "
                                        "items"))
        << dry.summary;
    settings = before;

    const ControlResult done = ok("import_settings", {{"document", document}, {"confirm", true}});
    EXPECT_TRUE(done.changed);
    EXPECT_FALSE(done.dryRun);
    // The dry run aside, an import that changes something names the backup written for it.
    EXPECT_EQ(done.backupName, std::optional<std::string>("settings.before-import.json"));
    EXPECT_EQ(done.summary,
              "Imported 2 docks (1 shown on the displays connected now), the shared list with 2 "
              "items and the settings of the pages Docks, Appearance and Behaviour. Everything "
              "else on this Mac is as it was. undo takes the import back.");
    const JSONValue::Array &changes = *done.payload["changes"]->arrayValue();
    EXPECT_FALSE(changes.empty());
    // At least one line has to mention the shared list, whose items went from Mail and Safari to
    // Pages and Keynote. The other lines are left open.
    EXPECT_NE(std::ranges::find_if(changes,
                                   [](const JSONValue &line) {
                                       return line.stringValue()->find("shared list") !=
                                              std::string::npos;
                                   }),
              changes.end())
        << done.payload["changes"]->serialized();
    ASSERT_EQ(settings.docks.size(), 2u);
    EXPECT_EQ(settings.docks[0].displayUUID, studio);
    EXPECT_EQ(settings.docks[0].edge, DockEdge::top);
    // The waiting dock is taken over too and keeps the id of its own display, so it can appear
    // once that display is connected.
    EXPECT_EQ(settings.docks[1].displayUUID, beamer);
    // names() reads an "items" key, so the reported list is wrapped in an object of that form.
    EXPECT_EQ(testing::names(JSONObject{{"items", (*done.payload["shared_items"])}}),
              (Names{"Pages", "Keynote"}));
}

TEST_F(TransferTest, TheDocumentOfWhatIsOnScreenChangesNothing) {
    const ControlResult exported = ok("export_settings", {{"include_document", true}});
    const DockSettings before = settings;
    // No confirm is passed: an import that would change nothing does not ask for one.
    const ControlResult again =
        ok("import_settings", {{"document", *exported.payload["document"]}});
    EXPECT_EQ(again.summary, "Nothing to change: the docks, lists and settings on screen already "
                             "are those of the document.");
    EXPECT_FALSE(again.changed);
    EXPECT_FALSE(again.backupName.has_value());
    // The streamed warnings[0] is evaluated only if the check fails, that is, when there is a
    // warning to show.
    EXPECT_TRUE(again.warnings.empty()) << again.warnings[0];
    EXPECT_EQ(text((*again.payload["counts"])["docks"]), "2");
    EXPECT_EQ(text(again.payload["changes"]), "[]");
    EXPECT_TRUE(settings == before);
}

// ---- what stays as on this machine ----

TEST_F(TransferTest, PresetsAndGlobalOptionsOfThisMachineSurviveAnImport) {
    // These values are chosen against those of the document below, for example false against true
    // for the menu bar icon, so it is visible which side won.
    fixture.preset(1, "Desk").edit([](DockSettings &document) {
        document.showMenuBarIcon = false;
        document.presetSwitching = PresetSwitching::automatic;
    });
    build();
    DockSettings source = otherSetup();
    // The counterpart to the options that stay: the icon size is among the imported settings and
    // must arrive as 70.
    source.iconSize = 70;
    source.showMenuBarIcon = true;
    // Stored in slot 2 while this machine uses slot 1, so a preset taken over by mistake would
    // appear as a second one and not hide behind "Desk".
    source.presets.push_back(DockPreset{2, "Travel", {}, PresetContent::capturing(source), {}});
    const ControlResult result = import(documentOf(source, otherRows()), {{"confirm", true}});
    ASSERT_TRUE(result.ok()) << result.error->message;
    ASSERT_EQ(settings.presets.size(), 1u);
    EXPECT_EQ(settings.presets[0].name, "Desk");
    EXPECT_FALSE(settings.showMenuBarIcon);
    EXPECT_EQ(settings.presetSwitching, PresetSwitching::automatic);
    EXPECT_EQ(settings.iconSize, 70);
    EXPECT_EQ(result.warnings.back(),
              "The document holds 1 preset; presets are not imported from here and this Mac's "
              "presets stay as they are. The user imports them in the Moorlane settings window.");
    EXPECT_EQ(text((*result.payload["document"])["presets"]), "1");
    const JSONValue::Array &left = *result.payload["left_as_on_this_mac"]->arrayValue();
    // The index size() - 2 below needs this; on an empty list the subtraction would wrap around.
    ASSERT_GE(left.size(), 3u);
    EXPECT_EQ(text(&left[left.size() - 2]), "\"presets\"");
    EXPECT_EQ(text(&left.back()), "\"assistant_access\"");
    EXPECT_NE(std::ranges::find(left, JSONValue("showMenuBarIcon")), left.end());
    // An option that was imported must not be listed as left alone.
    EXPECT_EQ(std::ranges::find(left, JSONValue("iconSize")), left.end());
}

TEST_F(TransferTest, IconsOfTheDocumentsPresetsStayBehindAndThisMachinesStay) {
    const std::optional<Bytes> png = Base64::decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5E"
        "rkJggg==");
    ASSERT_TRUE(png.has_value());
    const PreparedAppIconAsset local = AppIconAssets::prepare(*png);
    // A second image: the same pixel with another colour.
    const PreparedAppIconAsset foreign = AppIconAssets::prepare(*Base64::decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5E"
        "rkJggg=="));
    // With equal ids the final comparison could not tell whose icon remained.
    ASSERT_NE(local.id, foreign.id);

    // This machine's preset shows Mail with its own icon.
    fixture.edit([&](DockSettings &document) {
        // The icon is set in a copy and captured from there. The shared list on screen stays
        // without it, so the preset is the sole user of the icon.
        DockSettings withIcon = document;
        DockLayout layout = withIcon.sharedLayout();
        layout.items[0].iconAssetID = local.id;
        withIcon.setSharedLayout(layout);
        document.presets.push_back(
            DockPreset{1, "Desk", {}, PresetContent::capturing(withIcon), {}});
        // The preset refers to the icon by id; the image itself has to be stored under that id in
        // the settings.
        document.appIconAssets = {{local.id, local.encodedPNG}};
    });
    build();
    // The document's preset alone uses the foreign icon.
    DockSettings source = otherSetup();
    {
        // The same construction on the document's side: its live list has no icon, its preset
        // does.
        DockSettings withIcon = source;
        DockLayout layout = withIcon.sharedLayout();
        layout.items[0].iconAssetID = foreign.id;
        withIcon.setSharedLayout(layout);
        source.presets.push_back(
            DockPreset{2, "Travel", {}, PresetContent::capturing(withIcon), {}});
        source.appIconAssets = {{foreign.id, foreign.encodedPNG}};
    }
    const JSONObject document = documentOf(source, otherRows());
    // Makes sure the foreign icon really travels in the document. Without it the last check would
    // pass even if icons were taken over.
    ASSERT_NE(JSONValue(document).serialized().find(foreign.id), std::string::npos);

    const ControlResult result = import(document, {{"confirm", true}});
    ASSERT_TRUE(result.ok()) << result.error->message;
    // The exact map covers both directions: the foreign icon is not added, and the local one
    // survives although just a preset uses it.
    EXPECT_EQ(settings.appIconAssets, (AppIconAssets::AssetMap{{local.id, local.encodedPNG}}));
}

// ---- display_map ----

TEST_F(TransferTest, DisplaysGoWhereTheirProposalOrTheDisplayMapSays) {
    const JSONObject document = documentOf(otherSetup(), otherRows());
    const ControlResult proposed = import(document, {{"dry_run", true}});
    ASSERT_TRUE(proposed.ok());
    // Studio is found by its identical UUID. Beamer has no counterpart here, so "goes_to" is null
    // and its dock waits.
    EXPECT_EQ(text(proposed.payload["displays"]),
              std::string(R"([{"source":"Studio","source_uuid":")") + studio +
                  R"(","docks":1,"goes_to":"studio","matched_by":"sameUUID"},)" +
                  R"({"source":"Beamer","source_uuid":")" + beamer +
                  R"(","docks":1,"goes_to":null,"waits":true}])");
    EXPECT_EQ(proposed.warnings,
              (Names{"1 dock of the document belongs to a display that is not connected here and "
                     "waits until it is (or name a target with display_map)."}));

    // Removes what the dry run left behind, so the next import starts from the same docks as the
    // first.
    settings = fixture.settings();
    // The key has spaces around it and a small first letter: a display name is matched without
    // regard to either.
    const ControlResult mapped =
        import(document, {{"dry_run", true}, {"display_map", JSONObject{{"  beamer ", "side"}}}});
    ASSERT_TRUE(mapped.ok()) << mapped.error->message;
    EXPECT_EQ(text((*mapped.payload["displays"])[1]),
              std::string(R"({"source":"Beamer","source_uuid":")") + beamer +
                  R"(","docks":1,"goes_to":"side","matched_by":"display_map"})");
    // The outcome of the dry run can be read here: the dock from Beamer now stands on Side.
    EXPECT_EQ(settings.docks[1].displayUUID, side);
    EXPECT_TRUE(mapped.warnings.empty()) << mapped.warnings[0];

    settings = fixture.settings();
    std::string lowered = beamer;
    // A display can also be named by its UUID, again in any case, and the word "drop" is read as
    // leniently.
    std::ranges::transform(lowered, lowered.begin(), ::tolower);
    const ControlResult dropped =
        import(document, {{"dry_run", true}, {"display_map", JSONObject{{lowered, " DROP "}}}});
    ASSERT_TRUE(dropped.ok());
    EXPECT_EQ(text((*(*dropped.payload["displays"])[1])["dropped"]), "true");
    // The dock of Beamer is gone, leaving the one on Studio.
    EXPECT_EQ(settings.docks.size(), 1u);
    EXPECT_EQ(dropped.warnings,
              (Names{"1 dock of the document was not taken over (display dropped, or no free "
                     "edge)."}));
}

TEST_F(TransferTest, ATargetThatIsNotConnectedKeepsTheDocksWaiting) {
    // Adds Lectern to the displays the settings know without connecting it, so the target can be
    // named but has no screen to go to.
    fixture.display(lectern, "Lectern");
    build();
    const ControlResult result =
        import(documentOf(otherSetup(), otherRows()),
               {{"dry_run", true}, {"display_map", JSONObject{{"Beamer", "lectern"}}}});
    ASSERT_TRUE(result.ok()) << result.error->message;
    EXPECT_EQ(text((*(*result.payload["displays"])[1])["waits"]), "true");
    // The warning about the target comes before a second one, whose text is not fixed here.
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0], "Lectern is not connected right now, so the docks of Beamer are "
                                  "not moved there; they wait until their own display is "
                                  "connected.");
}

TEST_F(TransferTest, DisplayMapRefusesWhatItCannotPlace) {
    DockSettings twins = otherSetup();
    // The second "Beamer" gets a dock of its own, because display_map considers only displays of
    // the document that have docks.
    twins.docks.emplace_back(
        DockConfig::Init{.id = Uuid::random(), .displayUUID = lectern, .edge = DockEdge::bottom});
    std::vector<ExportedDisplay> rows = otherRows();
    rows.push_back({.uuid = lectern, .name = "Beamer", .connected = true});
    const JSONObject twinDocument = documentOf(twins, rows);
    const JSONObject document = documentOf(otherSetup(), otherRows());

    const ControlError unknown =
        refused("import_settings",
                {{"document", document}, {"display_map", JSONObject{{"Nowhere", "side"}}}});
    EXPECT_EQ(unknown.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(unknown.message, "display_map names \"Nowhere\", but the document has no display "
                               "of that name or UUID with docks.");
    EXPECT_TRUE(unknown.hint.starts_with("Displays of the document: ")) << unknown.hint;
    // The candidates are listed in the details too, so a caller can offer the names without taking
    // the hint apart.
    EXPECT_EQ(text(unknown.details["candidates"]), R"(["Studio","Beamer"])");

    // Even "keep" is refused when the name fits two displays; the hint gives both UUIDs to choose
    // from.
    const ControlError twice =
        refused("import_settings",
                {{"document", twinDocument}, {"display_map", JSONObject{{"Beamer", "keep"}}}});
    EXPECT_EQ(twice.message, "2 displays of the document are called \"Beamer\".");
    EXPECT_EQ(twice.hint, std::string("Name them by UUID: ") + beamer + ", " + lectern +
                              ". Nothing was changed.");

    const ControlError flag = refused(
        "import_settings", {{"document", document}, {"display_map", JSONObject{{"Beamer", true}}}});
    EXPECT_EQ(flag.message, "The target for \"Beamer\" in display_map must be a display "
                            "reference, \"keep\" or \"drop\", not boolean.");
    EXPECT_EQ(flag.hint, "Example: {\"Beamer\": \"main\"}. Nothing was changed.");

    const ControlError nowhere =
        refused("import_settings",
                {{"document", document}, {"display_map", JSONObject{{"Beamer", "projector"}}}});
    // An unknown target on this machine has its own code, unlike an unknown display of the
    // document above, which is an invalid argument.
    EXPECT_EQ(nowhere.code, ControlErrorCode::displayNotFound) << nowhere.message;
}

// ---- policies and the report ----

TEST_F(TransferTest, MissingAppsAndUnlistedTargetsFollowTheirPolicies) {
    DockSettings source = otherSetup();
    DockLayout layout = source.sharedLayout();
    // One item for each policy: Ghost is an app that is not installed here, and the file lies at a
    // path no dock here holds.
    layout.items.push_back(SettingsFixture::app("Ghost"));
    layout.items.push_back(SettingsFixture::file("/home/elsewhere/notes.txt"));
    source.setSharedLayout(layout);
    source.normalize();
    const JSONObject document = documentOf(source, otherRows());

    // No policy is given, so the defaults apply, and they differ: the missing app is kept, the
    // unlisted file is left out. The shared list therefore ends with Ghost.
    const ControlResult kept = import(document, {{"dry_run", true}});
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(text(kept.payload["missing_apps"]), R"([{"kind":"app","name":"Ghost"}])");
    EXPECT_EQ(text(kept.payload["missing_apps_dropped"]), "false");
    EXPECT_EQ(text(kept.payload["outside_items"]), R"([{"kind":"file","name":"notes"}])");
    EXPECT_EQ(text(kept.payload["outside_items_kept"]), "false");
    const Names expected{
        "1 dock of the document belongs to a display that is not connected here and waits until "
        "it is (or name a target with display_map).",
        "1 app of the document is not installed on this Mac (Ghost); kept and shown as missing "
        "until installed (missing_apps=drop leaves them out).",
        "1 item of the document left out: apps outside the application folders, or files, that "
        "this Mac's docks do not hold yet (notes). A click on them would start or open "
        "whatever lies at their path. If the user wants them, tell them the names and repeat "
        "with unlisted_targets=keep_all."};
    EXPECT_EQ(kept.warnings, expected);
    EXPECT_EQ(text(kept.payload["shared_items"]), R"(["Pages","Keynote","Ghost"])");

    settings = fixture.settings();
    // Both policies turned round: Ghost goes and the file comes in, so the list ends with "notes".
    const ControlResult strict = import(
        document, {{"dry_run", true}, {"missing_apps", "drop"}, {"unlisted_targets", "keep_all"}});
    ASSERT_TRUE(strict.ok());
    EXPECT_EQ(text(strict.payload["missing_apps_dropped"]), "true");
    EXPECT_EQ(text(strict.payload["outside_items_kept"]), "true");
    EXPECT_EQ(text(strict.payload["shared_items"]), R"(["Pages","Keynote","notes"])");
    // The warnings keep their number and order. A policy changes what they say, not whether the
    // user is told.
    ASSERT_EQ(strict.warnings.size(), 3u);
    EXPECT_TRUE(strict.warnings[1].ends_with("(Ghost); left out.")) << strict.warnings[1];
    EXPECT_TRUE(strict.warnings[2].ends_with("A click starts or opens whatever lies at their "
                                             "path; list_items shows the paths – tell the user "
                                             "before they use them."))
        << strict.warnings[2];
}

TEST_F(TransferTest, TheReportDescribesThePlainSettingsFileAndItsRepairs) {
    DockSettings source = otherSetup();
    // Encoded as a settings file, without the marks of an export, which is why "kind" reads
    // "settings file" and no display names come along.
    JSONObject plain = *JSONValue::parse(SettingsStore::encode(source)).objectValue();
    // Above the range the app accepts; the repair reported below brings it down to 128.
    plain.set("iconSize", 500);
    const ControlResult result = import(plain, {{"dry_run", true}});
    ASSERT_TRUE(result.ok()) << result.error->message;
    EXPECT_EQ(result.payload.keys(), (Names{"document", "displays", "docks", "shared_items",
                                            "counts", "left_as_on_this_mac", "changes",
                                            "document_repairs", "settings_fingerprint"}));
    EXPECT_EQ(text(result.payload["document"]), R"({"kind":"settings file","presets":0})");
    // The counts are an object with a fixed order of keys, compared like those of the payload.
    EXPECT_EQ((*result.payload["counts"]).objectValue()->keys(),
              (Names{"docks", "visible_docks", "items", "moved_docks", "waiting_docks",
                     "stayed_on_their_display", "dropped_docks", "rewritten_paths",
                     "unreadable_entries"}));
    // The repair gives the value as it stood in the document, so the user can see what was
    // altered.
    const JSONValue &repair = *(*result.payload["document_repairs"])[0];
    EXPECT_EQ(text(repair["key"]), "\"iconSize\"");
    EXPECT_EQ(text(repair["in_document"]), "500");
    EXPECT_EQ(result.warnings[0],
              "The document is a plain settings file, not an export: its displays are matched by "
              "identifier and remembered name only, and paths are not adapted to this Mac's home "
              "folder.");
    // The warning speaks of 2 values, of which only the first is fixed here, hence the comparison
    // of its beginning.
    EXPECT_TRUE(result.warnings.back().starts_with("The document holds 2 values outside the app's "
                                                   "rules; the import takes them the way the app "
                                                   "reads them: iconSize 500 → 128; "))
        << result.warnings.back();

    settings = fixture.settings();
    // The version text comes from the document, so it may have any length: of 50 characters 40 are
    // shown, followed by the full count.
    const ControlResult exported =
        import(documentOf(otherSetup(), otherRows(), std::string(50, '9')), {{"dry_run", true}});
    EXPECT_EQ(text((*exported.payload["document"])["app_version"]),
              "\"" + std::string(40, '9') + "… (50 characters)\"");
}

TEST_F(TransferTest, NoVisibleDockIsWarnedFirst) {
    // Without the dock on Studio just the one on Beamer remains, and that display is not
    // connected. Docks exist then, but none is visible.
    const ControlResult result =
        import(documentOf(otherSetup(), otherRows()),
               {{"dry_run", true}, {"display_map", JSONObject{{"Studio", "drop"}}}});
    ASSERT_TRUE(result.ok());
    ASSERT_GE(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0],
              "After this import no dock would be shown on the displays connected now.");
}

TEST_F(TransferTest, NamedItemsAndTheirReport) {
    // Two special cases in front, a Trash with a name and an app without one, then 118 plain apps:
    // 120 items in total.
    std::vector<ReportedItem> items{{DockItemKind::trash, "Bin"}, {DockItemKind::app, ""}};
    for (int i = 0; i < 118; ++i) {
        items.push_back({DockItemKind::app, "App " + std::to_string(i)});
    }
    // Five items are named and 120 - 5 = 115 are counted. The Trash goes by its kind whatever its
    // name, and an item with an empty name is called by its kind.
    EXPECT_EQ(TransferOperations::named(items), "Trash, app, App 0, App 1, App 2, and 115 more");
    // With two items there is no rest to count, so the closing part is missing.
    EXPECT_EQ(TransferOperations::named({items.begin(), items.begin() + 2}), "Trash, app");
    const JSONValue reported = TransferOperations::reportedJSON(items);
    // The JSON form has its own, higher limit: 100 of the 120 entries.
    ASSERT_EQ(reported.arrayValue()->size(), 100u);
    // Unlike the sentence above, the JSON keeps the stored name of the Trash next to its kind.
    EXPECT_EQ(text(reported[0]), R"({"kind":"trash","name":"Bin"})");
}

// A document the file reader accepts must not be refused for the form it is written in here.
TEST_F(TransferTest, TheSizeLimitHoldsForTheCompactDocument) {
    JSONObject document = documentOf(otherSetup(), otherRows());
    // A million zeros take about 2 MB in compact form, a digit and a comma each; line breaks and
    // indentation multiply that.
    JSONValue::Array padding(1000000, JSONValue(0));
    document.set("padding", JSONValue(std::move(padding)));
    // These two checks secure the premise: the compact form fits and the indented form does not.
    // If either failed, the import below would prove nothing about which form is measured.
    ASSERT_LE(JSONValue(document).serialized().size(), SettingsExport::maxFileSize);
    ASSERT_GT(JSONValue(document).serialized(true).size(), SettingsExport::maxFileSize);
    const ControlResult result = import(document, {{"dry_run", true}});
    EXPECT_TRUE(result.ok()) << result.error->message;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
