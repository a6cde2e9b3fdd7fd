// The live backend's export and import: each call forwards to the dock manager while it lives.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/ManagerBackend.h"
#include "foundation/TextHygiene.h"
#include "foundation/Url.h"

namespace moorlane {

// An empty optional means nothing was exported, whether the manager had gone or the panel call
// came back empty; the two look the same to the caller. A filled one holds either the text to
// display or the failure.
std::optional<std::variant<std::string, ImportExportFailure>> ManagerBackend::exportSettings() {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return std::nullopt;
    }
    auto written = manager->exportSettingsWithPanel();
    if (!written) {
        return std::nullopt;
    }
    if (const auto *failure = std::get_if<ImportExportFailure>(&*written)) {
        return *failure;
    }
    // std::get throws if the variant holds another alternative, so the failure check has to stay
    // before it. The caller gets display text made from the last path component, not a path it
    // could open.
    return TextHygiene::display(lastPathComponent(std::get<Path>(*written).native()));
}

ImportPreviewResult ManagerBackend::importPreview(ImportSession &session,
                                                  const ImportChoices &choices) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        // Nothing of this machine is known any more: every display waits, no app is found.
        const ImportPlanner::Facts none{
            {},
            {},
            std::nullopt,
            false,
            [](const std::optional<std::string> &, const std::optional<std::string> &) {
                return std::optional<ResolvedApp>();
            }};
        return ImportPlanner::preview(session, choices, *settings(), none);
    }
    return ImportPlanner::preview(session, choices, manager->settings.value(),
                                  manager->importFacts());
}

std::optional<ExportImportBackend::Opened> ManagerBackend::chooseImportFile() {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->chooseImportFile() : std::nullopt;
}

ExportImportBackend::Opened
ManagerBackend::configurationBackupSession(const ConfigurationBackups::Snapshot &snapshot) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        // This call returns an Opened rather than an optional, so a missing manager has to be
        // reported as a failure; chooseImportFile can answer with an empty optional instead.
        return ImportExportFailure::unreadable("the dock manager has ended");
    }
    return manager->configurationBackupSession(snapshot);
}

std::variant<ImportReport, ImportExportFailure>
ManagerBackend::applyImport(ImportSession &session, const ImportChoices &choices) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return ImportExportFailure::of(ImportExportFailure::Kind::notApplied);
    }
    return manager->applyImport(session, choices);
}

Path ManagerBackend::configurationBackupsFolder() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return {};
    }
    // The folder sits beside the settings file: with settings at /a/b/s.json the result is /a/b/
    // followed by folderName. An empty Path stands for a missing manager, and appending to that
    // would give a relative path, so callers need to test for empty first.
    return manager->requestedSettingsURL().parent_path() /
           std::string(ConfigurationBackups::folderName);
}

} // namespace moorlane
