#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"
#include "foundation/JsonTree.h"

#include "bench/BenchDocuments.h"
#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

nlohmann::json parsed(const Bytes &bytes) { return nlohmann::json::parse(bytes); }

std::int64_t size(const DockSettings &settings) {
    return static_cast<std::int64_t>(SettingsEncoding::encode(settings).size());
}

// The presets as `bytes` hold them, where their parse finds them.
WrittenPresets writtenIn(const DockSettings &settings, const Bytes &bytes) {
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    const JsonTree::Watched presets{"presets", {}};
    const std::optional<JsonTree> tree = parseTree(text, 128, &presets);
    if (!tree || !tree->watchedSpan()) {
        throw std::runtime_error("no presets");
    }
    return {&settings.presets,
            text.substr(tree->watchedSpan()->begin, tree->watchedSpan()->length)};
}

// An encoding given the presets as a file holds them takes their text while the document still
// shares that list, and encodes them again once it changed them: the bytes are the same.
TEST(SettingsStoreEncode, TakesThePresetsAsWrittenOnlyWhileTheyAreTheListWritten) {
    DockSettings read = testing::everythingSet();
    read.schema = DockSettings::schemaName;
    read.schemaVersion = DockSettings::currentVersion;
    read.presets = std::vector<DockPreset>{
        DockPreset{1, "Desk", {{"DISPLAY-1"}}, PresetContent::capturing(read), {}},
        DockPreset{2, "Home", {}, PresetContent::capturing(DockSettings()), {}}};
    for (const bool withPresets : {true, false}) {
        SCOPED_TRACE(withPresets ? "presets" : "none");
        if (!withPresets) {
            read.presets.clear();
        }
        const Bytes bytes = SettingsEncoding::encode(read);
        const std::optional<WrittenPresets> written = writtenIn(read, bytes);
        EXPECT_EQ(parsed(Bytes(written->text.begin(), written->text.end())),
                  parsed(bytes)["presets"]);

        DockSettings changed = read;
        changed.iconSize = 64;
        // An empty list is no list to share, and is encoded again.
        EXPECT_EQ(changed.presets.sharesWith(read.presets), withPresets);
        EXPECT_EQ(SettingsEncoding::encode(changed, *written), SettingsEncoding::encode(changed));
        if (withPresets) {
            changed.presets[1].name = "Travel";
            const Bytes renamed = SettingsEncoding::encode(changed, *written);
            EXPECT_EQ(renamed, SettingsEncoding::encode(changed));
            EXPECT_EQ(parsed(renamed)["presets"][1]["name"], "Travel");
        }
    }
}

TEST(SettingsStoreEncode, DropsUnreferencedAssetsOnACopy) {
    DockSettings settings;
    DockItem separator = DockItem::separator();
    separator.iconAssetID = "kept";
    settings.sharedTabs.tabs[0].layout.items.push_back(separator);
    settings.appIconAssets = {{"kept", "AA=="}, {"unused", "AA=="}};

    const nlohmann::json document = parsed(SettingsEncoding::encode(settings));
    EXPECT_EQ(document["appIconAssets"], (nlohmann::json{{"kept", "AA=="}}));
    EXPECT_EQ(settings.appIconAssets.size(), 2u);
}

TEST(SettingsStoreEncode, RemembersTheArrangementOfTheActiveSetOnce) {
    DockSettings settings;
    settings.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "D1"}),
                      DockConfig({.id = Uuid::random(), .displayUUID = "D2"})};
    settings.displayArrangements.active = std::vector<std::string>{"D1", "D2"};

    const Bytes first = SettingsEncoding::encode(settings);
    const nlohmann::json saved = parsed(first)["displayArrangements"]["saved"];
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["positions"].size(), 2u);
    EXPECT_TRUE(settings.displayArrangements.saved.empty());

    // Remembering again replaces the entry of an equal set, so the bytes do not change.
    settings.displayArrangements.remember(settings.docks);
    EXPECT_EQ(SettingsEncoding::encode(settings), first);
    EXPECT_EQ(SettingsEncoding::encode(settings), first);
}

TEST(SettingsStoreEncode, RefusesAnInvalidDocumentWithItsFault) {
    DockSettings settings;
    settings.schemaVersion = 4;
    try {
        SettingsEncoding::encode(settings);
        FAIL() << "encoded an invalid document";
    } catch (const TabError &error) {
        EXPECT_EQ(error, TabError::invalidStructure("schemaVersion"));
    }
}

// Known display names pad the document: each added ASCII byte of a name adds one byte of
// output, so the document can be brought to an exact size.
TEST(SettingsStoreEncode, AcceptsExactlyTheSizeLimit) {
    DockSettings settings;
    const std::int64_t entryBytes = 100;
    const auto pad = [&](int from, int to) {
        for (int n = from; n < to; ++n)
            settings.knownDisplays[std::to_string(1000000 + n)] = std::string(entryBytes, 'x');
    };
    const std::int64_t empty = size(settings);
    pad(0, 1000);
    const std::int64_t perEntry = (size(settings) - empty) / 1000;
    pad(1000, static_cast<int>((SettingsEncoding::maxFileSize - empty) / perEntry) - 10);

    std::int64_t missing = SettingsEncoding::maxFileSize - size(settings);
    ASSERT_GT(missing, 0);
    for (const auto &[key, name] : TextMap(settings.knownDisplays)) {
        const std::int64_t grow = std::min<std::int64_t>(missing, 200 - entryBytes);
        settings.knownDisplays[key] =
            std::string(name) + std::string(static_cast<std::size_t>(grow), 'x');
        missing -= grow;
        if (missing == 0)
            break;
    }
    ASSERT_EQ(size(settings), SettingsEncoding::maxFileSize);
    EXPECT_EQ(SettingsEncoding::encodedSize(settings), SettingsEncoding::maxFileSize);

    const auto last = *std::prev(settings.knownDisplays.end());
    settings.knownDisplays[last.first] = std::string(last.second) + "x";
    for (const auto &encodeOrMeasure :
         {+[](const DockSettings &s) { SettingsEncoding::encode(s); },
          +[](const DockSettings &s) { SettingsEncoding::encodedSize(s); }}) {
        try {
            encodeOrMeasure(settings);
            FAIL() << "accepted more than the limit";
        } catch (const SettingsStoreError &error) {
            EXPECT_EQ(error.kind(), SettingsStoreError::Kind::tooLarge);
            EXPECT_EQ(error.bytes(), SettingsEncoding::maxFileSize + 1);
        }
    }
}

// Stored files and their digests rely on the bytes: the store's writer must give exactly those
// of the JSON library's writer for the same document.
TEST(SettingsStoreEncode, WritesTheBytesOfTheJSONWriter) {
    DockSettings everything = testing::everythingSet();
    everything.schema = DockSettings::schemaName;
    everything.schemaVersion = DockSettings::currentVersion;
    DockSettings mixed = bench::documentWithOwnSets(2);
    mixed.knownDisplays["DISPLAY-\u00e9\u4e2d\U0001F600 \"quoted\" \\"] =
        "Caf\u00e9 \"S\u00fcd\" / \\ \u4e2d";
    mixed.displayArrangements.active = std::vector<std::string>{"DISPLAY-0"};
    mixed.appIconAssets = {{"unused", "AA=="}};

    // Remembered already, but the dock's zone now starts at -0.0: equal to the remembered 0.0,
    // yet written apart, so the stored form must take it.
    DockSettings remembered;
    remembered.docks = {DockConfig({.id = Uuid::random(), .displayUUID = "D1"})};
    remembered.docks[0].zone = DockZone(Rect{{0.0, 0.5}, {0.5, 0.5}});
    remembered.displayArrangements.active = std::vector<std::string>{"D1"};
    remembered.displayArrangements.remember(remembered.docks);
    remembered.docks[0].zone = DockZone(Rect{{-0.0, 0.5}, {0.5, 0.5}});
    ASSERT_EQ(remembered.docks[0].zone->rect().origin.x, 0.0);
    ASSERT_TRUE(std::signbit(remembered.docks[0].zone->rect().origin.x));

    for (const DockSettings &document : {DockSettings(), everything, mixed, remembered}) {
        DockSettings stored = document;
        stored.displayArrangements.remember(stored.docks);
        stored.reclaimAppIconAssets();
        const std::string expected = writeDocument(encodeValue(stored));

        EXPECT_EQ(encodeDocument(stored).text(), expected);
        const Bytes bytes = SettingsEncoding::encode(document);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
        EXPECT_EQ(SettingsEncoding::encodedSize(document),
                  static_cast<std::int64_t>(expected.size()));
    }
}

// A valid document is measured, alone or compared with bytes, as it is written: its known
// displays written from the document itself, names and texts that JSON escapes and that go
// beyond ASCII among them, and those of a copy that leaves out an unused asset.
TEST(SettingsStoreEncode, MeasuresAValidDocumentAsItIsWritten) {
    DockSettings displays;
    displays.knownDisplays = {
        {"DISPLAY-\u00e9\u4e2d\U0001F600 \"quoted\" \\", "Caf\u00e9 \"S\u00fcd\" / \\ \u4e2d"},
        {"4C4C4544-0042-4D10-8035-000000000001", "Studio Display 1 (left of the desk)"},
        {"short", "x"},
        {"", ""}};
    DockSettings withAsset = displays;
    withAsset.appIconAssets = {{"unused", "AA=="}};
    for (const DockSettings &document : {DockSettings(), displays, withAsset}) {
        // The caller's validation, which a copy for storing makes of its own.
        if (SettingsEncoding::isOwnStoredForm(document)) {
            document.validateTabs();
        }
        DockSettings stored = document;
        stored.reclaimAppIconAssets();
        const std::string expected = writeDocument(encodeValue(stored));
        const Bytes bytes(expected.begin(), expected.end());
        ASSERT_EQ(SettingsEncoding::encode(document), bytes);
        const auto size = static_cast<std::int64_t>(expected.size());
        EXPECT_EQ(SettingsEncoding::measureValidated(document).bytes, size);
        const SettingsEncoding::Measure compared =
            SettingsEncoding::measureValidated(document, bytes);
        EXPECT_EQ(compared.bytes, size);
        EXPECT_TRUE(compared.sameBytes);
        for (const std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 2}) {
            Bytes changed = bytes;
            changed[at] ^= 0x01;
            EXPECT_FALSE(SettingsEncoding::measureValidated(document, changed).sameBytes) << at;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
