// The one coding layer between the system's values and JSON documents.
//
// A value type takes part by providing
//
//     void encode(Encoder &encoder) const;
//     static T decode(const Decoder &decoder);
//
// or, for types it does not own, a specialisation of `Coder<T>`. Built in are bool, integers
// (exact, never through double), double (finite only), std::string (valid UTF-8 only),
// raw-value enumerations (by their RawEnumTable), byte vectors (Base64), Uuid, vectors and
// string-keyed maps of codable values.
//
//     struct Tab {
//         Uuid id;
//         std::optional<std::string> name;
//         void encode(Encoder &e) const { e.encode("id", id); e.encodeIfPresent("name", name); }
//         static Tab decode(const Decoder &d) {
//             return {d.decode<Uuid>("id"), d.decodeIfPresent<std::string>("name")};
//         }
//     };
//     std::string text = encodeDocument(tab).text();   // = writeDocument(encodeValue(tab))
//     Tab back = decodeValue<Tab>(parseDocument(text));
//
// The decoder knows its coding path, so errors and read issues can name the place they
// concern ("docks[2].selectedOwnTabID"), and it carries the context of one read (the ledger of
// entries left out and the context of an older document) as typed pointers.
#pragma once

#include "foundation/EncodedDocument.h"
#include "foundation/JsonTree.h"
#include "foundation/RawEnum.h"
#include "foundation/TextMap.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace moorlane {

class Uuid;
class DecodeLedger;
class LegacyIdentityContext;
struct WrittenPresets;

// One step of a coding path: a member name, or a list position.
struct CodingKey {
    std::string name;
    std::optional<std::int64_t> index;

    static CodingKey key(std::string_view name) { return {std::string(name), std::nullopt}; }
    static CodingKey at(std::int64_t index) { return {"Index " + std::to_string(index), index}; }
    bool operator==(const CodingKey &) const = default;
};

using CodingPath = std::vector<CodingKey>;

// Member names joined by full stops, list positions as "[n]" right after the preceding key:
// "sharedTabs.tabs[0].layout.items[3]"; a leading position is written "[0]"; empty for the root.
std::string renderCodingPath(const CodingPath &path);

class DecodingError : public std::exception {
  public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, CodingPath path, std::string description,
                  std::optional<std::string> missingKey = std::nullopt);

    Kind kind() const { return kind_; }
    const CodingPath &codingPath() const { return path_; }
    const std::string &description() const { return description_; }
    // The key that was looked for, for keyNotFound.
    const std::optional<std::string> &missingKey() const { return missingKey_; }
    const char *what() const noexcept override { return description_.c_str(); }

  private:
    Kind kind_;
    CodingPath path_;
    std::string description_;
    std::optional<std::string> missingKey_;
};

class EncodingError : public std::exception {
  public:
    enum class Kind { invalidValue };

    EncodingError(CodingPath path, std::string description);

    Kind kind() const { return Kind::invalidValue; }
    const CodingPath &codingPath() const { return path_; }
    const std::string &description() const { return description_; }
    const char *what() const noexcept override { return description_.c_str(); }

  private:
    CodingPath path_;
    std::string description_;
};

// What one decoding run carries besides the document: the collector of entries left out
// ("Moorlane.decodeLedger"), the context of a document of an older form
// ("Moorlane.legacyIdentityContext"), and the presets of a settings document whose parse took
// their text as known (JsonTree::Watched), decoded from that text before. All are owned by
// whoever starts the run.
struct DecodeContext {
    DecodeLedger *ledger = nullptr;
    LegacyIdentityContext *legacyIdentity = nullptr;
    const WrittenPresets *knownPresets = nullptr;
};

template <class T> struct Coder; // specialise for types that cannot carry encode/decode

class Decoder;
class Encoder;

namespace internal {
struct PathNode;
}

// A read-only view of one JSON value inside a document (an nlohmann value or a JsonTree), with
// its coding path. Views are cheap to copy and stay valid as long as the document they were made
// from; a view and the views made from it are used by one thread at a time.
class Decoder {
  public:
    explicit Decoder(const nlohmann::json &root, DecodeContext context = {});
    explicit Decoder(const JsonTree &root, DecodeContext context = {});

    const DecodeContext &context() const { return context_; }
    DecodeLedger *ledger() const { return context_.ledger; }
    LegacyIdentityContext *legacyIdentity() const { return context_.legacyIdentity; }

    CodingPath codingPath() const;
    // The coding path extended by one member name, for errors and issues about a member.
    CodingPath codingPath(std::string_view key) const;
    // Whether any member name on the path equals `name` (list positions are skipped).
    bool pathContains(std::string_view name) const;

    bool isNull() const { return kind() == JsonTree::Kind::null; }
    bool isObject() const { return kind() == JsonTree::Kind::object; }
    bool isArray() const { return kind() == JsonTree::Kind::array; }
    bool isString() const { return kind() == JsonTree::Kind::string; }
    bool isBoolean() const { return kind() == JsonTree::Kind::boolean; }
    bool isNumber() const;

    // Object members. `contains` counts a member holding null as present.
    bool contains(std::string_view key) const;
    // The member; fails with typeMismatch when this is not an object and keyNotFound when the
    // member is absent.
    Decoder operator[](std::string_view key) const;
    // The member, or nothing when it is absent or null.
    std::optional<Decoder> ifPresent(std::string_view key) const;
    // Member names in document order (sorted by bytes).
    std::vector<std::string> keys() const;
    // visit(name, member) for each member in that order, the member as (*this)[name] gives it:
    // an object of many members is read without a copy of its names or a search for each.
    template <class Visit> void forEachMember(Visit &&visit) const {
        requireObject();
        if (tree_ != nullptr) {
            for (const JsonTree::Member &member : tree_->members(*node_)) {
                const std::string_view name = tree_->name(member);
                visit(name, Decoder(*tree_, member.value, place(), name, -1, context_));
            }
            return;
        }
        for (const auto &[name, value] : value_->get_ref<const nlohmann::json::object_t &>()) {
            visit(std::string_view(name), Decoder(value, place(), name, -1, context_));
        }
    }

    // List elements; size() fails with typeMismatch when this is not an array.
    std::size_t size() const;
    Decoder operator[](std::size_t index) const;

    template <class T> T as() const { return Coder<T>::decode(*this); }
    template <class T> T decode(std::string_view key) const { return (*this)[key].as<T>(); }
    // Absent and null both read as nothing.
    template <class T> std::optional<T> decodeIfPresent(std::string_view key) const {
        if (auto member = ifPresent(key)) {
            return member->as<T>();
        }
        return std::nullopt;
    }
    // For a value whose fault costs only the value: one that does not decode (a wrong type, an
    // unknown raw text) reads as nothing too.
    template <class T> std::optional<T> decodeLeniently(std::string_view key) const {
        try {
            return decodeIfPresent<T>(key);
        } catch (const DecodingError &) {
            return std::nullopt;
        }
    }

    // Errors located at this value, or at one of its members.
    DecodingError dataCorrupted(std::string description) const;
    DecodingError dataCorrupted(std::string_view key, std::string description) const;
    DecodingError typeMismatch(std::string_view expected) const;
    DecodingError typeMismatchDescribed(std::string description) const;

    // Primitive reads, used by the built-in coders.
    bool boolValue() const;
    std::int64_t int64Value() const;
    std::uint64_t uint64Value() const;
    double doubleValue() const;
    // A view of the text in the document decoded, valid as long as the document.
    std::string_view stringValue() const;

  private:
    // A member (index -1) or a list element of the value whose place is `parent`.
    Decoder(const nlohmann::json &value, std::shared_ptr<const internal::PathNode> parent,
            std::string_view name, std::int64_t index, DecodeContext context)
        : value_(&value), parent_(std::move(parent)), name_(name), index_(index), root_(false),
          context_(context) {}
    Decoder(const JsonTree &tree, const JsonTree::Value &value,
            std::shared_ptr<const internal::PathNode> parent, std::string_view name,
            std::int64_t index, DecodeContext context)
        : tree_(&tree), node_(&value), parent_(std::move(parent)), name_(name), index_(index),
          root_(false), context_(context) {}
    // The value's type, in the tree's terms for either kind of document.
    JsonTree::Kind kind() const;
    void requireObject() const;
    // The member, null or not; nothing when it is absent.
    std::optional<Decoder> ifPresentOrNull(std::string_view key) const;
    // A number's value as its kind holds it.
    std::int64_t signedBits() const;
    std::uint64_t unsignedBits() const;
    double floatingBits() const;
    // The place of this value, for the views made from it: made once, by the first of them.
    const std::shared_ptr<const internal::PathNode> &place() const;

    // One of the two: the nlohmann value, or the tree and its value.
    const nlohmann::json *value_ = nullptr;
    const JsonTree *tree_ = nullptr;
    const JsonTree::Value *node_ = nullptr;
    // The place of the value this one is a member or an element of; none at the root and for
    // the root's own members and elements.
    std::shared_ptr<const internal::PathNode> parent_;
    // Where this value lies in that one: a member's name, or a list position (index_ >= 0).
    std::string_view name_;
    std::int64_t index_ = -1;
    bool root_ = true;
    // Most views read a value and make no view of their own, so the node of a view's place is
    // made only when a view below it needs it.
    mutable std::shared_ptr<const internal::PathNode> place_;
    DecodeContext context_;
};

// Builds one JSON value. Members written with `encode` go in sorted order in the output (a name
// written twice keeps its last value); an absent optional writes no member at all. Values are
// kept in a compact tree (EncodedDocument.h) that the document writer reads directly.
class Encoder {
  public:
    // A root encoder, with a tree of its own.
    Encoder();
    ~Encoder();
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    CodingPath codingPath() const;

    template <class T> void encode(std::string_view key, const T &value) {
        Encoder child(*this, key, -1);
        Coder<T>::encode(child, value);
        addMember(key, child);
    }
    template <class T> void encodeIfPresent(std::string_view key, const std::optional<T> &value) {
        if (value) {
            encode(key, *value);
        }
    }
    // Writes this single value.
    template <class T> void encodeValue(const T &value) { Coder<T>::encode(*this, value); }
    // Appends one element to this list value.
    template <class T> void append(const T &value) {
        Encoder child(*this, {}, becomeArray());
        Coder<T>::encode(child, value);
        addElement(child);
    }

    // This value becomes an empty object (or list), dropping anything written to it before, so
    // that one with nothing in it is written {} (or []) rather than null.
    void beginObject();
    void beginArray();
    // Drops the members of this object written so far under that name, for a writer that leaves
    // out part of what a value's own encode writes; nothing for a value that is no object.
    void removeMember(std::string_view key);

    EncodingError invalidValue(std::string description) const;

    // Primitive writes, used by the built-in coders.
    void boolValue(bool value);
    void int64Value(std::int64_t value);
    void uint64Value(std::uint64_t value);
    void doubleValue(double value);     // refuses NaN and infinities
    void stringValue(std::string_view); // refuses text that is not valid UTF-8
    // This value as `text`, which must be exactly what the document writer (EncodedDocument.h)
    // gave for it `indent` spaces in: a value encoded and written before, taken as it was
    // written instead of encoded again. Written elsewhere, its lines move with the value. The
    // text is not copied: it must outlive the encoded document.
    void writtenValue(std::string_view text, std::size_t indent);
    // This value as the object of the map's texts, refused as encoding each member would refuse
    // it; borrowed where the root allows it (borrowTextMaps), else copied into the document as
    // encode(key, text) for each entry would copy it. For a map that outlives the document: a
    // member of the value the root encodes, never a temporary.
    void textMapValue(const std::map<std::string, std::string> &values);
    // The same for a TextMap, which the document holds a copy of: its lists are shared, never
    // copied, and a later change to the caller's map leaves the document's as it was.
    void textMapValue(const TextMap &values);
    // Lets the maps given to textMapValue be borrowed rather than copied into the document: for
    // a root encoder whose caller keeps them alive and unchanged for as long as the document it
    // takes next. A near-limit document's tens of thousands of names are then never copied.
    void borrowTextMaps() { tree_->borrowsTextMaps = true; }

    // The value written so far as JSON; the encoder is left holding null.
    nlohmann::json take();
    // The value written, ready to be written as a document; for a root encoder, which it leaves
    // holding null.
    EncodedDocument takeDocument();

  private:
    using Entry = internal::EncodedEntry;

    Encoder(Encoder &parent, std::string_view key, std::int64_t index);
    // The count of elements so far, after making this value a list.
    std::int64_t becomeArray();
    void becomeObject();
    // Drops this value's members and turns it into a value of `kind`.
    void reset(Entry::Kind kind);
    void addMember(std::string_view key, Encoder &child);
    void addElement(Encoder &child);
    // For textMapValue: this value as the next map of texts the tree holds, whose entry the
    // caller fills; refused as encoding the map's members would refuse them.
    template <class Map> internal::EncodedTree::TextMapHeld &holdTextMap(const Map &values);
    // This value as one entry; a container's members move to the tree's closed list.
    Entry finish();

    std::unique_ptr<internal::EncodedTree> ownTree_; // root encoders only
    internal::EncodedTree *tree_;
    // Children live only inside their parent's encode call, and so do the member names.
    const Encoder *parent_ = nullptr;
    std::string_view key_;
    std::int64_t index_ = -1; // a list position, or -1 for a member
    Entry value_;
    // Where this value's members begin in the tree's open list.
    std::size_t base_ = 0;
    bool finished_ = false;
};

// ---- Documents ----

// The deepest nesting of arrays and objects a reader of outside documents accepts; the
// recursive decoders behind it would otherwise exhaust the stack on crafted input.
inline constexpr std::size_t maxDocumentDepth = 128;

// Parses JSON text. Refuses (with dataCorrupted at the root) text that is not JSON, that is not
// valid UTF-8, or that nests arrays and objects deeper than `maxDepth` (the outermost container
// is level 1); the depth is checked before anything is built. A member name that occurs twice
// keeps its last value. Any JSON value is accepted at the top level. The whole text counts:
// anything after the value but white space, a NUL byte included, makes it not JSON.
nlohmann::json parseDocument(std::string_view text, std::size_t maxDepth = maxDocumentDepth);

// Whether the text holds a NUL byte. nlohmann's reader takes one for the end of its input,
// whatever length it was handed, so `{} NUL anything` would read as `{}`; JSON has no place
// for a raw NUL, so every reader of outside JSON refuses such text before it parses.
bool holdsNulByte(std::string_view text);

// The nesting depth of arrays and objects in JSON text, counted without building anything; for
// text that is not JSON the result is only an upper bound of what a parser would see.
std::size_t nestingDepth(std::string_view text);

// Pretty printed with every object's keys sorted; the same value gives the same bytes. A value
// of the system's own is written faster, to the same bytes, by encodeDocument(value).text().
std::string writeDocument(const nlohmann::json &value);
// Compact with sorted keys: parsing the output and writing it again gives the same bytes.
std::string writeCompact(const nlohmann::json &value);

template <class T> nlohmann::json encodeValue(const T &value) {
    Encoder encoder;
    encoder.encodeValue(value);
    return encoder.take();
}

// The value encoded and ready to be written: `encodeDocument(v).text()` is
// `writeDocument(encodeValue(v))`, without the JSON tree in between.
template <class T> EncodedDocument encodeDocument(const T &value) {
    Encoder encoder;
    encoder.encodeValue(value);
    return encoder.takeDocument();
}

template <class T> T decodeValue(const nlohmann::json &root, DecodeContext context = {}) {
    return Decoder(root, context).as<T>();
}
template <class T> T decodeValue(const JsonTree &root, DecodeContext context = {}) {
    return Decoder(root, context).as<T>();
}

// ---- Built-in coders ----

// A type that reads itself (decode-only forms, such as the strict stored forms, omit encode;
// encode is instantiated only where a value is written).
template <class T>
concept MemberCodable = requires(const Decoder &decoder) {
    { T::decode(decoder) } -> std::same_as<T>;
};

template <class T>
requires MemberCodable<T>
struct Coder<T> {
    static void encode(Encoder &encoder, const T &value) { value.encode(encoder); }
    static T decode(const Decoder &decoder) { return T::decode(decoder); }
};

template <> struct Coder<bool> {
    static void encode(Encoder &encoder, bool value) { encoder.boolValue(value); }
    static bool decode(const Decoder &decoder) { return decoder.boolValue(); }
};

namespace internal {
[[noreturn]] void throwIntegerOutOfRange(const Decoder &decoder, long double value);
}

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct Coder<T> {
    static void encode(Encoder &encoder, T value) {
        if constexpr (std::is_signed_v<T>) {
            encoder.int64Value(value);
        } else {
            encoder.uint64Value(value);
        }
    }
    static T decode(const Decoder &decoder) {
        if constexpr (std::is_signed_v<T>) {
            const std::int64_t value = decoder.int64Value();
            if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
                internal::throwIntegerOutOfRange(decoder, static_cast<long double>(value));
            }
            return static_cast<T>(value);
        } else {
            const std::uint64_t value = decoder.uint64Value();
            if (value > std::numeric_limits<T>::max()) {
                internal::throwIntegerOutOfRange(decoder, static_cast<long double>(value));
            }
            return static_cast<T>(value);
        }
    }
};

template <> struct Coder<double> {
    static void encode(Encoder &encoder, double value) { encoder.doubleValue(value); }
    static double decode(const Decoder &decoder) { return decoder.doubleValue(); }
};

template <> struct Coder<std::string> {
    static void encode(Encoder &encoder, const std::string &value) { encoder.stringValue(value); }
    static std::string decode(const Decoder &decoder) { return std::string(decoder.stringValue()); }
};

namespace internal {
[[noreturn]] void throwUnknownRawValue(const Decoder &decoder, std::string_view typeName,
                                       std::string_view raw);
}

// Enumerations are written as their raw texts; a text that names no case is dataCorrupted.
template <RawEnumeration E> struct Coder<E> {
    static void encode(Encoder &encoder, E value) { encoder.stringValue(rawValue(value)); }
    static E decode(const Decoder &decoder) {
        const std::string_view raw = decoder.stringValue();
        if (auto value = fromRaw<E>(raw)) {
            return *value;
        }
        internal::throwUnknownRawValue(decoder, "enumeration", raw);
    }
};

// Bytes are standard Base64 with padding, read strictly.
template <> struct Coder<std::vector<std::uint8_t>> {
    static void encode(Encoder &encoder, const std::vector<std::uint8_t> &value);
    static std::vector<std::uint8_t> decode(const Decoder &decoder);
};

// UUIDs are written as 36-character upper-case text and read in either case.
template <> struct Coder<Uuid> {
    static void encode(Encoder &encoder, const Uuid &value);
    static Uuid decode(const Decoder &decoder);
};

template <class T> struct Coder<std::vector<T>> {
    static void encode(Encoder &encoder, const std::vector<T> &values) {
        encoder.beginArray();
        for (const auto &value : values) {
            encoder.append(value);
        }
    }
    static std::vector<T> decode(const Decoder &decoder) {
        const std::size_t count = decoder.size();
        std::vector<T> values;
        values.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            values.push_back(decoder[i].template as<T>());
        }
        return values;
    }
};

template <> struct Coder<TextMap> {
    static void encode(Encoder &encoder, const TextMap &values) { encoder.textMapValue(values); }
    static TextMap decode(const Decoder &decoder) {
        TextMap values;
        // Members come in the map's own order, so that each goes in at its end.
        decoder.forEachMember([&](std::string_view key, const Decoder &member) {
            values.try_emplace(key, member.stringValue());
        });
        return values;
    }
};

template <class T> struct Coder<std::map<std::string, T>> {
    static void encode(Encoder &encoder, const std::map<std::string, T> &values) {
        encoder.beginObject();
        for (const auto &[key, value] : values) {
            encoder.encode(key, value);
        }
    }
    static std::map<std::string, T> decode(const Decoder &decoder) {
        std::map<std::string, T> values;
        // Members come in the map's own order, so that each goes in at its end.
        decoder.forEachMember([&](std::string_view key, const Decoder &member) {
            values.emplace_hint(values.end(), key, member.template as<T>());
        });
        return values;
    }
};

} // namespace moorlane
