// Outside changes for real: the settings folder watched by inotify on a real main loop, the file
// rewritten by the built command in another process, rewritten in place, its folder removed and
// made again, and an older document copied into place. Every wait is bounded.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"
#include "core/settings/SettingsEncoding.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFileWatch.h"
#include "platform/linux/LinuxMainLoop.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class LiveExternalChanges : public testing::RadozovCommand {
  protected:
    void SetUp() override {
        RadozovCommand::SetUp();
        // The real loop, clock and inotify watch in place of the simulated ones.
        app.record->fileWatch.reset();
        app.record->mainLoop = std::make_unique<platform::LinuxMainLoop>();
        app.record->clock = std::make_unique<platform::LinuxClock>();
        app.record->fileWatch = std::make_unique<platform::LinuxFileWatch>(*app.record->mainLoop);
        // Hiding confirmed on this machine: no hide question is pending, which an outside
        // document that asks to hide would answer.
        MachineState::forgetMemory();
        MachineState::set(true, MachineState::Key::hideSystemDockConfirmed);
        manager = DockManager::make();
        manager->start(requested());
        ASSERT_TRUE(manager->boundRead());
        ASSERT_EQ(manager->watchedFolders(), std::vector<Path>{folder()});
    }
    void TearDown() override { manager.reset(); }

    Path folder() const { return app.temp.path() / "home/.config/Moorlane"; }
    Path requested() const { return folder() / "settings.json"; }
    Path settingsFile() const { return folder() / "settings.tabs-v4.json"; }
    Bytes fileBytes() const {
        const std::string text = testing::contentsOf(settingsFile());
        return Bytes(text.begin(), text.end());
    }

    // Runs the real loop until `done` holds or 5 s pass.
    bool runUntil(const std::function<bool()> &done) {
        platform::MainLoop &loop = *app.record->mainLoop;
        platform::Timer check = loop.startRepeating(0.005, 0, [&] {
            if (done()) {
                loop.quit(0);
            }
        });
        platform::WorkItem giveUp = loop.postAfter(5.0, [&] { loop.quit(1); });
        const int status = loop.run();
        giveUp.cancel();
        return status == 0;
    }
    bool hasTopDock() const {
        for (const DockConfig &dock : manager->settings->docks) {
            if (dock.edge == DockEdge::top) {
                return true;
            }
        }
        return false;
    }
    testing::Outcome radozov(const std::vector<std::string> &words) const {
        return run(words, {{"MOORLANE_SETTINGS", requested().native()}});
    }
    std::string document(double iconSize, int schemaVersion) const {
        DockSettings settings = manager->settings.value();
        settings.iconSize = iconSize;
        const Bytes bytes = SettingsEncoding::encode(settings);
        std::string text(bytes.begin(), bytes.end());
        const std::string key = "\"schemaVersion\": 5";
        text.replace(text.find(key), key.size(),
                     "\"schemaVersion\": " + std::to_string(schemaVersion));
        return text;
    }

    SimulatedApplication app;
    std::shared_ptr<DockManager> manager;
};

TEST_F(LiveExternalChanges, ADockAddedByTheCommandIsTakenOverWithoutWritingItBack) {
    EXPECT_FALSE(hasTopDock());
    const testing::Outcome added = radozov({"dock", "add", "main", "top"});
    ASSERT_EQ(added.status, 0) << added.out << added.err;
    const Bytes written = fileBytes();
    ASSERT_TRUE(runUntil([&] { return hasTopDock(); }));
    EXPECT_EQ(fileBytes(), written);
    EXPECT_EQ(manager->lastSavedData(), written);
    EXPECT_EQ(manager->model()->applied().back().change, SettingsChange::external);
}

TEST_F(LiveExternalChanges, AFileRewrittenInPlaceIsTakenOver) {
    {
        std::ofstream out(settingsFile(), std::ios::binary | std::ios::trunc);
        out << document(77, 5);
    }
    ASSERT_TRUE(runUntil([&] { return manager->settings->iconSize == 77; }));
}

TEST_F(LiveExternalChanges, ARemovedFolderIsWatchedAgainWhenItComesBack) {
    std::filesystem::remove_all(folder());
    // The watch is lost and falls back to the parent while the folder is missing.
    ASSERT_TRUE(runUntil(
        [&] { return manager->watchedFolders() == std::vector<Path>{folder().parent_path()}; }));
    const testing::Outcome added = radozov({"dock", "add", "main", "top"});
    ASSERT_EQ(added.status, 0) << added.out << added.err;
    ASSERT_TRUE(runUntil([&] { return hasTopDock(); }));
    EXPECT_EQ(manager->watchedFolders(), std::vector<Path>{folder()});

    // And the renewed watch hears the next change.
    {
        std::ofstream out(settingsFile(), std::ios::binary | std::ios::trunc);
        out << document(70, 5);
    }
    ASSERT_TRUE(runUntil([&] { return manager->settings->iconSize == 70; }));
}

TEST_F(LiveExternalChanges, AnOlderDocumentCopiedIntoPlaceIsActivatedAndApplied) {
    const std::string older = document(68, 4);
    testing::contentsOf(settingsFile()); // the file exists
    const Path copy = app.temp.path() / "older.json";
    {
        std::ofstream out(copy, std::ios::binary);
        out << older;
    }
    std::filesystem::rename(copy, settingsFile());
    ASSERT_TRUE(runUntil([&] { return manager->settings->iconSize == 68; }));
    // Written in the current schema by the activation, and recognised as the manager's own.
    const std::string now = testing::contentsOf(settingsFile());
    EXPECT_NE(now.find("\"schemaVersion\": 5"), std::string::npos);
    EXPECT_EQ(manager->lastSavedData(), fileBytes());
    for (const auto &notice : manager->noticeLog.value()) {
        EXPECT_EQ(notice.text.find("could not be read"), std::string::npos) << notice.text;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
