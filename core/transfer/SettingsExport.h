// The portable export document as its readers see it: the settings it carries,
// the displays it names, and whether the bytes were an export document or a
// bare settings file. The reader of export documents (SettingsExport decoding)
// is passed to its users as an ExportDecoder, so that the configuration
// backups and the recovery of the settings file work with any reader of that
// shape:
//
//     ConfigurationBackups backups(folder, decodeExport);
//     SettingsExport value = decodeExport(bytes);   // or throws ImportError
//     if (!value.isBareSettingsFile && value.droppedItems == 0) ...
//
// A decoder takes at most maxFileSize bytes (more: ImportError tooLarge), reads
// export documents (format "moorlane-export") and bare settings documents,
// ignores top-level members it does not read (such as
// "automaticConfigurationBackup"), and fails with an ImportError or the JSON
// reader's error.
#pragma once

#include "core/foundation/Unicode.h"
#include "core/settings/DockSettings.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

// One display row of an export document.
struct ExportedDisplay {
    std::string uuid;
    std::string name;

    friend bool operator==(const ExportedDisplay &a, const ExportedDisplay &b) {
        return unicode::textEquals(a.uuid, b.uuid) && unicode::textEquals(a.name, b.name);
    }
};

struct SettingsExport {
    // The largest export document read or written; exactly this many bytes is allowed.
    static constexpr std::uint64_t maxFileSize = 4194304;
    static constexpr std::string_view format = "moorlane-export";

    class ImportError : public std::exception {
      public:
        enum class Kind {
            newerFormat,
            invalidSettings,
            tooLarge,
            notJSON,
            notAnExport,
            containsNoDocks
        };

        static ImportError newerFormat(std::int64_t version) {
            return ImportError(Kind::newerFormat, version, {},
                               "The export document was made in a newer format (version " +
                                   std::to_string(version) + ").");
        }
        static ImportError invalidSettings(std::string detail) {
            std::string description =
                "The settings in the export document cannot be read: " + detail;
            return ImportError(Kind::invalidSettings, 0, std::move(detail), std::move(description));
        }
        static ImportError tooLarge() {
            return ImportError(Kind::tooLarge, 0, {}, "The document is larger than 4194304 bytes.");
        }
        static ImportError notJSON() {
            return ImportError(Kind::notJSON, 0, {}, "The document is not JSON.");
        }
        static ImportError notAnExport() {
            return ImportError(Kind::notAnExport, 0, {}, "The document is not a settings export.");
        }
        static ImportError containsNoDocks() {
            return ImportError(Kind::containsNoDocks, 0, {},
                               "The export document contains no docks.");
        }

        Kind kind() const { return kind_; }
        // For newerFormat: the document's format version; 0 otherwise.
        std::int64_t formatVersion() const { return formatVersion_; }
        // For invalidSettings: what the settings reader said; empty otherwise.
        const std::string &detail() const { return detail_; }
        const char *what() const noexcept override { return description_.c_str(); }

        bool operator==(const ImportError &other) const {
            return kind_ == other.kind_ && formatVersion_ == other.formatVersion_ &&
                   detail_ == other.detail_;
        }

      private:
        ImportError(Kind kind, std::int64_t formatVersion, std::string detail,
                    std::string description)
            : kind_(kind), formatVersion_(formatVersion), detail_(std::move(detail)),
              description_(std::move(description)) {}

        Kind kind_;
        std::int64_t formatVersion_;
        std::string detail_;
        std::string description_;
    };

    DockSettings settings;
    std::vector<ExportedDisplay> displays;
    // The bytes were a bare settings document, not an export document.
    bool isBareSettingsFile = false;
    // Entries left out while the settings were read.
    std::int64_t droppedItems = 0;

    friend bool operator==(const SettingsExport &, const SettingsExport &) = default;
};

// Reads the bytes of an export document or a bare settings document.
using ExportDecoder = std::function<SettingsExport(std::span<const std::uint8_t>)>;

} // namespace moorlane
