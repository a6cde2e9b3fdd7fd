// What the bytes of a settings document hold, read without a file: the header that says which
// form they are in, the typed decode with what it left out and repaired, and the wording of a
// read problem. The settings file store reads files through these, and so does the reader of
// export documents, which holds a settings document inside.
//
//     const auto top = SettingsDocumentReader::header(bytes);
//     if (top.kind == SettingsDocumentReader::Header::Kind::tabs && top.version <= 5) {
//         auto decoded = SettingsDocumentReader::decodeDocument(bytes, source, "General");
//     }
//
// Nothing here touches the file system or keeps state.
#pragma once

#include "core/model/SettingsReadIssue.h"
#include "core/settings/DockSettings.h"
#include "foundation/JsonTree.h"
#include "foundation/Url.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class SettingsDocumentReader {
  public:
    SettingsDocumentReader() = delete;

    // What the top level of a document's bytes says it is.
    struct Header {
        enum class Kind {
            notADocument,       // not JSON, or not an object
            tabs,               // the tabs schema with a usable version
            unusableTabsHeader, // looks like a tabs document, header unusable
            legacy,             // an object of the format before tabs
            otherSchema,        // names another schema
        };
        Kind kind;
        std::string reason;       // notADocument and unusableTabsHeader
        std::int64_t version = 0; // tabs

        bool operator==(const Header &) const = default;
    };

    // Classifies by the top-level keys "schema", "schemaVersion" and "sharedTabs" (present
    // whatever their value, null included), in one streaming pass that builds nothing, whatever
    // the size or depth. A version of 2^53 or more reads as the largest 64-bit integer, so it
    // still counts as written by a later version.
    static Header header(std::span<const std::uint8_t> bytes);
    // The same for a document already parsed, as its bytes would be classified.
    static Header parsedHeader(const nlohmann::json &document);

    // The tabs header's version; for any other object, its top-level integer "version".
    static std::optional<std::int64_t> originalSchema(std::span<const std::uint8_t> bytes);

    // The header and the original schema of bytes with the document they parse to, from one
    // parse: bytes that parseDocument takes are classified from the parsed tree, any others by
    // the streaming probe. Every result is the one header() and originalSchema() give.
    struct Examined {
        Header header;
        std::optional<std::int64_t> originalSchema;
        // Absent where parseDocument refuses the bytes (decodeDocument then throws its error).
        std::optional<JsonTree> document;
        // Where the parsed document's top-level "presets" value lies in the bytes, if it has one.
        std::optional<JsonTree::Span> presets;
        // The known presets given to examine, when a document of the current tabs schema holds
        // their text there: they are its presets, which its decode takes as they are.
        const WrittenPresets *knownPresets = nullptr;
    };
    // `known`: presets a ready read decoded from their text in a document of the current tabs
    // schema with nothing left out or repaired (a read stored as read), and validated; a
    // document that holds that text too does not parse, decode or validate them again.
    static Examined examine(std::span<const std::uint8_t> bytes,
                            const WrittenPresets *known = nullptr);

    // One typed decode of a settings document.
    struct DecodedDocument {
        DockSettings settings;
        // Entries left out because this version cannot read them.
        std::int64_t dropped = 0;
        // Everything repaired or left out, in the order met.
        std::vector<SettingsReadIssue> audit = {};
        // Places where an older document holds more than a limit allows (nothing is cut).
        std::vector<SettingsReadIssue> capacity = {};
    };

    // Decodes with a fresh ledger and legacy identity context: identifiers of an older document
    // are derived from `legacySourceURL`, and its one default tab is named `defaultTabName`
    // (cleaned, clipped to 200 bytes). The decoder's error passes on.
    static DecodedDocument decodeDocument(std::span<const std::uint8_t> bytes,
                                          const Url &legacySourceURL,
                                          std::string_view defaultTabName);
    // The same for a document already parsed (within the nesting limit of parseDocument).
    static DecodedDocument decodeParsedDocument(const nlohmann::json &document,
                                                const Url &legacySourceURL,
                                                std::string_view defaultTabName);
    static DecodedDocument decodeParsedDocument(const JsonTree &document,
                                                const Url &legacySourceURL,
                                                std::string_view defaultTabName,
                                                const WrittenPresets *knownPresets = nullptr);

    // decodeDocument over examined bytes: their parsed document when they had one.
    static DecodedDocument decodeExamined(const Examined &examined,
                                          std::span<const std::uint8_t> bytes,
                                          const Url &legacySourceURL,
                                          std::string_view defaultTabName);

    // A short text for a read problem, placed by callers into their own sentences ("The
    // settings file ... is damaged: " + describe(error) + "."). Texts that come from elsewhere
    // are cleaned and clipped to 200 bytes.
    static std::string describe(const std::exception &error);
};

} // namespace moorlane
