// The portable export document: a whole setup as it leaves one machine. It names its format and
// version, the application version and build that wrote it, the writing user's home folder, the
// displays it was made on, and the settings in portable form (no bookmarks, no per-machine
// values, only the icon assets a tile uses).
//
//     SettingsExport exported = SettingsExport::make(settings, connectedDisplays, home,
//                                                    std::nullopt, {}, "1.4", "direct");
//     Bytes bytes = exported.encoded();                 // or throws
//     SettingsExport back = SettingsExport::decode(bytes);   // or throws ImportError
//
// The reader also takes a plain settings document (the settings file itself, of any version it
// can read), so that a settings file can be imported like an export; `isBareSettingsFile` tells
// which it was. Every document it returns carries portable settings that validate and can be
// written. Members it does not read (such as "automaticConfigurationBackup") are ignored.
//
// The configuration backups and the recovery of the settings file are handed the reader as an
// ExportDecoder; SettingsExport::decode is the one the application gives them.
//
// Everything here is a pure function of its arguments: no file is read or written, no state is
// kept, and any thread may call it.
#pragma once

#include "core/model/SettingsReadIssue.h"
#include "core/settings/DockSettings.h"
#include "foundation/Bytes.h"
#include "foundation/Coding.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

// One display row of an export document. Rows of displays connected at export carry their
// bounds in the global display space (points, origin at the top-left corner of the main
// display, y downwards); rows of displays the settings only remember have no bounds and every
// flag false.
struct ExportedDisplay {
    // The empty initialisers let a row be written with its leading fields only.
    std::string uuid{};
    std::string name{};
    bool builtIn = false;
    bool main = false;
    bool connected = false;
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;

    // Texts by canonical equivalence.
    friend bool operator==(const ExportedDisplay &a, const ExportedDisplay &b);

    // "builtIn", "connected", "main", "name" and "uuid"; the bounds only where known.
    void encode(Encoder &encoder) const;
    // The five keys above are required, the bounds optional. The document reader does not use
    // this: it reads rows leniently.
    static ExportedDisplay decode(const Decoder &decoder);
};

struct SettingsExport {
    // The largest export document read or written; exactly this many bytes is allowed.
    static constexpr std::uint64_t maxFileSize = 4194304;
    static constexpr std::string_view format = "moorlane-export";
    // Versions 1 and 2 are read alike; a higher one is newerFormat.
    static constexpr std::int64_t formatVersion = 2;
    static constexpr std::size_t maxDisplays = 64;
    // The per-machine keys of the settings document and its version, which never travel.
    static const std::array<std::string_view, 12> excludedKeys;

    // The closed set of reading and writing failures. Each caller words them for its own
    // audience; what() is a plain English fallback.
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
        // `detail` says why; it is kept cleaned and clipped to 300 bytes.
        static ImportError invalidSettings(std::string detail);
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
        // For invalidSettings: why the settings cannot be taken over; empty otherwise.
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

    // The version text of the application that wrote the document; empty when it names none.
    std::string appVersion;
    // A short word naming the build that wrote it; informative only.
    std::string variant;
    // The writing user's home folder: as passed to make, or as cleanHome read it.
    std::string homeDirectory;
    // At most maxDisplays rows.
    std::vector<ExportedDisplay> displays;
    // In portable form.
    DockSettings settings;
    // The bytes were a plain settings document, not an export document.
    bool isBareSettingsFile = false;
    // Entries left out while the settings were read.
    std::int64_t droppedItems = 0;
    // The tabs schema of the settings read: 4 or 5, or 3 for the older form without one.
    std::int64_t sourceSchema = DockSettings::currentVersion;
    // Repairs and problems met while the settings were read.
    std::vector<SettingsReadIssue> readIssues;

    friend bool operator==(const SettingsExport &, const SettingsExport &) = default;

    // ---- The document (SettingsExportWriting.cpp, SettingsExportReading.cpp) ----

    // The document's bytes: pretty printed, keys sorted at every level, "/" not escaped. Throws
    // tooLarge above maxFileSize, the AppIconAssetError of an icon asset a tile uses that does not
    // validate, or the EncodingError of a value that cannot be written (a text that is not
    // UTF-8, a number that is not finite).
    Bytes encoded() const;

    // Reads an export document of format version 1 or 2, or a plain settings document. Throws
    // ImportError only: tooLarge (before parsing), notJSON (not JSON, not an object at the top,
    // a NUL byte anywhere, or nested deeper than 128), notAnExport, newerFormat,
    // containsNoDocks, or invalidSettings with the reason the settings cannot be taken over.
    static SettingsExport decode(std::span<const std::uint8_t> bytes);
    // The same for bytes the caller has already parsed, with parseDocument, into `parsed`: the
    // same checks and the same errors, without parsing them again.
    static SettingsExport decodeParsed(std::span<const std::uint8_t> bytes,
                                       const nlohmann::json &parsed);

    // The home folder in the form the import compares: absolute, valid UTF-8 without control
    // characters, at most 4096 bytes, trailing "/" removed, at least two components; anything
    // else (or nothing) gives empty text.
    static std::string cleanHome(std::optional<std::string_view> path);

    // ---- Making an export (PortableExport.cpp) ----

    // The export of this machine's settings. `displays` are the connected displays' rows (the
    // first 64 are kept), followed by rows for displays the settings only remember while there
    // is room. `containerDirectory` is the sandbox container, absent when not sandboxed;
    // `containerLinks` names its entries that are links into the real home folder: item paths
    // through them are rewritten to the home folder. The texts are kept as passed.
    static SettingsExport make(const DockSettings &settings, std::vector<ExportedDisplay> displays,
                               std::string homeDirectory,
                               const std::optional<std::string> &containerDirectory,
                               const std::set<std::string> &containerLinks, std::string appVersion,
                               std::string variant);

    // The settings without a bookmark anywhere (a group without a member list gets an empty one)
    // and with the per-machine values of a new document: the macOS Dock options, assistant
    // access, the first-run marks, remembered displays, identities and arrangements, the login
    // offer. Everything else stays.
    static DockSettings portable(DockSettings settings);
};

namespace internal {

// The settings as their own coding writes them, less the named top-level members: for writers of
// part of a document, which work on the encoded tree instead of a JSON copy of it.
struct SettingsWithout {
    const DockSettings &settings;
    std::vector<std::string_view> leftOut;
};

} // namespace internal

template <> struct Coder<internal::SettingsWithout> {
    static void encode(Encoder &encoder, const internal::SettingsWithout &value) {
        value.settings.encode(encoder);
        for (std::string_view key : value.leftOut) {
            encoder.removeMember(key);
        }
    }
};

// Reads the bytes of an export document or a plain settings document, as
// SettingsExport::decode does.
using ExportDecoder = std::function<SettingsExport(std::span<const std::uint8_t>)>;

} // namespace moorlane
