// Recovery of an unreadable settings file from its recovery copy or a
// configuration backup.
#include "core/store/SettingsMigration.h"

#include "core/store/ConfigurationBackups.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"

#include <algorithm>
#include <optional>

namespace moorlane {

namespace {

using OutcomeKind = SettingsRead::Outcome::Kind;
using HeaderKind = SettingsReader::Header::Kind;

// Only an unreadable document of this schema is replaced: one of a later
// version, of the older format or of another schema stays as it is.
bool isReplaceable(const Bytes &bytes) {
    const SettingsReader::Header header = SettingsReader::header(bytes);
    switch (header.kind) {
    case HeaderKind::notADocument:
    case HeaderKind::unusableTabsHeader:
        return true;
    case HeaderKind::tabs:
        return std::find(DockSettings::supportedTabsVersions.begin(),
                         DockSettings::supportedTabsVersions.end(),
                         header.version) != DockSettings::supportedTabsVersions.end();
    case HeaderKind::legacy:
    case HeaderKind::otherSchema:
        break;
    }
    return false;
}

// The recovery copy's document as it would be written now, when it is a good
// document of the current or the previous version.
std::optional<Bytes> recoveryCopyCandidate(platform::Files &files, const SettingsRead &read) {
    Bytes copy;
    try {
        copy = SettingsMigration::recoveryBytes(
            files, SettingsMigration::recoveryCopyURL(*read.targetBinding));
    } catch (const std::exception &) {
        // Absent, not strictly readable, or replaced while read.
        return std::nullopt;
    }
    const SettingsRead evaluated =
        SettingsReader::evaluateTargetOutcome(copy, read.location, SettingsStore::defaultTabName);
    switch (evaluated.outcome.kind()) {
    case OutcomeKind::ready:
        return copy;
    case OutcomeKind::upgradePending:
        if (evaluated.settings) {
            return SettingsStore::encode(*evaluated.settings);
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

bool isSlotName(const std::string &id) {
    return std::find(ConfigurationBackups::names.begin(), ConfigurationBackups::names.end(), id) !=
           ConfigurationBackups::names.end();
}

// The settings of one backup, ready to be written; nothing when the backup
// cannot be read, decoded, encoded or does not pass the strict check.
std::optional<Bytes> backupCandidate(const ConfigurationBackups &backups,
                                     const ConfigurationBackups::Snapshot &snapshot,
                                     const SettingsLocation &location) {
    try {
        const Bytes document = backups.data(snapshot);
        if (document.empty()) {
            return std::nullopt;
        }
        SettingsExport exported = backups.exportDecoder()(document);
        DockSettings &settings = exported.settings;
        settings.didInitialImport = true;
        // A backup does not carry the user's answer on assistant access (the export leaves
        // that choice out), and a repair must never grant what the user may have withheld.
        settings.assistantAccess = false;
        for (const ExportedDisplay &display : exported.displays) {
            settings.knownDisplays[display.uuid] = display.name;
        }
        Bytes bytes = SettingsStore::encode(settings);
        SettingsMigration::checkStrictly(bytes, location);
        return bytes;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

SettingsRead SettingsMigration::recover(const SettingsFileLock::Services &services,
                                        const SettingsRead &read,
                                        const ConfigurationBackups &backups) {
    // Only a current file that was actually read can be replaced; a document
    // decoded for showing only, and an unreadable older file, never are.
    if (read.outcome.kind() != OutcomeKind::recoveryRequired || read.settings ||
        !read.effectiveBytes || !read.targetBinding || !isReplaceable(*read.effectiveBytes)) {
        return read;
    }
    if (const auto copy = recoveryCopyCandidate(services.files, read)) {
        return publish(services, read, *copy, 0, {}, WhenTargetAppeared::reportConflict, true);
    }
    for (const ConfigurationBackups::Snapshot &snapshot : backups.snapshots()) {
        if (!isSlotName(snapshot.id)) {
            continue;
        }
        if (const auto bytes = backupCandidate(backups, snapshot, read.location)) {
            return publish(services, read, *bytes, 0, {}, WhenTargetAppeared::reportConflict, true);
        }
    }
    return read;
}

} // namespace moorlane
