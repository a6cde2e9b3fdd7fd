// One small typed value for data that other programs wrote: property lists (application bundle
// information, the system dock's preferences) and the raw records of the window list. It keeps
// booleans, integers, reals, texts, bytes and dates apart, as the source did, so each reader can
// apply its own rules.
//
//     RawValue info = PropertyList::read(bytes);
//     if (const RawValue *id = info.find("CFBundleIdentifier"); id && id->string()) ...
//     RawValue tile = RawValue::Dictionary{{"tile-type", "spacer-tile"}};
//     tile.find("showas")->integer();       // a number of any kind can be asked for as one
//
// Accessors answer only for their own kind (string() of an integer is null), except integer()
// and number(), which answer for every numeric kind the value fits. Dictionaries keep their keys
// sorted by bytes; equality compares kind and value.
#pragma once

#include "foundation/Bytes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane {

class RawValue {
  public:
    // Seconds since 2001-01-01T00:00:00Z, the reference date of property lists.
    struct Date {
        double sinceReferenceDate = 0;
        bool operator==(const Date &) const = default;
    };
    // Something the source holds that no kind here describes (a keyed archive's reference).
    struct Other {
        bool operator==(const Other &) const = default;
    };
    using Array = std::vector<RawValue>;
    using Dictionary = std::map<std::string, RawValue, std::less<>>;

    // The order of the alternatives below.
    enum class Kind {
        null,
        boolean,
        integer,
        unsignedInteger,
        real,
        string,
        data,
        date,
        array,
        dictionary,
        other
    };

    RawValue() = default;
    RawValue(bool value) : storage_(value) {}
    RawValue(int value) : storage_(std::int64_t{value}) {}
    RawValue(std::int64_t value) : storage_(value) {}
    // Keeps its own kind only above the signed range; below, it is an integer.
    RawValue(std::uint64_t value);
    RawValue(double value) : storage_(value) {}
    RawValue(std::string value) : storage_(std::move(value)) {}
    RawValue(const char *value) : storage_(std::string(value)) {}
    RawValue(std::string_view value) : storage_(std::string(value)) {}
    RawValue(Bytes value) : storage_(std::move(value)) {}
    RawValue(Date value) : storage_(value) {}
    RawValue(Array value) : storage_(std::move(value)) {}
    RawValue(Dictionary value) : storage_(std::move(value)) {}
    RawValue(Other value) : storage_(value) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    std::optional<bool> boolean() const;
    // An integer, an unsigned integer within the signed range, or a whole real within it.
    std::optional<std::int64_t> integer() const;
    // Any integer, unsigned integer or real, as a double.
    std::optional<double> number() const;
    // Only for a real.
    std::optional<double> real() const;
    const std::string *string() const { return std::get_if<std::string>(&storage_); }
    const Bytes *data() const { return std::get_if<Bytes>(&storage_); }
    std::optional<Date> date() const;
    const Array *array() const { return std::get_if<Array>(&storage_); }
    Array *array() { return std::get_if<Array>(&storage_); }
    const Dictionary *dictionary() const { return std::get_if<Dictionary>(&storage_); }
    Dictionary *dictionary() { return std::get_if<Dictionary>(&storage_); }
    // The value under a key of a dictionary; null for another kind or a missing key.
    const RawValue *find(std::string_view key) const;
    // The unsigned value of an unsigned integer (above the signed range).
    std::optional<std::uint64_t> unsignedInteger() const;

    friend bool operator==(const RawValue &, const RawValue &) = default;

  private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Bytes,
                 Date, Array, Dictionary, Other>
        storage_;
};

} // namespace moorlane
