/*
 * Builds JSON values, reads them back by type, looks up members and elements, and compares two
 * values, all over one variant, storage_. A number sits there as a 64-bit integer, a double or its
 * written text, and the readers and the comparison bridge these forms. A reader asked for a type
 * that is not held answers with nothing or a null pointer instead of converting or throwing.
 */
#include "control/foundation/JSONValue.h"

#include "control/foundation/JSONNumber.h"
#include "foundation/Unicode.h"

namespace moorlane {

JSONValue::JSONValue(const JSONValue &other) = default;
// A growing std::vector moves its elements only if their move cannot throw; without noexcept it
// would deep-copy each value.
JSONValue::JSONValue(JSONValue &&other) noexcept = default;
JSONValue &JSONValue::operator=(const JSONValue &other) = default;
JSONValue &JSONValue::operator=(JSONValue &&other) noexcept = default;
JSONValue::~JSONValue() = default;

JSONValue JSONValue::number(double x) {
    if (const auto whole = JSONNumber::wholeInteger(x)) {
        return JSONValue(*whole);
    }
    return JSONValue(x);
}

JSONValue JSONValue::strings(const std::vector<std::string> &list) {
    Array array;
    array.reserve(list.size());
    for (const auto &text : list) {
        array.emplace_back(text);
    }
    return JSONValue(std::move(array));
}

// The text is stored unchecked; if readDecimal cannot read it, doubleValue gives nothing.
JSONValue JSONValue::exactNumber(std::string text) {
    JSONValue value;
    value.storage_ = ExactNumber{std::move(text)};
    return value;
}

std::string_view JSONValue::typeName() const {
    switch (kind()) {
    case Kind::boolean:
        return "boolean";
    case Kind::integer:
    case Kind::floating:
    case Kind::exactNumber:
        return "number";
    case Kind::string:
        return "string";
    case Kind::array:
        return "array";
    case Kind::object:
        return "object";
    case Kind::null:
        break;
    }
    return "null";
}

// An exact number gives nothing here, even when its text is "7"; its text comes from
// exactNumberText.
std::optional<std::int64_t> JSONValue::intValue() const {
    if (const auto *integer = std::get_if<std::int64_t>(&storage_)) {
        return *integer;
    }
    if (const auto *floating = std::get_if<double>(&storage_)) {
        return JSONNumber::wholeInteger(*floating);
    }
    return std::nullopt;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.0.
std::optional<double> JSONValue::doubleValue() const {
    if (const auto *integer = std::get_if<std::int64_t>(&storage_)) {
        return static_cast<double>(*integer);
    }
    if (const auto *floating = std::get_if<double>(&storage_)) {
        return *floating;
    }
    if (const auto *exact = std::get_if<ExactNumber>(&storage_)) {
        return JSONNumber::readDecimal(exact->text);
    }
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const {
    if (const auto *flag = std::get_if<bool>(&storage_)) {
        return *flag;
    }
    return std::nullopt;
}

// The pointer leads into this value, so it must not outlive the value or an assignment to it.
const std::string *JSONValue::exactNumberText() const {
    const auto *exact = std::get_if<ExactNumber>(&storage_);
    return exact ? &exact->text : nullptr;
}

const JSONValue *JSONValue::operator[](std::string_view key) const {
    const auto *object = objectValue();
    return object ? (*object)[key] : nullptr;
}

const JSONValue *JSONValue::element(std::int64_t index) const {
    const auto *array = arrayValue();
    // With three elements, 0 to 2 give a pointer, while -1 and 3 give null.
    if (!array || index < 0 || static_cast<std::uint64_t>(index) >= array->size()) {
        return nullptr;
    }
    return &(*array)[static_cast<std::size_t>(index)];
}

bool operator==(const JSONValue &a, const JSONValue &b) {
    using Kind = JSONValue::Kind;
    const Kind left = a.kind();
    const Kind right = b.kind();
    const auto isNumber = [](Kind kind) {
        return kind == Kind::integer || kind == Kind::floating || kind == Kind::exactNumber;
    };
    if (isNumber(left) && isNumber(right)) {
        // Compared as integers, since as doubles 9007199254740992 and 9007199254740993 would be
        // equal.
        if (left == Kind::integer && right == Kind::integer) {
            return std::get<std::int64_t>(a.storage_) == std::get<std::int64_t>(b.storage_);
        }
        // Spelling decides between two exact numbers: "1.50" and "1.5" differ.
        if (left == Kind::exactNumber && right == Kind::exactNumber) {
            return *a.exactNumberText() == *b.exactNumberText();
        }
        // Mixed forms meet as doubles; a side with no double value equals nothing here, and
        // neither does NaN.
        const auto x = a.doubleValue();
        const auto y = b.doubleValue();
        return x && y && *x == *y;
    }
    if (left != right) {
        return false;
    }
    switch (left) {
    case Kind::boolean:
        return std::get<bool>(a.storage_) == std::get<bool>(b.storage_);
    case Kind::string:
        return unicode::textEquals(*a.stringValue(), *b.stringValue());
    case Kind::array:
        return *a.arrayValue() == *b.arrayValue();
    case Kind::object:
        return *a.objectValue() == *b.objectValue();
    case Kind::null:
        return true;
    default:
        return false; // numbers were handled above
    }
}

} // namespace moorlane
