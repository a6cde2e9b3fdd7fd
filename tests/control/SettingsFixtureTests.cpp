/*
 * Builds one settings document from the fixture's kinds of dock, shared items, a preset and a free
 * edit, and checks what normalising makes of it. The same fixture then writes the document to a
 * temporary folder, and decoding that file must give an equal document with nothing dropped.
 */
#include "tests/control/SettingsFixture.h"

#include "core/store/SettingsStoreLoadReport.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsFixture;

// Later control tests rely on a fixture document being what the application would read back
// unchanged: valid, normalised, and holding every part that was asked for.
TEST(SettingsFixtureTests, DocumentsAreNormalisedAndReadBackUnchanged) {
    SettingsFixture fixture;
    // The tab in the display name and the icon size of 1000 are there for normalising to change.
    // preset() captures the docks and shared tabs built so far, so it has to follow the four
    // docks.
    fixture.display("DISPLAY-1", "Studio\tDisplay")
        .dock("DISPLAY-1", DockEdge::bottom)
        .dock("DISPLAY-1", DockEdge::left,
              {testing::tab("Work", {SettingsFixture::app("Safari"), DockItem::trash()}),
               testing::tab("Play", SettingsFixture::mixed(30))})
        .systemDockMirror("DISPLAY-2", DockEdge::right)
        .freeDock("DISPLAY-2")
        .shared({SettingsFixture::app("Mail"), SettingsFixture::folder("/home/tester/Downloads"),
                 SettingsFixture::file("/home/tester/notes.txt")})
        .preset(1, "Desk", {{"DISPLAY-1"}}, {SettingsFixture::app("Notes")})
        .edit([](DockSettings &settings) { settings.iconSize = 1000; });

    const DockSettings settings = fixture.settings();
    EXPECT_EQ(settings.docks.size(), 4u);
    // dockID() reads the document as built, so this shows that normalising kept the first dock's
    // ID and place.
    EXPECT_EQ(settings.docks[0].id, fixture.dockID(0));
    EXPECT_EQ(settings.docks[1].contentSource(), DockContentSource::own);
    EXPECT_EQ(settings.docks[2].contentSource(), DockContentSource::macOSDock);
    EXPECT_TRUE(settings.docks[3].zone.has_value());
    EXPECT_EQ(settings.sharedLayout().items.size(), 3u);
    EXPECT_EQ(settings.knownDisplays.at("DISPLAY-1"), "StudioDisplay"); // normalised
    EXPECT_EQ(settings.iconSize, DockSettings::iconSizeRange.upper);
    ASSERT_EQ(settings.presets.size(), 1u);
    EXPECT_EQ(settings.presets[0].content.docks.size(), 4u);
    EXPECT_TRUE(settings.didInitialImport);
    EXPECT_EQ(SettingsFixture::app("Final Cut").bundleID, "com.example.finalcut");

    platform::TemporaryFolder folder;
    const Path file = fixture.write(folder);
    EXPECT_EQ(file.filename(), "settings.tabs-v4.json");
    const std::string written = platform::contentsOf(file);
    const SettingsStore::Decoded decoded = SettingsStore::decode(
        std::span(reinterpret_cast<const std::uint8_t *>(written.data()), written.size()));
    // A lossy read is caught on its own here, before the comparison of whole documents.
    EXPECT_EQ(decoded.dropped, 0);
    EXPECT_EQ(decoded.settings, settings);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
