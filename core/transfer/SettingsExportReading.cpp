// Reading an export document or a plain settings document. Everything but the settings is taken
// leniently; the settings must read, validate and be writable, or nothing is taken.
#include "core/transfer/SettingsExport.h"

#include "core/icons/AppIconAssets.h"
#include "core/settings/SettingsDocumentReader.h"
#include "core/settings/SettingsEncoding.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace moorlane {

namespace {

using ImportError = SettingsExport::ImportError;
using HeaderKind = SettingsDocumentReader::Header::Kind;

// Rows looked at and the largest coordinate taken from a display row.
constexpr std::size_t maxDisplayElements = 256;
// The limit itself is still accepted; it applies to the sign-free value, so -1000000 passes as
// well.
constexpr double maxCoordinate = 1000000;
constexpr std::size_t maxHomeBytes = 4096;
constexpr std::string_view defaultTabName = "General";

std::string limitedText(std::string text) { return TextHygiene::limited(std::move(text)); }

// The settings as read: portable, with what reading them left out and repaired.
struct InnerRead {
    DockSettings settings;
    std::int64_t dropped = 0;
    std::int64_t schema = 0;
    std::vector<SettingsReadIssue> issues;
};

// Gives a failure from the settings layers the one type decode promises its callers, with the
// described cause as the detail.
ImportError invalid(const std::exception &error) {
    return ImportError::invalidSettings(SettingsDocumentReader::describe(error));
}

// The schema of the settings, or the refusal their header calls for. The settings are read from
// the tree the document was parsed into, as their bytes would be read, without writing and
// parsing them again.
std::int64_t schemaOf(const nlohmann::json &settings) {
    // The header decides before any item is decoded. Of its kinds only legacy goes on past the
    // switch; the others return a version or throw.
    const SettingsDocumentReader::Header top = SettingsDocumentReader::parsedHeader(settings);
    switch (top.kind) {
    case HeaderKind::notADocument:
        throw ImportError::notAnExport();
    case HeaderKind::tabs:
        // Tested before the list of supported versions, so that settings from a later version are
        // reported as such and not as a schema nobody wrote.
        if (top.version > DockSettings::currentVersion) {
            throw ImportError::invalidSettings("the settings use tabs schema " +
                                               std::to_string(top.version) +
                                               " of a later version of Moorlane; nothing was "
                                               "taken over");
        }
        if (std::ranges::find(DockSettings::supportedTabsVersions, top.version) ==
            DockSettings::supportedTabsVersions.end()) {
            throw ImportError::invalidSettings("the settings name tabs schema " +
                                               std::to_string(top.version) +
                                               ", which no version wrote");
        }
        return top.version;
    case HeaderKind::unusableTabsHeader:
        throw ImportError::invalidSettings("the settings have an unusable tabs header: " +
                                           top.reason);
    case HeaderKind::otherSchema:
        throw ImportError::invalidSettings(
            "the settings name a schema that is not the one of Moorlane");
    case HeaderKind::legacy:
        break;
    }
    // An older document's icon assets are checked as they stand, before its repair could hide
    // a damaged one.
    try {
        // The check runs only on an object whose values are all strings, which is what the
        // conversion to AssetMap needs. Any other shape is passed over here and left to the
        // decoding that follows.
        const auto assets = settings.find("appIconAssets");
        if (assets != settings.end() && assets->is_object() &&
            std::ranges::all_of(*assets, [](const nlohmann::json &v) { return v.is_string(); })) {
            (void)AppIconAssets::validateImport(assets->get<AppIconAssets::AssetMap>(), {});
        }
    } catch (const std::exception &error) {
        throw invalid(error);
    }
    // The older form carries no tabs schema of its own; 3 stands for it in sourceSchema and in the
    // import report.
    return 3;
}

// The order matters: the header is judged first, then the tree is decoded, made portable, and
// validated in that final form. A throw at any step leaves the caller with no partial result.
InnerRead readSettings(const nlohmann::json &settings) {
    InnerRead read;
    read.schema = schemaOf(settings);
    SettingsDocumentReader::DecodedDocument decoded;
    try {
        decoded = SettingsDocumentReader::decodeParsedDocument(
            settings, StoreIdentity::unboundSource(), defaultTabName);
    } catch (const std::exception &error) {
        throw invalid(error);
    }
    // One capacity entry refuses the whole document even though decoding succeeded; only the first
    // is named in the detail.
    if (!decoded.capacity.empty()) {
        const SettingsReadIssue &first = decoded.capacity.front();
        throw ImportError::invalidSettings(first.path + " " + first.reason);
    }
    // Bookmarks and per-machine values are gone before anything is taken over.
    read.settings = SettingsExport::portable(std::move(decoded.settings));
    // These calls are made for their exceptions alone, and their results are discarded. They run
    // after portable, so what is checked and measured is exactly what will be handed on.
    try {
        (void)AppIconAssets::validateImport(read.settings.appIconAssets,
                                            read.settings.appIconReferences());
        read.settings.validateTabs();
        (void)SettingsEncoding::encodedSize(read.settings);
    } catch (const SettingsStoreError &error) {
        // This handler must stand before the general one, which would catch the same error and
        // lose the byte count given in this message.
        if (error.kind() == SettingsStoreError::Kind::tooLarge) {
            throw ImportError::invalidSettings(
                "the settings would be " + std::to_string(error.bytes()) +
                " bytes as tabs; at most " + std::to_string(SettingsEncoding::maxFileSize) +
                " can be written, and nothing is cut");
        }
        throw invalid(error);
    } catch (const std::exception &error) {
        throw invalid(error);
    }
    read.dropped = decoded.dropped;
    read.issues = std::move(decoded.audit);
    return read;
}

// Docks stored in a preset are enough: settings with no current docks but one preset that holds a
// dock still count as holding docks.
bool holdsDocks(const DockSettings &settings) {
    return !settings.docks.empty() ||
           std::ranges::any_of(settings.presets, [](const DockPreset &preset) {
               return !preset.content.docks.empty();
           });
}

// An absent member and one of another type give the same nullopt, so callers need no type checks
// of their own.
std::optional<std::string> stringMember(const nlohmann::json &object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// Only a JSON true gives true; an absent member, the number 1 or the text "true" reads as false.
bool boolMember(const nlohmann::json &object, std::string_view key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// Integers and fractions are both taken. An unusable value costs only that one bound; the row
// keeps its other fields.
std::optional<double> coordinate(const nlohmann::json &object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) {
        return std::nullopt;
    }
    const double value = found->get<double>();
    if (!std::isfinite(value) || std::fabs(value) > maxCoordinate) {
        return std::nullopt;
    }
    return value;
}

// The display rows of an export: a malformed row is skipped, never the document.
std::vector<ExportedDisplay> readDisplays(const nlohmann::json &document) {
    std::vector<ExportedDisplay> rows;
    const auto member = document.find("displays");
    if (member == document.end() || !member->is_array()) {
        return rows;
    }
    // Two limits apply: at most 256 elements are looked at, and reading stops at 64 accepted rows.
    // Malformed elements use up the first limit, so a good row behind 256 bad ones is not reached,
    // and a huge array cannot make the duplicate search below expensive.
    const std::size_t looked = std::min(member->size(), maxDisplayElements);
    for (std::size_t i = 0; i < looked && rows.size() < SettingsExport::maxDisplays; ++i) {
        const nlohmann::json &element = (*member)[i];
        if (!element.is_object()) {
            continue;
        }
        const std::optional<std::string> uuid = stringMember(element, "uuid");
        if (!uuid) {
            continue;
        }
        // The UUID is cleaned before it is compared, so duplicates are judged by the text that
        // would be stored. The first row with a UUID wins.
        ExportedDisplay row{limitedText(*uuid)};
        if (row.uuid.empty() || std::ranges::any_of(rows, [&](const ExportedDisplay &taken) {
                return taken.uuid == row.uuid;
            })) {
            continue;
        }
        row.name = limitedText(stringMember(element, "name").value_or(""));
        row.builtIn = boolMember(element, "builtIn");
        row.main = boolMember(element, "main");
        row.connected = boolMember(element, "connected");
        row.x = coordinate(element, "x");
        row.y = coordinate(element, "y");
        row.width = coordinate(element, "width");
        row.height = coordinate(element, "height");
        rows.push_back(std::move(row));
    }
    return rows;
}

// "formatVersion": an integral number of at least 1 (2.0 counts as 2). A value beyond the
// 64-bit integers is no version either.
std::int64_t formatVersionOf(const nlohmann::json &document) {
    // A missing, non-integral or out-of-range value fails in the decoder and becomes notAnExport.
    // Of the values that decode, 0 is notAnExport, 1 and 2 pass, and 3 is newerFormat.
    std::int64_t version = 0;
    try {
        version = Decoder(document).decode<std::int64_t>("formatVersion");
    } catch (const DecodingError &) {
        throw ImportError::notAnExport();
    }
    if (version < 1) {
        throw ImportError::notAnExport();
    }
    if (version > SettingsExport::formatVersion) {
        throw ImportError::newerFormat(version);
    }
    return version;
}

SettingsExport readExport(const nlohmann::json &document) {
    // The iterator is used without a test for end(), because readParsed calls this function only
    // when "format" is present. Another caller must keep that precondition.
    const auto format = document.find("format");
    if (!format->is_string() || format->get_ref<const std::string &>() != SettingsExport::format) {
        throw ImportError::notAnExport();
    }
    (void)formatVersionOf(document);
    const auto settings = document.find("settings");
    if (settings == document.end() || !settings->is_object()) {
        throw ImportError::notAnExport();
    }
    // The settings are read before the lenient members, so those are looked at only once the
    // document is known to be usable. The dock test works on the decoded settings, not on the raw
    // JSON.
    InnerRead read = readSettings(*settings);
    if (!holdsDocks(read.settings)) {
        throw ImportError::containsNoDocks();
    }

    SettingsExport result;
    // Without an "app" object both texts stay empty; the document is still accepted.
    if (const auto app = document.find("app"); app != document.end() && app->is_object()) {
        result.appVersion = limitedText(stringMember(*app, "version").value_or(""));
        result.variant = limitedText(stringMember(*app, "variant").value_or(""));
    }
    result.homeDirectory = SettingsExport::cleanHome(stringMember(document, "homeDirectory"));
    result.displays = readDisplays(document);
    result.settings = std::move(read.settings);
    result.droppedItems = read.dropped;
    result.sourceSchema = read.schema;
    result.readIssues = std::move(read.issues);
    return result;
}

SettingsExport readBareSettings(const nlohmann::json &document) {
    const auto docks = document.find("docks");
    const bool docksArray = docks != document.end() && docks->is_array();
    const auto legacyDisplays = document.find("displays");
    const bool legacyObject = legacyDisplays != document.end() && legacyDisplays->is_object();
    // Two forms pass: a non-empty "docks" array, or no "docks" member at all and a non-empty
    // "displays" object, as in the older form.
    const bool accepted = (docksArray && !docks->empty()) ||
                          (docks == document.end() && legacyObject && !legacyDisplays->empty());
    if (!accepted) {
        const auto isObject = [&](std::string_view key) {
            const auto found = document.find(key);
            return found != document.end() && found->is_object();
        };
        // Chooses the error for a refused document. {"docks": []} looks like settings and gives
        // containsNoDocks, while {"a": 1} shows none of these members and gives notAnExport.
        if (docksArray || isObject("sharedLayout") || isObject("sharedTabs") || legacyObject) {
            throw ImportError::containsNoDocks();
        }
        throw ImportError::notAnExport();
    }

    // Collected from the raw document before readSettings runs, because portable clears
    // knownDisplays and the names would be gone afterwards.
    std::map<std::string, std::string> names;
    if (const auto known = document.find("knownDisplays");
        known != document.end() && known->is_object()) {
        for (const auto &[key, value] : known->items()) {
            names[limitedText(key)] =
                limitedText(value.is_string() ? value.get<std::string>() : std::string());
        }
    }

    InnerRead read = readSettings(document);
    // Asked again after decoding, since the test above saw only the raw members and not what
    // reading kept of them.
    if (!holdsDocks(read.settings)) {
        throw ImportError::containsNoDocks();
    }
    SettingsExport result;
    // A plain settings file has no display rows, so they are built from the UUIDs the settings
    // refer to, with name only: no bounds, every flag false. A remembered display that nothing
    // refers to gets no row.
    for (const std::string &uuid : read.settings.referencedDisplayUUIDs()) {
        if (result.displays.size() == SettingsExport::maxDisplays) {
            break;
        }
        const auto name = names.find(uuid);
        result.displays.push_back({uuid, name == names.end() ? std::string() : name->second});
    }
    // Moved only now, as the loop above still reads these settings. The application version,
    // variant and home folder stay empty, because this form is not searched for them.
    result.settings = std::move(read.settings);
    result.isBareSettingsFile = true;
    result.droppedItems = read.dropped;
    result.sourceSchema = read.schema;
    result.readIssues = std::move(read.issues);
    return result;
}

} // namespace

namespace {

// What is refused before the bytes are parsed.
void checkUnparsed(std::span<const std::uint8_t> bytes) {
    // Exactly 4194304 bytes still pass. The size comes first, so an oversized input is neither
    // scanned for NUL nor parsed.
    if (bytes.size() > SettingsExport::maxFileSize) {
        throw ImportError::tooLarge();
    }
    // The JSON reader stops at a NUL byte as at the end of the text, which would let bytes after
    // it pass unread; JSON text never holds one, so any NUL makes the bytes not JSON.
    if (!bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
        throw ImportError::notJSON();
    }
}

SettingsExport readParsed(const nlohmann::json &document) {
    if (!document.is_object()) {
        throw ImportError::notJSON();
    }
    // The mere presence of "format" settles the route. A document whose format is wrong is refused
    // by readExport and never retried as plain settings.
    if (document.contains("format")) {
        return readExport(document);
    }
    return readBareSettings(document);
}

} // namespace

SettingsExport SettingsExport::decode(std::span<const std::uint8_t> bytes) {
    checkUnparsed(bytes);
    nlohmann::json document;
    try {
        // Refuses nesting deeper than 128 before anything recursive runs.
        document = parseDocument(textOf(bytes));
    } catch (const DecodingError &) {
        throw ImportError::notJSON();
    }
    return readParsed(document);
}

SettingsExport SettingsExport::decodeParsed(std::span<const std::uint8_t> bytes,
                                            const nlohmann::json &parsed) {
    // The tree cannot show its source's size or a NUL that ended parsing early, so the original
    // bytes are still needed. They must be the ones `parsed` was made from.
    checkUnparsed(bytes);
    return readParsed(parsed);
}

std::string SettingsExport::cleanHome(std::optional<std::string_view> path) {
    // An overlong path is refused whole, since a shortened one would name a different folder.
    if (!path || !path->starts_with('/') || path->size() > maxHomeBytes ||
        !unicode::isValidUtf8(*path) || std::ranges::any_of(*path, [](char c) {
            // Where char is signed, the bytes of non-ASCII letters are negative and would count as
            // below 0x20 without this cast, refusing valid UTF-8 paths.
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        })) {
        return {};
    }
    std::string_view home = *path;
    // Stops at one character, so "/" survives the loop and is then refused for having no
    // components.
    while (home.size() > 1 && home.back() == '/') {
        home.remove_suffix(1);
    }
    // Counts the non-empty pieces between slashes: "/Users/u" and "/Users//u" both give 2,
    // "/Users" gives 1 and is refused. Doubled slashes inside the path are not collapsed in the
    // returned text.
    std::size_t components = 0;
    for (std::size_t start = 0; start <= home.size();) {
        std::size_t end = home.find('/', start);
        if (end == std::string_view::npos) {
            end = home.size();
        }
        components += end > start ? 1 : 0;
        start = end + 1;
    }
    return components >= 2 ? std::string(home) : std::string();
}

} // namespace moorlane
