// Opening the settings file at start: which file is meant, binding and reading it, recovery from
// the backups, activation of a pending migration, and the published document with its notices or
// the read-only reason.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/TabCopy.h"
#include "core/settings/SettingsReadError.h"
#include "core/store/ConfigurationBackups.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsReader.h"
#include "core/transfer/SettingsExport.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/system/StandardPaths.h"

namespace moorlane {

namespace {

using OutcomeKind = SettingsRead::Outcome::Kind;

// Turns a requested settings path into a published document, or into a reason why it is read-only.
// openSettings binds the location and reads it, tries the backups when recovery is required,
// activates a pending migration, and then publishes. A usable read is kept in boundRead_ and an
// unusable one in unwritableRead_, together with readOnlyReason_. Helpers turn exceptions into
// outcomes, so that each step can decide by the kind of the outcome. Messages gather in the
// caller's list and are not shown here.
constexpr double activationTimeout = 5;

std::string filePath(const Url &url) { return url.filePath(); }

} // namespace

// An exact match with the legacy file name in the default folder stands for the default settings,
// not for that one file. Every other path is bound as an explicit file.
SettingsLocation::Request DockManager::settingsRequest(const Path &url) {
    const Path support = platform::Platform::current().paths->applicationSupport();
    if (url == support / std::string(SettingsLocation::folderName) /
                   std::string(SettingsLocation::legacyFileName)) {
        return SettingsLocation::Request::defaultSettings(support);
    }
    return SettingsLocation::Request::explicitFile(SettingsLocation::fileReference(url.native()));
}

// An exception from the reader becomes a recoveryRequired outcome. That lets openSettings go on to
// the backups, where a throw would end the opening.
SettingsRead DockManager::read(const SettingsLocation &location) const {
    const std::string defaultTabName = StringTables::lookup("General");
    try {
        return SettingsReader::read(*platform::Platform::current().files, location, defaultTabName);
    } catch (const std::exception &) {
        return SettingsRead{
            .location = location,
            .outcome = SettingsRead::Outcome::recoveryRequired(
                StringTables::lookup("The settings could not be read.")),
        };
    }
}

// Makes at most two attempts. If round 0 fails, the file is read again, and a migration still
// pending starts round 1. If that fails too, the result is recoveryRequired with the error's text.
SettingsRead DockManager::activate(const SettingsRead &pending, const SettingsLocation &location,
                                   std::vector<PendingNotice> &reports) {
    SettingsRead attempt = pending;
    for (int round = 0;; ++round) {
        try {
            const auto services = storeServices();
            if (!services) {
                // Thrown so that missing services take the same way through the retry as a failed
                // activation.
                throw SettingsReadError::recoveryRequired("No file services.");
            }
            // The time limit applies to one activation, so a retry gets the full span again.
            SettingsRead activated =
                SettingsMigration::activate(*services, attempt, activationTimeout);
            // The notice about the move needs a pending migration that became ready and a legacy
            // source to name. Any other activation passes without one.
            if (attempt.outcome.kind() == OutcomeKind::migrationPending &&
                activated.outcome.kind() == OutcomeKind::ready && location.legacySourceURL) {
                reports.push_back({TabCopy::migrated(filePath(location.effectiveURL),
                                                     filePath(*location.legacySourceURL)),
                                   false});
                // The losses of all issues are added up for a single notice: issues with 2 and 3
                // dropped items give one message about 5. A sum of 0 gives none.
                std::int64_t dropped = 0;
                for (const SettingsReadIssue &issue : attempt.audit) {
                    dropped += issue.droppedItems;
                }
                if (dropped > 0) {
                    reports.push_back(
                        {formatText("The settings file holds %d entries from a newer version of "
                                    "Moorlane that this version cannot read. They are left out; "
                                    "the file as it was is kept next to it: %@",
                                    {static_cast<long long>(dropped),
                                     lastPathComponent(filePath(*location.legacySourceURL))}),
                         false});
                }
            }
            return activated;
        } catch (const std::exception &error) {
            // The failed result is a copy of the attempt, so settings that had been read stay in
            // it and openSettings can still show them read-only.
            SettingsRead failed = attempt;
            failed.location = location;
            failed.outcome = SettingsRead::Outcome::recoveryRequired(error.what());
            if (round == 1) {
                return failed;
            }
            SettingsRead fresh = read(location);
            if (!fresh.outcome.pendsMigration()) {
                // Another process may have finished the migration meanwhile.
                return fresh;
            }
            // The second round starts from the new read, because the bytes of the first attempt
            // may be out of date by now.
            attempt = std::move(fresh);
        }
    }
}

void DockManager::openSettings(const SettingsLocation::Request &request, const Path &requested,
                               std::vector<PendingNotice> &reports) {
    std::optional<SettingsLocation> bound;
    try {
        bound = SettingsLocation::bind(*platform::Platform::current().files, request);
    } catch (const std::exception &error) {
        // Without a location there is nothing to read or save. A default document is published
        // with the reason, and the requested path stands in for the effective one.
        settingsURL_ = requested;
        settings.set(DockSettings());
        log("settings location " + requested.native() + " cannot be bound: " + error.what());
        readOnlyReason_ = TabCopy::recovery(requested.native(), error.what());
        reports.push_back({*readOnlyReason_, true});
        return;
    }
    const SettingsLocation &location = *bound;
    settingsLocation_ = location;
    // From here on the effective file counts, which may differ from the requested path. The log
    // line and the notices name this one.
    settingsURL_ = Path(filePath(location.effectiveURL));

    SettingsRead current = read(location);
    // Recovery comes before the check for a migration and replaces the read just when it ends
    // ready. Otherwise the damaged read stays current and leads to the read-only end below.
    if (current.outcome.kind() == OutcomeKind::recoveryRequired) {
        try {
            const auto services = storeServices();
            if (services) {
                const ConfigurationBackups backups = configurationBackupStore(*services);
                SettingsRead recovered = SettingsMigration::recover(*services, current, backups);
                if (recovered.outcome.kind() == OutcomeKind::ready) {
                    current = std::move(recovered);
                    reports.push_back(
                        {StringTables::lookup("Moorlane restored the last valid settings backup. "
                                              "The damaged file was kept next to the settings "
                                              "file. Please check your docks and permissions."),
                         false});
                }
            }
        } catch (const std::exception &error) {
            // A failed recovery does not stop the opening. Its text is remembered, and the
            // original outcome goes on to decide.
            lastConfigurationBackupFailure_ = error.what();
        }
    }
    if (current.outcome.pendsMigration()) {
        current = activate(current, location, reports);
    }

    const std::string path = settingsURL_.native();
    const std::optional<std::string> reason = unusableNotice(current, path);

    // No reason means usable, and that includes a missing file, which makes this a first run with
    // a new document.
    if (!reason) {
        isFirstRun_ = current.outcome.kind() == OutcomeKind::missing;
        log(std::string("settings read from ") + path + ": " +
            (isFirstRun_ ? "no file yet, a new document" : "ready"));
        DockSettings document = current.settings.value_or(DockSettings());
        if (isFirstRun_) {
            document.offerLoginAtFirstSetup = true;
        }
        settings.set(std::move(document));
        // The bytes are copied before the read is moved into boundRead_. In the other order they
        // would come from a moved-from value.
        lastSavedData_ = current.effectiveBytes;
        boundRead_ = std::move(current);
        return;
    }
    // Whatever could be read is still shown, and defaults fill in when nothing was. The read-only
    // reason below goes with this document.
    settings.set(current.settings.value_or(DockSettings()));
    log("settings read from " + path + ": cannot be used: " + unusableDetail(current, path));
    readOnlyReason_ = reason;
    // Moved last, since the log line above still draws its detail from the read.
    unwritableRead_ = std::move(current);
    reports.push_back({*reason, true});
}

// Gives nothing for the two kinds that can be worked with, missing and ready. A pending kind that
// arrives here has already been through activate, so it is worded as older settings that could not
// be moved.
std::optional<std::string> DockManager::unusableNotice(const SettingsRead &read,
                                                       const std::string &path) {
    switch (read.outcome.kind()) {
    case OutcomeKind::missing:
    case OutcomeKind::ready:
        return std::nullopt;
    case OutcomeKind::unsupportedSchema:
        return TabCopy::laterSchema(path, read.outcome.version());
    case OutcomeKind::capacityExceeded:
        return TabCopy::tooLarge(path, read.outcome.bytes());
    case OutcomeKind::migrationPending:
    case OutcomeKind::upgradePending:
        return TabCopy::recovery(path,
                                 StringTables::lookup("The older settings could not be moved."));
    case OutcomeKind::recoveryRequired:
        return TabCopy::recovery(path, read.outcome.reason());
    }
    return std::nullopt;
}

// Supplies the log text. The outcome's own reason wins, the user's notice is next, and the fixed
// sentence covers a kind that has neither.
std::string DockManager::unusableDetail(const SettingsRead &read, const std::string &path) {
    if (!read.outcome.reason().empty()) {
        return read.outcome.reason();
    }
    return unusableNotice(read, path).value_or("the settings file " + path + " cannot be read");
}

} // namespace moorlane
