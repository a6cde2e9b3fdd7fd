// Snapshots of the configuration beside the settings file (daily, and before the first change
// after one), failures kept for the settings window, and the copy of a settings file that could
// not be used.
#include "Moorlane/manager/DockManager.h"
#include "foundation/Url.h"
#include "core/settings/SettingsEncoding.h"
#include "core/store/ConfigurationBackups.h"
#include "core/transfer/SettingsExport.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/Desktop.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;
using Reason = ConfigurationBackups::Reason;

// Runs the manager against settings files prepared in a temporary folder and checks what it leaves
// on disk. One group starts from a valid document and reads the snapshot folder back through a
// store object of its own, so the assertions see the files and not the manager's memory. The other
// starts from bytes that do not parse and exports them unchanged. In both, the file has to be
// written before the start, because the start is what reads it.
class Backups : public ManagerFixture {
  protected:
    // Encodes a document and writes it before the start, so the manager reads an existing file
    // instead of beginning a first run. The last check makes sure the file was accepted for
    // writing, without which the edits of the tests could not be saved.
    void startWithFile() {
        DockSettings document;
        document.didInitialImport = true;
        const Bytes bytes = SettingsEncoding::encode(document);
        writeFile(std::string(bytes.begin(), bytes.end()));
        hideSystemDock();
        start();
        reconcile();
        ASSERT_FALSE(manager->readOnlyReason());
    }
    Path backupsFolder() const { return folder() / "configuration-backups"; }
    // Opens the folder afresh at every call, so snapshots taken since the last call are included.
    // The newest comes first, which is why the expected list further down puts new entries in
    // front of the old ones.
    std::vector<Reason> reasons() const {
        const ConfigurationBackups backups(*app.record->files, *app.record->processes,
                                           Url::fileURL(backupsFolder().native()),
                                           SettingsExport::decode);
        std::vector<Reason> found;
        for (const auto &snapshot : backups.snapshots()) {
            found.push_back(snapshot.reason);
        }
        return found;
    }
    // The tests add to this time and pass the sum as the moment to judge by; the simulated clock
    // itself is not moved.
    double wall() const { return app.record->clock->wall(); }
};

TEST_F(Backups, ADailySnapshotAtMostOncePerDayAndItReArmsTheBeforeChangeOne) {
    startWithFile();
    ASSERT_TRUE(manager->configurationBackupsWanted());
    // Start took the first daily snapshot; the first change of the run one before it.
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 50; }));
    const std::vector<Reason> base = reasons();
    EXPECT_EQ(std::count(base.begin(), base.end(), Reason::daily), 1);
    EXPECT_EQ(std::count(base.begin(), base.end(), Reason::beforeChange), 1);
    // One hour is less than the 86400 seconds of a day, so nothing is due. The edit that follows
    // adds nothing either, as the snapshot before the first change has already been taken.
    EXPECT_FALSE(manager->backUpConfigurationIfDue(wall() + 3600));
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 51; }));
    EXPECT_EQ(reasons(), base);

    // A full day later the daily snapshot is taken and the mark for the change snapshot is
    // cleared. The edit to 52 then takes one and the edit to 53 does not, so the list grows by
    // exactly two.
    EXPECT_TRUE(manager->backUpConfigurationIfDue(wall() + 86400));
    EXPECT_FALSE(manager->configurationChangeBackupAttempted());
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 52; }));
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 53; }));
    std::vector<Reason> expected{Reason::beforeChange, Reason::daily};
    expected.insert(expected.end(), base.begin(), base.end());
    EXPECT_EQ(reasons(), expected);
    EXPECT_EQ(manager->lastConfigurationBackupFailure(), std::nullopt);
}

TEST_F(Backups, AFailedSnapshotIsKeptForTheSettingsWindowAndNeverShownOnTheDocks) {
    // Something that is no folder stands where the backups go.
    ASSERT_TRUE(
        app.record->files->replace(folder() / "configuration-backups", Bytes{'x'}, {.mode = 0600}));
    startWithFile();
    ASSERT_TRUE(manager->lastConfigurationBackupFailure());
    // Read after the start, so notices from the start itself do not disturb the comparison at the
    // end.
    const auto notices = noticeTexts();
    // Due by time, yet false, because the attempt fails on the file that blocks the folder.
    EXPECT_FALSE(manager->backUpConfigurationIfDue(wall() + 86400));
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 50; }));
    // A snapshot that cannot be written does not hold back the change it was meant to precede.
    EXPECT_EQ(manager->settings->iconSize, 50);
    EXPECT_TRUE(manager->lastConfigurationBackupFailure());
    EXPECT_EQ(noticeTexts(), notices);
}

TEST_F(Backups, TheRuleForWantingBackups) {
    // A first run reads no file, yet its read carries the new document: the rule holds as
    // written.
    hideSystemDock();
    start();
    reconcile();
    EXPECT_EQ(manager->configurationBackupsWanted(), manager->boundRead() &&
                                                         manager->boundRead()->settings &&
                                                         !manager->settings->docks.empty());
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        while (!s.docks.empty()) {
            s.removeDock(s.docks.front().id);
        }
    }));
    EXPECT_FALSE(manager->configurationBackupsWanted());
    // Three days on, a snapshot would be due by time alone; without docks none is wanted, and that
    // decides.
    EXPECT_FALSE(manager->backUpConfigurationIfDue(wall() + 86400 * 3));

    manager->enterReadOnly("Read-only for the test.");
    EXPECT_FALSE(manager->configurationBackupsWanted());
}

class UnusableFile : public ManagerFixture {
  protected:
    // The broken text must be in place before the start, which then keeps it as a read that may
    // not be written over.
    void SetUp() override {
        writeFile("{ not json");
        start();
        ASSERT_TRUE(manager->unwritableRead());
    }
};

TEST_F(UnusableFile, ItsCopyHasItsExactBytesAndNeverReplacesAFile) {
    EXPECT_FALSE(manager->configurationBackupsWanted());
    const Path copy = app.temp.path() / "copy.json";
    EXPECT_TRUE(manager->exportOriginalSettings(copy));
    const auto bytes = app.record->files->read(copy, 1024);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "{ not json");
    EXPECT_EQ(noticeTexts().back(),
              "A copy of the settings file exactly as it is was saved: “" + copy.native() + "”.");

    // Neither an existing file nor the settings file itself is written over.
    for (const Path &taken : {copy, settingsFile()}) {
        // Counted anew for each target, so every refusal has to add exactly one notice of its own.
        const std::size_t told = noticeTexts().size();
        EXPECT_FALSE(manager->exportOriginalSettings(taken));
        ASSERT_EQ(noticeTexts().size(), told + 1);
        // Searching backwards from position 0 can match only at the very beginning, so this tests
        // for a prefix and leaves the reason inside the parentheses open.
        EXPECT_EQ(noticeTexts().back().rfind("The copy of the settings file was not saved. (", 0),
                  0U);
    }
    EXPECT_EQ(fileBytes(), (Bytes{'{', ' ', 'n', 'o', 't', ' ', 'j', 's', 'o', 'n'}));
}

TEST_F(UnusableFile, ThePanelProposesTheFilesNameAndCancellingDoesNothing) {
    const std::size_t told = noticeTexts().size();
    // Without a path the manager asks for one. No answer was queued for the panel, so the
    // simulated dialog reports it as cancelled.
    manager->exportOriginalSettings();
    const auto calls = app.desktop->log().calls("dialogs");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "chooseSaveLocation");
    EXPECT_EQ(calls.back().result, "cancelled");
    EXPECT_EQ(noticeTexts().size(), told);

    std::vector<std::string> actions;
    // Returning true claims the action, so the second export is recorded here and no panel opens.
    // The dialog count stays at that of the copy taken above.
    manager->actionInterceptor = [&](const std::string &action) {
        actions.push_back(action);
        return true;
    };
    manager->exportOriginalSettings();
    EXPECT_EQ(actions, std::vector<std::string>{"export-settings:original"});
    EXPECT_EQ(app.desktop->log().calls("dialogs").size(), calls.size());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
