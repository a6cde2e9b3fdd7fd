// The dock manager's side of importing: this machine's facts for the import planner, files and
// automatic backups opened as import sessions, and the import itself with its copy of the
// settings from before.
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/support/StringTables.h"
#include "control/store/EnvironmentProbe.h"
#include "core/store/SettingsStore.h"
#include "core/store/SettingsStoreLoadReport.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"

#include <algorithm>

namespace moorlane {

namespace {

constexpr std::string_view beforeImportName = "settings.before-import.json";

ImportPlanner::Opened failed(ImportExportFailure failure) { return failure; }

} // namespace

std::vector<ExportedDisplay> DockManager::exportedDisplays() const {
    const platform::Screens *screens = platform::Platform::current().screens.get();
    const std::optional<std::uint32_t> mainID = screens ? screens->mainScreenID() : std::nullopt;
    // Screen space flips into the export's top-left space about the first screen's height:
    // that screen holds the origin.
    double firstHeight = 0;
    if (screens) {
        if (const auto all = screens->screens(); !all.empty()) {
            firstHeight = all.front().frame.height();
        }
    }
    std::vector<ExportedDisplay> rows;
    for (const DisplayInfo &display : displays.value()) {
        const std::optional<platform::DisplayFacts> facts =
            screens ? screens->display(display.displayID) : std::nullopt;
        const Rect bounds = platform::toListSpace(display.screen.frame, firstHeight);
        rows.push_back({.uuid = display.uuid,
                        .name = display.name,
                        .builtIn = facts ? facts->builtIn : display.screen.builtIn,
                        .main = facts ? facts->isMain : (mainID && *mainID == display.displayID),
                        .connected = true,
                        .x = bounds.minX(),
                        .y = bounds.minY(),
                        .width = bounds.width(),
                        .height = bounds.height()});
    }
    return rows;
}

ImportPlanner::Facts DockManager::importFacts() const {
    EnvironmentProbe &probe = EnvironmentProbe::shared();
    const std::string home = probe.realHomeDirectory();
    const bool sandboxed = environment().sandboxed();
    return {
        exportedDisplays(), home, sandboxed ? probe.containerDirectory() : std::nullopt, sandboxed,
        [home](const std::optional<std::string> &path, const std::optional<std::string> &bundleID) {
            return ImportPlanner::installedApp(path, bundleID, home);
        }};
}

std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>
DockManager::importSession(const Path &file) const {
    platform::Files *files = platform::Platform::current().files.get();
    if (files == nullptr) {
        return failed(ImportExportFailure::unreadable("no file services"));
    }
    Bytes bytes;
    try {
        bytes = SettingsStore::read(*files, Url::fileURL(file.native()));
    } catch (const SettingsStoreError &error) {
        if (error.kind() == SettingsStoreError::Kind::notReadable) {
            return failed(ImportExportFailure::of(ImportExportFailure::Kind::notARegularFile));
        }
        return failed(ImportExportFailure::unreadable(error.what()));
    } catch (const std::exception &error) {
        return failed(ImportExportFailure::unreadable(error.what()));
    }
    return ImportPlanner::session(bytes, lastPathComponent(file.native()), settings.value(),
                                  importFacts());
}

std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>
DockManager::configurationBackupSession(const ConfigurationBackups::Snapshot &snapshot) const {
    const auto services = storeServices();
    if (!services) {
        return failed(ImportExportFailure::unreadable("no file services"));
    }
    Bytes bytes;
    try {
        bytes = configurationBackupStore(*services).data(snapshot);
    } catch (const std::exception &error) {
        return failed(ImportExportFailure::unreadable(error.what()));
    }
    const std::string name = StringTables::lookup(
        snapshot.reason == ConfigurationBackups::Reason::daily ? "Daily backup"
                                                               : "Before settings changed");
    return ImportPlanner::session(bytes, name, settings.value(), importFacts());
}

std::variant<ImportReport, ImportExportFailure>
DockManager::applyImport(ImportSession &session, const ImportChoices &choices) {
    using Kind = ImportExportFailure::Kind;
    if (readOnlyReason_) {
        refuseWhileReadOnly(*readOnlyReason_);
        return ImportExportFailure::of(Kind::notApplied);
    }
    // Planned first, the same way the preview plans, so that an import that changes nothing
    // or cannot run never replaces the copy of the settings from before an earlier import.
    const DockSettings current = settings.value();
    const ImportPlanner::Facts facts = importFacts();
    auto [planned, report] = SettingsImport::apply(
        session.exported, current, choices.resolutions, ImportPlanner::missingAppPolicy(choices),
        ImportPlanner::unlistedTargetPolicy(choices), ImportPlanner::preservedKeys(),
        ImportPlanner::context(facts, &session));
    DockSettings next = adoptingMovedApps(planned);
    next.normalize();
    if (didShutDown_) {
        return ImportExportFailure::of(Kind::notApplied);
    }
    if (next == current) {
        return report;
    }

    const auto services = storeServices();
    if (!services) {
        return ImportExportFailure::of(Kind::backupFailed);
    }
    // The file's own bytes when it holds what the docks show, else the docks' settings.
    Bytes copy;
    try {
        const Bytes onDisk =
            SettingsStore::read(services->files, Url::fileURL(settingsURL_.native()));
        if (SettingsStore::decode(onDisk).settings == current) {
            copy = onDisk;
        }
    } catch (const std::exception &) {
        copy.clear();
    }
    if (copy.empty()) {
        try {
            copy = SettingsStore::encode(current);
        } catch (const std::exception &) {
            return ImportExportFailure::of(Kind::backupFailed);
        }
    }
    const SettingsStore store(Url::fileURL(settingsURL_.native()), *services);
    if (!store.keepCopy(copy, beforeImportName, true)) {
        return ImportExportFailure::of(Kind::backupFailed);
    }

    popovers().dismiss(PopoverDismissReason::programmatic);
    keyFocus().endAll();
    next.normalize();
    try {
        applyChecked(std::move(next), true,
                     automaticDepth_ > 0 ? SettingsChange::automaticReplacement
                                         : SettingsChange::replacement);
    } catch (...) {
        reportApplyFailure(std::current_exception());
        return ImportExportFailure::of(Kind::notApplied);
    }
    if (const std::shared_ptr<PresetsFeature> presets = presetSwitcher()) {
        presets->takeCurrentStateAsChoice();
    }
    lastPresetLoadBackup_.reset();
    return report;
}

} // namespace moorlane
