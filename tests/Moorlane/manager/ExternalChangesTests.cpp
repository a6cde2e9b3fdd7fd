// Outside changes on the simulated watch: own writes ignored, outside documents applied without
// being written back, unreadable versions reported once per version, deletions silent, a burst
// of events one reload, read-only mode deaf, and the consent to hiding the macOS Dock.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"
#include "core/settings/SettingsEncoding.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

const char *const unreadable =
    "The settings file was changed from outside but could not be read. The change was ignored.";

class ExternalChanges : public ManagerFixture {
  protected:
    void SetUp() override {
        // Hiding confirmed on this machine: no hide question is pending, which an outside
        // document that asks to hide would answer.
        MachineState::forgetMemory();
        MachineState::set(true, MachineState::Key::hideSystemDockConfirmed);
        start();
        reconcile();
    }
    // The current document with a change, as another program would write it.
    std::string outside(const std::function<void(DockSettings &)> &change) const {
        DockSettings next = manager->settings.value();
        change(next);
        const Bytes bytes = SettingsEncoding::encode(next);
        return std::string(bytes.begin(), bytes.end());
    }
    void settle() { app.time.advance(0.2); }
};

TEST_F(ExternalChanges, AnOutsideDocumentIsTakenOverWithoutWritingItBack) {
    const std::size_t told = manager->model()->applied().size();
    const std::string text = outside([](DockSettings &s) { s.iconSize = 72; });
    writeFile(text);
    settle();
    EXPECT_EQ(manager->settings->iconSize, 72);
    EXPECT_EQ(fileBytes(), Bytes(text.begin(), text.end()));
    EXPECT_EQ(manager->lastSavedData(), fileBytes());
    ASSERT_EQ(manager->model()->applied().size(), told + 1);
    EXPECT_EQ(manager->model()->applied().back().change, SettingsChange::external);
    EXPECT_EQ(manager->model()->undoStepCount(), 0U);
}

TEST_F(ExternalChanges, TheManagersOwnWriteChangesNothingElse) {
    const int reloads = manager->reloadCount();
    const int rebuilds = manager->counters().rebuilds;
    const std::size_t told = manager->model()->applied().size();
    // Its own bytes written again, as an event of its own write would find them.
    writeFile(std::string(manager->lastSavedData()->begin(), manager->lastSavedData()->end()));
    settle();
    EXPECT_EQ(manager->reloadCount(), reloads + 1);
    EXPECT_EQ(manager->counters().rebuilds, rebuilds);
    EXPECT_EQ(manager->model()->applied().size(), told);
}

TEST_F(ExternalChanges, ABurstOfWritesIsOneReload) {
    const int reloads = manager->reloadCount();
    for (int i = 0; i < 10; ++i) {
        writeFile(outside([i](DockSettings &s) { s.iconSize = 40 + i; }));
        app.time.advance(0.005);
    }
    EXPECT_EQ(manager->reloadCount(), reloads);
    app.time.advance(0.08);
    EXPECT_EQ(manager->reloadCount(), reloads + 1);
    EXPECT_EQ(manager->settings->iconSize, 49);
}

TEST_F(ExternalChanges, AnUnreadableVersionIsReportedOncePerVersion) {
    const DockSettings current = manager->settings.value();
    const auto countUnreadable = [&] {
        const auto texts = noticeTexts();
        return std::count(texts.begin(), texts.end(), std::string(unreadable));
    };
    writeFile("{ broken");
    settle();
    EXPECT_EQ(countUnreadable(), 1);
    EXPECT_EQ(manager->settings.value(), current);
    // The same version touched again: silent.
    manager->reloadIfChangedExternally();
    EXPECT_EQ(countUnreadable(), 1);
    // Another broken version: reported again.
    writeFile("{ broken as well");
    settle();
    EXPECT_EQ(countUnreadable(), 2);
    // A valid one clears the stamp, so the first broken version counts anew.
    writeFile(outside([](DockSettings &s) { s.iconSize = 50; }));
    settle();
    writeFile("{ broken");
    settle();
    EXPECT_EQ(countUnreadable(), 3);
}

// An outside version refused for one member of the wrong type is logged with the file, the
// member and what is wrong with it.
TEST_F(ExternalChanges, AVersionWithOneBadMemberIsLoggedWithItsReason) {
    ASSERT_FALSE(manager->settings->docks.empty());
    nlohmann::json edited = nlohmann::json::parse(outside([](DockSettings &) {}));
    edited["docks"][0]["edge"] = 7;
    std::vector<std::string> lines;
    manager->seams.log = [&lines](const std::string &line) { lines.push_back(line); };
    writeFile(edited.dump(2));
    settle();
    const auto refusal = std::find_if(lines.begin(), lines.end(), [](const std::string &line) {
        return line.starts_with("outside change of the settings file rejected: it cannot be read");
    });
    ASSERT_NE(refusal, lines.end());
    for (const std::string &part : {settingsFile().native() + " is damaged",
                                    std::string("docks[0].edge: "), std::string("not a String")}) {
        EXPECT_NE(refusal->find(part), std::string::npos) << *refusal;
    }
}

TEST_F(ExternalChanges, ADeletedFileIsSilentAndKeepsTheSettings) {
    const DockSettings current = manager->settings.value();
    const std::size_t notices = noticeTexts().size();
    ASSERT_TRUE(app.record->files->remove(settingsFile(), false));
    settle();
    manager->reloadIfChangedExternally();
    EXPECT_EQ(noticeTexts().size(), notices);
    EXPECT_EQ(manager->settings.value(), current);
}

TEST_F(ExternalChanges, OtherFilesInTheFolderAreNotRead) {
    const int reloads = manager->reloadCount();
    ASSERT_TRUE(app.record->files->replace(folder() / "status.json", Bytes{'{', '}'}, {}));
    settle();
    EXPECT_EQ(manager->reloadCount(), reloads);
}

TEST_F(ExternalChanges, HidingTheSystemDockFromOutsideAsksFirst) {
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.hideSystemDock = false; }));
    int asked = 0;
    manager->confirmationHandler = [&](DockManager::Confirmation) {
        ++asked;
        return false;
    };
    writeFile(outside([](DockSettings &s) {
        s.hideSystemDock = true;
        s.iconSize = 66;
    }));
    settle();
    EXPECT_EQ(asked, 1);
    // Declined: the rest is applied and the file says so.
    EXPECT_FALSE(manager->settings->hideSystemDock);
    EXPECT_EQ(manager->settings->iconSize, 66);
    EXPECT_EQ(fileBytes(), manager->lastSavedData());
    EXPECT_EQ(manager->readOnlyReason(), std::nullopt);

    manager->confirmationHandler = [&](DockManager::Confirmation) {
        ++asked;
        return true;
    };
    writeFile(outside([](DockSettings &s) { s.hideSystemDock = true; }));
    settle();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(manager->settings->hideSystemDock);
}

TEST_F(ExternalChanges, ReadOnlyModeReadsNothing) {
    manager->enterReadOnly("Read-only for the test.");
    const DockSettings current = manager->settings.value();
    writeFile(outside([](DockSettings &s) { s.iconSize = 90; }));
    settle();
    EXPECT_EQ(manager->settings.value(), current);
}

TEST_F(ExternalChanges, AMisfitIsReportedOnce) {
    manager->reportMisfit("Atlas");
    manager->reportMisfit("Other");
    const auto texts = noticeTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         std::string("The window of “Atlas” does not fit on that display.")),
              1);
    EXPECT_EQ(texts.back(), "The window of “Atlas” does not fit on that display.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
