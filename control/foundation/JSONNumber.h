// Number rules shared by the control layer's JSON value, reader, writer and coercion.
//
// One rule decides when a double counts as an integer: finite, whole and below 9e15 in
// magnitude (so every such value is exact in a double and safe in any JSON reader). The value
// constructor `JSONValue::number`, `intValue`, the writer and the option and schema code all ask
// `JSONNumber::wholeInteger`.
//
//     JSONNumber::wholeInteger(3.0)      // 3
//     JSONNumber::wholeInteger(9e15)     // std::nullopt
//     JSONNumber::readDecimal("-0.25e1") // -2.5
//     JSONNumber::readInteger("+42")     // 42
//     JSONNumber::readInteger("99999999999999999999")   // std::nullopt, though it is
//     JSONNumber::isDecimalInteger("99999999999999999999") // ... a whole number: true
//
// Text is converted with std::from_chars, never strtod or streams: those follow the C locale
// (a decimal comma under some locales) and strtod also takes hexadecimal, "inf" and "nan".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace moorlane {

struct JSONNumber {
    // Magnitudes at or above this are never treated as integers.
    static constexpr double integerLimit = 9e15;

    static std::optional<std::int64_t> wholeInteger(double x);

    // Reads a decimal number: an optional "+" or "-", digits with an optional point (at least
    // one digit before or after it: ".5" and "5." are numbers, "." is not), then optionally "e"
    // or "E", an optional sign and at least one digit. The whole text must match. A value
    // beyond the range of a double gives an infinity of its sign, one too small for the nearest
    // subnormal gives zero of its sign.
    static std::optional<double> readDecimal(std::string_view text);

    // Whether the text is a whole number in decimal: an optional "+" or "-" followed by at
    // least one ASCII digit, and nothing else (no blanks, no point, no exponent).
    static bool isDecimalInteger(std::string_view text);

    // The value of such a text when it fits a signed 64-bit integer; nothing for any other text
    // and for one beyond that range. Callers that echo a number to the caller tell the two
    // apart with isDecimalInteger, so that an overflowing number is reported as written.
    static std::optional<std::int64_t> readInteger(std::string_view text);

    // Converts text already known to match the grammar of readDecimal, with the same results.
    static double convertDecimal(std::string_view text);
};

} // namespace moorlane
