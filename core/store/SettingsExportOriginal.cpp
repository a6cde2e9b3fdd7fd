// The export of the bytes a read found to a file the user chose.
#include "foundation/Unicode.h"
#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsStore.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace moorlane {

namespace {

// The error-code overload reports a failure, such as a deleted current folder, without throwing;
// relative paths are then taken from "/".
std::string workingFolder() {
    std::error_code failed;
    std::string folder = std::filesystem::current_path(failed).native();
    return failed || folder.empty() ? std::string("/") : folder;
}

// A file URL, or a reference without a scheme (a path relative to the
// current folder), as the settings location takes them.
bool isFileReference(const Url &url) { return url.isFileURL() || url.scheme().empty(); }

std::string absolutePath(const Url &url) {
    return standardizedPath(url.filePath(), workingFolder());
}

} // namespace

const char *SettingsMigration::ExportError::what() const noexcept {
    switch (kind_) {
    case Kind::destinationIsTheSettings:
        return "destinationIsTheSettings";
    case Kind::destinationExists:
        return "destinationExists";
    case Kind::nothingToExport:
        return "nothingToExport";
    }
    // Reached when `kind_` matches no case above, so what() still returns valid text.
    return "exportError";
}

// Builds a key for comparing, not a path to open. The folder's links are resolved but the last
// component is kept as spelled; composing and lowercasing then make spellings that differ only in
// case or Unicode form equal. If "/tmp/Link" leads to "/data", "/tmp/Link/Settings.JSON" becomes
// "/data/settings.json".
std::string SettingsMigration::canonicalName(const platform::Files &files, const Url &url) {
    const std::string path = absolutePath(url);
    const std::string name = lastPathComponent(path);
    std::string folder = deletingLastPathComponent(path);
    // A folder that cannot be resolved keeps its standardised spelling, so a key still results.
    if (auto real = files.canonicalPath(folder)) {
        folder = real->native();
    }
    const std::string joined = folder.ends_with('/') ? folder + name : folder + "/" + name;
    return unicode::lowercased(unicode::nfc(joined));
}

Url SettingsMigration::exportOriginal(platform::Files &files, const SettingsRead &read,
                                      const Url &destination) {
    const std::optional<Bytes> &bytes = read.bytesRead();
    if (!bytes) {
        throw ExportError::nothingToExport();
    }

    const std::string given = destination.filePath();
    // Tested on the path as given, because a trailing slash names a folder and the standardised
    // path need not show it any more.
    if (!isFileReference(destination) || given.empty() || given.ends_with('/')) {
        throw SettingsReadError::unclassifiedFile(destination);
    }
    const std::string path = absolutePath(destination);
    if (path == "/" || lastPathComponent(path).empty()) {
        throw SettingsReadError::unclassifiedFile(destination);
    }
    const Url target = Url::fileURL(path);

    // Every spelling of the settings files: as bound, and with the links at
    // their final component followed.
    std::set<std::string> protectedNames;
    // Two keys per file are needed: the file may be reached by its own name or by the name of what
    // it links to.
    const auto protect = [&](const Url &url) {
        protectedNames.insert(canonicalName(files, url));
        protectedNames.insert(canonicalName(files, SettingsStore::resolvingLinks(files, url)));
    };
    const SettingsLocation &location = read.location;
    protect(location.effectiveURL);
    // A requested URL with another scheme has no local path to protect and is skipped.
    if (isFileReference(location.requestedURL)) {
        protect(Url::fileURL(absolutePath(location.requestedURL)));
    }
    if (location.legacySourceURL) {
        protect(*location.legacySourceURL);
    }
    if (location.resolvedLegacySourceURL) {
        protect(*location.resolvedLegacySourceURL);
    }
    if (read.targetBinding) {
        protect(read.targetBinding->resolvedURL);
    }
    // The second test catches a destination under an unrelated name that is a link to a settings
    // file.
    if (protectedNames.contains(canonicalName(files, target)) ||
        protectedNames.contains(
            canonicalName(files, SettingsStore::resolvingLinks(files, target)))) {
        throw ExportError::destinationIsTheSettings(target);
    }

    // No earlier step looks whether the target exists; that is found out during publishing, and
    // only TargetAppeared is translated here. Other errors reach the caller unchanged.
    try {
        publishExclusive(files, *bytes, target, std::nullopt, [] {});
    } catch (const TargetAppeared &) {
        throw ExportError::destinationExists(target);
    }
    return target;
}

} // namespace moorlane
