/*
 * Checks the order in which SettingsReader looks for settings: the current file first, the older
 * one only when nothing is at the current path, and a new document when neither is there. With the
 * fixture, a test writes a file in a temporary folder, calls read, and compares the outcome, the
 * settings and the bytes kept, which are effectiveBytes for the current file and legacyBytes for
 * the older one. The SettingsReaderDecode tests pass bytes straight to decode, so the header
 * decides how they are taken. The last test proves that a read leaves the folder as it was.
 */
#include "core/store/SettingsReader.h"

#include "core/store/SettingsStore.h"
#include "foundation/Coding.h"
#include "foundation/TextHygiene.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;
using platform::TemporaryFolder;
using Kind = SettingsRead::Outcome::Kind;

// The indent of two matches what SettingsStore::encode writes. The test of the current file relies
// on this when it compares the two byte for byte.
Bytes documentBytes(const json &document) { return bytesOf(document.dump(2)); }

// A valid current document, at schema version `version`.
Bytes currentDocument(std::int64_t version = 5) {
    json document = json::parse(SettingsStore::encode(DockSettings()));
    // Only the number changes, so a document of version 4 or 6 differs from a current one in its
    // header alone.
    document["schemaVersion"] = version;
    return documentBytes(document);
}

// A current document whose shared tab holds one item of a kind this version does not know.
Bytes documentWithAnUnreadableItem() {
    json document = json::parse(SettingsStore::encode(DockSettings()));
    document["sharedTabs"]["tabs"][0]["layout"]["items"].push_back(
        {{"id", Uuid::random().text()}, {"kind", "hologram"}});
    return documentBytes(document);
}

// A document of the format before tabs: one shared list, no header.
Bytes olderDocument(int trashItems = 1) {
    json items = json::array();
    for (int i = 0; i < trashItems; ++i) {
        // The items have no ID, so the conversion has to supply one for each. That lets a test
        // check that it supplies the same one every time.
        items.push_back({{"kind", "trash"}});
    }
    return documentBytes(json{{"version", 2}, {"sharedLayout", {{"items", items}}}});
}

void writeFile(const Path &path, std::span<const std::uint8_t> bytes) {
    // Tests write the same path again and again, so the old content is cut off first. Otherwise
    // the end of a longer earlier file would stay behind the new bytes.
    std::ofstream out(path.native(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const Path &path, std::string_view text) { writeFile(path, bytesOf(text)); }

class SettingsReaderLadderTest : public ::testing::Test {
  protected:
    // Bound again for each read, because tests swap files, directories and links at the same paths
    // between reads.
    SettingsLocation location() {
        return SettingsLocation::bind(files,
                                      SettingsLocation::Request::defaultSettings(temp.path()));
    }
    SettingsRead read() { return SettingsReader::read(files, location(), "General"); }

    Path folder() { return temp / "Moorlane"; }
    Path current() { return folder() / "settings.tabs-v4.json"; }
    Path older() { return folder() / "settings.json"; }
    // The reasons name a file by its role and its full path. With these two beginnings, a test
    // also proves which of the two files the reader blamed.
    std::string currentText() { return "The settings file " + current().native(); }
    std::string olderText() { return "The older settings file " + older().native(); }

    void SetUp() override { std::filesystem::create_directory(folder().native()); }

    TemporaryFolder temp;
    platform::LinuxFiles files;
};

TEST_F(SettingsReaderLadderTest, NoFileGivesANewDocumentNamedAfterTheCleanedDefaultTabName) {
    // The space and the bell character give the cleaning something to do, and the 300 letters run
    // past the limit of 200 bytes. The expected name is cleaned first and clipped second.
    const std::string longName = " Gen\u0007eral" + std::string(300, 'x');
    const SettingsRead r = SettingsReader::read(files, location(), longName);
    EXPECT_EQ(r.outcome, SettingsRead::Outcome::missing());
    ASSERT_TRUE(r.settings.has_value());
    ASSERT_EQ(r.settings->sharedTabs.tabs.size(), 1u);
    EXPECT_EQ(r.settings->sharedTabs.tabs[0].name,
              TextHygiene::clipped(TextHygiene::clean(longName), 200));
    EXPECT_LE(r.settings->sharedTabs.tabs[0].name.size(), 200u);
    // The set has to point at the one tab it holds.
    EXPECT_EQ(r.settings->sharedTabs.primaryTabID, r.settings->sharedTabs.tabs[0].id);
    // No file was read, so there are no bytes, no schema number and no file to bind to.
    EXPECT_FALSE(r.effectiveBytes || r.legacyBytes || r.sourceSchema || r.targetBinding);
}

TEST_F(SettingsReaderLadderTest, TheCurrentFileIsReadAndTheOlderIgnored) {
    const Bytes v5 = currentDocument(5);
    writeFile(current(), v5);
    // If the reader looked at this file too, it would ask for recovery. The ready outcome shows
    // that a good current file ends the search.
    writeFile(older(), "not JSON");
    const SettingsRead r = read();
    EXPECT_EQ(r.outcome, SettingsRead::Outcome::ready());
    EXPECT_EQ(r.effectiveBytes, v5);
    EXPECT_FALSE(r.legacyBytes.has_value());
    EXPECT_EQ(r.sourceSchema, 5);
    ASSERT_TRUE(r.targetBinding.has_value());
    EXPECT_EQ(r.targetBinding->resolvedURL, Url::fileURL(current().native()));
    ASSERT_TRUE(r.settings.has_value());
    // Decoding and encoding again gives back the same bytes, so nothing was lost or changed on the
    // way.
    EXPECT_EQ(SettingsStore::encode(*r.settings), v5);

    // Version 4 is still decoded in full and its settings may be written; the outcome only says
    // that the stored file has an older schema.
    writeFile(current(), currentDocument(4));
    const SettingsRead four = read();
    EXPECT_EQ(four.outcome, SettingsRead::Outcome::upgradePending());
    EXPECT_EQ(four.sourceSchema, 4);
    EXPECT_TRUE(four.settings.has_value());
}

// A file's bytes, and whether a read takes them as stored as read.
struct StoredCase {
    const char *name;
    Bytes bytes;
    bool storedAsRead;
};

// Only bytes that are exactly what storing the settings read from them writes count as stored
// as read: a control call then skips its audit of what the reader changed.
TEST_F(SettingsReaderLadderTest, OnlyAFileThatIsItsSettingsOwnEncodingIsStoredAsRead) {
    DockSettings settings;
    settings.didInitialImport = true;
    const Bytes own = SettingsStore::encode(settings);
    json tabName = json::parse(own);
    // The cleaning takes out the space and the bell, so storing these settings would write another
    // name than the file holds.
    tabName["sharedTabs"]["tabs"][0]["name"] = " Gen\u0007eral";
    const std::string text(own.begin(), own.end());
    // The second and third cases hold the same settings as the first and fail on layout alone, one
    // by lacking the indentation, the other by a single byte at the end. In the last three,
    // storing would write other content than the file has, such as schema 5 in place of 4.
    const StoredCase cases[] = {
        {"its own encoding", own, true},
        {"laid out otherwise", bytesOf(json::parse(own).dump()), false},
        {"with a line break more", bytesOf(text + "\n"), false},
        {"with an entry the reader drops", documentWithAnUnreadableItem(), false},
        {"with a name the reader cleans", documentBytes(tabName), false},
        {"of an older schema", currentDocument(4), false},
    };
    for (const auto &c : cases) {
        writeFile(current(), c.bytes);
        const SettingsRead r = read();
        EXPECT_EQ(r.storedAsRead, c.storedAsRead) << c.name;
    }
}

TEST_F(SettingsReaderLadderTest, ACurrentFileThatCannotBeReadStopsTheLadder) {
    // This file could be migrated. Were the reader to go on past the broken current file, the
    // outcome would be migrationPending and old settings would take the place of the newer ones.
    writeFile(older(), olderDocument());
    const std::string prefix = currentText() + " cannot be read (";

    // A directory of that name is present but cannot be read as a file, so it must not pass for a
    // missing one.
    std::filesystem::create_directory(current().native());
    SettingsRead r = read();
    EXPECT_EQ(r.outcome.kind(), Kind::recoveryRequired);
    EXPECT_TRUE(r.outcome.reason().starts_with(prefix)) << r.outcome.reason();
    EXPECT_TRUE(r.outcome.reason().ends_with(").")) << r.outcome.reason();
    // Nothing could be read, so there are no bytes to keep and no file to bind to, not even those
    // of the older file.
    EXPECT_FALSE(r.settings || r.effectiveBytes || r.legacyBytes || r.targetBinding);

    std::filesystem::remove(current().native());
    // The link points nowhere, yet it counts as present. Treated as missing, it would let the
    // older file be migrated.
    ASSERT_EQ(symlink((temp / "nowhere").c_str(), current().c_str()), 0);
    r = read();
    EXPECT_EQ(r.outcome.kind(), Kind::recoveryRequired);
    EXPECT_TRUE(r.outcome.reason().starts_with(prefix)) << r.outcome.reason();

    std::filesystem::remove(current().native());
    // With the current path empty the reader gets to the older one, where a directory stops it as
    // well. The reason then also says that nothing was migrated.
    std::filesystem::remove(older().native());
    std::filesystem::create_directory(older().native());
    r = read();
    EXPECT_EQ(r.outcome.kind(), Kind::recoveryRequired);
    EXPECT_TRUE(r.outcome.reason().starts_with(olderText() + " cannot be read ("));
    EXPECT_TRUE(r.outcome.reason().ends_with("); nothing was migrated."));
}

TEST_F(SettingsReaderLadderTest, EveryHeaderOfTheCurrentFileHasItsOutcome) {
    const std::string header = currentText() + " has an unusable tabs header: ";
    const std::string noTabs =
        currentText() + " has no Moorlane tabs header. It stays as it is and is not migrated.";
    const auto notADocument = [&](const char *reason) {
        return currentText() + " is not a settings document (" + reason + "). It stays as it is.";
    };
    // The numbers 1 and 3.0 pass as version numbers in the header, but no tabs document had them.
    // They are not read as the older format, which has no such header.
    const auto neverWritten = [&](int v) {
        return currentText() + " names tabs schema " + std::to_string(v) +
               ", which no version wrote.";
    };
    const std::string noNumber = header + "the schema version is missing or not a number.";
    struct Case {
        std::string text;
        SettingsRead::Outcome outcome;
    };
    // The first two texts would be fine as an older file, but at the current path they ask for
    // recovery and are not migrated. The version 1e300 is held as 9223372036854775807, so it is
    // refused as a later schema and not as a broken number.
    const std::vector<Case> cases = {
        {"{}", SettingsRead::Outcome::recoveryRequired(noTabs)},
        {R"({"docks": []})", SettingsRead::Outcome::recoveryRequired(noTabs)},
        {R"({"schema": "other", "schemaVersion": 5})",
         SettingsRead::Outcome::recoveryRequired(noTabs)},
        {R"({"sharedTabs": {}})",
         SettingsRead::Outcome::recoveryRequired(header + "tab sets without a schema header.")},
        {R"({"schemaVersion": 5})", SettingsRead::Outcome::recoveryRequired(
                                        header + "the schema name is missing or not text.")},
        {R"({"schema": "moorlane-tabs", "schemaVersion": true})",
         SettingsRead::Outcome::recoveryRequired(noNumber)},
        {R"({"schema": "moorlane-tabs", "schemaVersion": "5"})",
         SettingsRead::Outcome::recoveryRequired(noNumber)},
        {R"({"schema": "moorlane-tabs", "schemaVersion": null})",
         SettingsRead::Outcome::recoveryRequired(noNumber)},
        {R"({"schema": "moorlane-tabs", "schemaVersion": 4.5})",
         SettingsRead::Outcome::recoveryRequired(
             header + "the schema version 4.5 is not a version number.")},
        {R"({"schema": "moorlane-tabs", "schemaVersion": -1})",
         SettingsRead::Outcome::recoveryRequired(header +
                                                 "the schema version -1 is not a version number.")},
        {R"({"schema": "moorlane-tabs", "schemaVersion": 6})",
         SettingsRead::Outcome::unsupportedSchema(6)},
        {R"({"schema": "moorlane-tabs", "schemaVersion": 1e300})",
         SettingsRead::Outcome::unsupportedSchema(9223372036854775807)},
        {R"({"schema": "moorlane-tabs", "schemaVersion": 1})",
         SettingsRead::Outcome::recoveryRequired(neverWritten(1))},
        {R"({"schema": "moorlane-tabs", "schemaVersion": 3.0})",
         SettingsRead::Outcome::recoveryRequired(neverWritten(3))},
        {"[]", SettingsRead::Outcome::recoveryRequired(notADocument("not a JSON object"))},
        {"42", SettingsRead::Outcome::recoveryRequired(notADocument("not JSON"))},
        {R"("text")", SettingsRead::Outcome::recoveryRequired(notADocument("not JSON"))},
        {"", SettingsRead::Outcome::recoveryRequired(notADocument("not JSON"))},
        {R"({"schema": "moorlane-tabs", )",
         SettingsRead::Outcome::recoveryRequired(notADocument("not JSON"))},
    };
    for (const Case &c : cases) {
        writeFile(current(), c.text);
        const SettingsRead r = read();
        EXPECT_EQ(r.outcome, c.outcome) << c.text << "\n" << r.outcome.reason();
        EXPECT_FALSE(r.settings.has_value()) << c.text;
        EXPECT_TRUE(r.audit.empty()) << c.text;
        // A file that was read keeps its bytes and its binding even when it is refused, unlike one
        // that could not be opened.
        EXPECT_EQ(r.effectiveBytes, bytesOf(c.text));
        EXPECT_TRUE(r.targetBinding.has_value()) << c.text;
    }
}

TEST_F(SettingsReaderLadderTest, BytesAfterANulMakeTheFileNotJSON) {
    // Adds a NUL after a whole document and then some more bytes, or none: a NUL as the very last
    // byte is enough to spoil the file.
    const auto withNul = [](const Bytes &document, std::string_view after) {
        Bytes bytes = document;
        bytes.push_back(0);
        bytes.insert(bytes.end(), after.begin(), after.end());
        return bytes;
    };
    const std::string notJSON =
        currentText() + " is not a settings document (not JSON). It stays as it is.";
    for (const Bytes &bytes : {withNul(currentDocument(5), "this is not JSON {{{"),
                               withNul(currentDocument(5), ""), withNul(bytesOf("{}"), "x")}) {
        writeFile(current(), bytes);
        const SettingsRead r = read();
        EXPECT_EQ(r.outcome, SettingsRead::Outcome::recoveryRequired(notJSON))
            << r.outcome.reason();
        EXPECT_EQ(r.effectiveBytes, bytes);
        EXPECT_FALSE(r.settings.has_value());
        // The document before the NUL names schema 5, but its number is not reported, as the whole
        // file is not JSON.
        EXPECT_FALSE(r.sourceSchema.has_value());
    }

    // With the current file gone, the older one is read and held to the same rule.
    std::filesystem::remove(current());
    writeFile(older(), withNul(olderDocument(), "x"));
    EXPECT_EQ(read().outcome,
              SettingsRead::Outcome::recoveryRequired(
                  olderText() + " is not a settings document (not JSON); nothing was migrated."));
}

TEST_F(SettingsReaderLadderTest, ADocumentThatCannotBeUsedAsItIsSaysWhy) {
    // One entry this version cannot read: read-only, with the document to show.
    writeFile(current(), documentWithAnUnreadableItem());
    SettingsRead r = read();
    EXPECT_EQ(r.outcome, SettingsRead::Outcome::recoveryRequired(
                             currentText() + " holds 1 entries this version cannot read. It "
                                             "stays read-only until it is recovered."));
    ASSERT_TRUE(r.settings.has_value());
    // The unknown item is left out of the settings shown and noted in the audit instead.
    EXPECT_TRUE(r.settings->sharedTabs.tabs[0].layout.items.empty());
    EXPECT_FALSE(r.audit.empty());
    // Writing these settings back would lose the dropped entry for good, so the document can be
    // shown but not taken for writing.
    EXPECT_THROW((void)r.requireWritableSettings(), std::exception);

    // Decodes, but fails validation: damaged, nothing to show.
    json twice = json::parse(currentDocument());
    // The copy repeats the tab together with its ID, so each tab can be decoded but the set as a
    // whole is not valid.
    twice["sharedTabs"]["tabs"].push_back(twice["sharedTabs"]["tabs"][0]);
    writeFile(current(), documentBytes(twice));
    r = read();
    EXPECT_EQ(r.outcome.kind(), Kind::recoveryRequired);
    EXPECT_TRUE(r.outcome.reason().starts_with(currentText() + " is damaged: "))
        << r.outcome.reason();
    EXPECT_FALSE(r.settings.has_value());
    EXPECT_TRUE(r.audit.empty());

    // Not decodable at all.
    json broken = json::parse(currentDocument());
    // Text stands where a list belongs. The reason has to begin with the path of the member that
    // failed.
    broken["docks"] = "none";
    writeFile(current(), documentBytes(broken));
    r = read();
    EXPECT_TRUE(r.outcome.reason().starts_with(currentText() + " is damaged: docks"))
        << r.outcome.reason();
}

// A document of more than a thousand tiles and half a MiB, which is validated on a thread of
// its own while it is measured or encoded.
DockSettings largeSettings() {
    // Makes a set of one tab filled to the limit of a list. The numbers in the paths start at
    // first, which is 0 for the shared set and 1000 to 4000 for the docks, so no two sets share a
    // path.
    const auto fullSet = [](int first) {
        DockTabSet set{Uuid::random(), Uuid::random(), {}};
        // The tab takes the set's primaryTabID as its own ID, so that the set points at a tab it
        // holds.
        DockTab tab{set.primaryTabID, "Tab", std::nullopt, RunningAppsChoice::inherit, 0, {}};
        for (int i = 0; i < DockSettings::maxItemsPerList; ++i) {
            // Each path is about 200 bytes long. Over five full sets this brings the document past
            // 512 KiB.
            tab.layout.items.push_back(DockItem::app("/Applications/" + std::string(180, 'a') +
                                                     std::to_string(first + i) + ".app"));
        }
        set.tabs.push_back(std::move(tab));
        return set;
    };
    DockSettings settings;
    settings.didInitialImport = true;
    settings.sharedTabs = fullSet(0);
    settings.knownDisplays = {{"DISPLAY-1", "Studio"}};
    const DockEdge edges[] = {DockEdge::bottom, DockEdge::left, DockEdge::right, DockEdge::top};
    for (int d = 0; d < 4; ++d) {
        // All four docks are on one display, each at an edge of its own.
        DockConfig dock({.id = Uuid::random(), .displayUUID = "DISPLAY-1", .edge = edges[d]});
        dock.usesOwnItems = true;
        dock.ownTabs = OwnTabs::initialized(fullSet((d + 1) * 1000));
        settings.docks.push_back(std::move(dock));
    }
    settings.normalize();
    return settings;
}

TEST_F(SettingsReaderLadderTest, ALargeDocumentIsCheckedAsASmallOneIs) {
    const Bytes large = SettingsStore::encode(largeSettings());
    // Guards what the test rests on: with a smaller document it would only repeat the tests above.
    ASSERT_GT(large.size(), 512u * 1024);
    writeFile(current(), large);
    SettingsRead r = read();
    EXPECT_EQ(r.outcome.kind(), Kind::ready);
    EXPECT_TRUE(r.storedAsRead);
    ASSERT_TRUE(r.measure.has_value());
    // The measure is the size the settings would have when written. This file is its own encoding,
    // so that is also the size of the file.
    EXPECT_EQ(r.measure->bytes, static_cast<std::int64_t>(large.size()));

    // Fails its validation: damaged whatever the size, with the validation's reason, however
    // the measure went.
    const auto twice = [](const Bytes &bytes) {
        // Repeats the first shared tab with its ID, which breaks the same rule at the same place
        // in the small document and in the large one.
        json document = json::parse(bytes);
        document["sharedTabs"]["tabs"].push_back(document["sharedTabs"]["tabs"][0]);
        return documentBytes(document);
    };
    std::vector<std::string> reasons;
    for (const Bytes &bytes : {twice(currentDocument()), twice(large)}) {
        writeFile(current(), bytes);
        r = read();
        EXPECT_EQ(r.outcome.kind(), Kind::recoveryRequired);
        EXPECT_FALSE(r.settings.has_value());
        reasons.push_back(r.outcome.reason());
    }
    EXPECT_TRUE(reasons[1].starts_with(currentText() + " is damaged: ")) << reasons[1];
    // The first reason comes from the small document and the second from the large one. They have
    // to agree to the letter, so neither the size nor the order in which the threads finish may
    // show in the message.
    EXPECT_EQ(reasons[0], reasons[1]);

    // Storing it reports the validation's error, not the encoding's result.
    DockSettings invalid = largeSettings();
    invalid.sharedTabs.tabs.push_back(invalid.sharedTabs.tabs[0]);
    DockSettings small;
    small.sharedTabs.tabs.push_back(small.sharedTabs.tabs[0]);
    std::string smallError;
    std::string largeError;
    try {
        (void)SettingsStore::encode(small);
    } catch (const std::exception &error) {
        smallError = error.what();
    }
    try {
        (void)SettingsStore::encode(invalid);
    } catch (const std::exception &error) {
        largeError = error.what();
    }
    // Two empty texts would be equal as well, so this makes sure that encoding the large document
    // threw at all.
    EXPECT_FALSE(largeError.empty());
    EXPECT_EQ(smallError, largeError);
}

// A large document's presets are proven apart from the rest of it: a file is stored as read
// only when both are written as its settings encode, is measured as it would be written either
// way, and presets that fail their checks make it damaged as they do a small one.
TEST_F(SettingsReaderLadderTest, ALargeDocumentsPresetsAreProvenAsTheRestOfIt) {
    DockSettings settings = largeSettings();
    DockSettings captured = settings;
    // The presets capture a copy with short lists. The settings themselves keep their full lists,
    // and the presets add far less to the size.
    captured.sharedTabs.tabs[0].layout.items.resize(40);
    for (DockConfig &dock : captured.docks) {
        dock.ownTabs.set()->tabs[0].layout.items.resize(40);
    }
    settings.presets.push_back(
        DockPreset{1, "Studio", {{"DISPLAY-1"}}, PresetContent::capturing(captured), {}});
    settings.presets.push_back(
        DockPreset{2, "Side", {{"DISPLAY-2"}}, PresetContent::capturing(captured), {}});
    const Bytes own = SettingsStore::encode(settings);
    const std::string text(own.begin(), own.end());
    // The top-level "presets" value, which the next top-level member follows.
    const std::string opening = "\n  \"presets\": ";
    const std::size_t begin = text.find(opening) + opening.size();
    // The indent of two spaces marks the closing bracket of a top-level list, as brackets further
    // in are indented more. The 4 takes in the line break, the two spaces and the bracket, so end
    // is just past the value and before the comma.
    const std::size_t end = text.find("\n  ],\n  \"", begin) + 4;
    ASSERT_LT(end, text.size());
    // Swaps the value of "presets" and leaves each byte around it as encoded, so a failed
    // comparison can only come from the presets.
    const auto withPresets = [&](const std::string &presets) {
        return bytesOf(text.substr(0, begin) + presets + text.substr(end));
    };
    const json presets = json::parse(text.substr(begin, end - begin));
    std::string otherwise = text;
    const std::string displays = "\n  \"knownDisplays\": {";
    // One space more after a colon, outside the presets. This checks the rest of the document
    // while the presets are still written as they encode.
    otherwise.replace(otherwise.find(displays), displays.size(), "\n  \"knownDisplays\":  {");
    json unreadablePreset = presets;
    // The repeated tab is in the second preset alone, so the reason has to name presets[1] and not
    // just the list.
    unreadablePreset[1]["content"]["sharedTabs"]["tabs"].push_back(
        unreadablePreset[1]["content"]["sharedTabs"]["tabs"][0]);
    // In the third case the last four bytes of the value, a line break, two spaces and the
    // bracket, are cut off and only the bracket is put back. That is the smallest change here to
    // the end of the presets.
    const StoredCase cases[] = {
        {"its own encoding", own, true},
        {"with the presets laid out otherwise", withPresets(presets.dump()), false},
        {"with the presets' last line break left out",
         withPresets(text.substr(begin, end - begin - 4) + "]"), false},
        {"with another member laid out otherwise", bytesOf(otherwise), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 512u * 1024);
        writeFile(current(), c.bytes);
        const SettingsRead r = read();
        // Layout has a say in storedAsRead but not in the outcome, so all four files are ready.
        EXPECT_EQ(r.outcome.kind(), Kind::ready) << r.outcome.reason();
        EXPECT_EQ(r.storedAsRead, c.storedAsRead);
        ASSERT_TRUE(r.measure.has_value());
        ASSERT_TRUE(r.settings.has_value());
        // The altered files have other sizes than the encoding, so a measure taken from the file's
        // own bytes would fail here.
        EXPECT_EQ(r.measure->bytes,
                  static_cast<std::int64_t>(SettingsStore::encode(*r.settings).size()));
    }

    // These presets parse, but one of them breaks a rule. The outcome has to be the same as for a
    // broken shared set, although the presets are checked apart.
    writeFile(current(), withPresets(unreadablePreset.dump(2)));
    const SettingsRead damaged = read();
    EXPECT_EQ(damaged.outcome.kind(), Kind::recoveryRequired);
    EXPECT_TRUE(damaged.outcome.reason().starts_with(currentText() + " is damaged: "))
        << damaged.outcome.reason();
    EXPECT_NE(damaged.outcome.reason().find("presets[1].content"), std::string::npos)
        << damaged.outcome.reason();
}

TEST_F(SettingsReaderLadderTest, ADocumentNestedPastTheLimitIsClassifiedButNotDecoded) {
    json deep = "x";
    // These 130 arrays and the object around them make 131 levels, past the limit of 128.
    for (int i = 0; i < 130; ++i) {
        deep = json::array({deep});
    }
    const std::string refusal = "The given data was not valid JSON: nested deeper than 128 levels";
    json tabs = json::parse(currentDocument(5));
    tabs["future"] = deep;
    writeFile(current(), documentBytes(tabs));
    SettingsRead r = read();
    EXPECT_EQ(r.outcome.kind(), Kind::recoveryRequired);
    EXPECT_TRUE(r.outcome.reason().starts_with(currentText() + " is damaged: " + refusal))
        << r.outcome.reason();
    // The schema number and the bytes are known although the document was refused, because the
    // header is read without decoding the rest.
    EXPECT_EQ(r.sourceSchema, 5);
    EXPECT_EQ(r.effectiveBytes, documentBytes(tabs));

    std::filesystem::remove(current());
    json older = json::parse(olderDocument());
    older["future"] = deep;
    // The local variable older hides the fixture's method of that name, so the call needs this->.
    writeFile(this->older(), documentBytes(older));
    r = read();
    EXPECT_EQ(r.outcome.kind(), Kind::recoveryRequired);
    EXPECT_TRUE(r.outcome.reason().starts_with(olderText() + " cannot be migrated: " + refusal))
        << r.outcome.reason();
    EXPECT_EQ(r.sourceSchema, 2);
    EXPECT_EQ(r.legacyBytes, documentBytes(older));
}

TEST_F(SettingsReaderLadderTest, AnOlderFileIsConvertedTheSameWayEveryTime) {
    writeFile(older(), olderDocument());
    const SettingsRead first = read();
    EXPECT_EQ(first.outcome, SettingsRead::Outcome::migrationPending());
    EXPECT_EQ(first.legacyBytes, olderDocument());
    // Nothing is at the current path yet, so the read has no current bytes and no file bound for
    // writing; what it holds came from the older file.
    EXPECT_FALSE(first.effectiveBytes || first.targetBinding);
    EXPECT_EQ(first.sourceSchema, 2);
    ASSERT_TRUE(first.settings.has_value());
    // The older format has one list and no tab names, so the list becomes a single tab that takes
    // the name passed to read.
    EXPECT_EQ(first.settings->sharedTabs.tabs.at(0).name, "General");
    ASSERT_EQ(first.settings->sharedLayout().items.size(), 1u);

    const SettingsRead second = read();
    // The file holds no IDs, so these were supplied by the conversion. Random ones would differ
    // between the two reads, and the same tab or item would look like a new one each time.
    EXPECT_EQ(second.settings->sharedTabs.id, first.settings->sharedTabs.id);
    EXPECT_EQ(second.settings->sharedLayout().items[0].id,
              first.settings->sharedLayout().items[0].id);
    EXPECT_EQ(SettingsStore::encode(*second.settings), SettingsStore::encode(*first.settings));

    // The empty object is an older document too.
    writeFile(older(), "{}");
    EXPECT_EQ(read().outcome, SettingsRead::Outcome::migrationPending());
}

TEST_F(SettingsReaderLadderTest, AnOlderFileThatCannotBeConvertedIsLeftAlone) {
    const std::string notMigrated =
        olderText() + " does not hold settings of version 3 or older; it is not migrated.";
    struct Case {
        Bytes bytes;
        std::string reason;
    };
    // Anything with a trace of a tabs header is refused here, and with the same words. Version 9
    // shows the difference from the current file, where a later version gives unsupportedSchema
    // and not recoveryRequired.
    const std::vector<Case> cases = {
        {currentDocument(5), notMigrated},
        {currentDocument(9), notMigrated},
        {bytesOf(R"({"schema": "other"})"), notMigrated},
        {bytesOf(R"({"sharedTabs": {}})"), notMigrated},
        {bytesOf("[1]"),
         olderText() + " is not a settings document (not a JSON object); nothing was migrated."},
    };
    for (const Case &c : cases) {
        writeFile(older(), c.bytes);
        const SettingsRead r = read();
        EXPECT_EQ(r.outcome, SettingsRead::Outcome::recoveryRequired(c.reason));
        EXPECT_EQ(r.legacyBytes, c.bytes);
        EXPECT_FALSE(r.settings.has_value());
    }

    // More entries than a list may hold: reported, nothing cut, the document kept to show.
    writeFile(older(), olderDocument(301));
    const SettingsRead r = read();
    EXPECT_EQ(r.outcome.kind(), Kind::recoveryRequired);
    EXPECT_TRUE(r.outcome.reason().starts_with(
        olderText() + " cannot be migrated without cutting valid content: "))
        << r.outcome.reason();
    ASSERT_TRUE(r.settings.has_value());
    ASSERT_FALSE(r.audit.empty());
    // The reason quotes the last audit entry, its path and then its text, so the message says
    // which list was too long.
    EXPECT_NE(r.outcome.reason().find(r.audit.back().path + " " + r.audit.back().reason),
              std::string::npos);
}

TEST(SettingsReaderDecode, BytesOfNoFileAreClassifiedByTheirHeader) {
    const Url tabsFile = Url::fileURL("/tmp/x/work.tabs-v4.json");
    // The URL names a current file, yet the bytes have no tabs header and are worded as an older
    // file's. The header decides here, not the name.
    SettingsRead r = SettingsReader::decode(bytesOf("[]"), tabsFile, "General");
    EXPECT_EQ(r.location.effectiveURL, tabsFile);
    EXPECT_EQ(r.outcome.reason(), "The older settings file /tmp/x/work.tabs-v4.json is not a "
                                  "settings document (not a JSON object); nothing was migrated.");

    // A tabs document from an older file's URL names the current file beside it.
    const Url olderFile = Url::fileURL("/tmp/x/../y/settings.json");
    r = SettingsReader::decode(bytesOf(R"({"sharedTabs": {}})"), olderFile, "General");
    // The path is tidied first, from /tmp/x/../y to /tmp/y, and then the ending .json gives way to
    // .tabs-v4.json. The older file stays known as legacySourceURL.
    EXPECT_EQ(r.location.effectiveURL, Url::fileURL("/tmp/y/settings.tabs-v4.json"));
    EXPECT_EQ(r.location.legacySourceURL, Url::fileURL("/tmp/y/settings.json"));
    EXPECT_EQ(r.outcome.reason(), "The settings file /tmp/y/settings.tabs-v4.json has an "
                                  "unusable tabs header: tab sets without a schema header.");
    // The bytes were handed over and not read from a file, so there is nothing to bind to.
    EXPECT_FALSE(r.targetBinding.has_value());

    // On disk, a tabs document at the older path is not migrated. Handed over as bytes it is read
    // as what its header says.
    r = SettingsReader::decode(currentDocument(4), olderFile, "General");
    EXPECT_EQ(r.outcome, SettingsRead::Outcome::upgradePending());
    r = SettingsReader::decode(olderDocument(), SettingsReader::unboundSource(), "General");
    EXPECT_EQ(r.outcome, SettingsRead::Outcome::migrationPending());
}

TEST(SettingsReaderDecode, TheSizeLimitIsCheckedBeforeParsing) {
    const Url file = Url::fileURL("/tmp/settings.tabs-v4.json");
    // Exactly the limit: white space after a valid document is parsed and read.
    Bytes exact = currentDocument();
    // Pads the document with spaces, which JSON allows after the value, to exactly 4194304 bytes.
    exact.resize(SettingsStore::maxFileSize, ' ');
    EXPECT_EQ(SettingsReader::decode(exact, file, "General").outcome,
              SettingsRead::Outcome::ready());

    // Makes it 4194305 bytes. The document inside is as valid as before, so the refusal can only
    // come from the size.
    exact.push_back(' ');
    const SettingsRead r = SettingsReader::decode(exact, file, "General");
    EXPECT_EQ(r.outcome, SettingsRead::Outcome::recoveryRequired(
                             "The settings are larger than 4194304 bytes."));
    // The header was not looked at, so the bytes are not known to be a tabs document. They are
    // kept as legacyBytes although the URL names a current file, and no schema is given.
    EXPECT_EQ(r.legacyBytes, exact);
    EXPECT_FALSE(r.effectiveBytes || r.settings || r.sourceSchema);
}

TEST(SettingsReaderDecode, ADocumentThatWouldNotFitWhenWrittenAgainIsExceedingCapacity) {
    // Compact within the limit, pretty-printed beyond it: five full sets of long paths.
    const auto fullSet = [](int set) {
        DockTabSet tabs{Uuid::random(), Uuid::random(), {}};
        for (int t = 0; t < DockSettings::maxTabsPerSet; ++t) {
            // The first tab takes the ID already chosen as primary; the others get new ones.
            DockTab tab{t == 0 ? tabs.primaryTabID : Uuid::random(),
                        "Tab " + std::to_string(t),
                        std::nullopt,
                        RunningAppsChoice::inherit,
                        0,
                        DockLayout()};
            for (int i = 0; i < DockSettings::maxItemsPerList / DockSettings::maxTabsPerSet; ++i) {
                // The long paths bring the compact text close to the limit, so that the
                // indentation alone can push it over. The number tells the items apart: set 2, tab
                // 1, item 3 gives 2103.
                tab.layout.items.push_back(DockItem::app("/Applications/" + std::string(2600, 'a') +
                                                         std::to_string(set * 1000 + t * 100 + i) +
                                                         ".app"));
            }
            tabs.tabs.push_back(std::move(tab));
        }
        return tabs;
    };
    DockSettings settings;
    settings.sharedTabs = fullSet(0);
    constexpr DockEdge edges[] = {DockEdge::bottom, DockEdge::left, DockEdge::right, DockEdge::top};
    for (int d = 0; d < 4; ++d) {
        DockConfig dock({.id = Uuid::random(), .displayUUID = "DISPLAY", .edge = edges[d]});
        dock.usesOwnItems = true;
        dock.ownTabs = OwnTabs::initialized(fullSet(d + 1));
        settings.docks.push_back(std::move(dock));
    }
    const std::string compact = writeCompact(encodeValue(settings));
    // If this failed, decode would refuse the bytes as too large before decoding them, and the
    // outcome would be recoveryRequired instead.
    ASSERT_LE(compact.size(), static_cast<std::size_t>(SettingsStore::maxFileSize));
    const SettingsRead r = SettingsReader::decode(
        bytesOf(compact), Url::fileURL("/tmp/settings.tabs-v4.json"), "General");
    ASSERT_EQ(r.outcome.kind(), Kind::capacityExceeded) << r.outcome.reason();
    // This is the size the settings would have when written, not the size of the bytes passed in,
    // which is within the limit.
    EXPECT_GT(r.outcome.bytes(), SettingsStore::maxFileSize);
    // The document is still there to be shown, but an outcome of this kind refuses to give it for
    // writing.
    EXPECT_TRUE(r.settings.has_value());
}

// Reading never changes the disk, whatever the file holds.
TEST_F(SettingsReaderLadderTest, ReadingLeavesEveryFileAsItWas) {
    Bytes huge = currentDocument();
    // One byte over the limit, so the file is refused for its size although the document in it is
    // valid.
    huge.resize(SettingsStore::maxFileSize + 1, ' ');
    struct Shape {
        const char *name;
        bool currentFile;
        Bytes bytes;
        Kind outcome;
    };
    // The currentFile flag picks which of the two paths gets the bytes. An empty file is not a
    // missing one: at either path it asks for recovery, and no new document is made in its place.
    const std::vector<Shape> shapes = {
        {"current", true, currentDocument(5), Kind::ready},
        {"version 4", true, currentDocument(4), Kind::upgradePending},
        {"older", false, olderDocument(), Kind::migrationPending},
        {"damaged", true, documentWithAnUnreadableItem(), Kind::recoveryRequired},
        {"foreign", true, bytesOf(R"({"schema": "x"})"), Kind::recoveryRequired},
        {"later schema", true, currentDocument(6), Kind::unsupportedSchema},
        {"not JSON", true, bytesOf("\x01garbage"), Kind::recoveryRequired},
        {"empty", true, Bytes(), Kind::recoveryRequired},
        {"empty older", false, Bytes(), Kind::recoveryRequired},
        {"huge", true, huge, Kind::recoveryRequired},
    };
    // A directory is listed in no fixed order, so the names are sorted before two lists are
    // compared.
    const auto names = [&] {
        std::vector<std::string> all;
        for (const auto &entry : std::filesystem::directory_iterator(folder().native())) {
            all.push_back(entry.path().filename());
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    for (const Shape &shape : shapes) {
        // Both paths are cleared for each shape. A current file left from the one before would
        // keep the older file from being read. Removing a file that is not there is no error.
        std::filesystem::remove(current().native());
        std::filesystem::remove(older().native());
        const Path path = shape.currentFile ? current() : older();
        writeFile(path, shape.bytes);
        // Sets a known mode whatever the umask is, before the state to compare with is taken.
        chmod(path.c_str(), 0640);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        const auto listed = names();

        EXPECT_EQ(read().outcome.kind(), shape.outcome) << shape.name;

        // The access time is left out of the comparison, as reading alone may change it.
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        // A file written anew and renamed into place could have the same bytes and mode, but it
        // would have another inode. The times show a file that was rewritten in place.
        EXPECT_EQ(after.st_ino, before.st_ino) << shape.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << shape.name;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << shape.name;
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << shape.name;
        std::ifstream in(path.native(), std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), shape.bytes) << shape.name;
        // Shows that the read left no extra file behind, such as a backup or a temporary one, and
        // that a migration did not create the current file.
        EXPECT_EQ(names(), listed) << shape.name;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
