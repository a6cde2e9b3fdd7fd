// The control layer's JSON value: every argument, result, schema and MCP message.
//
// A tagged value with value semantics. Besides the JSON kinds it has `exactNumber`, the literal
// text of a number kept unchanged (only the scanner's id recovery makes one, see JSONScan).
// `parse` is the one strict reader and `serialized` the one deterministic writer of the control
// layer; both are locale-independent.
//
//     JSONValue reply = JSONObject{{"ok", true}, {"count", 3}, {"ratio", 0.5}};
//     reply.serialized();                      // {"ok":true,"count":3,"ratio":0.5}
//     JSONValue request = JSONValue::parse(line);   // throws JSONParseError
//     if (const JSONValue *id = request["id"]) { ... }
//
// The kinds map to their names in messages and schemas as: boolean "boolean"; integer, floating
// and exactNumber "number"; string; array; object; null.
//
// Equality: strings compare by canonical equivalence (their NFC forms), an int with an int
// exactly, two exact numbers by their text, and every other pair of numbers as doubles (so NaN
// equals nothing and -0.0 equals 0). A boolean never equals a number, nor a string a number.
// Object keys themselves are matched by their exact bytes.
#pragma once

#include "control/foundation/JSONObject.h"
#include "control/foundation/JSONParseError.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace moorlane {

class JSONValue {
  public:
    enum class Kind { boolean, integer, floating, string, array, object, exactNumber, null };
    using Array = std::vector<JSONValue>;

    JSONValue() noexcept : storage_(nullptr) {}
    JSONValue(std::nullptr_t) noexcept : storage_(nullptr) {}
    JSONValue(bool value) noexcept : storage_(value) {}
    // Every integer type whose values all fit a signed 64-bit integer; wider unsigned values
    // must be converted by the caller, who knows what a value beyond that range means.
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> &&
             std::numeric_limits<I>::max() <= std::numeric_limits<std::int64_t>::max())
        JSONValue(I value)
    noexcept : storage_(static_cast<std::int64_t>(value)) {}
    // A double stays a double even when it is whole; use number() for "an int when whole".
    JSONValue(double value) noexcept : storage_(value) {}
    JSONValue(std::string value) noexcept : storage_(std::move(value)) {}
    JSONValue(std::string_view value) : storage_(std::string(value)) {}
    JSONValue(const char *value) : storage_(std::string(value)) {}
    JSONValue(Array value) noexcept : storage_(std::move(value)) {}
    JSONValue(JSONObject value) noexcept : storage_(std::move(value)) {}
    // Copied, moved and destroyed out of line: the variant's machinery would otherwise be
    // compiled again in every source that passes a value around.
    JSONValue(const JSONValue &other);
    JSONValue(JSONValue &&other) noexcept;
    JSONValue &operator=(const JSONValue &other);
    JSONValue &operator=(JSONValue &&other) noexcept;
    ~JSONValue();

    // An int when x is finite, whole and below 9e15 in magnitude; a double otherwise.
    static JSONValue number(double x);
    static JSONValue strings(const std::vector<std::string> &list);
    // The literal text of a number, written back unchanged and unchecked.
    static JSONValue exactNumber(std::string text);

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    std::string_view typeName() const;
    bool isNull() const { return kind() == Kind::null; }
    bool isScalar() const { return kind() != Kind::array && kind() != Kind::object; }

    // Accessors answer nothing (std::nullopt or a null pointer) for any other kind; none of them
    // converts between kinds except as stated.
    const std::string *stringValue() const { return std::get_if<std::string>(&storage_); }
    // An int, or a double that is finite, whole and below 9e15 in magnitude.
    std::optional<std::int64_t> intValue() const;
    // An int or a double, or an exact number whose text reads as a decimal number.
    std::optional<double> doubleValue() const;
    std::optional<bool> boolValue() const;
    const JSONObject *objectValue() const { return std::get_if<JSONObject>(&storage_); }
    JSONObject *objectValue() { return std::get_if<JSONObject>(&storage_); }
    const Array *arrayValue() const { return std::get_if<Array>(&storage_); }
    Array *arrayValue() { return std::get_if<Array>(&storage_); }
    const std::string *exactNumberText() const;

    // The member of an object, or the element of an array at 0 <= index < size.
    const JSONValue *operator[](std::string_view key) const;
    const JSONValue *operator[](const char *key) const { return (*this)[std::string_view(key)]; }
    template <std::integral I>
    requires(!std::same_as<I, bool>) const JSONValue *operator[](I index) const {
        if constexpr (std::is_unsigned_v<I>) {
            if (index > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return nullptr;
            }
        }
        return element(static_cast<std::int64_t>(index));
    }
    const JSONValue *element(std::int64_t index) const;

    friend bool operator==(const JSONValue &a, const JSONValue &b);

    // The one writer: compact, or indented by two spaces per level; no trailing line break.
    std::string serialized(bool pretty = false) const;

    // The one reader: exactly one JSON text in UTF-8 without a byte-order mark. Objects come
    // out with their keys in ascending byte order (Unicode code point order); of two members
    // with the same key the later one is kept. Refused with JSONParseError: anything that is
    // not one JSON value, bytes that are not UTF-8, escapes of unpaired surrogates, containers
    // nested 512 or more levels deep and numbers beyond the range of a double. A number too
    // small for a double reads as zero.
    static JSONValue parse(std::string_view text);
    static JSONValue parse(std::span<const std::uint8_t> bytes);
    // Reads the text as parse does and throws what parse would, without building the value:
    // the memory it takes does not grow with the number of values (see JSONSlice for finding
    // the parts worth building).
    static void check(std::string_view text);

  private:
    friend class JSONReader;
    friend class JSONWriter;

    struct ExactNumber {
        std::string text;
    };

    std::variant<bool, std::int64_t, double, std::string, Array, JSONObject, ExactNumber,
                 std::nullptr_t>
        storage_;
};

} // namespace moorlane
