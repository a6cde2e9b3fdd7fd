// Reading the settings file: what a file's bytes hold (their header), the identifiers derived
// from a file and a place in it, the source that stands for a document bound to no file, and
// the wording of read problems.
//
//     SettingsReader::header(bytes).kind == SettingsReader::Header::Kind::tabs
//
//     SettingsReader::deterministicID(Url::fileURL("/home/a/.config/Moorlane/settings.json"),
//                                     "decode:docks[0]");   // the same UUID on every read
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Path.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "core/model/SettingsReadIssue.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsDocumentReader.h"
#include "core/store/SettingsLocation.h"
#include "core/store/SettingsRead.h"
#include "core/store/SettingsTargetBinding.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Files;
}

class SettingsReader {
  public:
    // One typed decode of a settings document (core/settings/SettingsDocumentReader.h).
    using DecodedDocument = SettingsDocumentReader::DecodedDocument;

    // ---- The read ladder ----

    // Reads the location: the current file when present, else the older file when present,
    // else a new document. Every problem is an outcome; nothing is thrown for the file's sake.
    // `defaultTabName` names the one tab of a new or converted document (cleaned, clipped to
    // 200 bytes).
    static SettingsRead read(platform::Files &files, const SettingsLocation &location,
                             std::string_view defaultTabName);
    // Classifies and decodes bytes that came from `legacySourceURL` without touching the
    // file system (undo, adoption).
    static SettingsRead decode(Bytes bytes, const Url &legacySourceURL,
                               std::string_view defaultTabName);
    // One typed decode with a fresh ledger and legacy identity context; the decoder's error
    // passes on.
    static DecodedDocument decodeDocument(std::span<const std::uint8_t> bytes,
                                          const Url &legacySourceURL,
                                          std::string_view defaultTabName) {
        return SettingsDocumentReader::decodeDocument(bytes, legacySourceURL, defaultTabName);
    }
    // Reads the location's current file (present or not) as the current file.
    static SettingsRead readPresentTarget(platform::Files &files, const SettingsLocation &location,
                                          std::string_view defaultTabName);
    // The missing outcome with the default document.
    static SettingsRead newDocument(const SettingsLocation &location,
                                    std::string_view defaultTabName);
    // Evaluates bytes as the location's current file; `binding` is the file they were read
    // from (absent for bytes from elsewhere).
    static SettingsRead evaluateTarget(Bytes bytes, const SettingsLocation &location,
                                       std::string_view defaultTabName,
                                       std::optional<SettingsTargetBinding> binding);
    // The same for bytes the caller keeps: the read holds no copy of them (no effectiveBytes).
    static SettingsRead evaluateTargetView(std::span<const std::uint8_t> bytes,
                                           const SettingsLocation &location,
                                           std::string_view defaultTabName);
    // The same for its outcome and settings only: whether the document is stored as read is not
    // asked (storedAsRead stays false, no measure), which spares a comparison of every byte.
    // `known`: presets as another read's bytes hold them (SettingsRead::writtenPresets), which
    // bytes holding the same text read as without parsing or decoding them again.
    static SettingsRead evaluateTargetOutcome(std::span<const std::uint8_t> bytes,
                                              const SettingsLocation &location,
                                              std::string_view defaultTabName,
                                              const WrittenPresets *known = nullptr);
    // Evaluates bytes of the older file `source` of the location.
    static SettingsRead evaluateLegacy(Bytes bytes, const Url &source,
                                       const SettingsLocation &location,
                                       std::string_view defaultTabName);

    // ---- Classification ----

    // What the top level of a document's bytes says it is.
    using Header = SettingsDocumentReader::Header;

    // Classifies by the top-level keys "schema", "schemaVersion" and "sharedTabs" (present
    // whatever their value, null included). A version of 2^53 or more reads as the largest
    // 64-bit integer, so it still counts as written by a later version.
    static Header header(std::span<const std::uint8_t> bytes) {
        return SettingsDocumentReader::header(bytes);
    }

    // The tabs header's version; for any other object, its top-level integer "version".
    static std::optional<std::int64_t> originalSchema(std::span<const std::uint8_t> bytes) {
        return SettingsDocumentReader::originalSchema(bytes);
    }

    // True only for a JSON object whose "schema" is the text "moorlane-tabs".
    static bool hasTabsSchemaName(std::span<const std::uint8_t> bytes);

    // Whether something is at the path, a final link not followed: only "no such file" and "a
    // component is not a folder" say it is absent, so a dangling link, a folder or a path that
    // may not be examined is present and its read fails with a message.
    static bool fileIsPresent(const platform::Files &files, const Path &path);

    // A name-based (version 8) UUID over the fixed namespace "moorlane-tabs-v4", the source and
    // the text, so that converting the same older file again gives the same identifiers. A file
    // URL counts by its standardized absolute path ("." and ".." resolved by name, against the
    // working directory when relative); any other URL by its text.
    static Uuid deterministicID(const Url &sourceURL, std::string_view path);

    // "moorlane-unbound:settings": the source of bytes that belong to no file.
    static const Url &unboundSource();

    // A short text for a read problem, placed by the reader into its sentences ("The settings
    // file ... is damaged: " + describe(error) + "."). Texts that come from elsewhere are cleaned
    // and clipped to 200 bytes.
    static std::string describe(const std::exception &error) {
        return SettingsDocumentReader::describe(error);
    }
};

} // namespace moorlane
