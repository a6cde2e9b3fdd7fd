// The settings funnel: what it refuses, what a failed write leaves, the conflict with another
// writer, the kinds of change the settings model hears, the before-change backups and the order
// of hiding the macOS Dock.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsReader.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;

class SettingsFunnel : public ManagerFixture {
  protected:
    void SetUp() override {
        hideSystemDock();
        start();
        reconcile();
        ASSERT_TRUE(manager->boundRead());
        ASSERT_FALSE(manager->settings->docks.empty());
    }
    // The settings with the first dock's auto-hide switched.
    DockSettings edited() const {
        DockSettings next = manager->settings.value();
        next.docks.front().autohide = !next.docks.front().autohide.value_or(false);
        next.normalize();
        return next;
    }
    // Another program commits its own change (an icon size of 96) from its own read.
    void anotherProgramWrites() {
        // The hide question the launch left open is answered, as the start-up questions do:
        // the other program's document (which asks to hide, as every new one does) asks
        // nothing.
        manager->resolveUnconfirmedHide(true);
        const SettingsLocation location = *manager->settingsLocation();
        const SettingsRead theirs = SettingsReader::read(*app.record->files, location, "General");
        DockSettings other = *theirs.settings;
        other.iconSize = 96;
        SettingsMigration::commit(
            {*app.record->files, *app.record->clock, *app.record->queues, *app.record->processes},
            other, theirs, 0);
    }
    std::size_t backups() const {
        const Path backupFolder = folder() / "configuration-backups";
        if (!std::filesystem::is_directory(backupFolder)) {
            return 0;
        }
        std::size_t count = 0;
        for (const auto &entry : std::filesystem::directory_iterator(backupFolder)) {
            count += entry.path().extension() == ".json" ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SettingsFunnel, TheFirstStartWroteTheFileAndBoundItsBytes) {
    EXPECT_TRUE(manager->isFirstRun());
    EXPECT_EQ(manager->settingsURL(), settingsFile());
    EXPECT_EQ(fileBytes(), manager->lastSavedData());
    EXPECT_TRUE(manager->settings->offerLoginAtFirstSetup);
    EXPECT_TRUE(manager->settings->didInitialImport);
}

TEST_F(SettingsFunnel, RefusalsLeaveTheFileByteIdentical) {
    const auto before = fileBytes();
    const std::size_t told = manager->model()->applied().size();

    // An equal document: nothing written, published or told, even when read-only later.
    manager->applyChecked(manager->settings.value(), true, SettingsChange::edit);
    EXPECT_EQ(manager->model()->applied().size(), told);

    manager->enterReadOnly("Read-only for the test.");
    EXPECT_THROW(manager->applyChecked(edited(), true, SettingsChange::edit), TabCommandRefusal);
    EXPECT_FALSE(manager->edit([](DockSettings &s) { s.autohide = !s.autohide; }));
    EXPECT_EQ(noticeTexts().back(),
              "Nothing was changed: the settings can only be read right now. Read-only for the "
              "test.");
    EXPECT_THROW(manager->commit(edited(), false), TabCommandRefusal);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(manager->model()->applied().size(), told);

    // A change that came from the file is still applied.
    const DockSettings outside = edited();
    manager->applyChecked(outside, false, SettingsChange::external);
    EXPECT_EQ(manager->settings.value(), outside);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(SettingsFunnel, AFailedWriteIsReportedAndChangesNothingInMemory) {
    for (const int code : {ENOSPC, EACCES, EROFS}) {
        SCOPED_TRACE(::testing::Message() << "errno " << code);
        std::unique_ptr<platform::Files> real = std::move(app.record->files);
        // Its own files on the real disk, where the simulated files keep theirs.
        auto faulty = std::make_unique<platform::sim::FaultyFiles>();
        // The settings file's own writes (the daily snapshot's failure is not the edit's).
        faulty->failNext(platform::sim::SystemCall::write, "*/.settings.tabs-v4.json*.tmp", code);
        app.record->files = std::move(faulty);
        const auto before = fileBytes();
        const DockSettings current = manager->settings.value();
        const std::uint64_t generation = manager->arrangementGeneration();
        const int rebuilds = manager->counters().rebuilds;

        EXPECT_FALSE(manager->edit([](DockSettings &s) { s.iconSize += 4; }));

        app.record->files = std::move(real);
        EXPECT_EQ(manager->settings.value(), current);
        EXPECT_EQ(manager->arrangementGeneration(), generation);
        EXPECT_EQ(manager->counters().rebuilds, rebuilds);
        EXPECT_EQ(fileBytes(), before);
        ASSERT_FALSE(noticeTexts().empty());
        EXPECT_TRUE(noticeTexts().back().starts_with(
            "The settings could not be saved. Your change was not applied. Check that you may "
            "write to “" +
            folder().native() + "”."))
            << noticeTexts().back();
    }
}

TEST_F(SettingsFunnel, WithoutPersistingAChangeIsShownButNothingIsWritten) {
    const auto before = fileBytes();
    const std::size_t backupsBefore = backups();
    manager->persists = false;
    // A day later a daily backup would be due, and a change would take a before-change one.
    EXPECT_FALSE(manager->backUpConfigurationIfDue(app.record->clock->wall() + 86400 + 1));
    const DockSettings next = edited();
    EXPECT_TRUE(manager->edit([](DockSettings &s) {
        s.docks.front().autohide = !s.docks.front().autohide.value_or(false);
    }));
    EXPECT_EQ(manager->settings.value(), next);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(backups(), backupsBefore);
}

TEST_F(SettingsFunnel, AnotherWritersChangeWinsAConflict) {
    anotherProgramWrites();
    const auto written = fileBytes();

    EXPECT_FALSE(manager->edit([](DockSettings &s) { s.magnification = !s.magnification; }));
    EXPECT_EQ(noticeTexts().back(),
              "The settings changed in another program. Your last change was not saved. The "
              "current settings have been loaded; try your change again.");
    EXPECT_EQ(manager->settings->iconSize, 96);
    EXPECT_EQ(fileBytes(), written);
    EXPECT_EQ(manager->lastSavedData(), written);
}

// The settings window's own change, refused, is told in the window as well as next to a dock
// (where a page served alone has none), and the window shows at once what the file holds.
TEST_F(SettingsFunnel, ARefusalOfTheWindowsChangeIsShownInTheWindow) {
    const std::string conflict = "The settings changed in another program. Your last change "
                                 "was not saved. The current settings have been loaded; try "
                                 "your change again.";
    const std::string readOnly = "Nothing was changed: the settings can only be read right "
                                 "now. Read-only for the test.";
    SettingsModel &model = *manager->model();
    ui::Binding<bool> bounce =
        model.binding(SettingsField<bool>{&DockSettings::bounceOnLaunch, "bounceOnLaunch"});
    anotherProgramWrites();
    const bool before = bounce.get();
    bounce.set(!before);
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, conflict);
    EXPECT_EQ(model.toast()->action, SettingsToast::Action::none);
    EXPECT_EQ(noticeTexts().back(), conflict);
    EXPECT_EQ(model.state().settings().iconSize, 96);
    EXPECT_EQ(bounce.get(), before);

    model.dismissToast();
    manager->enterReadOnly("Read-only for the test.");
    bounce.set(!before);
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, readOnly);
}

TEST_F(SettingsFunnel, TheModelHearsEachKindOnceFromTheOutermostOldDocument) {
    const DockSettings first = manager->settings.value();
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 60; }));
    {
        const DockManager::AutomaticWork automatic(*manager);
        ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 64; }));
    }
    DockSettings replacement = manager->settings.value();
    replacement.iconSize = 70;
    manager->applyChecked(replacement, true, SettingsChange::replacement);

    const auto &applied = manager->model()->applied();
    ASSERT_GE(applied.size(), 3U);
    const auto last = applied.end() - 3;
    EXPECT_EQ(last[0].change, SettingsChange::edit);
    EXPECT_EQ(last[0].before, first);
    EXPECT_EQ(last[0].after.iconSize, 60);
    EXPECT_EQ(last[1].change, SettingsChange::automatic);
    EXPECT_EQ(last[2].change, SettingsChange::replacement);
    EXPECT_FALSE(last[2].continuing);
    // A replacement raises the arrangement generation; the two edits did not.
    EXPECT_EQ(manager->arrangementGeneration(), 2U);
}

TEST_F(SettingsFunnel, RemovingADockForcesABackupWhereAnEditTakesOneOnce) {
    // Start took its daily snapshot; the first reconciliation may already have saved the
    // registered displays, with a backup before that change.
    const std::size_t atStart = backups();
    ASSERT_GE(atStart, 1U);
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 60; }));
    EXPECT_TRUE(manager->configurationChangeBackupAttempted());
    const std::size_t afterFirst = backups();
    EXPECT_LE(afterFirst, atStart + 1);
    ASSERT_TRUE(manager->edit([](DockSettings &s) { s.iconSize = 62; }));
    EXPECT_EQ(backups(), afterFirst);
    EXPECT_FALSE(manager->lastConfigurationBackupFailure())
        << *manager->lastConfigurationBackupFailure();
    const Uuid first = manager->settings->docks.front().id;
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.removeDock(first); }));
    EXPECT_EQ(backups(), afterFirst + 1);
}

TEST_F(SettingsFunnel, HidingTheSystemDockHidesBeforeTheRebuildAndShowingAfter) {
    std::vector<std::string> order;
    manager->seams.setSystemDockHidden = [&](bool hidden) {
        order.push_back(std::string(hidden ? "hide" : "show") + " after " +
                        std::to_string(manager->counters().rebuilds));
    };
    const bool hides = manager->settings->hideSystemDock;
    const int rebuilds = manager->counters().rebuilds;
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.hideSystemDock = !hides; }));
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.hideSystemDock = hides; }));
    const std::string hide = "hide after " + std::to_string(rebuilds + (hides ? 1 : 0));
    const std::string show = "show after " + std::to_string(rebuilds + (hides ? 1 : 2));
    EXPECT_EQ(order, hides ? (std::vector<std::string>{show, hide})
                           : (std::vector<std::string>{hide, show}));
}

TEST_F(SettingsFunnel, SelectingAnotherTabRaisesOnlyThatDocksGeneration) {
    const DockSettings current = manager->settings.value();
    DockSettings next = current;
    ASSERT_FALSE(next.docks.empty());
    // A new dock shows a tab it did not show before.
    ASSERT_TRUE(next.addDock(manager->displays->front().uuid, DockEdge::left));
    next.normalize();
    const auto changed = DockManager::docksShowingAnotherTab(current, next);
    EXPECT_FALSE(DockManager::replacesTabContent(current, next));
    manager->applyChecked(next, true, SettingsChange::edit);
    EXPECT_EQ(manager->arrangementGeneration(), 1U);
    for (const Uuid &dock : changed) {
        EXPECT_EQ(manager->selectionGenerations().at(dock), 1U);
    }
    // Another document replaces every tab's content.
    DockSettings foreign = manager->settings.value();
    foreign.documentID = Uuid::random();
    EXPECT_TRUE(DockManager::replacesTabContent(manager->settings.value(), foreign));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
