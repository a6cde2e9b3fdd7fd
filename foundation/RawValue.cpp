/*
 * Reads a tagged value back as the type a caller asks for, answering nullopt or a null pointer on
 * a mismatch instead of throwing. Only integer() and number() convert between kinds, and integer()
 * relies on the constructor having stored small unsigned values as signed.
 */
#include "foundation/RawValue.h"

#include <cmath>
#include <limits>

namespace moorlane {

// Each number gets one form, so 5 given unsigned equals 5 given signed although equality compares
// kinds too. 2^63 - 1 is stored signed, 2^63 unsigned.
RawValue::RawValue(std::uint64_t value) {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        storage_ = static_cast<std::int64_t>(value);
    } else {
        storage_ = value;
    }
}

std::optional<bool> RawValue::boolean() const {
    if (const bool *value = std::get_if<bool>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> RawValue::integer() const {
    if (const std::int64_t *value = std::get_if<std::int64_t>(&storage_)) {
        return *value;
    }
    if (const double *value = std::get_if<double>(&storage_)) {
        // 2^63 itself is the first double beyond the range, so the test is strict there.
        constexpr double limit = 9223372036854775808.0;
        // The range is tested before the cast, which is undefined for a double outside it. 3.0
        // gives 3; 3.5 and NaN give nullopt.
        if (std::isfinite(*value) && std::trunc(*value) == *value && *value >= -limit &&
            *value < limit) {
            return static_cast<std::int64_t>(*value);
        }
    }
    return std::nullopt;
}

// Integers beyond 2^53 in magnitude may be rounded.
std::optional<double> RawValue::number() const {
    if (const std::int64_t *value = std::get_if<std::int64_t>(&storage_)) {
        return static_cast<double>(*value);
    }
    if (const std::uint64_t *value = std::get_if<std::uint64_t>(&storage_)) {
        return static_cast<double>(*value);
    }
    return real();
}

std::optional<double> RawValue::real() const {
    if (const double *value = std::get_if<double>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<RawValue::Date> RawValue::date() const {
    if (const Date *value = std::get_if<Date>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

// A key stored with a null value still gives a pointer, unlike a missing key.
const RawValue *RawValue::find(std::string_view key) const {
    const Dictionary *entries = dictionary();
    if (entries == nullptr) {
        return nullptr;
    }
    const auto found = entries->find(key);
    return found == entries->end() ? nullptr : &found->second;
}

std::optional<std::uint64_t> RawValue::unsignedInteger() const {
    if (const std::uint64_t *value = std::get_if<std::uint64_t>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

} // namespace moorlane
