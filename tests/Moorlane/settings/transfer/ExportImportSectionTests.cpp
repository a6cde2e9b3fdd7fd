// The "Export and import" section over a running manager: statuses and what is spoken, the sheet
// closed before an import, an import that changes nothing, the backups list read when shown and
// after changes, failed openings and an unreadable folder, and the guide's file names.
#include "Moorlane/settings/transfer/ExportImportSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "core/settings/SettingsEncoding.h"
#include "core/transfer/SettingsExport.h"
#include "foundation/Url.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Each test that needs a running manager calls open() first, which starts one on a settings file
// written for it and puts the section's view on a host; model and host are null until then. From
// there a test acts like a user: it queues the answer of a file panel, clicks by visible text and
// lets the main loop run dry. The results are read from what is shown, what was announced and what
// the manager now holds. An answer has to be queued before the click that opens the panel.
class ExportImportSectionTest : public ManagerFixture {
  protected:
    // The order matters: the document is on disk before start(), so the manager begins with it,
    // and the model is fetched only after the first reconcile.
    void open() {
        DockSettings document;
        document.didInitialImport = true;
        const Bytes bytes = SettingsEncoding::encode(document);
        writeFile(std::string(bytes.begin(), bytes.end()));
        hideSystemDock();
        start();
        reconcile();
        model = manager->settingsModel();
        host = std::make_unique<ui::Host>(ExportImportSection::makeSection(*model),
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    // The first run lets pending work change the view before it is laid out; the second finishes
    // whatever the layout itself set going.
    void settle() {
        app.time.runUntilIdle();
        host->layout({680, 4000});
        app.time.runUntilIdle();
    }
    bool shows(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    // Gives the announcements in the order they were made, so back() is the latest. It relies on
    // the application record holding the simulated accessibility.
    std::vector<std::string> spoken() const {
        std::vector<std::string> texts;
        const auto *access = dynamic_cast<const platform::sim::SimulatedAccessibility *>(
            app.record->accessibility.get());
        for (const auto &announcement : access->announcements()) {
            texts.push_back(announcement.text);
        }
        return texts;
    }
    // Starts from the settings the manager has now and changes the icon size alone. With another
    // size the import has one difference to apply; with the present size it has none. Each call
    // writes to the same path, so a test uses one such file at a time.
    Path exportWithIconSize(double size) const {
        DockSettings changed = manager->settings.value();
        changed.iconSize = size;
        const Bytes bytes = SettingsExport::make(changed, manager->exportedDisplays(), "/Users/a",
                                                 std::nullopt, {}, "1.0", "direct")
                                .encoded();
        return app.temp.write("exports/Setup.json", std::string(bytes.begin(), bytes.end()));
    }
    Path backups() const { return folder() / "configuration-backups"; }
    // Counts rows by their button, one to a backup, so the result does not depend on titles or
    // dates.
    std::size_t backupRows() { return host->findAll(ui::Query::text("Preview backup…")).size(); }
    // A failed ASSERT leaves only this helper, not the test that called it, so later expectations
    // still run after a click that found nothing.
    void click(const std::string &text) {
        ASSERT_TRUE(host->click(ui::Query::text(text))) << text;
        settle();
    }

    std::shared_ptr<SettingsModel> model;
    // Declared after model and so destroyed before it: the section in the host was built on a
    // reference to that model.
    std::unique_ptr<ui::Host> host;
};

TEST_F(ExportImportSectionTest, ExportTellsTheNameAndACancelledPanelKeepsTheStatus) {
    open();
    EXPECT_NE(host->find(ui::Query::probe("general.exportImport")), nullptr);
    app.desktop->queuePanel(std::vector<Path>{app.temp.folder("exports") / "Mine.json"});
    click("Export…");
    const std::string told = "Settings exported: “Mine.json”.";
    EXPECT_TRUE(shows(told));
    // Must hold before back() is called, which is undefined on an empty list.
    ASSERT_FALSE(spoken().empty());
    EXPECT_EQ(spoken().back(), told);

    // No paths at all stands for a cancelled panel. The words of the first export have to survive
    // it.
    app.desktop->queuePanel(std::nullopt);
    click("Export…");
    EXPECT_TRUE(shows(told));

    // A refused file: the failure's words, spoken.
    app.desktop->queuePanel(std::vector<Path>{settingsFile()});
    click("Export…");
    EXPECT_FALSE(shows(told));
    // A position of 0 from rfind means the text starts with these words. The rest may vary with
    // the reason, so the next check takes the full announcement and looks for it on screen.
    EXPECT_EQ(spoken().back().rfind("The export could not be saved.", 0), 0u) << spoken().back();
    EXPECT_TRUE(shows(spoken().back()));
}

TEST_F(ExportImportSectionTest, AnImportClosesTheSheetFirstAndIsOneUndoStep) {
    open();
    // Taken before any import, so the backup made by the import shows up as growth whatever the
    // start left behind.
    const std::size_t listed = backupRows();
    app.desktop->queuePanel(std::nullopt);
    click("Import… (settings file)");
    EXPECT_FALSE(host->presentsSheet());

    app.desktop->queuePanel(std::vector<Path>{exportWithIconSize(61)});
    click("Import… (settings file)");
    ASSERT_TRUE(host->presentsSheet());
    EXPECT_TRUE(shows("Import these settings?"));
    // Read with the sheet already open, so the one step counted below is the click on "Replace
    // Settings" and nothing from the preview.
    const std::uint64_t before = model->changeCount();
    click("Replace Settings");
    EXPECT_FALSE(host->presentsSheet());
    EXPECT_EQ(manager->settings->iconSize, 61);
    EXPECT_EQ(model->changeCount(), before + 1);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Settings imported");
    EXPECT_TRUE(shows("Settings imported. Your settings from before are kept as "
                      "“settings.before-import.json” next to the settings file; “Undo” takes "
                      "the import back."));
    // The change made a backup, listed without a click on "Refresh backups".
    EXPECT_GT(backupRows(), listed);
    // One undo has to be enough, since the import raised the change count by one.
    ASSERT_TRUE(model->undo());
    settle();
    EXPECT_NE(manager->settings->iconSize, 61);

    // The same file again after the undo's own change back: the settings now hold 61 once
    // more only through a new import; importing it twice changes nothing the second time.
    app.desktop->queuePanel(std::vector<Path>{exportWithIconSize(manager->settings->iconSize)});
    // The queued file was just written from the manager's present settings, its icon size
    // included. The sheet opens all the same; that nothing differs is told only after the
    // confirmation.
    click("Import… (settings file)");
    ASSERT_TRUE(host->presentsSheet());
    const std::uint64_t unchanged = model->changeCount();
    // Kept for comparison: an import without changes must neither raise a toast of its own nor
    // clear the one that is there.
    const auto toastBefore = model->toast();
    click("Replace Settings");
    const std::string nothing =
        "The file holds exactly what you have now, so nothing had to be changed.";
    EXPECT_TRUE(shows(nothing));
    EXPECT_EQ(spoken().back(), nothing);
    EXPECT_EQ(model->changeCount(), unchanged);
    EXPECT_EQ(model->toast(), toastBefore);
}

TEST_F(ExportImportSectionTest, CancellingTheSheetLeavesNoStatus) {
    open();
    // Exporting onto the settings file itself is refused, which puts a status on the section.
    // Without one to begin with, the check after the cancel would prove nothing.
    app.desktop->queuePanel(std::vector<Path>{settingsFile()});
    click("Export…");
    ASSERT_TRUE(shows(spoken().back()));
    app.desktop->queuePanel(std::vector<Path>{exportWithIconSize(61)});
    click("Import… (settings file)");
    ASSERT_TRUE(host->presentsSheet());
    click("Cancel");
    EXPECT_FALSE(host->presentsSheet());
    // Looks for the latest announcement, whatever it is: none of it may still be on screen.
    EXPECT_FALSE(shows(spoken().back()));
    EXPECT_NE(manager->settings->iconSize, 61);
}

TEST_F(ExportImportSectionTest, BackupsAreListedOpenedAndRefusedWhenChanged) {
    open();
    // A first start has its daily backup.
    ASSERT_GE(backupRows(), 1u);
    EXPECT_TRUE(shows("Daily backup"));
    // Every change of the settings reads the list again, at most five rows: a change after each
    // day's backup keeps one from before it.
    const double wall = app.record->clock->wall();
    // The clock itself stays put and only the time handed over moves: day 3 asks for wall + 259200
    // seconds, so a daily backup is due again. The sizes run from 41 to 44, so no round repeats
    // the value of the one before.
    for (int day = 1; day <= 4; ++day) {
        ASSERT_TRUE(manager->backUpConfigurationIfDue(wall + 86400 * day));
        const double size = 40 + day;
        ASSERT_TRUE(manager->edit([size](DockSettings &s) { s.iconSize = size; }));
        settle();
    }
    EXPECT_EQ(backupRows(), 5u);

    // A second store over the same folder, used only to learn the id of the newest backup, because
    // the probe of a row is built from that id.
    const ConfigurationBackups store(*app.record->files, *app.record->processes,
                                     Url::fileURL(backups().native()), SettingsExport::decode);
    const ConfigurationBackups::Snapshot newest = store.snapshots().front();
    // The button's text is the same in each row, so the row is addressed by its probe.
    ASSERT_TRUE(host->click(ui::Query::probe("exportimport.backups." + newest.id)));
    settle();
    ASSERT_TRUE(host->presentsSheet());
    EXPECT_TRUE(shows("From the file “Before settings changed”. Nothing changes until you click "
                      "“Replace Settings”."));
    // The sheet has to be gone before the next opening, or the check that none is presented would
    // fail on this one.
    click("Cancel");

    // The slot's bytes changed since the list was read: the fixed words, and the list again.
    const Path slot = backups() / newest.id;
    std::ifstream in(slot.native(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::size_t at = bytes.find("iconSize");
    ASSERT_NE(at, std::string::npos);
    // Turns "iconSize" into "IconSize": the length stays the same and only the content differs
    // from what was listed.
    bytes[at] = 'I';
    std::ofstream(slot.native(), std::ios::binary | std::ios::trunc) << bytes;
    // No refresh comes in between, so the row still stands for the bytes as they were when the
    // list was read.
    ASSERT_TRUE(host->click(ui::Query::probe("exportimport.backups." + newest.id)));
    settle();
    EXPECT_FALSE(host->presentsSheet());
    const std::string refused =
        "This backup could not be opened. Refresh the list and choose an available backup.";
    EXPECT_TRUE(shows(refused));
    EXPECT_EQ(spoken().back(), refused);
    // The refusal reads the list again, and the altered slot is no longer offered.
    EXPECT_EQ(host->find(ui::Query::probe("exportimport.backups." + newest.id)), nullptr);
}

TEST_F(ExportImportSectionTest, AnUnreadableBackupsFolderWarnsUntilItCanBeReadAgain) {
    open();
    ASSERT_GE(backupRows(), 1u);
    // Not a private folder of the user: the reading fails.
    ASSERT_EQ(::chmod(backups().c_str(), 0755), 0);
    click("Refresh backups");
    EXPECT_TRUE(shows("Automatic backups could not be read. Refresh the list to try again."));
    EXPECT_EQ(backupRows(), 0u);
    ASSERT_EQ(::chmod(backups().c_str(), 0700), 0);
    click("Refresh backups");
    EXPECT_FALSE(shows("Automatic backups could not be read. Refresh the list to try again."));
    EXPECT_GE(backupRows(), 1u);

    // No folder at all is no failure.
    std::filesystem::remove_all(backups().native());
    click("Refresh backups");
    EXPECT_TRUE(shows("No automatic backups yet. Backups are created daily and before settings "
                      "change."));
}

TEST_F(ExportImportSectionTest, TheGuideNamesTheSettingsFilesOwnName) {
    open();
    ASSERT_TRUE(
        host->click(ui::Query::label("How to go back to the settings from before an import")));
    settle();
    // Taken from the model instead of written out here, so the guide is checked against the path
    // really in use.
    const std::string name = lastPathComponent(model->state().capabilities().settingsFilePath);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(shows("In the folder of the settings file, rename “" + name +
                      "” – for example to “settings.imported.json”."));
    EXPECT_TRUE(shows("Rename “settings.before-import.json” to “" + name + "”."));
    EXPECT_NE(host->find(ui::Query::text("Reveal Settings File in Finder")), nullptr);
}

TEST_F(ExportImportSectionTest, RegisteredOnceForTheGeneralPage) {
    // A registry of its own, so this test needs neither a manager nor open(). The second
    // registration must leave the first as the only entry.
    SettingsExtensionRegistry registry;
    ExportImportSection::registerOnce(registry);
    ExportImportSection::registerOnce(registry);
    const std::vector<SettingsExtension> general = registry.sections(SettingsPage::general);
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(general.front().id, "general.exportImport");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing
