// The dock manager's import: files and automatic backups opened as sessions over the test's
// folders, and imports that keep the settings from before beside the settings file.
#include "Moorlane/manager/DockManager.h"
#include "core/settings/SettingsEncoding.h"
#include "core/store/ConfigurationBackups.h"
#include "core/store/SettingsStore.h"
#include "core/store/SettingsStoreLoadReport.h"
#include "core/transfer/SettingsExport.h"
#include "foundation/Url.h"
#include "platform/runtime/Clock.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = ImportExportFailure::Kind;
using Opened = std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>;

std::string contentsOf(const Path &path) {
    std::ifstream in(path.native(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ImportSessions : public testing::ManagerFixture {
  protected:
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
    // An export of the current settings with another icon size, written to the test's folder.
    Path exportWithIconSize(double size) const {
        DockSettings changed = manager->settings.value();
        changed.iconSize = size;
        const Bytes bytes = SettingsExport::make(changed, manager->exportedDisplays(), "/Users/a",
                                                 std::nullopt, {}, "1.0", "direct")
                                .encoded();
        return app.temp.write("exports/Setup.json", std::string(bytes.begin(), bytes.end()));
    }
    std::shared_ptr<ImportSession> opened(const Path &file) const {
        Opened result = manager->importSession(file);
        if (auto *failure = std::get_if<ImportExportFailure>(&result)) {
            ADD_FAILURE() << failure->text();
            return nullptr;
        }
        return std::get<std::shared_ptr<ImportSession>>(result);
    }
    Path copyFile() const { return folder() / "settings.before-import.json"; }
};

TEST_F(ImportSessions, FilesThatCannotBeOpenedSayWhy) {
    startWithFile();
    app.temp.folder("exports/Folder.json");
    app.temp.write("exports/Large.json", std::string(SettingsExport::maxFileSize + 1, ' '));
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
        if (c.kind == Kind::unreadable) {
            EXPECT_FALSE(failure.payload.empty()) << c.name;
        }
    }
    // A FIFO is refused before anything is read from it, so nothing blocks.
    const Path fifo = app.temp.path() / "exports/Pipe.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Opened pipe = manager->importSession(fifo);
    ASSERT_TRUE(std::holds_alternative<ImportExportFailure>(pipe));
    EXPECT_EQ(std::get<ImportExportFailure>(pipe).kind, Kind::notARegularFile);
}

TEST_F(ImportSessions, AnExportOpensWithItsNameAndAppliesWithACopyFromBefore) {
    startWithFile();
    const std::string before = contentsOf(settingsFile());
    const auto session = opened(exportWithIconSize(61));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->fileName, "Setup.json");
    const ImportPreviewResult preview =
        ImportPlanner::preview(*session, {}, manager->settings.value(), manager->importFacts());

    const auto applied = manager->applyImport(*session, {});
    ASSERT_TRUE(std::holds_alternative<ImportReport>(applied))
        << std::get<ImportExportFailure>(applied).text();
    EXPECT_EQ(std::get<ImportReport>(applied), preview.report);
    EXPECT_EQ(manager->settings->iconSize, 61);
    // The file held what the docks showed: the copy is its bytes, readable by its owner only.
    EXPECT_EQ(contentsOf(copyFile()), before);
    struct stat info {};
    ASSERT_EQ(stat(copyFile().c_str(), &info), 0);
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
    EXPECT_EQ(SettingsStore::decode(Bytes(copy.begin(), copy.end())).settings, shown);
}

TEST_F(ImportSessions, ReadOnlySettingsRefuseAndWriteNothing) {
    startWithFile();
    const auto session = opened(exportWithIconSize(61));
    ASSERT_TRUE(session);
    const std::string before = contentsOf(settingsFile());
    const DockSettings shown = manager->settings.value();
    manager->enterReadOnly("the test says so");
    const auto refused = manager->applyImport(*session, {});
    ASSERT_TRUE(std::holds_alternative<ImportExportFailure>(refused));
    EXPECT_EQ(std::get<ImportExportFailure>(refused).kind, Kind::notApplied);
    EXPECT_FALSE(std::filesystem::exists(copyFile().native()));
    EXPECT_EQ(contentsOf(settingsFile()), before);
    EXPECT_EQ(manager->settings.value(), shown);
    EXPECT_FALSE(noticeTexts().empty());
}

TEST_F(ImportSessions, BackupsOpenByTheirReasonAndRefuseChangedBytes) {
    startWithFile();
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
    ASSERT_TRUE(sawDaily);
    const auto &oldest = snapshots.back();

    // The slot's bytes no longer match their digest.
    const Path slot = folder() / "configuration-backups" / oldest.id;
    std::string bytes = contentsOf(slot);
    ASSERT_FALSE(bytes.empty());
    const std::size_t at = bytes.find("iconSize");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'I';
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
    EXPECT_EQ(exported.displays.front().x, 0);
    EXPECT_EQ(exported.displays.front().y, 0);

    // The next daily backup of these settings holds the same document.
    ASSERT_TRUE(manager->backUpConfigurationIfDue(app.record->clock->wall() + 86400));
    const ConfigurationBackups backups(*app.record->files, *app.record->processes,
                                       Url::fileURL((folder() / "configuration-backups").native()),
                                       SettingsExport::decode);
    bool found = false;
    for (const auto &snapshot : backups.snapshots()) {
        // A backup keeps the document in its own compact form, with its backup member.
        found = found || SettingsExport::decode(backups.data(snapshot)) == exported;
    }
    EXPECT_TRUE(found);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
