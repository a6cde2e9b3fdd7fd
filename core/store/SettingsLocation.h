// Which settings file is meant: the application's own, or one explicit file.
// Binding names the current file of the tabs schema (read first, replaced by
// every write) and, where there is one, the older file whose document is
// converted while the current file does not exist yet.
//
//     SettingsLocation own = SettingsLocation::bind(
//         files, SettingsLocation::Request::defaultSettings(paths.applicationSupport()));
//     own.effectiveURL   // <applicationSupport>/Moorlane/settings.tabs-v4.json
//
//     // "--settings-file old.json": a relative path stays relative as requested.
//     auto location = SettingsLocation::bind(
//         files,
//         SettingsLocation::Request::explicitFile(SettingsLocation::fileReference("old.json")));
//     location.effectiveURL      // file:///<cwd>/old.tabs-v4.json (when old.json is an older
//     document) location.legacySourceURL   // file:///<cwd>/old.json
//
// bind throws SettingsReadError::unclassifiedFile for an explicit URL that
// cannot name a settings file. It reads at most one file and changes nothing.
// Safe on any thread.
#pragma once

#include "foundation/Path.h"
#include "foundation/Url.h"
#include "platform/files/Files.h"

#include <optional>
#include <string_view>

namespace moorlane {

struct SettingsLocation {
    static constexpr std::string_view folderName = "Moorlane";
    static constexpr std::string_view fileName = "settings.tabs-v4.json";
    static constexpr std::string_view legacyFileName = "settings.json";
    static constexpr std::string_view tabsSuffix = ".tabs-v4.json";

    class Request {
      public:
        enum class Kind { defaultSettings, explicitFile };

        // The application's own settings in the user's Application Support
        // folder (${XDG_CONFIG_HOME:-$HOME/.config}).
        static Request defaultSettings(Path applicationSupport) {
            return Request(Kind::defaultSettings, std::move(applicationSupport), std::nullopt);
        }
        // One settings file named by the caller. A URL without a scheme is a
        // path relative to the current folder (see fileReference).
        static Request explicitFile(Url url) {
            return Request(Kind::explicitFile, Path(), std::move(url));
        }

        Kind kind() const { return kind_; }
        const Path &applicationSupport() const { return applicationSupport_; }
        const std::optional<Url> &url() const { return url_; }

      private:
        Request(Kind kind, Path applicationSupport, std::optional<Url> url)
            : kind_(kind), applicationSupport_(std::move(applicationSupport)),
              url_(std::move(url)) {}

        Kind kind_;
        Path applicationSupport_;
        std::optional<Url> url_;
    };

    // What the caller asked for, exactly as passed (the current file for the
    // application's own settings).
    Url requestedURL;
    // The current file, absolute and standardised; its links are not resolved.
    Url effectiveURL;
    // The older file to convert while the current one does not exist.
    std::optional<Url> legacySourceURL;
    // legacySourceURL with its links resolved; present exactly when it is.
    std::optional<Url> resolvedLegacySourceURL;

    bool operator==(const SettingsLocation &) const = default;

    static SettingsLocation bind(platform::Files &files, const Request &request);

    // The current-schema sibling of a file in its folder: "settings.json"
    // gives "settings.tabs-v4.json", "work" gives "work.tabs-v4.json"; a name too long to take
    // the suffix is cut as every derived name is (storepaths::derivedName).
    static Url siblingURL(const Url &url);

    // A URL for a file path as typed: a file URL for an absolute path, a
    // reference without a scheme for a relative one (resolved against the
    // current folder when bound). Every byte is kept.
    static Url fileReference(std::string_view path);
};

} // namespace moorlane
