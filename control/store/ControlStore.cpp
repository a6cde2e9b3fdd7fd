/*
 * Settles which settings file a call means, binds it to a location, lists the copies kept for it
 * and turns failures into ControlError. settingsRequest() makes the request, and the constructor
 * derives from it the URL that messages show. bind() hands the request itself to the core layer
 * each time, so the location can differ from that URL, for example through links. The error
 * builders may name another file in their sentence, while the "settings_file" detail keeps naming
 * the requested one.
 */
#include "control/store/ControlStore.h"

#include "control/foundation/UsageError.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SettingsHistory.h"
#include "core/model/TabError.h"
#include "core/settings/SettingsEncoding.h"
#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"
#include "foundation/Unicode.h"
#include "platform/files/Files.h"
#include "platform/system/StandardPaths.h"

#include <string>
#include <utility>

namespace moorlane {

namespace {

constexpr std::string_view settingsFileExample =
    "Give the path of a settings file, e.g. --settings-file \"$HOME/dock-vezed/settings.json\". "
    "An empty value is not treated as \"use the app's own settings\".";

// What a flag or variable names: trimmed, "~" expanded, made absolute against the working
// folder. An empty value never falls back to the application's own file.
Url requestedPath(std::string_view value, std::string_view source, const Path &home) {
    std::string path(unicode::trimWhitespaceAndNewlines(value));
    // Tested after trimming, so a value of blanks alone is refused like an empty one.
    if (path.empty()) {
        throw UsageError(std::string(source) + " needs a path, but the value is empty.",
                         std::string(settingsFileExample));
    }
    if (!unicode::isValidUtf8(path)) {
        // A repaired path would name another file.
        throw UsageError(std::string(source) + " is not valid UTF-8 text.",
                         "Name the settings file with UTF-8 text. Nothing was changed.");
    }
    // Only "~" alone and "~/" are expanded. With the home /home/u, "~/a/s.json" becomes
    // /home/u/a/s.json, while "~bob/s.json" counts as a relative path and lands under the working
    // folder.
    if (path == "~") {
        path = home.native();
    } else if (path.starts_with("~/")) {
        path = appendingPathComponent(home.native(), path.substr(2));
    }
    // Comes after the "~" step, or an expanded home path would be joined to the working folder.
    if (!path.starts_with('/')) {
        path = appendingPathComponent(currentWorkingDirectory(), path);
    }
    return Url::fileURL(path);
}

// Works out the file's URL from the request alone, without binding, so that an error can name the
// file even when bind() fails. url() is dereferenced only for an explicit file; the default is
// composed from the Application Support folder.
Url requestedURL(const SettingsLocation::Request &request) {
    if (request.kind() == SettingsLocation::Request::Kind::explicitFile) {
        return *request.url();
    }
    return Url::fileURL(appendingPathComponent(
        appendingPathComponent(request.applicationSupport().native(), SettingsLocation::folderName),
        SettingsLocation::fileName));
}

} // namespace

const std::int64_t ControlStore::maxFileSize = SettingsEncoding::maxFileSize;

// url_ is computed from request_, not from the parameter, which has been moved from by then. This
// relies on request_ being declared before url_ in the class. The probe is kept as a pointer and
// not owned, so it must outlive the store and its copies.
ControlStore::ControlStore(SettingsLocation::Request request,
                           const SettingsFileLock::Services &services, EnvironmentProbe &probe)
    : request_(std::move(request)), url_(requestedURL(request_)), services_(services),
      probe_(&probe) {}

ControlStore::ControlStore(const Url &url, const SettingsFileLock::Services &services,
                           EnvironmentProbe &probe)
    : ControlStore(SettingsLocation::Request::explicitFile(url), services, probe) {}

SettingsLocation::Request
ControlStore::settingsRequest(const std::optional<std::string> &flag,
                              const std::map<std::string, std::string, std::less<>> &environment,
                              const platform::StandardPaths &paths) {
    // A given flag ends the search, so a bad value in the variable cannot fail a call that names
    // its file by flag.
    if (flag) {
        return SettingsLocation::Request::explicitFile(
            requestedPath(*flag, "--settings-file", paths.home()));
    }
    if (const auto variable = environment.find("MOORLANE_SETTINGS");
        variable != environment.end()) {
        return SettingsLocation::Request::explicitFile(requestedPath(
            variable->second, "The environment variable MOORLANE_SETTINGS", paths.home()));
    }
    return SettingsLocation::Request::defaultSettings(paths.applicationSupport());
}

// The result is for display only. Different damaged paths can come out as the same text, so it
// must not be used to open a file.
std::string ControlStore::shownPath(const std::string &path) { return unicode::repairUtf8(path); }

SettingsLocation ControlStore::bind() const {
    // A path that is no UTF-8 text could be neither named in a message nor stored in a
    // document; cleaning it would name another file.
    if (!unicode::isValidUtf8(url_.filePath())) {
        throw unreadable("the path is not valid UTF-8 text, so Moorlane cannot use it; rename "
                         "the file or a folder on its way");
    }
    try {
        return SettingsLocation::bind(services_.files, request_);
    } catch (...) {
        // The core layer's wording is not passed on: the caller asked for a file.
        const auto facts = services_.files.facts(url_.filePath(), true);
        // The facts are asked only after binding has failed, to choose the clearer message. When
        // they cannot be had, the general one is used.
        if (facts && facts->exists && facts->isDirectory) {
            throw unreadable("this is a folder, not a file");
        }
        throw unreadable("this path cannot name a settings file");
    }
}

// Gathers paths from three sources: the ".bak" name, a search of the folders of the settings file
// and the older file, and the stored history. Duplicates are not removed, so when both files share
// a folder, an entry matching both names is listed twice.
std::vector<std::string> ControlStore::keptFiles() const {
    platform::Files &files = services_.files;
    const SettingsLocation location = bind();
    // Links are followed first, because the folder searched below is that of the real file, not
    // that of a link to it.
    const std::string resolved =
        SettingsStore::resolvingLinks(files, location.effectiveURL).filePath();
    // Named even before it exists: an export must not make one up.
    std::vector<std::string> kept{
        storepaths::derivedBeside(SettingsLocation::fileReference(resolved), ".bak").filePath()};
    std::vector<std::string> beside{resolved};
    if (location.resolvedLegacySourceURL) {
        beside.push_back(location.resolvedLegacySourceURL->filePath());
    }
    for (const std::string &file : beside) {
        const std::string folder = storepaths::folderOf(file);
        const std::string name = lastPathComponent(file);
        // A folder that cannot be listed adds nothing and does not fail the call, so the answer
        // may then lack copies that exist there.
        if (const auto entries = files.list(Path(folder))) {
            for (const platform::DirEntry &entry : *entries) {
                // The raw name is used both for the match and for the path, so that the path added
                // names the entry as the folder holds it.
                if (SettingsMigration::isStoreFileName(entry.rawName, name)) {
                    kept.push_back(appendingPathComponent(folder, entry.rawName));
                }
            }
        }
    }
    for (const Url &state : SettingsHistory(files, location).storedFiles()) {
        kept.push_back(state.filePath());
    }
    return kept;
}

JSONObject ControlStore::settingsFileDetail() const {
    return JSONObject{{"settings_file", shownPath(url_.filePath())}};
}

// Without a file the sentence names the requested one. The hint depends on whether the probe
// reports a container, since under the sandbox correct file permissions may still not be enough.
ControlError ControlStore::unreadable(const std::string &reason,
                                      const std::optional<Url> &file) const {
    const std::string path = shownPath(file.value_or(url_).filePath());
    const std::optional<std::string> container = probe_->containerDirectory();
    std::string hint =
        container ? "This process runs in the App Sandbox (container " + shownPath(*container) +
                        "): it can read only files inside that container and files the user "
                        "handed over. Nothing was changed."
                  : "Check the path and the file permissions. Nothing was changed.";
    return ControlError(ControlErrorCode::settingsUnreadable,
                        "The settings file cannot be read: " + path + " (" + reason + ").",
                        std::move(hint), settingsFileDetail());
}

// A caller's hint replaces the standard one entirely, including its statement that the file was
// left untouched.
ControlError ControlStore::corrupt(const std::string &reason, const std::optional<Url> &file,
                                   const std::optional<std::string> &hint) const {
    const std::string path = shownPath(file.value_or(url_).filePath());
    return ControlError(
        ControlErrorCode::settingsCorrupt,
        "The settings file is not valid: " + path + " (" + reason + ").",
        hint.value_or("The file was left untouched. Repair it or move it away; without a file "
                      "Moorlane starts with its defaults."),
        settingsFileDetail());
}

// Sorts a failure by rethrowing it and catching it by type. The pointer must not be null, so take
// it from std::current_exception() inside a handler. Types without a clause of their own, LockBusy
// among them, come out as internalError and lose their own code.
ControlError ControlStore::controlError(const std::exception_ptr &error) {
    // Shared by the store's and the reader's size failures, so both give the same sentence and
    // carry the limit as allowed.max.
    const auto tooLarge = [](std::int64_t bytes) {
        return ControlError(ControlErrorCode::limitReached,
                            "The settings would be " + std::to_string(bytes) +
                                " bytes; the app reads at most " + std::to_string(maxFileSize) +
                                ".",
                            "Nothing was written. Remove items or docks you no longer need.",
                            JSONObject{{"allowed", JSONObject{{"max", maxFileSize}}}});
    };
    const auto unencodable = [](const std::string &text) {
        return ControlError(ControlErrorCode::internalError,
                            "The result cannot be encoded (" + text + ").", "Nothing was changed.");
    };
    try {
        // The specific types are caught before std::exception, because the first matching clause
        // wins and the general one would keep only the text.
        std::rethrow_exception(error);
    } catch (const ControlError &failure) {
        return failure;
    } catch (const SettingsStoreError &failure) {
        if (failure.kind() == SettingsStoreError::Kind::tooLarge) {
            return tooLarge(failure.bytes());
        }
        return unencodable(failure.what());
    } catch (const SettingsReadError &failure) {
        if (failure.kind() == SettingsReadError::Kind::capacityExceeded) {
            // For this kind, number() is taken as the size in bytes.
            return tooLarge(failure.number());
        }
        return unencodable(failure.what());
    } catch (const TabError &failure) {
        switch (failure.kind()) {
        // With an actual() of 130 and a limit() of 128, the message says the settings would hold
        // 130 where at most 128 are allowed, and the detail carries 128 together with the path of
        // the list concerned.
        case TabError::Kind::capacityExceeded:
            return ControlError(
                ControlErrorCode::limitReached,
                "The settings would hold " + std::to_string(failure.actual()) +
                    " where the app allows at most " + std::to_string(failure.limit()) + " (" +
                    failure.path() + "). All tabs of one list count together.",
                "Nothing was changed. Remove items, tabs or docks you no longer need.",
                JSONObject{{"allowed", JSONObject{{"max", failure.limit()}}},
                           {"path", failure.path()}});
        case TabError::Kind::revisionOverflow:
            return ControlError(ControlErrorCode::limitReached,
                                "The tab has reached the highest content revision and cannot be "
                                "changed any more.",
                                "Nothing was changed. Copy its items to another tab (copy_items) "
                                "and change them there.");
        case TabError::Kind::invalidStructure:
            return ControlError(ControlErrorCode::internalError,
                                "The result would not be a valid settings document (" +
                                    failure.path() + "); nothing was saved.",
                                "Nothing was changed. Report this.");
        // Kinds without a case here become internalError with their own text, so a new kind that
        // the user can act on needs its own case.
        default:
            return unencodable(failure.what());
        }
    } catch (const std::exception &failure) {
        return unencodable(failure.what());
    } catch (...) {
        // Reached by thrown values that do not derive from std::exception and so have no text to
        // pass on.
        return unencodable("an unknown error");
    }
}

} // namespace moorlane
