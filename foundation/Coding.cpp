#include "foundation/Coding.h"

#include "foundation/Base64.h"
#include "foundation/ByteWords.h"
#include "foundation/JSONParser.h"
#include "foundation/Unicode.h"
#include "foundation/Uuid.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace moorlane {

namespace internal {

// Coding paths are kept as a shared chain from each value up to the root, so that a view costs
// at most one small node (made when a view below it is made) and may safely outlive the view it
// came from. A member's name is the document's own key (views live no longer than their
// document), and the keys are only made when a path is asked for, which is rare: most reads
// never fail.
struct PathNode {
    std::shared_ptr<const PathNode> parent;
    std::string_view name; // for a member
    std::int64_t index;    // a list position, or -1 for a member

    CodingKey key() const { return index >= 0 ? CodingKey::at(index) : CodingKey::key(name); }
};

namespace {

void collect(const PathNode *node, CodingPath &out) {
    if (node == nullptr) {
        return;
    }
    collect(node->parent.get(), out);
    out.push_back(node->key());
}

const char *typeName(JsonTree::Kind kind) {
    switch (kind) {
    case JsonTree::Kind::null:
        return "null";
    case JsonTree::Kind::boolean:
        return "bool";
    case JsonTree::Kind::signedInteger:
    case JsonTree::Kind::unsignedInteger:
    case JsonTree::Kind::floating:
        return "number";
    case JsonTree::Kind::string:
        return "string";
    case JsonTree::Kind::array:
        return "array";
    case JsonTree::Kind::object:
        return "dictionary";
    }
    return "unknown";
}

std::string numberText(long double value) {
    std::string text = std::to_string(value);
    // to_string always writes six decimals; drop the ones that carry nothing.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

} // namespace

void throwIntegerOutOfRange(const Decoder &decoder, long double value) {
    throw decoder.dataCorrupted("Parsed JSON number <" + numberText(value) +
                                "> does not fit the integer type.");
}

void throwUnknownRawValue(const Decoder &decoder, std::string_view typeName, std::string_view raw) {
    throw decoder.dataCorrupted("Cannot initialize " + std::string(typeName) +
                                " from invalid String value " + std::string(raw));
}

} // namespace internal

std::string renderCodingPath(const CodingPath &path) {
    std::string text;
    for (const auto &key : path) {
        if (key.index) {
            text += '[';
            text += std::to_string(*key.index);
            text += ']';
        } else {
            if (!text.empty()) {
                text += '.';
            }
            text += key.name;
        }
    }
    return text;
}

DecodingError::DecodingError(Kind kind, CodingPath path, std::string description,
                             std::optional<std::string> missingKey)
    : kind_(kind), path_(std::move(path)), description_(std::move(description)),
      missingKey_(std::move(missingKey)) {}

EncodingError::EncodingError(CodingPath path, std::string description)
    : path_(std::move(path)), description_(std::move(description)) {}

// ---- Decoder ----

Decoder::Decoder(const nlohmann::json &root, DecodeContext context)
    : value_(&root), context_(context) {}

Decoder::Decoder(const JsonTree &root, DecodeContext context)
    : tree_(&root), node_(&root.root()), context_(context) {}

JsonTree::Kind Decoder::kind() const {
    if (tree_ != nullptr) {
        return node_->kind;
    }
    switch (value_->type()) {
    case nlohmann::json::value_t::boolean:
        return JsonTree::Kind::boolean;
    case nlohmann::json::value_t::number_integer:
        return JsonTree::Kind::signedInteger;
    case nlohmann::json::value_t::number_unsigned:
        return JsonTree::Kind::unsignedInteger;
    case nlohmann::json::value_t::number_float:
        return JsonTree::Kind::floating;
    case nlohmann::json::value_t::string:
        return JsonTree::Kind::string;
    case nlohmann::json::value_t::array:
        return JsonTree::Kind::array;
    case nlohmann::json::value_t::object:
        return JsonTree::Kind::object;
    default:
        // null, and the binary values only a program builds.
        return JsonTree::Kind::null;
    }
}

bool Decoder::isNumber() const {
    const JsonTree::Kind type = kind();
    return type == JsonTree::Kind::signedInteger || type == JsonTree::Kind::unsignedInteger ||
           type == JsonTree::Kind::floating;
}

CodingPath Decoder::codingPath() const {
    CodingPath path;
    internal::collect(parent_.get(), path);
    if (!root_) {
        path.push_back(index_ >= 0 ? CodingKey::at(index_) : CodingKey::key(name_));
    }
    return path;
}

const std::shared_ptr<const internal::PathNode> &Decoder::place() const {
    if (!root_ && place_ == nullptr) {
        place_ =
            std::make_shared<const internal::PathNode>(internal::PathNode{parent_, name_, index_});
    }
    return place_;
}

CodingPath Decoder::codingPath(std::string_view key) const {
    CodingPath path = codingPath();
    path.push_back(CodingKey::key(key));
    return path;
}

bool Decoder::pathContains(std::string_view name) const {
    if (!root_ && index_ < 0 && name_ == name) {
        return true;
    }
    for (const internal::PathNode *node = parent_.get(); node != nullptr;
         node = node->parent.get()) {
        if (node->index < 0 && node->name == name) {
            return true;
        }
    }
    return false;
}

void Decoder::requireObject() const {
    if (!isObject()) {
        throw typeMismatch("dictionary");
    }
}

namespace {

using Member = nlohmann::json::object_t::value_type;

// The member of an object with that name, or none. Most objects of a document hold a handful of
// members, and most names asked for are absent: a walk in the map's order (by bytes) that looks
// at the first byte and the length before any comparison settles almost every name at once, and
// stops at the first name whose first byte sorts after the name's, where the map's own search
// compares the name whole with every member it passes. Names are unique, so both find the same
// member.
const Member *memberNamed(const nlohmann::json &object, std::string_view key) {
    const auto &members = object.get_ref<const nlohmann::json::object_t &>();
    if (members.size() > 12 || key.empty()) {
        const auto found = members.find(key);
        return found == members.end() ? nullptr : &*found;
    }
    const auto first = static_cast<unsigned char>(key.front());
    for (const Member &member : members) {
        const std::string &name = member.first;
        if (name.empty()) {
            continue;
        }
        const auto lead = static_cast<unsigned char>(name.front());
        if (lead > first) {
            break;
        }
        if (lead == first && name.size() == key.size() &&
            std::char_traits<char>::compare(name.data(), key.data(), key.size()) == 0) {
            return &member;
        }
    }
    return nullptr;
}

} // namespace

bool Decoder::contains(std::string_view key) const {
    if (!isObject()) {
        return false;
    }
    return tree_ != nullptr ? tree_->member(*node_, key) != nullptr
                            : memberNamed(*value_, key) != nullptr;
}

Decoder Decoder::operator[](std::string_view key) const {
    if (auto found = ifPresentOrNull(key)) {
        return std::move(*found);
    }
    std::string name(key);
    throw DecodingError(DecodingError::Kind::keyNotFound, codingPath(),
                        "No value associated with key \"" + name + "\".", name);
}

std::optional<Decoder> Decoder::ifPresentOrNull(std::string_view key) const {
    requireObject();
    if (tree_ != nullptr) {
        const JsonTree::Member *found = tree_->member(*node_, key);
        if (found == nullptr) {
            return std::nullopt;
        }
        return Decoder(*tree_, found->value, place(), tree_->name(*found), -1, context_);
    }
    const Member *found = memberNamed(*value_, key);
    if (found == nullptr) {
        return std::nullopt;
    }
    return Decoder(found->second, place(), found->first, -1, context_);
}

std::optional<Decoder> Decoder::ifPresent(std::string_view key) const {
    std::optional<Decoder> found = ifPresentOrNull(key);
    if (found && found->isNull()) {
        return std::nullopt;
    }
    return found;
}

std::vector<std::string> Decoder::keys() const {
    requireObject();
    std::vector<std::string> names;
    if (tree_ != nullptr) {
        const std::span<const JsonTree::Member> members = tree_->members(*node_);
        names.reserve(members.size());
        for (const JsonTree::Member &member : members) {
            names.emplace_back(tree_->name(member));
        }
        return names;
    }
    names.reserve(value_->size());
    for (const auto &item : value_->items()) {
        names.push_back(item.key());
    }
    return names;
}

std::size_t Decoder::size() const {
    if (!isArray()) {
        throw typeMismatch("array");
    }
    return tree_ != nullptr ? node_->count : value_->size();
}

Decoder Decoder::operator[](std::size_t index) const {
    if (index >= size()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, codingPath(),
                            "Unkeyed container is at end.");
    }
    const auto at = static_cast<std::int64_t>(index);
    if (tree_ != nullptr) {
        return Decoder(*tree_, tree_->elements(*node_)[index], place(), {}, at, context_);
    }
    return Decoder((*value_)[index], place(), {}, at, context_);
}

DecodingError Decoder::dataCorrupted(std::string description) const {
    return DecodingError(DecodingError::Kind::dataCorrupted, codingPath(), std::move(description));
}

DecodingError Decoder::dataCorrupted(std::string_view key, std::string description) const {
    return DecodingError(DecodingError::Kind::dataCorrupted, codingPath(key),
                         std::move(description));
}

DecodingError Decoder::typeMismatch(std::string_view expected) const {
    if (isNull()) {
        return DecodingError(DecodingError::Kind::valueNotFound, codingPath(),
                             "Expected " + std::string(expected) +
                                 " value but found null instead.");
    }
    return DecodingError(DecodingError::Kind::typeMismatch, codingPath(),
                         "Expected to decode " + std::string(expected) + " but found " +
                             internal::typeName(kind()) + " instead.");
}

DecodingError Decoder::typeMismatchDescribed(std::string description) const {
    return DecodingError(DecodingError::Kind::typeMismatch, codingPath(), std::move(description));
}

bool Decoder::boolValue() const {
    if (kind() != JsonTree::Kind::boolean) {
        throw typeMismatch("Bool");
    }
    return tree_ != nullptr ? node_->boolean() : value_->get<bool>();
}

std::int64_t Decoder::signedBits() const {
    return tree_ != nullptr ? node_->signedInteger() : value_->get<std::int64_t>();
}

std::uint64_t Decoder::unsignedBits() const {
    return tree_ != nullptr ? node_->unsignedInteger() : value_->get<std::uint64_t>();
}

double Decoder::floatingBits() const {
    return tree_ != nullptr ? node_->floating() : value_->get<double>();
}

std::int64_t Decoder::int64Value() const {
    switch (kind()) {
    case JsonTree::Kind::signedInteger:
        return signedBits();
    case JsonTree::Kind::unsignedInteger: {
        const std::uint64_t value = unsignedBits();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            internal::throwIntegerOutOfRange(*this, static_cast<long double>(value));
        }
        return static_cast<std::int64_t>(value);
    }
    case JsonTree::Kind::floating: {
        // Integral floats (2.0) are accepted; 2^63 itself is out of range, and the range test
        // comes before the conversion, which would otherwise be undefined.
        const double value = floatingBits();
        if (std::trunc(value) != value || value < -9223372036854775808.0 ||
            value >= 9223372036854775808.0) {
            internal::throwIntegerOutOfRange(*this, static_cast<long double>(value));
        }
        return static_cast<std::int64_t>(value);
    }
    default:
        throw typeMismatch("Int");
    }
}

std::uint64_t Decoder::uint64Value() const {
    switch (kind()) {
    case JsonTree::Kind::unsignedInteger:
        return unsignedBits();
    case JsonTree::Kind::signedInteger: {
        const std::int64_t value = signedBits();
        if (value < 0) {
            internal::throwIntegerOutOfRange(*this, static_cast<long double>(value));
        }
        return static_cast<std::uint64_t>(value);
    }
    case JsonTree::Kind::floating: {
        // "18446744073709551616" arrives here as the float 2^64, which must not wrap to 0.
        const double value = floatingBits();
        if (std::trunc(value) != value || value < 0.0 || value >= 18446744073709551616.0) {
            internal::throwIntegerOutOfRange(*this, static_cast<long double>(value));
        }
        return static_cast<std::uint64_t>(value);
    }
    default:
        throw typeMismatch("UInt64");
    }
}

double Decoder::doubleValue() const {
    switch (kind()) {
    case JsonTree::Kind::signedInteger:
        return static_cast<double>(signedBits());
    case JsonTree::Kind::unsignedInteger:
        return static_cast<double>(unsignedBits());
    case JsonTree::Kind::floating:
        return floatingBits();
    default:
        throw typeMismatch("Double");
    }
}

std::string_view Decoder::stringValue() const {
    if (!isString()) {
        throw typeMismatch("String");
    }
    return tree_ != nullptr ? tree_->text(*node_) : value_->get_ref<const std::string &>();
}

// ---- Encoder ----

namespace {

// Whether every byte is ASCII that JSON writes as it is: no control character, quotation mark
// or reverse solidus, nothing from 0x80 on.
bool isPlainAscii(std::string_view text) {
    return !anyByteFlagged(
        text,
        [](std::uint64_t word) {
            // A high bit of its own flags a byte from 0x80 on; the borrows flag the others as in
            // needsEscaping.
            const std::uint64_t ones = byteWord(1);
            const std::uint64_t quote = word ^ byteWord('"');
            const std::uint64_t solidus = word ^ byteWord('\\');
            return ((word |
                     (((word - byteWord(0x20)) | (quote - ones) | (solidus - ones)) & ~word)) &
                    byteWord(0x80)) != 0;
        },
        [](unsigned char byte) {
            return byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\';
        });
}

// Whether member `a`'s name comes before `b`'s, comparing their bytes unsigned, as std::string
// does; on plain bytes, as the sanitizer build would make every string_view call a call.
bool keyBefore(const char *names, const internal::EncodedEntry &a,
               const internal::EncodedEntry &b) {
    const int order =
        std::memcmp(names + a.key.first, names + b.key.first, std::min(a.key.count, b.key.count));
    return order < 0 || (order == 0 && a.key.count < b.key.count);
}

// Whether every member's name comes before the next one's: sorted, and no name twice.
bool inStrictOrder(const char *names, std::vector<internal::EncodedEntry>::const_iterator first,
                   std::vector<internal::EncodedEntry>::const_iterator last) {
    for (auto member = first; member != last && member + 1 != last; ++member) {
        if (!keyBefore(names, *member, *(member + 1))) {
            return false;
        }
    }
    return true;
}

} // namespace

Encoder::Encoder() : ownTree_(std::make_unique<internal::EncodedTree>()), tree_(ownTree_.get()) {}

Encoder::Encoder(Encoder &parent, std::string_view key, std::int64_t index)
    : tree_(parent.tree_), parent_(&parent), key_(key), index_(index),
      base_(parent.tree_->open.size()) {}

Encoder::~Encoder() {
    // A child left by an exception takes its unfinished members with it, so that a caller who
    // catches the error goes on with the members it had.
    if (parent_ != nullptr && !finished_) {
        tree_->open.resize(base_);
    }
}

CodingPath Encoder::codingPath() const {
    CodingPath path;
    for (const Encoder *node = this; node->parent_ != nullptr; node = node->parent_) {
        path.push_back(node->index_ >= 0 ? CodingKey::at(node->index_)
                                         : CodingKey::key(node->key_));
    }
    return CodingPath(path.rbegin(), path.rend());
}

EncodingError Encoder::invalidValue(std::string description) const {
    return EncodingError(codingPath(), std::move(description));
}

void Encoder::reset(Entry::Kind kind) {
    tree_->open.resize(base_);
    value_ = Entry();
    value_.kind = kind;
}

void Encoder::beginObject() { reset(Entry::Kind::object); }

void Encoder::beginArray() { reset(Entry::Kind::array); }

void Encoder::removeMember(std::string_view key) {
    if (value_.kind != Entry::Kind::object) {
        return;
    }
    // Every member above this value's base is its own: its children finished when their encode
    // returned, and their members went to the closed list.
    std::vector<Entry> &open = tree_->open;
    const auto first = open.begin() + static_cast<std::ptrdiff_t>(base_);
    open.erase(
        std::remove_if(first, open.end(),
                       [&](const Entry &member) { return tree_->textOf(member.key) == key; }),
        open.end());
}

void Encoder::becomeObject() {
    if (value_.kind != Entry::Kind::object) {
        reset(Entry::Kind::object);
    }
}

std::int64_t Encoder::becomeArray() {
    if (value_.kind != Entry::Kind::array) {
        reset(Entry::Kind::array);
    }
    return static_cast<std::int64_t>(tree_->open.size() - base_);
}

void Encoder::addMember(std::string_view key, Encoder &child) {
    Entry entry = child.finish();
    if (!unicode::isValidUtf8(key)) {
        throw invalidValue("member name is not valid UTF-8");
    }
    std::string &text = tree_->text;
    if (key.size() > std::numeric_limits<std::uint32_t>::max() - text.size()) {
        throw invalidValue("the document is too large to encode");
    }
    entry.key = {static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(key.size())};
    entry.keyEscaped = internal::needsEscaping(key);
    text.append(key);
    becomeObject();
    tree_->open.push_back(entry);
}

void Encoder::addElement(Encoder &child) {
    // The child was made after this value became a list, and a child never changes its parent.
    tree_->open.push_back(child.finish());
}

Encoder::Entry Encoder::finish() {
    finished_ = true;
    Entry entry = value_;
    if (entry.kind != Entry::Kind::object && entry.kind != Entry::Kind::array) {
        return entry;
    }
    std::vector<Entry> &open = tree_->open;
    std::vector<Entry> &closed = tree_->closed;
    const auto first = open.begin() + static_cast<std::ptrdiff_t>(base_);
    auto last = open.end();
    // Members written in order with names all different, as most are (every map's are), need
    // neither the sort nor the search for repeated names.
    if (entry.kind == Entry::Kind::object && !inStrictOrder(tree_->text.data(), first, last)) {
        const char *names = tree_->text.data();
        const auto less = [names](const Entry &a, const Entry &b) {
            return keyBefore(names, a, b);
        };
        // Stable, so that of members with one name the last written comes last. Encode functions
        // write few members, most of them in order already, so an insertion sort serves.
        if (last - first > 32) {
            std::stable_sort(first, last, less);
        } else {
            for (auto next = first; next != last; ++next) {
                const Entry moving = *next;
                auto hole = next;
                for (; hole != first && less(moving, *(hole - 1)); --hole) {
                    *hole = *(hole - 1);
                }
                *hole = moving;
            }
        }
        auto kept = first;
        for (auto member = first; member != last; ++member) {
            if (member + 1 != last && !keyBefore(names, *member, *(member + 1))) {
                continue; // written again later; the later value holds
            }
            *kept++ = *member;
        }
        last = kept;
    }
    const std::size_t count = static_cast<std::size_t>(last - first);
    if (closed.size() + count > std::numeric_limits<std::uint32_t>::max()) {
        throw invalidValue("the document is too large to encode");
    }
    entry.span = {static_cast<std::uint32_t>(closed.size()), static_cast<std::uint32_t>(count)};
    closed.insert(closed.end(), first, last);
    open.resize(base_);
    return entry;
}

void Encoder::boolValue(bool value) {
    reset(Entry::Kind::boolean);
    value_.boolean = value;
}

void Encoder::int64Value(std::int64_t value) {
    reset(Entry::Kind::integer);
    value_.integer = value;
}

void Encoder::uint64Value(std::uint64_t value) {
    reset(Entry::Kind::unsignedInteger);
    value_.unsignedInteger = value;
}

void Encoder::doubleValue(double value) {
    // The JSON writer would silently turn these into null, which reads back as a default.
    if (!std::isfinite(value)) {
        throw invalidValue("Unable to encode " +
                           std::string(std::isnan(value) ? "NaN" : "infinity") +
                           " directly in JSON.");
    }
    reset(Entry::Kind::floating);
    value_.floating = value;
}

void Encoder::stringValue(std::string_view value) {
    if (!unicode::isValidUtf8(value)) {
        throw invalidValue("text is not valid UTF-8");
    }
    std::string &text = tree_->text;
    if (value.size() > std::numeric_limits<std::uint32_t>::max() - text.size()) {
        throw invalidValue("the document is too large to encode");
    }
    reset(Entry::Kind::string);
    value_.span = {static_cast<std::uint32_t>(text.size()),
                   static_cast<std::uint32_t>(value.size())};
    value_.textEscaped = internal::needsEscaping(value);
    text.append(value);
}

void Encoder::writtenValue(std::string_view text, std::size_t indent) {
    std::vector<std::string_view> &borrowed = tree_->borrowed;
    if (borrowed.size() >= std::numeric_limits<std::uint32_t>::max() ||
        indent > std::numeric_limits<std::uint16_t>::max()) {
        throw invalidValue("the document is too large to encode");
    }
    reset(Entry::Kind::written);
    value_.span = {static_cast<std::uint32_t>(borrowed.size()),
                   static_cast<std::uint32_t>(text.size())};
    value_.writtenIndent = static_cast<std::uint16_t>(indent);
    borrowed.push_back(text);
}

// Refuses the map as encoding each member would (each text before its name) and makes this value
// the next map of texts the tree holds. Most names are ASCII that JSON writes as it is, which one
// look at each byte tells; whether any is written otherwise is told here once, for every writing
// of the document.
template <class Map> internal::EncodedTree::TextMapHeld &Encoder::holdTextMap(const Map &values) {
    bool escaped = false;
    const auto check = [&](std::string_view text) {
        if (isPlainAscii(text)) {
            return true;
        }
        if (!unicode::isValidUtf8(text)) {
            return false;
        }
        escaped = escaped || internal::needsEscaping(text);
        return true;
    };
    for (const auto &[key, value] : values) {
        if (!check(value)) {
            throw Encoder(*this, key, -1).invalidValue("text is not valid UTF-8");
        }
        if (!check(key)) {
            throw invalidValue("member name is not valid UTF-8");
        }
    }
    std::vector<internal::EncodedTree::TextMapHeld> &maps = tree_->maps;
    if (maps.size() >= std::numeric_limits<std::uint32_t>::max() ||
        values.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw invalidValue("the document is too large to encode");
    }
    reset(Entry::Kind::textMap);
    value_.span = {static_cast<std::uint32_t>(maps.size()),
                   static_cast<std::uint32_t>(values.size())};
    value_.textEscaped = escaped;
    return maps.emplace_back();
}

void Encoder::textMapValue(const std::map<std::string, std::string> &values) {
    if (!tree_->borrowsTextMaps) {
        beginObject();
        for (const auto &[key, value] : values) {
            encode(key, value);
        }
        return;
    }
    holdTextMap(values).borrowed = &values;
}

void Encoder::textMapValue(const TextMap &values) { holdTextMap(values).shared = values; }

nlohmann::json Encoder::take() {
    const bool wasFinished = finished_;
    const Entry entry = finish();
    finished_ = wasFinished;
    nlohmann::json json = internal::toJson(*tree_, entry);
    value_ = Entry();
    return json;
}

EncodedDocument Encoder::takeDocument() {
    assert(ownTree_ != nullptr && "only a root encoder owns a document");
    ownTree_->root = finish();
    finished_ = false;
    EncodedDocument document(std::move(ownTree_));
    ownTree_ = std::make_unique<internal::EncodedTree>();
    tree_ = ownTree_.get();
    value_ = Entry();
    return document;
}

// ---- Built-in coders of foundation values ----

void Coder<std::vector<std::uint8_t>>::encode(Encoder &encoder,
                                              const std::vector<std::uint8_t> &value) {
    encoder.stringValue(Base64::encode(value));
}

std::vector<std::uint8_t> Coder<std::vector<std::uint8_t>>::decode(const Decoder &decoder) {
    if (auto bytes = Base64::decode(decoder.stringValue())) {
        return std::move(*bytes);
    }
    throw decoder.dataCorrupted("Encountered Data is not valid Base64.");
}

// A document holds thousands of identifiers: each is written from the stack.
void Coder<Uuid>::encode(Encoder &encoder, const Uuid &value) {
    char text[Uuid::textLength];
    value.writeText(text);
    encoder.stringValue(std::string_view(text, Uuid::textLength));
}

Uuid Coder<Uuid>::decode(const Decoder &decoder) {
    if (auto uuid = Uuid::parse(decoder.stringValue())) {
        return *uuid;
    }
    throw decoder.dataCorrupted("Attempted to decode UUID from invalid UUID string.");
}

// ---- Documents ----

std::size_t nestingDepth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i; // the escaped character never ends the string
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
            }
            break;
        case ']':
        case '}':
            if (depth > 0) {
                --depth;
            }
            break;
        default:
            break;
        }
    }
    return deepest;
}

bool holdsNulByte(std::string_view text) {
    return !text.empty() && std::memchr(text.data(), 0, text.size()) != nullptr;
}

nlohmann::json parseDocument(std::string_view text, std::size_t maxDepth) {
    // The fast reader takes exactly what nlohmann takes, within the depth limit, and refuses any
    // NUL byte; only refused text goes on to the checks below, which word the refusal.
    if (auto value = parseJSON(text, maxDepth)) {
        return std::move(*value);
    }
    if (holdsNulByte(text)) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            "The given data was not valid JSON: it holds a NUL byte.");
    }
    if (nestingDepth(text) > maxDepth) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            "The given data was not valid JSON: nested deeper than " +
                                std::to_string(maxDepth) + " levels.");
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception &error) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            std::string("The given data was not valid JSON: ") + error.what());
    }
}

std::string writeDocument(const nlohmann::json &value) { return value.dump(2); }

std::string writeCompact(const nlohmann::json &value) { return value.dump(); }

} // namespace moorlane
