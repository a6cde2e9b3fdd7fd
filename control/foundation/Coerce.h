// Lenient conversions of loosely written JSON values to a flag or a number.
//
// The argument bag, the option table and operations, the session's dry_run and the command
// line all convert through here, so they accept and refuse the same forms. Nothing is guessed:
// a text that could hold either a thousands separator or a decimal comma is refused.
//
//     Coerce::boolean(JSONValue(" YES "))    // true
//     Coerce::boolean(JSONValue(2))          // std::nullopt
//     Coerce::number(JSONValue("0,5"))       // 0.5: a decimal comma
//     Coerce::number(JSONValue("1,234"))     // std::nullopt: 1234 or 1.234?
//
// Number texts, after trimming spaces and tabs at both ends (never line breaks) and taking a
// single comma as the decimal point, must match: an optional "+" or "-", digits with an
// optional point, an optional exponent ("e" or "E", an optional sign and digits). So:
//   ".5" is 0.5 and "5." is 5 (a point needs a digit on one side only, "." alone is refused);
//   "+5" is 5;  "1e3" is 1000;  "1e-400" is 0 (too small for a double);
//   "1e400", "inf", "nan", "0x10", "12abc", "60%", "1 000" and "5\n" are refused.
#pragma once

#include "control/foundation/JSONValue.h"

#include <optional>
#include <string_view>

namespace moorlane {

class Coerce {
  public:
    Coerce() = delete;

    // A boolean; the integers 1 and 0 (also as whole doubles); the texts true, yes, on, 1 and
    // false, no, off, 0 in any case, trimmed of spaces and tabs.
    static std::optional<bool> boolean(const JSONValue &value);

    // A finite number: an int, a double, an exact number or a text of the form above.
    static std::optional<double> number(const JSONValue &value);

    // Whether the text, after one leading sign, is groups of number characters (of any script)
    // split by commas: a first group of one to three that does not begin with "0", then groups
    // of exactly three ("1,234", "-12,345,678").
    static bool looksLikeThousands(std::string_view text);
};

} // namespace moorlane
