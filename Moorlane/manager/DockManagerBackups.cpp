// The daily snapshot of the configuration beside the settings file, and the copy of a settings
// file that could not be used, saved where the user chooses.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"
#include "foundation/Time.h"
#include "foundation/Url.h"
#include "core/store/ConfigurationBackups.h"
#include "core/store/SettingsMigration.h"
#include "core/transfer/SettingsExport.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"

#include <exception>

namespace moorlane {

// A snapshot needs a persisting manager that has not shut down, no read-only reason, a bound read
// that carries settings, and at least one dock in the current settings. With an empty dock list
// none is taken.
bool DockManager::configurationBackupsWanted() const {
    return persists && !didShutDown_ && !readOnlyReason_ && boundRead_ && boundRead_->settings &&
           !settings->docks.empty();
}

// The folder is derived from the requested settings URL: for /a/b/settings.json the store gets the
// folder named by folderName inside /a/b.
ConfigurationBackups
DockManager::configurationBackupStore(const SettingsFileLock::Services &services) const {
    // The backups folder itself, so that its name is never appended twice.
    return ConfigurationBackups(services.files, services.processes,
                                Url::fileURL((requestedSettingsURL_.parent_path() /
                                              std::string(ConfigurationBackups::folderName))
                                                 .native()),
                                SettingsExport::decode);
}

// Returns true only when this call captured a snapshot. Not wanted, no services, nothing captured
// and an exception all give false; of these only the exception leaves its text in
// lastConfigurationBackupFailure_.
bool DockManager::backUpConfigurationIfDue(double now) {
    if (!configurationBackupsWanted()) {
        return false;
    }
    const auto services = storeServices();
    if (!services) {
        return false;
    }
    try {
        const ConfigurationBackups backups = configurationBackupStore(*services);
        if (!backups.captureDailyIfNeeded([this] { return exportDocument(); },
                                          unixToReference(now))) {
            // A failure text from an earlier call stays here; only a successful capture clears it.
            return false;
        }
    } catch (const std::exception &error) {
        lastConfigurationBackupFailure_ = error.what();
        return false;
    }
    // The next change may take a before-change snapshot of its own.
    configurationChangeBackupAttempted_ = false;
    lastConfigurationBackupFailure_.reset();
    return true;
}

void DockManager::exportOriginalSettings() {
    if (!unwritableRead_) {
        return;
    }
    // An interceptor that returns true has taken the action over, so no dialog opens.
    if (actionInterceptor && actionInterceptor("export-settings:original")) {
        return;
    }
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (!dialogs) {
        return;
    }
    const SettingsLocation &location = unwritableRead_->location;
    // The legacy source wins when there is one, since the effective URL then names a different
    // place. A source /x/settings.json suggests the name settings.json.
    const Url &source =
        location.legacySourceURL ? *location.legacySourceURL : location.effectiveURL;
    const auto chosen =
        dialogs->chooseSaveLocation({.suggestedName = lastPathComponent(source.filePath())});
    // A cancelled dialog leaves this empty, and nothing is reported.
    if (chosen) {
        exportOriginalSettings(*chosen);
    }
}

// Without an unusable read this returns false silently; otherwise the user is told of the result
// either way.
bool DockManager::exportOriginalSettings(const Path &destination) {
    if (!unwritableRead_) {
        return false;
    }
    platform::Files *files = platform::Platform::current().files.get();
    try {
        if (!files) {
            // Thrown inside the try so that missing file services take the same reporting path as
            // a failed write.
            throw SettingsMigration::ExportError::nothingToExport();
        }
        const Url written = SettingsMigration::exportOriginal(*files, *unwritableRead_,
                                                              Url::fileURL(destination.native()));
        report(formatText("A copy of the settings file exactly as it is was saved: “%@”.",
                          {written.filePath()}),
               std::nullopt, false);
        return true;
    } catch (const std::exception &error) {
        report(formatText("The copy of the settings file was not saved. (%@)", {error.what()}),
               std::nullopt, true);
        return false;
    }
}

} // namespace moorlane
