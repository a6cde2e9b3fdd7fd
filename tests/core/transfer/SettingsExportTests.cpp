/*
 * Checks the export document in both directions: what encoded writes and what decode accepts,
 * repairs or refuses. Most tests start from one made export, turn it into text or JSON, change one
 * thing and feed it back through the refusal helpers, which give the error or nothing when the
 * bytes were read. Damage to the document's frame or its settings leads to an ImportError, while
 * odd optional members and display rows are dropped or blanked without failing the read. Plain
 * settings files, current and older, go through the same decode and are marked as bare.
 */
#include "core/transfer/SettingsExport.h"

#include "foundation/Coding.h"
#include "core/icons/AppIconAssets.h"

#include "tests/core/transfer/TransferDocuments.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;
using nlohmann::json;
using ImportError = SettingsExport::ImportError;
using Kind = ImportError::Kind;

// The home folder is given with a closing slash on purpose: it is written as given and comes back
// without it, which shows on which side the cleaning happens.
SettingsExport madeExport() {
    return SettingsExport::make(setupWithDocks(),
                                {screen("DISPLAY-A", "Studio", 0, 2560, 1440, false, true)},
                                "/Users/a/", std::nullopt, {}, "1.4", "direct");
}

std::string textOfExport(const SettingsExport &value) {
    const Bytes bytes = value.encoded();
    return std::string(bytes.begin(), bytes.end());
}

// Parses the written text instead of building JSON from the settings, so tests that change a
// document start from what a file would hold.
json documentOf(const SettingsExport &value) { return parseDocument(textOfExport(value)); }

Bytes documentBytes(const json &document) { return bytesOf(writeDocument(document)); }

// The error decode throws, or nothing when it reads the bytes.
std::optional<ImportError> refusal(std::span<const std::uint8_t> bytes) {
    // Only ImportError is caught. Another exception type leaves this function and fails the test,
    // so a case that expects an error also checks that it has the right type.
    try {
        (void)SettingsExport::decode(bytes);
    } catch (const ImportError &error) {
        return error;
    }
    return std::nullopt;
}

std::optional<ImportError> refusalOf(const json &document) {
    return refusal(documentBytes(document));
}

// Gives the settings alone, without the frame of an export. Tests put the result under "settings"
// or use it as a bare document.
json settingsObject(const DockSettings &settings) { return encodeValue(settings); }

TEST(SettingsExport, WrittenAndReadBackGivesTheSameExport) {
    const SettingsExport made = madeExport();
    const SettingsExport back = SettingsExport::decode(made.encoded());

    EXPECT_EQ(back.appVersion, "1.4");
    EXPECT_EQ(back.variant, "direct");
    EXPECT_EQ(back.homeDirectory, "/Users/a"); // cleaned by the reader only
    EXPECT_EQ(back.displays, made.displays);
    EXPECT_EQ(back.settings, made.settings);
    EXPECT_FALSE(back.isBareSettingsFile);
    EXPECT_EQ(back.sourceSchema, 5);
    EXPECT_EQ(back.droppedItems, 0);
    EXPECT_TRUE(back.readIssues.empty());
    // The remembered display follows the connected one, with its remembered name.
    ASSERT_EQ(back.displays.size(), 2u);
    // This display is not connected, so it has a UUID and a name but no position or size.
    EXPECT_EQ(back.displays[1], (ExportedDisplay{"DISPLAY-B", "Side"}));
}

TEST(SettingsExport, TheDocumentIsSortedStableAndCarriesNoPerMachineKey) {
    const std::string text = textOfExport(madeExport());
    const json document = parseDocument(text);

    // The same document gives the same bytes, which the sorted writer would change otherwise.
    EXPECT_EQ(writeDocument(document), text);
    EXPECT_NE(text.find("\"/Applications/Mail.app\""), std::string::npos); // "/" not escaped
    std::vector<std::string> keys;
    // The JSON library keeps object keys sorted by itself, so this loop proves which keys exist
    // and no more. The order in the file is covered by the byte comparison above.
    for (const auto &[key, value] : document.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "displays", "format", "formatVersion",
                                              "homeDirectory", "settings"}));
    EXPECT_EQ(document["format"], "moorlane-export");
    EXPECT_EQ(document["formatVersion"], 2);
    EXPECT_EQ(document["app"], (json{{"variant", "direct"}, {"version", "1.4"}}));
    EXPECT_EQ(document["homeDirectory"], "/Users/a/");
    // The settings are written without these keys altogether, not with default values in their
    // place.
    for (std::string_view key : SettingsExport::excludedKeys) {
        EXPECT_FALSE(document["settings"].contains(key)) << key;
    }
    EXPECT_EQ(document["settings"]["schema"], "moorlane-tabs");
    // A connected display has its position and size written; the remembered one below leaves those
    // four members out instead of writing null.
    EXPECT_EQ(document["displays"][0], (json{{"builtIn", false},
                                             {"connected", true},
                                             {"height", 1440.0},
                                             {"main", true},
                                             {"name", "Studio"},
                                             {"uuid", "DISPLAY-A"},
                                             {"width", 2560.0},
                                             {"x", 0.0},
                                             {"y", 0.0}}));
    EXPECT_EQ(document["displays"][1], (json{{"builtIn", false},
                                             {"connected", false},
                                             {"main", false},
                                             {"name", "Side"},
                                             {"uuid", "DISPLAY-B"}}));
}

TEST(SettingsExport, WritingRefusesWhatCannotTravel) {
    SettingsExport value = madeExport();
    value.homeDirectory = "/home/\xFF"; // raw bytes are no text of a document
    EXPECT_THROW((void)value.encoded(), EncodingError);

    // Each case starts from a fresh export, so the damage of the one before cannot cause the next
    // error.
    value = madeExport();
    value.settings.sharedTabs.tabs[0].layout.items[0].iconAssetID = std::string(64, 'a');
    EXPECT_THROW((void)value.encoded(), AppIconAssetError); // a tile's icon that is missing

    value = madeExport();
    // The name alone is as long as the limit, so the document around it is sure to go over.
    value.settings.sharedTabs.tabs[0].layout.items[0].name =
        std::string(SettingsExport::maxFileSize, 'x');
    // Caught by hand because the error's value is compared and not just its type.
    try {
        (void)value.encoded();
        ADD_FAILURE() << "a document over the limit was written";
    } catch (const ImportError &error) {
        EXPECT_EQ(error, ImportError::tooLarge());
    }
}

TEST(SettingsExport, FormatVersions) {
    const std::string text = textOfExport(madeExport());
    // Has to match the writer's spacing to the letter. The check below stops the test if it does
    // not, since replacing at npos would throw.
    const std::string field = "\"formatVersion\": 2";
    ASSERT_NE(text.find(field), std::string::npos);
    // A version counts by its value, not its spelling, so 2.0 is 2. Whether it is a whole number
    // is settled before it is compared with the known versions: 3.5 is no export at all, while 3.0
    // is a newer format. The last two rows sit on either side of the signed 64-bit limit, where
    // 9223372036854775807 still fits.
    const struct {
        std::string version;
        std::optional<ImportError> error;
    } cases[] = {
        {"1", std::nullopt},
        {"2", std::nullopt},
        {"2.0", std::nullopt},
        {"2.5", ImportError::notAnExport()},
        {"0", ImportError::notAnExport()},
        {"-1", ImportError::notAnExport()},
        {"true", ImportError::notAnExport()},
        {"\"2\"", ImportError::notAnExport()},
        {"null", ImportError::notAnExport()},
        {"3", ImportError::newerFormat(3)},
        {"3.0", ImportError::newerFormat(3)},
        {"3.5", ImportError::notAnExport()},
        // Beyond the 64-bit integers: no version at all.
        {"1e300", ImportError::notAnExport()},
        {"18446744073709551615", ImportError::notAnExport()},
        {"9223372036854775807", ImportError::newerFormat(9223372036854775807)},
    };
    for (const auto &c : cases) {
        std::string changed = text;
        changed.replace(changed.find(field), field.size(), "\"formatVersion\": " + c.version);
        EXPECT_EQ(refusal(bytesOf(changed)), c.error) << c.version;
    }
    // A missing version is treated like an unusable one and not taken for the first format.
    json missing = parseDocument(text);
    missing.erase("formatVersion");
    EXPECT_EQ(refusalOf(missing), ImportError::notAnExport());
}

TEST(SettingsExport, EachRefusalFromItsOwnInput) {
    const json exported = documentOf(madeExport());
    // Each of these copies has a single fault, so the error it gives can come from that fault
    // alone.
    json otherFormat = exported;
    otherFormat["format"] = "moorlane-export-2";
    json numberFormat = exported;
    numberFormat["format"] = 1;
    json noSettings = exported;
    noSettings.erase("settings");
    json arraySettings = exported;
    arraySettings["settings"] = json::array();

    DockSettings empty;
    json noDocks = exported;
    noDocks["settings"] = settingsObject(empty);
    // The docks are cleared but the preset keeps its own. Inside an export that is enough to be
    // read, while the same settings as a bare document are refused for having no docks.
    DockSettings presetsOnly = setupWithDocks();
    presetsOnly.docks.clear();
    presetsOnly.windowPlacementDisplayUUID.reset();
    json onlyInPresets = exported;
    onlyInPresets["settings"] = settingsObject(presetsOnly);
    json bareWithPresetDocks = settingsObject(presetsOnly);

    // An object without the export's frame is still tried as bare settings. One known member of
    // the right type, even an empty one, makes it settings without docks; a number under "docks"
    // does not, so that row is no export. The last row is too large and also not JSON, and its
    // error shows that the size is checked before parsing.
    const struct {
        std::string name;
        Bytes bytes;
        std::optional<ImportError> error;
    } cases[] = {
        {"not JSON", bytesOf("{\"format\": "), ImportError::notJSON()},
        {"empty", bytesOf(""), ImportError::notJSON()},
        {"a bare value", bytesOf("5"), ImportError::notJSON()},
        {"a text", bytesOf("\"moorlane-export\""), ImportError::notJSON()},
        {"an array", bytesOf("[{}]"), ImportError::notJSON()},
        {"trailing text", bytesOf("{} x"), ImportError::notJSON()},
        {"the empty object", bytesOf("{}"), ImportError::notAnExport()},
        {"another format", documentBytes(otherFormat), ImportError::notAnExport()},
        {"a format that is no text", documentBytes(numberFormat), ImportError::notAnExport()},
        {"no settings", documentBytes(noSettings), ImportError::notAnExport()},
        {"settings that are no object", documentBytes(arraySettings), ImportError::notAnExport()},
        {"no dock", documentBytes(noDocks), ImportError::containsNoDocks()},
        {"docks only in presets", documentBytes(onlyInPresets), std::nullopt},
        {"a bare document whose docks are all in presets", documentBytes(bareWithPresetDocks),
         ImportError::containsNoDocks()},
        {"only empty docks", bytesOf(R"({"docks": []})"), ImportError::containsNoDocks()},
        {"only empty tab sets", bytesOf(R"({"sharedTabs": {}})"), ImportError::containsNoDocks()},
        {"only an empty shared layout", bytesOf(R"({"sharedLayout": {}})"),
         ImportError::containsNoDocks()},
        {"only empty older displays", bytesOf(R"({"displays": {}})"),
         ImportError::containsNoDocks()},
        {"nothing like settings", bytesOf(R"({"docks": 5, "iconSize": 3})"),
         ImportError::notAnExport()},
        {"over the limit, not JSON",
         Bytes(SettingsExport::maxFileSize + 1, static_cast<std::uint8_t>('x')),
         ImportError::tooLarge()},
    };
    for (const auto &c : cases) {
        // The row's name is printed on a mismatch, as the bytes of a row can be as large as the
        // limit.
        EXPECT_EQ(refusal(c.bytes), c.error) << c.name;
    }
}

TEST(SettingsExport, ExactlyTheLimitIsRead) {
    Bytes bytes = madeExport().encoded();
    // Spaces after the value are allowed, so the padding changes the size and nothing else. The
    // export must be smaller than the limit to begin with, or this would cut it short.
    bytes.resize(SettingsExport::maxFileSize, static_cast<std::uint8_t>(' '));
    EXPECT_EQ(refusal(bytes), std::nullopt);
    // One byte more, still a harmless space, and the size alone decides.
    bytes.push_back(' ');
    EXPECT_EQ(refusal(bytes), ImportError::tooLarge());
}

TEST(SettingsExport, BytesBeyondTheValueOrANulAreNotJSON) {
    const std::string text = textOfExport(madeExport());
    // Built by count, because a NUL in a plain literal would end the text there.
    const std::string nul(1, '\0');
    // The NUL stands after a complete value with and without text behind it, before the value,
    // after an empty object and in the middle of the document. None of them may count as the end
    // of the input, or whatever follows would go unnoticed.
    for (const std::string &bytes :
         {text + nul + "this is not JSON {{{", text + nul, nul + text,
          std::string("{}") + nul + "x", text.substr(0, 20) + nul + text.substr(20)}) {
        EXPECT_EQ(refusal(bytesOf(bytes)), ImportError::notJSON());
    }
    EXPECT_EQ(refusal(bytesOf(text + "\n \t\r\n")), std::nullopt); // white space is fine
}

TEST(SettingsExport, DeepNestingIsNotJSONBeforeAnythingRecursiveRuns) {
    const std::string text = textOfExport(madeExport());
    // Deep enough to exhaust the stack of a recursive parser or of a recursive destructor, so the
    // depth has to be checked first.
    const std::size_t depth = 100000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    std::string underSettings = text;
    // The 13 is the length of the searched text, from the first quote to the brace, so the new
    // member becomes the first one inside the settings.
    underSettings.insert(underSettings.find("\"settings\": {") + 13, "\"deep\": " + nested + ",");
    EXPECT_EQ(refusal(bytesOf(underSettings)), ImportError::notJSON());
    EXPECT_EQ(refusal(bytesOf(nested)), ImportError::notJSON());

    // 128 levels in all are accepted: the unknown member is ignored.
    std::string shallow = text;
    // 126 arrays plus the settings object and the document's root make 128 levels.
    shallow.insert(shallow.find("\"settings\": {") + 13,
                   "\"deep\": " + std::string(126, '[') + std::string(126, ']') + ",");
    EXPECT_EQ(refusal(bytesOf(shallow)), std::nullopt);
}

TEST(SettingsExport, SettingsThatCannotBeTakenOverSayWhy) {
    const json exported = documentOf(madeExport());
    // Copies the export before changing it, so the rows of the table do not affect each other.
    const auto withSettings = [&](const std::function<void(json &)> &change) {
        json document = exported;
        change(document["settings"]);
        return document;
    };
    // Schema 6 is refused as later and 3 as never written, each with its own text, and a version
    // in quotes is not read as a number. The last row passes the header check and fails only when
    // the docks are decoded, so its text names the member at fault.
    const struct {
        std::string name;
        json document;
        std::string detail;
    } cases[] = {
        {"a later schema", withSettings([](json &s) { s["schemaVersion"] = 6; }),
         "the settings use tabs schema 6 of a later version of Moorlane; nothing was taken over"},
        {"a schema no version wrote", withSettings([](json &s) { s["schemaVersion"] = 3; }),
         "the settings name tabs schema 3, which no version wrote"},
        {"an unusable header", withSettings([](json &s) { s["schemaVersion"] = "5"; }),
         "the settings have an unusable tabs header: the schema version is missing or not a "
         "number"},
        {"another schema", withSettings([](json &s) { s["schema"] = "other"; }),
         "the settings name a schema that is not the one of Moorlane"},
        {"settings that do not decode", withSettings([](json &s) { s["docks"] = 5; }),
         "docks: Expected to decode array but found number instead."},
    };
    for (const auto &c : cases) {
        const auto error = refusalOf(c.document);
        // Stops here if the document was read after all, since the next lines look into the error.
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->kind(), Kind::invalidSettings) << c.name;
        EXPECT_EQ(error->detail(), c.detail) << c.name;
    }
    // Texts are cleaned and clipped to 300 bytes.
    EXPECT_EQ(ImportError::invalidSettings("a\tb" + std::string(400, 'c')).detail(),
              "ab" + std::string(298, 'c'));
}

TEST(SettingsExport, AnExportWithoutItsOptionalMembersIsRead) {
    // The three members are only informative, so a document without them is complete and gives
    // empty texts and no displays.
    json document = documentOf(madeExport());
    document.erase("app");
    document.erase("homeDirectory");
    document.erase("displays");
    const SettingsExport back = SettingsExport::decode(documentBytes(document));
    EXPECT_EQ(back.appVersion, "");
    EXPECT_EQ(back.variant, "");
    EXPECT_EQ(back.homeDirectory, "");
    EXPECT_TRUE(back.displays.empty());

    // Wrong types are treated as absent and do not refuse the document: the number 14 gives no
    // version, and an object in place of the display array gives no rows. The variant is a text,
    // so it is only cleaned, which removes the zero-width space and leaves "store".
    document["app"] = {{"version", 14}, {"variant", "stor\u200be"}};
    document["homeDirectory"] = 7;
    document["displays"] = {{"uuid", "A"}};
    const SettingsExport odd = SettingsExport::decode(documentBytes(document));
    EXPECT_EQ(odd.appVersion, "");
    EXPECT_EQ(odd.variant, "store");
    EXPECT_EQ(odd.homeDirectory, "");
    EXPECT_TRUE(odd.displays.empty());
}

TEST(SettingsExport, DisplayRowsAreReadLeniently) {
    json document = documentOf(madeExport());
    json rows = json::array();
    for (int i = 0; i < 200; ++i) {
        // Odd rows are plain numbers, and even ones have a UUID that is empty once the zero-width
        // space is removed. These 200 rows give no display but still use up places among the
        // elements that are read.
        rows.push_back(i % 2 ? json(i) : json{{"uuid", "\u200b"}}); // nothing usable
    }
    // Row 200, with one oddity per member. The tab is taken out of the name, and a number is not
    // accepted as true for "main". 1000000 is still in range but 1000000.5 is not, true is no
    // width, and -5 is kept as a height.
    rows.push_back({{"uuid", "R-1"},
                    {"name", "Left\tone"},
                    {"builtIn", true},
                    {"main", 1},
                    {"x", 1000000},
                    {"y", 1000000.5},
                    {"width", true},
                    {"height", -5}});
    // Row 201 repeats a UUID, and the first row with it wins, so the name "again" must not appear.
    rows.push_back({{"uuid", "R-1"}, {"name", "again"}});
    rows.push_back({{"uuid", 5}});
    for (int i = 0; i < 97; ++i) {
        rows.push_back({{"uuid", "U-" + std::to_string(i)}});
    }
    document["displays"] = rows;
    const SettingsExport back = SettingsExport::decode(documentBytes(document));

    // Elements 200 to 255: one repeated and one without a text UUID among them.
    ASSERT_EQ(back.displays.size(), 54u);
    EXPECT_EQ(back.displays[0], (ExportedDisplay{"R-1", "Leftone", true, false, false, 1000000.0,
                                                 std::nullopt, std::nullopt, -5.0}));
    EXPECT_EQ(back.displays[1], (ExportedDisplay{"U-0", ""}));
    EXPECT_EQ(back.displays.back().uuid, "U-52");

    // Now all rows are usable, and the second limit applies first: 64 displays are kept although
    // 256 elements may be looked at.
    rows = json::array();
    for (int i = 0; i < 300; ++i) {
        rows.push_back({{"uuid", "U-" + std::to_string(i)}});
    }
    document["displays"] = rows;
    const SettingsExport capped = SettingsExport::decode(documentBytes(document));
    ASSERT_EQ(capped.displays.size(), 64u);
    EXPECT_EQ(capped.displays.back().uuid, "U-63");
}

TEST(SettingsExport, HomeFolders) {
    // Closing slashes are removed, while doubled ones elsewhere stay as they are. A path with a
    // single folder, such as /Users, is too short to be a home. A control character refuses the
    // whole path instead of being taken out as it is in names. The length limit counts bytes: 3 +
    // 4093 = 4096 is accepted and one more is not.
    const struct {
        std::optional<std::string> path;
        std::string home;
    } cases[] = {
        {"/Users/u/", "/Users/u"},
        {"/Users/u", "/Users/u"},
        {"/Users/u///", "/Users/u"},
        {"//Users//u", "//Users//u"},
        {"/home/\u00e9l\u00e8ve", "/home/\u00e9l\u00e8ve"},
        {"/Users", ""},
        {"/Users/", ""},
        {"/", ""},
        {"", ""},
        {std::nullopt, ""},
        {"Users/u", ""},
        {"/Users/u\tx", ""},
        {"/Users/u\x7f", ""},
        {"/Users/\xFF", ""},                  // not UTF-8: no path a document can hold
        {"/a/" + std::string(4094, 'b'), ""}, // 4097 bytes
        {"/a/" + std::string(4093, 'b'), "/a/" + std::string(4093, 'b')},
    };
    for (const auto &c : cases) {
        // Shows at most 40 bytes of the path, as two of the cases are about 4096 bytes long.
        EXPECT_EQ(SettingsExport::cleanHome(c.path), c.home)
            << c.path.value_or("(none)").substr(0, 40);
    }
}

TEST(SettingsExport, APlainSettingsFileReadsAsAnExport) {
    DockSettings settings = setupWithDocks();
    // One display keeps a name and the other loses it. A plain file has no display rows, so the
    // rows are built from the settings, and DISPLAY-B is listed with an empty name because the
    // settings still refer to it.
    settings.knownDisplays["DISPLAY-A"] = "Studio";
    settings.knownDisplays.erase("DISPLAY-B");
    const Bytes file = SettingsEncoding::encode(settings);
    const SettingsExport back = SettingsExport::decode(file);

    EXPECT_TRUE(back.isBareSettingsFile);
    EXPECT_EQ(back.sourceSchema, 5);
    EXPECT_EQ(back.appVersion, "");
    EXPECT_EQ(back.homeDirectory, "");
    EXPECT_EQ(back.displays,
              (std::vector<ExportedDisplay>{{"DISPLAY-A", "Studio"}, {"DISPLAY-B", ""}}));
    // A bare file holds per-machine values, unlike an export, so the reader has to strip them
    // itself.
    EXPECT_EQ(back.settings, SettingsExport::portable(settings));

    // The schema reported is the one found in the file, so an accepted older schema shows up as 4
    // and not as the current 5.
    json schemaFour = parseDocument(std::string(file.begin(), file.end()));
    schemaFour["schemaVersion"] = 4;
    EXPECT_EQ(SettingsExport::decode(documentBytes(schemaFour)).sourceSchema, 4);
}

TEST(SettingsExport, AnOlderSettingsFileReadsWithItsIssues) {
    // An older file is lenient in its parts: the item of unknown kind is dropped and counted, and
    // the second known display becomes U1 again once its zero-width space is removed, so it may
    // not add a second row.
    const json legacy = {
        {"version", 3},
        {"displays", {{"one", {{"uuid", "U1"}, {"name", "Main"}, {"edge", "left"}}}}},
        {"knownDisplays", {{"U1", "Main"}, {"\u200bU1", "Twice"}}},
        {"sharedLayout",
         {{"items", json::array({{{"kind", "app"}, {"path", "/Applications/Mail.app"}},
                                 {{"kind", "spaceship"}}})}}},
    };
    const SettingsExport back = SettingsExport::decode(documentBytes(legacy));
    EXPECT_TRUE(back.isBareSettingsFile);
    EXPECT_EQ(back.sourceSchema, 3);
    EXPECT_EQ(back.droppedItems, 1);
    EXPECT_FALSE(back.readIssues.empty());
    ASSERT_EQ(back.settings.docks.size(), 1u);
    EXPECT_EQ(back.settings.docks[0].edge, DockEdge::left);
    ASSERT_EQ(back.displays.size(), 1u);
    // The dock and the display row must agree on the UUID, or an import could not match the two.
    EXPECT_EQ(back.displays[0].uuid, back.settings.docks[0].displayUUID);
}

TEST(SettingsExport, MembersItDoesNotReadAreIgnored) {
    const SettingsExport made = madeExport();
    // The extra members sit at the root, beside the settings. They must neither refuse the
    // document nor change the settings that are read.
    json document = documentOf(made);
    document["automaticConfigurationBackup"] = {{"format", "anything"}};
    document["future"] = json::array({1, 2});
    EXPECT_EQ(SettingsExport::decode(documentBytes(document)).settings, made.settings);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
