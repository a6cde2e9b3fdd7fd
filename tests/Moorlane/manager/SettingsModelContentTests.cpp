// The settings model's content sources over a running dock manager: the macOS Dock chosen without
// access opens the connection (cancelled: nothing; connected: one step, on disk), the import from
// the macOS Dock answered in the manager's alert as one step, the macOS Dock brought back, and a
// tile's own picture chosen in the open panel and prepared off the main thread.
#include "Moorlane/manager/SettingsModel.h"
#include "core/coexistence/SystemDockContents.h"
#include "foundation/ImageCodec.h"
#include "foundation/PropertyList.h"
#include "platform/desktop/Dialogs.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <filesystem>
#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Every test here runs against a home folder under the test's temporary path, with a macOS Dock
// preferences file that lists a single app. Answers for the open panel and the alert are queued
// before the call that asks for them.
class SettingsContentOverManager : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        app.withoutSystemDockPreferences();
        const Path home = app.temp.path() / "home";
        std::filesystem::create_directories(home / "Library" / "Preferences");
        file = SystemDockContents::fileURL(home.string());
        using Dictionary = RawValue::Dictionary;
        // One pinned app in the nested form the Dock's property list uses. The import test reads
        // it back as "/Applications/Atlas.app", so the file scheme and the trailing slash of the
        // URL must be dropped on the way in.
        const RawValue tile =
            Dictionary{{"tile-type", "file-tile"},
                       {"tile-data",
                        Dictionary{{"file-data",
                                    Dictionary{{"_CFURLString", "file:///Applications/Atlas.app/"},
                                               {"_CFURLStringType", 15}}}}}};
        const Bytes bytes =
            PropertyList::write(RawValue(Dictionary{{"persistent-apps", RawValue::Array{tile}}}),
                                PropertyList::Format::xml);
        // The stream is a temporary that closes at the end of this statement, so the whole
        // property list is on disk before the manager starts below.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        dock = startOnSharedTabs();
    }
    SettingsModelState &state() { return manager->settingsModel()->state(); }
    SettingsModel &model() { return *manager->settingsModel(); }
    // Searches the raw bytes for the quoted key and does not look at its value. A missing settings
    // file counts as not mirroring. The check after undo relies on the key being left out once no
    // dock mirrors.
    bool mirrorsOnDisk() {
        const std::optional<Bytes> bytes = fileBytes();
        return bytes && std::string(bytes->begin(), bytes->end()).find("\"mirrorsSystemDock\"") !=
                            std::string::npos;
    }
    // An item without a path adds an empty string, not nothing, so an empty result proves that the
    // list holds no items at all.
    std::vector<std::string> sharedPaths() const {
        std::vector<std::string> paths;
        for (const DockItem &item : manager->settings->sharedLayout().items) {
            paths.push_back(item.path.value_or(""));
        }
        return paths;
    }

    Path file;
    Uuid dock;
};

TEST_F(SettingsContentOverManager, TheMacOSDockWithoutAccessIsConnectedFirstThenMirroredAsOneStep) {
    ASSERT_FALSE(state().canReadSystemDock());
    const std::size_t steps = model().undoStepCount();
    // An empty optional stands for a cancelled panel. The choice must then leave both the dock's
    // source and the undo count alone.
    app.desktop->queuePanel(std::nullopt);
    state().chooseContent(DockContentSource::macOSDock, dock);
    app.time.runUntilIdle();
    EXPECT_FALSE(manager->settings->isMirroringSystemDock(dock));
    EXPECT_EQ(model().undoStepCount(), steps);

    // The same request with the file chosen both connects and mirrors. The count rises by one, so
    // gaining access is not a step of its own.
    app.desktop->queuePanel(std::vector<Path>{file});
    state().chooseContent(DockContentSource::macOSDock, dock);
    app.time.runUntilIdle();
    EXPECT_TRUE(state().canReadSystemDock());
    EXPECT_TRUE(manager->settings->isMirroringSystemDock(dock));
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    EXPECT_TRUE(mirrorsOnDisk());

    ASSERT_TRUE(model().undo());
    app.time.runUntilIdle();
    EXPECT_FALSE(manager->settings->isMirroringSystemDock(dock));
    EXPECT_FALSE(mirrorsOnDisk());
}

TEST_F(SettingsContentOverManager, TheImportIsAnsweredInsideItsStepAndTheMacOSDockComesBack) {
    app.desktop->queuePanel(std::vector<Path>{file});
    // No dock is named, because this test needs only the access and not a mirroring dock.
    state().connectSystemDock(std::nullopt);
    ASSERT_TRUE(state().canReadSystemDock());
    // Starts from an empty shared list, so a path found later can only have come from the import.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.setSharedLayout({}); }));
    app.time.runUntilIdle();

    // Declined in the alert: nothing recorded or said.
    const std::size_t steps = model().undoStepCount();
    state().importFromSystemDock(dock);
    EXPECT_TRUE(sharedPaths().empty());
    EXPECT_EQ(model().undoStepCount(), steps);
    EXPECT_FALSE(model().toast());

    // The second button is the one that accepts the import. The call above queued no answer and so
    // counted as declined.
    app.desktop->queueAlert({.answer = {.response = platform::Alert::firstButton + 1}});
    state().importFromSystemDock(dock);
    ASSERT_FALSE(sharedPaths().empty());
    EXPECT_EQ(sharedPaths().front(), "/Applications/Atlas.app");
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    ASSERT_TRUE(model().toast());
    EXPECT_EQ(model().toast()->text, "List replaced with the items of the macOS Dock");
    ASSERT_TRUE(model().undo());
    EXPECT_TRUE(sharedPaths().empty());

    // Hiding must be on beforehand, or the check that restoring turns it off would pass without
    // proving anything.
    ASSERT_TRUE(manager->settings->hideSystemDock);
    state().restoreSystemDock();
    EXPECT_FALSE(manager->settings->hideSystemDock);
    ASSERT_TRUE(model().toast());
    EXPECT_EQ(model().toast()->text, "The macOS Dock is back. Hiding it is now turned off.");
    ASSERT_TRUE(model().undo());
    EXPECT_TRUE(manager->settings->hideSystemDock);
}

TEST_F(SettingsContentOverManager, APictureChosenInThePanelIsPreparedAndSetAsOneStep) {
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        DockLayout layout;
        layout.insert(DockItem::app("/Applications/Atlas.app"), 0);
        s.setSharedLayout(layout);
    }));
    app.time.runUntilIdle();
    // The id is read back from the stored settings, because the tile was created inside the edit.
    const Uuid tile = manager->settings->sharedLayout().items.front().id;
    // Collects each callback's result in order, so a callback that is missed or runs twice shows
    // in the length as well as in the values.
    std::vector<bool> finished;
    // Runs the queued work before returning, since the picture is prepared off the main thread and
    // the callback may come only then.
    const auto choose = [&] {
        state().chooseAppIcon(tile, "Atlas", dock, [&](bool ok) { finished.push_back(ok); });
        app.time.runUntilIdle();
    };
    const auto write = [&](const char *name, const Bytes &bytes) {
        const Path path = app.temp.path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    };

    app.desktop->queuePanel(std::nullopt);
    choose();
    EXPECT_EQ(finished, std::vector<bool>{false});

    // The name ends in .png but the content is two letters, so the refusal must come from decoding
    // the bytes and not from the extension.
    app.desktop->queuePanel(std::vector<Path>{write("notes.png", Bytes{'n', 'o'})});
    choose();
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(finished, (std::vector<bool>{false, false}));
    EXPECT_EQ(manager->notice.value(),
              "This file is not a usable image. Choose a PNG or JPEG image.");

    // Four bytes for each of 128 by 128 pixels, 65536 in all, so this file holds a real image that
    // can be decoded.
    const std::vector<std::uint8_t> blue(128 * 128 * 4, 200);
    app.desktop->queuePanel(
        std::vector<Path>{write("blue.png", ImageCodec::encodePng(blue, 128, 1 << 20).png)});
    // Counted after both failed choices, so the one added step belongs to the accepted picture
    // alone.
    const std::size_t steps = model().undoStepCount();
    choose();
    EXPECT_EQ(finished.back(), true);
    EXPECT_TRUE(manager->settings->sharedLayout().items.front().iconAssetID);
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    ASSERT_TRUE(model().toast());
    EXPECT_EQ(model().toast()->text, "“Atlas” now shows the chosen icon.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
