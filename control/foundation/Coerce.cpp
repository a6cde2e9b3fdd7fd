/*
 * Turns a loosely written JSON value into a flag or a finite number by switching on its kind, and
 * gives nothing for a form it does not take. Texts are trimmed first; for numbers,
 * looksLikeThousands must then rule out digit groups before a comma may be read as a decimal
 * point. No state is kept between calls.
 */
#include "control/foundation/Coerce.h"

#include "control/foundation/JSONNumber.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace moorlane {

namespace {

// The number of scalars when every one of them is a number character, otherwise nothing.
std::optional<std::size_t> numberCharacters(std::string_view piece) {
    // An empty piece gives 0, not nothing, so callers have to test the count as well.
    std::size_t count = 0;
    std::size_t position = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(piece, position, scalar)) {
        if (!unicode::isNumber(scalar)) {
            return std::nullopt;
        }
        ++count;
    }
    return count;
}

// An absent value stays absent; infinities and NaN become absent too.
std::optional<double> finite(std::optional<double> value) {
    if (value && !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<bool> Coerce::boolean(const JSONValue &value) {
    switch (value.kind()) {
    case JSONValue::Kind::boolean:
        return value.boolValue();
    case JSONValue::Kind::integer:
    case JSONValue::Kind::floating: {
        // intValue applies the one rule for whole numbers to doubles.
        const auto integer = value.intValue();
        // An empty optional equals neither 1 nor 0, so a number without an integer value falls
        // through to the refusal, as 2 does.
        if (integer == 1) {
            return true;
        }
        if (integer == 0) {
            return false;
        }
        return std::nullopt;
    }
    case JSONValue::Kind::string: {
        const std::string word =
            unicode::lowercased(unicode::trimSpacesAndTabs(*value.stringValue()));
        if (word == "true" || word == "yes" || word == "on" || word == "1") {
            return true;
        }
        if (word == "false" || word == "no" || word == "off" || word == "0") {
            return false;
        }
        return std::nullopt;
    }
    // An exactNumber ends here as well: it can be read as a number but never as a flag.
    default:
        return std::nullopt;
    }
}

std::optional<double> Coerce::number(const JSONValue &value) {
    switch (value.kind()) {
    case JSONValue::Kind::integer:
    case JSONValue::Kind::floating:
    case JSONValue::Kind::exactNumber:
        return finite(value.doubleValue());
    case JSONValue::Kind::string: {
        const std::string_view trimmed = unicode::trimSpacesAndTabs(*value.stringValue());
        // Must run before the comma is replaced, or "1,234" would silently become 1.234. "0,500"
        // and "1234,5" pass this test and are read as 0.5 and 1234.5.
        if (looksLikeThousands(trimmed)) {
            return std::nullopt;
        }
        const auto commas = std::count(trimmed.begin(), trimmed.end(), ',');
        if (commas > 1) {
            return std::nullopt;
        }
        std::string text(trimmed);
        std::replace(text.begin(), text.end(), ',', '.');
        // The grammar itself keeps out "nan", "inf" and hexadecimal forms.
        return finite(JSONNumber::readDecimal(text));
    }
    default:
        return std::nullopt;
    }
}

bool Coerce::looksLikeThousands(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    const std::size_t firstComma = text.find(',');
    if (firstComma == std::string_view::npos) {
        return false;
    }
    const std::string_view first = text.substr(0, firstComma);
    const auto firstCount = numberCharacters(first);
    // The count is tested before front() is called, because the first group is empty for a text
    // such as ",234".
    if (!firstCount || *firstCount < 1 || *firstCount > 3 || first.front() == '0') {
        return false;
    }
    std::string_view rest = text.substr(firstComma + 1);
    for (;;) {
        const std::size_t comma = rest.find(',');
        const auto count = numberCharacters(rest.substr(0, comma));
        // An absent count also differs from 3, so "1,23a" and "1,2345" both end here. With no
        // further comma, substr takes the whole rest.
        if (count != 3u) {
            return false;
        }
        if (comma == std::string_view::npos) {
            return true;
        }
        rest.remove_prefix(comma + 1);
    }
}

} // namespace moorlane
