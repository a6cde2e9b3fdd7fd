/*
 * Turns a request for settings into the set of files to use: the current one and, where it
 * applies, an older one to convert. For the application's own settings both names are fixed; for
 * an explicit file, bind checks the path, then looks at the content and lastly at the name.
 * siblingURL supplies the current name that belongs to an older file, and fileReference turns
 * typed paths into URLs.
 */
#include "core/store/SettingsLocation.h"

#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"

#include <exception>
#include <string>

namespace moorlane {

namespace {

// A file URL or a reference without a scheme, which stands for a path
// relative to the current folder.
bool namesFile(const Url &url) { return url.isFileURL() || url.scheme().empty(); }

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

Url SettingsLocation::fileReference(std::string_view path) {
    if (path.starts_with('/')) {
        return Url::fileURL(path);
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    for (char c : path) {
        // Bytes above 127 can be negative as plain char, which would make the digit lookup below
        // index outside the table.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') ||
                           std::string_view("-._~!$&'()*+,;=@/").find(c) != std::string_view::npos;
        if (plain) {
            text.push_back(c);
        } else {
            // ":" too, so that "a:b" is not read as a scheme.
            text.push_back('%');
            // A space (0x20) becomes "%20" and ":" (0x3A) "%3A". "%" is not among the plain
            // characters either, so a typed "100%" becomes "100%25" and is not taken for an
            // escape.
            text.push_back(digits[byte >> 4]);
            text.push_back(digits[byte & 15]);
        }
    }
    if (auto url = Url::parse(text)) {
        return *url;
    }
    // Only empty text gets here; it names the current folder, which binding refuses.
    return *Url::parse(".");
}

Url SettingsLocation::siblingURL(const Url &url) {
    const std::string path = url.filePath();
    std::string name = lastPathComponent(path);
    // The length test leaves a file named just ".json" whole, as cutting it would give an empty
    // name.
    if (endsWith(name, ".json") && name.size() > 5) {
        name.resize(name.size() - 5);
    }
    // Cut to fit as every name derived from the file's own.
    name = storepaths::derivedName(name, tabsSuffix);
    const std::string folder = deletingLastPathComponent(path);
    // A bare relative name has no folder, and the sibling must stay relative too; joining with "/"
    // would move it to the root.
    if (folder.empty()) {
        return fileReference(name);
    }
    return fileReference(folder == "/" ? "/" + name : folder + "/" + name);
}

SettingsLocation SettingsLocation::bind(platform::Files &files, const Request &request) {
    // Whether either file exists is not asked here; both are named, and the legacy one is always
    // filled in.
    if (request.kind() == Request::Kind::defaultSettings) {
        const std::string folder = absoluteStandardizedPath(request.applicationSupport().native()) +
                                   "/" + std::string(folderName);
        const Url current = Url::fileURL(folder + "/" + std::string(fileName));
        const Url legacy = Url::fileURL(folder + "/" + std::string(legacyFileName));
        return SettingsLocation{current, current, legacy,
                                SettingsStore::resolvingLinks(files, legacy)};
    }

    const Url &requested = *request.url();
    const std::string requestedPath = requested.filePath();
    if (!namesFile(requested) || requestedPath.empty() || requestedPath.ends_with('/')) {
        throw SettingsReadError::unclassifiedFile(requested);
    }
    const std::string path = absoluteStandardizedPath(requestedPath);
    const std::string name = lastPathComponent(path);
    if (name.empty() || path == "/") {
        throw SettingsReadError::unclassifiedFile(requested);
    }
    // Links are followed, so a link to a folder is refused as well. A path without facts, such as
    // a file yet to be created, passes.
    if (auto followed = files.facts(path, true); followed && followed->isDirectory) {
        throw SettingsReadError::unclassifiedFile(requested);
    }
    const Url file = Url::fileURL(path);

    const bool present = SettingsReader::fileIsPresent(files, path);
    if (present) {
        try {
            const auto read = SettingsStore::readWithBinding(files, file);
            // Content outranks the name: a "work.json" that already holds the tabs schema is
            // itself the current file, with nothing to convert.
            if (SettingsReader::hasTabsSchemaName(read.bytes)) {
                return SettingsLocation{requested, file, std::nullopt, std::nullopt};
            }
        } catch (const std::exception &) {
            // An unreadable file is classified by the reader later, with its reason.
        }
    }

    const Url sibling = siblingURL(file);
    // A name with the suffix counts as current unless the file exists and its own sibling does
    // too. For "a.tabs-v4.json" that sibling is "a.tabs-v4.tabs-v4.json"; when both are present,
    // the first is treated as the older document.
    if (endsWith(name, tabsSuffix) &&
        !(present && SettingsReader::fileIsPresent(files, sibling.filePath()))) {
        return SettingsLocation{requested, file, std::nullopt, std::nullopt};
    }
    // Also reached for a missing file without the suffix: "new.json" gives "new.tabs-v4.json" as
    // the current file and stays the legacy source.
    return SettingsLocation{requested, sibling, file, SettingsStore::resolvingLinks(files, file)};
}

} // namespace moorlane
