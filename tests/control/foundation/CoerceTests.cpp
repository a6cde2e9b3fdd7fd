/*
 * Tables of inputs and expected results pin down how loosely typed JSON values become booleans and
 * numbers. In the first two tests an empty optional means that the value was refused, which is
 * kept apart from false and from zero. The number table and the looksLikeThousands table belong
 * together: a comma is read as a decimal sign unless it could be separating groups of three
 * digits. So 1,234 is refused as a number and true in the last table, while 0,123 reads as 0.123
 * and is false there.
 */
#include "control/foundation/Coerce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Text is matched without regard to case once blanks at its ends are dropped. A tab and the
// ideographic space count as blanks but a line feed does not, so "yes\n" is refused. Numbers pass
// only when they equal 1 or 0, which admits 1.0 and -0.0. An exact number is refused even when its
// text is 1.
TEST(Coerce, BooleanTakesLooseFlagsAndNothingElse) {
    struct Case {
        JSONValue value;
        std::optional<bool> expected;
    } cases[] = {
        {JSONValue(true), true},
        {JSONValue(false), false},
        {JSONValue("YES"), true},
        {JSONValue(" \t on \u3000"), true},
        {JSONValue("True"), true},
        {JSONValue("1"), true},
        {JSONValue("0"), false},
        {JSONValue("No"), false},
        {JSONValue("OFF"), false},
        {JSONValue(1), true},
        {JSONValue(0), false},
        {JSONValue(1.0), true},
        {JSONValue(-0.0), false},
        {JSONValue(2), std::nullopt},
        {JSONValue(-1), std::nullopt},
        {JSONValue(0.5), std::nullopt},
        {JSONValue(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {JSONValue("y"), std::nullopt},
        {JSONValue("enabled"), std::nullopt},
        {JSONValue("yes\n"), std::nullopt},
        {JSONValue(""), std::nullopt},
        {JSONValue("1.0"), std::nullopt},
        {JSONValue::exactNumber("1"), std::nullopt},
        {JSONValue(), std::nullopt},
        {JSONValue(JSONValue::Array{true}), std::nullopt},
        {JSONValue(JSONObject{{"value", true}}), std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Coerce::boolean(c.value), c.expected) << c.value.serialized();
    }
}

// Either a point or a comma may mark the decimals, but not both, and only once. 1,2345 passes
// because four digits follow the comma. Overflow is refused, as with 1e400, while underflow gives
// zero, as with 1e-400.
TEST(Coerce, NumberTakesTheDecidedTextForms) {
    struct Case {
        JSONValue value;
        std::optional<double> expected;
    } cases[] = {
        {JSONValue(5), 5.0},
        {JSONValue(5.5), 5.5},
        {JSONValue::exactNumber("1.50"), 1.5},
        {JSONValue::exactNumber("1e400"), std::nullopt},
        {JSONValue("5"), 5.0},
        {JSONValue(" 5,5\t"), 5.5},
        {JSONValue("\u00a05\u2009"), 5.0},
        {JSONValue("-0,25"), -0.25},
        {JSONValue("1e3"), 1000.0},
        {JSONValue("2.5E-1"), 0.25},
        {JSONValue(".5"), 0.5},
        {JSONValue("-.5"), -0.5},
        {JSONValue(",5"), 0.5},
        {JSONValue("5."), 5.0},
        {JSONValue("5,"), 5.0},
        {JSONValue("+5"), 5.0},
        {JSONValue("0,123"), 0.123},
        {JSONValue("12,34"), 12.34},
        {JSONValue("1,2345"), 1.2345},
        {JSONValue("1,5e3"), 1500.0},
        {JSONValue("1e-400"), 0.0},
        {JSONValue("1,234"), std::nullopt},
        {JSONValue("-1,234"), std::nullopt},
        {JSONValue("1,234,567"), std::nullopt},
        {JSONValue("1,2,3"), std::nullopt},
        {JSONValue("1.234,5"), std::nullopt},
        {JSONValue("1,234.5"), std::nullopt},
        {JSONValue("."), std::nullopt},
        {JSONValue(","), std::nullopt},
        {JSONValue("+"), std::nullopt},
        {JSONValue("1e"), std::nullopt},
        {JSONValue("e3"), std::nullopt},
        {JSONValue("++5"), std::nullopt},
        {JSONValue("1 000"), std::nullopt},
        {JSONValue("60%"), std::nullopt},
        {JSONValue("5\n"), std::nullopt},
        {JSONValue("\n5"), std::nullopt},
        {JSONValue("nan"), std::nullopt},
        {JSONValue("inf"), std::nullopt},
        {JSONValue("-Infinity"), std::nullopt},
        {JSONValue("0x10"), std::nullopt},
        {JSONValue("1p3"), std::nullopt},
        {JSONValue("12abc"), std::nullopt},
        {JSONValue("1e400"), std::nullopt},
        {JSONValue("\u0665"), std::nullopt},
        {JSONValue(""), std::nullopt},
        {JSONValue(true), std::nullopt},
        {JSONValue(), std::nullopt},
        {JSONValue(JSONValue::Array{1}), std::nullopt},
        {JSONValue(std::numeric_limits<double>::infinity()), std::nullopt},
        {JSONValue(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
    };
    // The comparison has no tolerance, so the comma form must round to the very same double as the
    // literal with a point.
    for (const auto &c : cases) {
        EXPECT_EQ(Coerce::number(c.value), c.expected) << c.value.serialized();
    }
}

TEST(Coerce, LooksLikeThousandsOnlyForGroupsOfThree) {
    struct Case {
        std::string_view text;
        bool expected;
    } cases[] = {
        {"1,234", true},
        {"-1,234", true},
        {"+12,345,678", true},
        {"123,456", true},
        {"\u0661,\u0662\u0663\u0664", true}, // Arabic-Indic digits are number characters
        {"1,\u00bd\u00bd\u00bd", true},      // so are vulgar fractions (No)
        {"1234", false},
        {"0,123", false},
        {"1234,567", false},
        {"1,23", false},
        {"1,2345", false},
        {"1,234,56", false},
        {"1,234,", false},
        {",234", false},
        {"1,a34", false},
        {"1,2\u030134", false},
        {"--1,234", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Coerce::looksLikeThousands(c.text), c.expected) << c.text;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
