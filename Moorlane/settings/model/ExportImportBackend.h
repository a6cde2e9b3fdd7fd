// What a settings backend that exports and imports offers the export and import section: the
// save and open panels, the preview of an import session, the automatic backups and the import
// itself. The live backend forwards to the dock manager.
#pragma once

#include "Moorlane/transfer/ImportPlanner.h"
#include "core/store/ConfigurationBackups.h"
#include "foundation/Path.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace moorlane {

class ExportImportBackend {
  public:
    using Opened = std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>;

    virtual ~ExportImportBackend() = default;
    // The saved file's name cleaned for display, a failure, or nothing when nothing was
    // exported (the panel was cancelled, or the file as it was read was offered instead).
    virtual std::optional<std::variant<std::string, ImportExportFailure>> exportSettings() = 0;
    // What the import would do with these choices against the settings now; writes nothing.
    virtual ImportPreviewResult importPreview(ImportSession &session,
                                              const ImportChoices &choices) = 0;
    // Nothing when the user cancelled the open panel.
    virtual std::optional<Opened> chooseImportFile() = 0;
    virtual Opened configurationBackupSession(const ConfigurationBackups::Snapshot &snapshot) = 0;
    virtual std::variant<ImportReport, ImportExportFailure>
    applyImport(ImportSession &session, const ImportChoices &choices) = 0;
    // "configuration-backups" beside the settings file asked for.
    virtual Path configurationBackupsFolder() const = 0;
};

} // namespace moorlane
