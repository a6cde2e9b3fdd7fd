// Reading settings bytes without a file. The header probe reads only the top level, in one
// streaming pass: a document is classified before anything is built from it, whatever its size
// or depth. The read path, which decodes the document anyway, parses it once and classifies the
// parsed tree instead, and probes only the bytes the parse refuses.
#include "core/settings/SettingsDocumentReader.h"

#include "foundation/Bytes.h"
#include "foundation/Coding.h"
#include "foundation/TextHygiene.h"
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/model/TabError.h"
#include "core/settings/SettingsEncoding.h"
#include "core/settings/SettingsReadError.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace moorlane {

namespace {

// What the top level of a document holds, as far as the header and the version probe need.
class TopLevel : public nlohmann::json_sax<nlohmann::json> {
  public:
    enum class Shape { none, object, array, scalar };
    enum class Value { absent, text, number, boolean, other };

    struct Member {
        Value value = Value::absent;
        std::string text;
        double number = 0;
        std::optional<std::int64_t> integer;
    };

    Shape shape = Shape::none;
    Member schema;
    Member schemaVersion;
    Member version;
    bool sharedTabs = false;

    bool null() override { return scalar(Value::other); }
    bool boolean(bool) override { return scalar(Value::boolean); }
    bool number_integer(number_integer_t value) override {
        return number(static_cast<double>(value), value);
    }
    bool number_unsigned(number_unsigned_t value) override {
        const bool fits =
            value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
        return number(static_cast<double>(value),
                      fits ? std::optional<std::int64_t>(static_cast<std::int64_t>(value))
                           : std::nullopt);
    }
    bool number_float(number_float_t value, const string_t &) override {
        // The typed decoder takes a whole number written with a fraction or exponent as that
        // integer, so the probe does too.
        std::optional<std::int64_t> integer;
        if (std::trunc(value) == value && value >= -0x1p63 && value < 0x1p63)
            integer = static_cast<std::int64_t>(value);
        return number(value, integer);
    }
    bool string(string_t &value) override {
        if (Member *member = pendingMember()) {
            member->text = value;
        }
        return scalar(Value::text);
    }
    bool binary(binary_t &) override { return scalar(Value::other); }
    bool start_object(std::size_t) override { return open(Shape::object); }
    bool start_array(std::size_t) override { return open(Shape::array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t &name) override {
        if (depth_ == 1) {
            key_ = name;
            if (name == "sharedTabs")
                sharedTabs = true;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string &,
                     const nlohmann::detail::exception &) override {
        return false;
    }
    // A number, with the integer it reads as where it is one.
    bool number(double value, std::optional<std::int64_t> integer) {
        if (Member *member = pendingMember()) {
            member->number = value;
            member->integer = integer;
        }
        return scalar(Value::number);
    }

  private:
    Member *pendingMember() {
        if (depth_ != 1 || shape != Shape::object)
            return nullptr;
        if (key_ == "schema")
            return &schema;
        if (key_ == "schemaVersion")
            return &schemaVersion;
        if (key_ == "version")
            return &version;
        return nullptr;
    }

    bool scalar(Value value) {
        if (depth_ == 0) {
            shape = Shape::scalar;
        } else if (Member *member = pendingMember()) {
            // A repeated key keeps its last value, as the typed decoder does.
            if (value != Value::text)
                member->text.clear();
            member->value = value;
            if (value != Value::number)
                member->integer.reset();
        }
        return true;
    }

    bool open(Shape opened) {
        if (depth_ == 0)
            shape = opened;
        else
            scalar(Value::other);
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    std::string key_;
};

std::optional<TopLevel> probe(std::span<const std::uint8_t> bytes) {
    TopLevel top;
    // The whole range counts: the parser alone would stop at a NUL byte and take what came
    // before it for the document.
    if (holdsNulByte(textOf(bytes)) || !nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &top))
        return std::nullopt;
    return top;
}

// The top level of a parsed document (nlohmann's value or the flat tree), handed to the probe as
// the streaming parse would have handed it; what lies deeper plays no part in the header. Members
// come in key order rather than document order, which changes nothing: each member the probe
// keeps has a name of its own, and a repeated name was already resolved to its last value by the
// parse. A number is the integer the typed decoder reads of it, where it reads one.
TopLevel probe(const Decoder &document) {
    TopLevel top;
    const auto value = [&](const Decoder &v) {
        if (v.isObject()) {
            top.start_object(0);
            top.end_object();
        } else if (v.isArray()) {
            top.start_array(0);
            top.end_array();
        } else if (v.isString()) {
            std::string text(v.stringValue());
            top.string(text);
        } else if (v.isBoolean()) {
            top.boolean(v.boolValue());
        } else if (v.isNumber()) {
            std::optional<std::int64_t> integer;
            try {
                integer = v.int64Value();
            } catch (const DecodingError &) {
            }
            top.number(v.doubleValue(), integer);
        } else {
            top.null();
        }
    };
    if (!document.isObject()) {
        value(document);
        return top;
    }
    top.start_object(0);
    for (std::string key : document.keys()) {
        top.key(key);
        value(document[key]);
    }
    top.end_object();
    return top;
}

std::string decimal(double number) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return std::string(text, end);
}

SettingsDocumentReader::Header classify(const std::optional<TopLevel> &top) {
    using Header = SettingsDocumentReader::Header;
    using Value = TopLevel::Value;
    if (!top || top->shape == TopLevel::Shape::scalar)
        return {Header::Kind::notADocument, "not JSON"};
    if (top->shape == TopLevel::Shape::array)
        return {Header::Kind::notADocument, "not a JSON object"};
    if (top->schema.value == Value::absent && top->schemaVersion.value == Value::absent) {
        if (top->sharedTabs)
            return {Header::Kind::unusableTabsHeader, "tab sets without a schema header"};
        return {Header::Kind::legacy, ""};
    }
    if (top->schema.value != Value::text)
        return {Header::Kind::unusableTabsHeader, "the schema name is missing or not text"};
    if (top->schema.text != DockSettings::schemaName)
        return {Header::Kind::otherSchema, ""};
    if (top->schemaVersion.value != Value::number)
        return {Header::Kind::unusableTabsHeader, "the schema version is missing or not a number"};
    const double version = top->schemaVersion.number;
    if (!std::isfinite(version) || version < 1 || std::trunc(version) != version)
        return {Header::Kind::unusableTabsHeader,
                "the schema version " + decimal(version) + " is not a version number"};
    if (version >= 0x1p53)
        return {Header::Kind::tabs, "", std::numeric_limits<std::int64_t>::max()};
    return {Header::Kind::tabs, "", static_cast<std::int64_t>(version)};
}

// The tabs header's version; for any other object, its top-level integer "version".
std::optional<std::int64_t> schemaOf(const std::optional<TopLevel> &top,
                                     const SettingsDocumentReader::Header &found) {
    if (found.kind == SettingsDocumentReader::Header::Kind::tabs)
        return found.version;
    if (!top || top->shape != TopLevel::Shape::object)
        return std::nullopt;
    return top->version.integer;
}

std::string cleanedShort(std::string text) { return TextHygiene::limited(std::move(text)); }

std::string placeText(const DecodingError &error) {
    std::string text = renderCodingPath(error.codingPath());
    if (!text.empty()) {
        text += ": ";
    }
    return text + cleanedShort(error.description());
}

} // namespace

SettingsDocumentReader::Header SettingsDocumentReader::header(std::span<const std::uint8_t> bytes) {
    return classify(probe(bytes));
}

SettingsDocumentReader::Header
SettingsDocumentReader::parsedHeader(const nlohmann::json &document) {
    return classify(probe(Decoder(document)));
}

std::optional<std::int64_t>
SettingsDocumentReader::originalSchema(std::span<const std::uint8_t> bytes) {
    const std::optional<TopLevel> top = probe(bytes);
    return schemaOf(top, classify(top));
}

SettingsDocumentReader::Examined
SettingsDocumentReader::examine(std::span<const std::uint8_t> bytes, const WrittenPresets *known) {
    Examined examined;
    std::optional<TopLevel> top;
    try {
        const JsonTree::Watched presets{"presets", known ? known->text : std::string_view()};
        const JsonTree::Watched ownPresets{"presets", {}};
        examined.document = parseTree(textOf(bytes), maxDocumentDepth, &presets);
        if (!examined.document) {
            throw std::invalid_argument("not JSON");
        }
        top = probe(Decoder(*examined.document));
        const Header header = classify(top);
        if (examined.document->tookKnown() &&
            (header.kind != Header::Kind::tabs || header.version != DockSettings::currentVersion)) {
            // The known presets were decoded as those of a current document; this one reads
            // its own.
            examined.document = parseTree(textOf(bytes), maxDocumentDepth, &ownPresets);
        }
        examined.presets = examined.document->watchedSpan();
        if (examined.document->tookKnown()) {
            examined.knownPresets = known;
        }
    } catch (const std::exception &) {
        // Refused text goes the way it always went: the streaming probe classifies it (it may
        // be JSON deeper than the limit), and a decode meets the parse's error again.
        examined.document.reset();
        examined.presets.reset();
        examined.knownPresets = nullptr;
        top = probe(bytes);
    }
    examined.header = classify(top);
    examined.originalSchema = schemaOf(top, examined.header);
    return examined;
}

SettingsDocumentReader::DecodedDocument
SettingsDocumentReader::decodeDocument(std::span<const std::uint8_t> bytes,
                                       const Url &legacySourceURL,
                                       std::string_view defaultTabName) {
    return decodeParsedDocument(parseDocument(textOf(bytes)), legacySourceURL, defaultTabName);
}

SettingsDocumentReader::DecodedDocument SettingsDocumentReader::decodeExamined(
    const Examined &examined, std::span<const std::uint8_t> bytes, const Url &legacySourceURL,
    std::string_view defaultTabName) {
    if (examined.document) {
        return decodeParsedDocument(*examined.document, legacySourceURL, defaultTabName,
                                    examined.knownPresets);
    }
    return decodeDocument(bytes, legacySourceURL, defaultTabName);
}

namespace {

// One typed decode of a parsed document, of either kind, with its own ledger and context.
template <class Document>
SettingsDocumentReader::DecodedDocument
decodedFrom(const Document &document, const Url &legacySourceURL, std::string_view defaultTabName,
            const WrittenPresets *knownPresets = nullptr) {
    DecodeLedger ledger;
    LegacyIdentityContext context(legacySourceURL,
                                  TextHygiene::limited(std::string(defaultTabName)));
    SettingsDocumentReader::DecodedDocument decoded{
        decodeValue<DockSettings>(document, {&ledger, &context, knownPresets})};
    decoded.dropped = ledger.dropped();
    decoded.audit = ledger.issues();
    auto identities = decoded.settings.legacyIdentityAudit(context);
    decoded.audit.insert(decoded.audit.end(), std::make_move_iterator(identities.begin()),
                         std::make_move_iterator(identities.end()));
    decoded.capacity = std::move(context.capacity);
    return decoded;
}

} // namespace

SettingsDocumentReader::DecodedDocument
SettingsDocumentReader::decodeParsedDocument(const JsonTree &document, const Url &legacySourceURL,
                                             std::string_view defaultTabName,
                                             const WrittenPresets *knownPresets) {
    if (document.tookKnown() && knownPresets == nullptr) {
        // The tree holds an empty list where the presets' text was.
        throw std::logic_error("a document parsed with known presets decoded without them");
    }
    return decodedFrom(document, legacySourceURL, defaultTabName, knownPresets);
}

SettingsDocumentReader::DecodedDocument SettingsDocumentReader::decodeParsedDocument(
    const nlohmann::json &document, const Url &legacySourceURL, std::string_view defaultTabName) {
    return decodedFrom(document, legacySourceURL, defaultTabName);
}

std::string SettingsDocumentReader::describe(const std::exception &error) {
    if (const auto *structure = dynamic_cast<const CanonicalStructureError *>(&error)) {
        return structure->path() + ": " + structure->reason();
    }
    if (const auto *tab = dynamic_cast<const TabError *>(&error)) {
        switch (tab->kind()) {
        case TabError::Kind::invalidStructure:
            return tab->path() + ": invalid structure";
        case TabError::Kind::capacityExceeded:
            return tab->path() + ": " + std::to_string(tab->actual()) + " where at most " +
                   std::to_string(tab->limit()) + " fit";
        default:
            return std::string(rawValue(tab->kind()));
        }
    }
    if (dynamic_cast<const DecodeLedger::TooManyDropped *>(&error) != nullptr) {
        return "more than " + std::to_string(DecodeLedger::cap) + " entries cannot be read";
    }
    if (const auto *store = dynamic_cast<const SettingsStoreError *>(&error);
        store != nullptr && store->kind() == SettingsStoreError::Kind::notReadable) {
        return "not a regular file, or larger than " +
               std::to_string(SettingsEncoding::maxFileSize) + " bytes";
    }
    if (const auto *read = dynamic_cast<const SettingsReadError *>(&error);
        read != nullptr && read->kind() == SettingsReadError::Kind::unsupportedSchema) {
        return "it is tabs schema " + std::to_string(read->number()) +
               ", written by a later version";
    }
    if (const auto *decoding = dynamic_cast<const DecodingError *>(&error)) {
        if (decoding->kind() == DecodingError::Kind::keyNotFound) {
            return placeText(*decoding) + " (missing " + decoding->missingKey().value_or("") + ")";
        }
        return placeText(*decoding);
    }
    return cleanedShort(error.what());
}

} // namespace moorlane
