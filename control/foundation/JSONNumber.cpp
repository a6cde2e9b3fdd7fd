#include "control/foundation/JSONNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace moorlane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars reports overflow and underflow alike; the decimal exponent of the first significant
// digit tells them apart. Text that reached here has at least one non-zero digit, since zero
// itself always converts.
bool beyondLargest(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::int64_t order = 0; // the value is about 0.d × 10^order before the exponent
    bool seenSignificant = false;
    bool afterPoint = false;
    for (; i < text.size() && (isDigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            afterPoint = true;
        } else if (!seenSignificant) {
            if (text[i] != '0') {
                seenSignificant = true;
                if (!afterPoint) {
                    order = 1;
                }
            } else if (afterPoint) {
                --order;
            }
        } else if (!afterPoint) {
            ++order;
        }
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        // Saturates far beyond any double exponent, so endless digits cannot overflow.
        for (; i < text.size() && isDigit(text[i]); ++i) {
            if (exponent < 1'000'000'000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    // Orders stay within the text's length, far from the int64 limits.
    return order + exponent > 0;
}

} // namespace

std::optional<std::int64_t> JSONNumber::wholeInteger(double x) {
    if (!std::isfinite(x) || std::fabs(x) >= integerLimit || std::trunc(x) != x) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(x);
}

std::optional<double> JSONNumber::readDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    return convertDecimal(text);
}

bool JSONNumber::isDecimalInteger(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

std::optional<std::int64_t> JSONNumber::readInteger(std::string_view text) {
    if (!isDecimalInteger(text)) {
        return std::nullopt;
    }
    // from_chars takes the minus sign itself but no plus sign; it reports a value beyond the
    // range instead of wrapping or saturating.
    const std::string_view parsed = text.front() == '+' ? text.substr(1) : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    if (error != std::errc() || end != parsed.data() + parsed.size()) {
        return std::nullopt;
    }
    return value;
}

double JSONNumber::convertDecimal(std::string_view text) {
    // from_chars takes a minus sign but not a plus sign.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    const bool negative = !digits.empty() && digits.front() == '-';
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        value = beyondLargest(text) ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return value;
}

} // namespace moorlane
