// The dock manager's import: files and automatic backups opened as sessions over the test's
// folders, and imports that keep the settings from before beside the settings file.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/ExportImportBackend.h"
#include "core/settings/SettingsEncoding.h"
#include "core/store/ConfigurationBackups.h"
#include "core/store/SettingsStore.h"
#include "core/store/SettingsStoreLoadReport.h"
#include "core/transfer/SettingsExport.h"
#include "foundation/Url.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/system/StandardPaths.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = ImportExportFailure::Kind;
using Opened = std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>;

// Reads in binary mode, so the bytes can be compared exactly. A file that cannot be opened gives
// an empty string, so tests that need to know whether a file exists ask the file system instead.
std::string contentsOf(const Path &path) {
    std::ifstream in(path.native(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The manager runs over a settings file in the test's own folder. Tests call startWithFile first,
// because the helpers for exporting and opening go through the running manager. A typical test
// then writes an export, opens it as a session and applies it, and compares the settings file and
// the copy beside it with bytes read beforehand.
class ImportSessions : public testing::ManagerFixture {
  protected:
    void startWithFile() {
        DockSettings document;
        document.didInitialImport = true;
        // The file has to be in place before start, so that the manager reads these settings
        // rather than finding none.
        const Bytes bytes = SettingsEncoding::encode(document);
        writeFile(std::string(bytes.begin(), bytes.end()));
        hideSystemDock();
        start();
        reconcile();
        // A failed assertion here leaves this helper but not the test that called it, which goes
        // on to its next line.
        ASSERT_FALSE(manager->readOnlyReason());
    }
    // An export of the current settings with another icon size, written to the test's folder.
    Path exportWithIconSize(double size) const {
        // Starting from the live settings makes the icon size the one value changed, so applying
        // the export has a single visible effect.
        DockSettings changed = manager->settings.value();
        changed.iconSize = size;
        const Bytes bytes = SettingsExport::make(changed, manager->exportedDisplays(), "/Users/a",
                                                 std::nullopt, {}, "1.0", "direct")
                                .encoded();
        // The file name is fixed, so a second export in the same test takes the place of the
        // first.
        return app.temp.write("exports/Setup.json", std::string(bytes.begin(), bytes.end()));
    }
    // On failure this reports the reason and returns null without ending the test, so callers
    // assert on the result before they use it.
    std::shared_ptr<ImportSession> opened(const Path &file) const {
        Opened result = manager->importSession(file);
        if (auto *failure = std::get_if<ImportExportFailure>(&result)) {
            ADD_FAILURE() << failure->text();
            return nullptr;
        }
        return std::get<std::shared_ptr<ImportSession>>(result);
    }
    // Names the place of the copy without creating it. There is one fixed name, so a later import
    // replaces the copy of an earlier one.
    Path copyFile() const { return folder() / "settings.before-import.json"; }
    std::optional<std::variant<Path, ImportExportFailure>> exportTo(const Path &chosen) {
        // The answer is queued before the export asks for it, since the call shows the panel and
        // returns its result in one go.
        app.desktop->queuePanel(std::vector<Path>{chosen});
        return manager->exportSettingsWithPanel();
    }
    // Gives an empty string for a cancelled panel or a success, so it can be streamed into any
    // assertion on an export result without std::get throwing on the wrong alternative.
    static std::string
    failureText(const std::optional<std::variant<Path, ImportExportFailure>> &r) {
        if (!r || !std::holds_alternative<ImportExportFailure>(*r)) {
            return {};
        }
        return std::get<ImportExportFailure>(*r).text();
    }
};

// Each test's files go through rules it sets, on top of the simulated application's own.
class ImportSessionsOverFaults : public ImportSessions {
  protected:
    // The order matters. The manager goes first, then work still queued runs out while the wrapper
    // is in place, and the original files come back last. Putting them back destroys the wrapper,
    // so nothing may use it after that.
    void TearDown() override {
        manager.reset();
        app.time.runUntilIdle();
        // A test that did not call faulty() has nothing stored here, and moving a null pointer
        // over the application's files would take them away.
        if (inner) {
            app.record->files = std::move(inner);
        }
    }
    // Puts a wrapper with failure rules in front of the application's files and returns it so the
    // test can set them. The wrapper refers to the original, which inner keeps alive. Call it once
    // per test: a second call would move the wrapper into inner and destroy the original it refers
    // to. Tests call it after startWithFile, so the start itself runs without faults.
    platform::sim::FaultyFiles &faulty() {
        inner = std::move(app.record->files);
        auto made = std::make_unique<platform::sim::FaultyFiles>(*inner);
        platform::sim::FaultyFiles &files = *made;
        app.record->files = std::move(made);
        return files;
    }
    // Owns the original files while the wrapper stands in for them, and is null otherwise.
    std::unique_ptr<platform::Files> inner;
};

TEST_F(ImportSessions, FilesThatCannotBeOpenedSayWhy) {
    startWithFile();
    app.temp.folder("exports/Folder.json");
    // One byte over the limit, so the test sits right at the edge of what is refused.
    app.temp.write("exports/Large.json", std::string(SettingsExport::maxFileSize + 1, ' '));
    // A file that is too large is reported with the same kind as a folder; a path with no file
    // behind it has a kind of its own.
    const struct {
        std::string name;
        Path path;
        Kind kind;
    } cases[] = {
        {"a folder", app.temp.path() / "exports/Folder.json", Kind::notARegularFile},
        {"too large", app.temp.path() / "exports/Large.json", Kind::notARegularFile},
        {"missing", app.temp.path() / "exports/Missing.json", Kind::unreadable},
    };
    for (const auto &c : cases) {
        const Opened result = manager->importSession(c.path);
        ASSERT_TRUE(std::holds_alternative<ImportExportFailure>(result)) << c.name;
        const ImportExportFailure failure = std::get<ImportExportFailure>(result);
        EXPECT_EQ(failure.kind, c.kind) << c.name;
        // This kind carries a payload with the cause, which must not be empty.
        if (c.kind == Kind::unreadable) {
            EXPECT_FALSE(failure.payload.empty()) << c.name;
        }
    }
    // A FIFO is refused before anything is read from it, so nothing blocks.
    const Path fifo = app.temp.path() / "exports/Pipe.json";
    // Nothing opens this pipe for writing, so an ordinary open for reading would wait without end
    // and the test would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Opened pipe = manager->importSession(fifo);
    ASSERT_TRUE(std::holds_alternative<ImportExportFailure>(pipe));
    EXPECT_EQ(std::get<ImportExportFailure>(pipe).kind, Kind::notARegularFile);
}

TEST_F(ImportSessions, AnExportOpensWithItsNameAndAppliesWithACopyFromBefore) {
    startWithFile();
    // Read before the import, because this is what the copy has to match once the settings file
    // has changed.
    const std::string before = contentsOf(settingsFile());
    const auto session = opened(exportWithIconSize(61));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->fileName, "Setup.json");
    // The preview is taken against the settings before the import. Taken afterwards, it would
    // compare the export with settings that already contain it, and the reports could not be
    // matched.
    const ImportPreviewResult preview =
        ImportPlanner::preview(*session, {}, manager->settings.value(), manager->importFacts());

    const auto applied = manager->applyImport(*session, {});
    // The streamed text is evaluated just when the assertion fails, so std::get is not reached
    // while the result holds a report.
    ASSERT_TRUE(std::holds_alternative<ImportReport>(applied))
        << std::get<ImportExportFailure>(applied).text();
    EXPECT_EQ(std::get<ImportReport>(applied), preview.report);
    EXPECT_EQ(manager->settings->iconSize, 61);
    // The file held what the docks showed: the copy is its bytes, readable by its owner only.
    EXPECT_EQ(contentsOf(copyFile()), before);
    struct stat info {};
    ASSERT_EQ(stat(copyFile().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The same import again changes nothing, and the copy from before the first one stays.
    const auto again = manager->applyImport(*session, {});
    ASSERT_TRUE(std::holds_alternative<ImportReport>(again));
    EXPECT_EQ(contentsOf(copyFile()), before);

    // A second real import replaces it, with the settings as they were then.
    const std::string afterFirst = contentsOf(settingsFile());
    const auto second = opened(exportWithIconSize(48));
    ASSERT_TRUE(second);
    ASSERT_TRUE(std::holds_alternative<ImportReport>(manager->applyImport(*second, {})));
    EXPECT_EQ(manager->settings->iconSize, 48);
    EXPECT_EQ(contentsOf(copyFile()), afterFirst);
}

TEST_F(ImportSessions, ACopyOfTheDocksSettingsWhenTheFileHoldsOthers) {
    startWithFile();
    // Three states are in play: the docks show these settings, the file will hold icon size 33,
    // and the import asks for 61. The copy has to match the first.
    const DockSettings shown = manager->settings.value();
    const auto session = opened(exportWithIconSize(61));
    ASSERT_TRUE(session);
    // Another program changed the file, and it was not read again yet.
    DockSettings other = shown;
    other.iconSize = 33;
    const Bytes changed = SettingsEncoding::encode(other);
    writeFile(std::string(changed.begin(), changed.end()));

    // The file changed under the manager, so the save itself is refused; the copy stays.
    (void)manager->applyImport(*session, {});
    const std::string copy = contentsOf(copyFile());
    // The copy cannot be the file's bytes in this case, so the decoded settings are compared.
    EXPECT_EQ(SettingsStore::decode(Bytes(copy.begin(), copy.end())).settings, shown);
}

TEST_F(ImportSessions, ReadOnlySettingsRefuseAndWriteNothing) {
    startWithFile();
    // The session is opened while the manager can still write, so the refusal below comes from
    // applying and not from opening.
    const auto session = opened(exportWithIconSize(61));
    ASSERT_TRUE(session);
    const std::string before = contentsOf(settingsFile());
    const DockSettings shown = manager->settings.value();
    manager->enterReadOnly("the test says so");
    const auto refused = manager->applyImport(*session, {});
    ASSERT_TRUE(std::holds_alternative<ImportExportFailure>(refused));
    EXPECT_EQ(std::get<ImportExportFailure>(refused).kind, Kind::notApplied);
    // The refusal comes before the copy is made, so neither the copy nor a changed settings file
    // may be left behind.
    EXPECT_FALSE(std::filesystem::exists(copyFile().native()));
    EXPECT_EQ(contentsOf(settingsFile()), before);
    EXPECT_EQ(manager->settings.value(), shown);
    // Besides returning the failure, the manager shows a notice.
    EXPECT_FALSE(noticeTexts().empty());
}

TEST_F(ImportSessions, BackupsOpenByTheirReasonAndRefuseChangedBytes) {
    startWithFile();
    // A second reader over the folder the manager writes to, using the same files and processes.
    // It gives the test the snapshots it hands back to the manager.
    const ConfigurationBackups backups(*app.record->files, *app.record->processes,
                                       Url::fileURL((folder() / "configuration-backups").native()),
                                       SettingsExport::decode);
    const auto snapshots = backups.snapshots();
    bool sawDaily = false;
    for (const auto &snapshot : snapshots) {
        const Opened result = manager->configurationBackupSession(snapshot);
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ImportSession>>(result));
        const bool isDaily = snapshot.reason == ConfigurationBackups::Reason::daily;
        sawDaily = sawDaily || isDaily;
        EXPECT_EQ(std::get<std::shared_ptr<ImportSession>>(result)->fileName,
                  isDaily ? "Daily backup" : "Before settings changed");
    }
    // Guards against a loop that ran over nothing, and so makes the call to back() below valid.
    ASSERT_TRUE(sawDaily);
    const auto &oldest = snapshots.back();

    // The slot's bytes no longer match their digest.
    const Path slot = folder() / "configuration-backups" / oldest.id;
    std::string bytes = contentsOf(slot);
    ASSERT_FALSE(bytes.empty());
    // Changing one letter keeps the length and leaves the JSON well formed, so a check of size or
    // syntax alone would not notice it.
    const std::size_t at = bytes.find("iconSize");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'I';
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the manager reads them.
    std::ofstream(slot.native(), std::ios::binary | std::ios::trunc) << bytes;
    const Opened changed = manager->configurationBackupSession(oldest);
    ASSERT_TRUE(std::holds_alternative<ImportExportFailure>(changed));
    EXPECT_EQ(std::get<ImportExportFailure>(changed).kind, Kind::unreadable);
}

TEST_F(ImportSessions, TheExportAndTheBackupsShareOneDocument) {
    startWithFile();
    const Bytes document = manager->exportDocument();
    const SettingsExport exported = SettingsExport::decode(document);
    EXPECT_EQ(exported.variant, "direct");
    ASSERT_FALSE(exported.displays.empty());
    EXPECT_EQ(exported.displays, manager->exportedDisplays());
    EXPECT_TRUE(exported.displays.front().main);
    // The main display comes first and has its corner at the origin.
    EXPECT_EQ(exported.displays.front().x, 0);
    EXPECT_EQ(exported.displays.front().y, 0);

    // The next daily backup of these settings holds the same document.
    ASSERT_TRUE(manager->backUpConfigurationIfDue(app.record->clock->wall() + 86400));
    const ConfigurationBackups backups(*app.record->files, *app.record->processes,
                                       Url::fileURL((folder() / "configuration-backups").native()),
                                       SettingsExport::decode);
    // The folder may hold other backups too, so one match among them is enough.
    bool found = false;
    for (const auto &snapshot : backups.snapshots()) {
        // A backup keeps the document in its own compact form, with its backup member.
        found = found || SettingsExport::decode(backups.data(snapshot)) == exported;
    }
    EXPECT_TRUE(found);
}

TEST_F(ImportSessions, TheExportPanelProposesTheDesktopAndTheFileIsPrivate) {
    startWithFile();
    const Path chosen = app.temp.folder("exports") / "Mine.json";
    const auto written = exportTo(chosen);
    ASSERT_TRUE(written && std::holds_alternative<Path>(*written)) << failureText(written);
    EXPECT_EQ(std::get<Path>(*written), chosen);
    // The last dialog in the log is the save panel that exportTo has just answered.
    const platform::sim::LoggedCall panel = app.desktop->log().calls("dialogs").back();
    EXPECT_EQ(panel.name, "chooseSaveLocation");
    EXPECT_EQ(panel.arguments,
              (std::vector<std::string>{"Export settings", "Moorlane Settings (file name).json",
                                        app.record->paths->desktop().native(),
                                        "folders may be created"}));
    const std::string bytes = contentsOf(chosen);
    EXPECT_EQ(SettingsExport::decode(Bytes(bytes.begin(), bytes.end())),
              SettingsExport::decode(manager->exportDocument()));
    struct stat info {};
    ASSERT_EQ(stat(chosen.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A cancelled panel exports nothing and is no failure.
    app.desktop->queuePanel(std::nullopt);
    // The empty result keeps cancelling apart from both a written path and a failure.
    EXPECT_EQ(manager->exportSettingsWithPanel(), std::nullopt);
}

TEST_F(ImportSessions, TheExportNeverReplacesTheStoresFilesOrAFolder) {
    startWithFile();
    const std::string settingsBefore = contentsOf(settingsFile());
    // Stands in for the copy left by an earlier import, which an export must not overwrite.
    app.temp.write("home/.config/Moorlane/settings.before-import.json", "kept");
    const Path folderChosen = app.temp.folder("exports/Folder.json");
    // The settings file, the copy from before an import and an existing folder are all refused as
    // targets.
    for (const Path &chosen : {settingsFile(), copyFile(), folderChosen}) {
        const auto refused = exportTo(chosen);
        ASSERT_TRUE(refused && std::holds_alternative<ImportExportFailure>(*refused)) << chosen;
        const ImportExportFailure failure = std::get<ImportExportFailure>(*refused);
        EXPECT_EQ(failure.kind, Kind::exportFailed) << chosen;
        // Searching for an empty string succeeds at once, so this check means something only
        // together with the one below that the payload is not empty.
        EXPECT_NE(failure.text().find(failure.payload), std::string::npos) << chosen;
        EXPECT_FALSE(failure.payload.empty()) << chosen;
    }
    EXPECT_EQ(contentsOf(settingsFile()), settingsBefore);
    EXPECT_EQ(contentsOf(copyFile()), "kept");
}

TEST_F(ImportSessions, SettingsThatMayNotBeWrittenAreOfferedAsTheyWereRead) {
    // This test skips startWithFile, which asserts that the settings are writable. The broken text
    // must be there before start reads it.
    writeFile("{ not json");
    start();
    ASSERT_TRUE(manager->unwritableRead());
    const Path chosen = app.temp.folder("exports") / "Original.json";
    // The panel writes the original bytes here, yet the result is empty: handing over the unread
    // file does not count as an export of settings.
    EXPECT_EQ(exportTo(chosen), std::nullopt);
    EXPECT_EQ(contentsOf(chosen), "{ not json");
}

TEST_F(ImportSessionsOverFaults, AFolderThatTakesNoNewFileIsWrittenInPlaceOnlyOverAnExistingFile) {
    startWithFile();
    const Path existing = app.temp.write("exports/Old.json", "an older export");
    const Path missing = app.temp.path() / "exports/New.json";
    platform::sim::FaultyFiles &files = faulty();
    // Two rules together close the usual way of writing: the folder accepts no new entries, and
    // staging a file fails for every path. What remains is writing straight into a file that
    // exists.
    files.failAlways(platform::sim::FileOp::mayChangeEntries,
                     (app.temp.path() / "exports").native(), EACCES);
    files.failAlways(platform::sim::FileOp::stage, "*", EACCES);

    const auto inPlace = exportTo(existing);
    ASSERT_TRUE(inPlace && std::holds_alternative<Path>(*inPlace)) << failureText(inPlace);
    const std::string bytes = contentsOf(existing);
    EXPECT_EQ(SettingsExport::decode(Bytes(bytes.begin(), bytes.end())),
              SettingsExport::decode(manager->exportDocument()));

    // A write-protected file is never written over, not even in place.
    const Path locked = app.temp.write("exports/Locked.json", "kept");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    // The permissions 0444 take away the owner's right to write, and the fallback has to respect
    // that.
    const auto kept = exportTo(locked);
    ASSERT_TRUE(kept && std::holds_alternative<ImportExportFailure>(*kept));
    EXPECT_EQ(contentsOf(locked), "kept");

    // No file to write over: nothing is created, and the failure says why.
    const auto refused = exportTo(missing);
    ASSERT_TRUE(refused && std::holds_alternative<ImportExportFailure>(*refused));
    EXPECT_EQ(std::get<ImportExportFailure>(*refused).kind, Kind::exportFailed);
    // The fallback must not create the file, since it is meant for a target that is already there.
    EXPECT_FALSE(std::filesystem::exists(missing.native()));
}

TEST_F(ImportSessions, TheOpenPanelAsksForOneFileAndOpensIt) {
    startWithFile();
    // The first round is cancelled, which gives no session and no failure, but the panel has still
    // been logged with its title.
    app.desktop->queuePanel(std::nullopt);
    EXPECT_EQ(manager->chooseImportFile(), std::nullopt);
    EXPECT_EQ(app.desktop->log().calls("dialogs").back().arguments.front(), "Import settings");

    const Path file = exportWithIconSize(61);
    app.desktop->queuePanel(std::vector<Path>{file});
    const auto opened = manager->chooseImportFile();
    ASSERT_TRUE(opened && std::holds_alternative<std::shared_ptr<ImportSession>>(*opened));
    // The session already holds the decoded export, although none of it has been applied.
    EXPECT_EQ(std::get<std::shared_ptr<ImportSession>>(*opened)->exported.settings.iconSize, 61);
    // Opening changes nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(copyFile().native()));
}

TEST_F(ImportSessions, TheBackendNamesTheSavedFileCleanedForDisplay) {
    startWithFile();
    // A cast of a pointer gives null when the backend lacks this interface, which the next line
    // turns into a readable failure.
    auto *backend = dynamic_cast<ExportImportBackend *>(&manager->settingsModel()->backend());
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->configurationBackupsFolder(), folder() / "configuration-backups");
    // A bidirectional override in the name is saved as chosen but never shown.
    const Path chosen = app.temp.folder("exports") / "Mine\u202E.json";
    app.desktop->queuePanel(std::vector<Path>{chosen});
    const auto exported = backend->exportSettings();
    ASSERT_TRUE(exported && std::holds_alternative<std::string>(*exported));
    // The name shown differs from the name on disk: the override character is gone here, while the
    // check below still finds the file under the path with it.
    EXPECT_EQ(std::get<std::string>(*exported), "Mine.json");
    EXPECT_TRUE(std::filesystem::exists(chosen.native()));
    app.desktop->queuePanel(std::nullopt);
    EXPECT_EQ(backend->exportSettings(), std::nullopt);
}

TEST_F(ImportSessionsOverFaults, ACopyThatCannotBeWrittenStopsTheImport) {
    startWithFile();
    const auto session = opened(exportWithIconSize(61));
    ASSERT_TRUE(session);
    const std::string before = contentsOf(settingsFile());
    const DockSettings shown = manager->settings.value();
    // The rule is set after the session is open and the earlier contents are read, so the first
    // write to fail is the copy made by the import.
    faulty().failAlways(platform::sim::FileOp::stage, "*", EIO);
    const auto refused = manager->applyImport(*session, {});
    ASSERT_TRUE(std::holds_alternative<ImportExportFailure>(refused));
    // The copy is written before the settings are touched. That order lets a failed copy stop the
    // import with the file and the docks as they were.
    EXPECT_EQ(std::get<ImportExportFailure>(refused).kind, Kind::backupFailed);
    EXPECT_FALSE(std::filesystem::exists(copyFile().native()));
    EXPECT_EQ(contentsOf(settingsFile()), before);
    EXPECT_EQ(manager->settings.value(), shown);
}

TEST_F(ImportSessions, TheImportKeepsTheAnswersItsPreviewsFound) {
    startWithFile();
    const std::string home = manager->importFacts().homeDirectory;
    // No bundle exists at this path yet, so the preview has to report the app as absent.
    const std::string later = home + "/Applications/Later.app";
    DockSettings changed = manager->settings.value();
    changed.sharedTabs.tabs[0].layout.items = {DockItem::app(later, "org.example.later", "Later")};
    // Exported with the test's own home folder, in which the app's path lies, rather than the
    // made-up one the fixture uses.
    const Bytes bytes = SettingsExport::make(changed, manager->exportedDisplays(), home,
                                             std::nullopt, {}, "1.0", "direct")
                            .encoded();
    const auto session =
        opened(app.temp.write("exports/Later.json", std::string(bytes.begin(), bytes.end())));
    ASSERT_TRUE(session);
    const ImportPreviewResult preview =
        ImportPlanner::preview(*session, {}, manager->settings.value(), manager->importFacts());
    ASSERT_EQ(preview.report.missingApps.size(), 1u);

    // Installed after the preview: the import still goes by the preview's answer.
    std::filesystem::create_directories(later + "/Contents");
    std::ofstream(later + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>org.example.later</string>"
           "<key>CFBundlePackageType</key><string>APPL</string></dict></plist>";
    // Shows that a fresh lookup would now find the app, so an import that looked again would give
    // a different report.
    ASSERT_TRUE(ImportPlanner::installedApp(later, "org.example.later", home));
    const auto applied = manager->applyImport(*session, {});
    ASSERT_TRUE(std::holds_alternative<ImportReport>(applied));
    // Equal reports mean the app still counts as absent. The preview and the import were given the
    // same session.
    EXPECT_EQ(std::get<ImportReport>(applied), preview.report);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
