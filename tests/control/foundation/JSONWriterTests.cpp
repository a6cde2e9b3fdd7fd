/*
 * Checks the text that serialized() produces, compact by default and indented when passed true.
 * Separate tests cover layout, number forms, string escapes and the repair of bytes that are not
 * UTF-8. Many results go back through JSONValue::parse, so the writer and the reader have to agree
 * on values and number kinds. Since the reader sorts keys, a byte-for-byte round trip is expected
 * only from text whose keys are already sorted.
 */
#include "control/foundation/JSONValue.h"
#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A count of zero or less gives an empty string.
std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

TEST(JSONWriter, WritesObjectsInKeyOrderCompactAndPretty) {
    const JSONValue value(JSONObject{{"b", JSONValue::Array{1, 2}}, {"a", JSONObject{}}});
    EXPECT_EQ(value.serialized(), R"({"b":[1,2],"a":{}})");
    // In the indented form an array of scalars stays on one line with a space after each comma,
    // and an empty object stays {}.
    EXPECT_EQ(value.serialized(true), "{\n  \"b\": [1, 2],\n  \"a\": {}\n}");

    // One value with the mixed cases: an array that holds containers is spread out, one element to
    // a line, and an object with members is spread out however short it is.
    const JSONValue deep(JSONObject{
        {"list", JSONValue::Array{JSONObject{{"x", 1}}, JSONValue::Array{}, "s"}},
        {"one", JSONObject{{"k", JSONValue()}}},
        {"empty", JSONValue::Array{}},
    });
    EXPECT_EQ(deep.serialized(), R"({"list":[{"x":1},[],"s"],"one":{"k":null},"empty":[]})");
    EXPECT_EQ(deep.serialized(true), "{\n"
                                     "  \"list\": [\n"
                                     "    {\n"
                                     "      \"x\": 1\n"
                                     "    },\n"
                                     "    [],\n"
                                     "    \"s\"\n"
                                     "  ],\n"
                                     "  \"one\": {\n"
                                     "    \"k\": null\n"
                                     "  },\n"
                                     "  \"empty\": []\n"
                                     "}");
    // Even an empty object or array as an element makes the outer array break, so the layout
    // depends on the kind of the elements and not just on length.
    EXPECT_EQ(JSONValue(JSONValue::Array{JSONObject{}}).serialized(true), "[\n  {}\n]");
    EXPECT_EQ(JSONValue(JSONValue::Array{JSONValue(JSONValue::Array{})}).serialized(true),
              "[\n  []\n]");
    EXPECT_EQ(JSONValue(JSONObject{}).serialized(true), "{}");
    EXPECT_EQ(JSONValue(JSONValue::Array{}).serialized(true), "[]");
    EXPECT_EQ(JSONValue(7).serialized(true), "7");
}

TEST(JSONWriter, PrettyArraysStayOnOneLineUpTo100Characters) {
    const auto numbers = [](int longOnes) {
        // Fourteen elements, the first longOnes of them with six digits and the rest with five. On
        // one line they take 14 * 5 digits, 13 separators of 2 and 2 brackets, which is 98, plus
        // longOnes.
        JSONValue::Array array;
        for (int i = 0; i < 14; ++i) {
            array.emplace_back(i < longOnes ? 123456 : 12345);
        }
        return JSONValue(JSONObject{{"n", array}});
    };
    // Fourteen five-digit numbers take 98 characters on one line; each sixth digit adds one.
    const std::string at100 = numbers(2).serialized(true);
    // The search starts at 2 to skip the newline after the opening brace; the next newline must
    // then come right after the closing bracket.
    EXPECT_EQ(at100.find('\n', 2), at100.find("]") + 1) << at100;
    // The final 2 stands for the newline and the closing brace. The 100 counts the array alone,
    // without its indent and key.
    EXPECT_EQ(at100.size(), std::string("{\n  \"n\": ").size() + 100 + 2);
    const std::string at101 = numbers(3).serialized(true);
    EXPECT_EQ(at101.substr(0, 25), "{\n  \"n\": [\n    123456,\n  ") << at101;
    // The 17 newlines are one after the brace, one after the opening bracket, one after each of
    // the 14 elements and one after the closing bracket.
    EXPECT_EQ(std::count(at101.begin(), at101.end(), '\n'), 17);

    // Characters are user-perceived characters, not bytes.
    const auto strings = [](std::string_view character, int count) {
        return JSONValue(JSONValue::Array{repeated(character, count), "ab"}).serialized(true);
    };
    // These take 1, 2, 3 and 8 bytes, and the last two are two code points each. Counting bytes or
    // code points would break some of the lines early.
    for (std::string_view character : {"x", "\u00e9", "e\u0301", "\U0001F1EB\U0001F1F7"}) {
        // ["…", "ab"]: 2 quotes + count + 2 + 4 + 2 brackets.
        EXPECT_EQ(strings(character, 90).find('\n'), std::string::npos) << character;
        // One more character makes 101, and the array breaks.
        EXPECT_NE(strings(character, 91).find('\n'), std::string::npos) << character;
    }
}

// Whole doubles below 9e15 in magnitude are written as plain integers, so -0.0 becomes 0, while
// 9e15 itself is written 9e+15. Exponents have a sign and at least two digits. NaN and the
// infinities have no JSON form and become null, and an exact number is written with its own text.
TEST(JSONWriter, WritesNumbersInTheirFixedForms) {
    struct Case {
        JSONValue value;
        std::string_view text;
    } cases[] = {
        {JSONValue(0.1), "0.1"},
        {JSONValue(2.0), "2"},
        {JSONValue(-0.0), "0"},
        {JSONValue(0.5), "0.5"},
        {JSONValue(123.25), "123.25"},
        {JSONValue(-1.5), "-1.5"},
        {JSONValue(0.00001), "1e-05"},
        {JSONValue(2.5e-05), "2.5e-05"},
        {JSONValue(1.5e-7), "1.5e-07"},
        {JSONValue(1e300), "1e+300"},
        {JSONValue(5e-324), "5e-324"},
        {JSONValue(9e15), "9e+15"},
        {JSONValue(9.5e15), "9.5e+15"},
        {JSONValue(1e16), "1e+16"},
        {JSONValue(-1.2345678901234568e17), "-1.2345678901234568e+17"},
        {JSONValue(9223372036854775808.0), "9.223372036854776e+18"},
        {JSONValue(1e-4), "1e-04"},
        {JSONValue(123456789012.5), "123456789012.5"},
        {JSONValue(8999999999999999.0), "8999999999999999"},
        {JSONValue(-8999999999999999.0), "-8999999999999999"},
        {JSONValue(0.30000000000000004), "0.30000000000000004"},
        {JSONValue(std::numeric_limits<double>::quiet_NaN()), "null"},
        {JSONValue(std::numeric_limits<double>::infinity()), "null"},
        {JSONValue(-std::numeric_limits<double>::infinity()), "null"},
        {JSONValue(0), "0"},
        {JSONValue(-42), "-42"},
        {JSONValue(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {JSONValue(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
        {JSONValue::exactNumber("1.50"), "1.50"},
        {JSONValue(true), "true"},
        {JSONValue(false), "false"},
        {JSONValue(), "null"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.serialized(), c.text);
        EXPECT_EQ(c.value.serialized(true), c.text);
    }
    // Every finite double comes back exactly, and a double beyond the integer limit stays one.
    for (double x : {0.1, 1.0 / 3.0, 2.5e-05, 1e300, 5e-324, 1.7976931348623157e308, 9e15,
                     -123456.789, 9007199254740992.0, 1.2345678901234568e17}) {
        const JSONValue back = JSONValue::parse(JSONValue(x).serialized());
        EXPECT_EQ(back.doubleValue(), x) << x;
        // The exponent form keeps the kind: 9e15 is written 9e+15 and reads back as floating,
        // where plain digits would read back as an integer.
        EXPECT_EQ(back.kind(), JSONValue::number(x).kind()) << x;
    }
}

TEST(JSONWriter, EscapesOnlyWhatMustBeEscaped) {
    struct Case {
        std::string text;
        std::string_view written;
    } cases[] = {
        {"\t\f\u2028\U0001F600", "\"\\t\\u000c\\u2028\U0001F600\""},
        {"\n\r\b\x01\x1f", R"("\n\r\u0008\u0001\u001f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\"\\/", R"("\"\\/")"},
        {"\x7f", R"("\u007f")"},
        {"\u0085\u009f\u00a0", "\"\\u0085\\u009f\u00a0\""},
        {"soft\u00adhyphen", R"("soft\u00adhyphen")"},
        {"\u200b\u200d\u2060\ufeff\u061c", R"("\u200b\u200d\u2060\ufeff\u061c")"},
        {"\U000E0001", R"("\udb40\udc01")"},
        {"caf\u00e9 \u65e5\u672c ~", "\"caf\u00e9 \u65e5\u672c ~\""},
        {"e\u0301\u2029", "\"e\u0301\\u2029\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JSONValue(c.text).serialized(), c.written);
        EXPECT_EQ(JSONValue(c.text).serialized(true), c.written);
        // The reader must undo each escape and give back the same bytes, including the single NUL.
        EXPECT_EQ(*JSONValue::parse(c.written).stringValue(), c.text);
    }
    // Keys go through the same escaping as values.
    EXPECT_EQ(JSONValue(JSONObject{{"k\"\n", 1}}).serialized(), R"({"k\"\n":1})");
}

// The writer copies safe bytes eight at a time; an escape must be found at every position.
TEST(JSONWriter, EscapesAtEveryPositionOfALongString) {
    // Lengths 0 to 19 put the special character at each offset within a group of eight, in the
    // first, second and third group.
    for (std::size_t length = 0; length < 20; ++length) {
        const std::string padding(length, 'a');
        for (const auto &[special, escaped] :
             std::initializer_list<std::pair<std::string_view, std::string_view>>{
                 {"\"", R"(\")"},
                 {"\\", R"(\\)"},
                 {"\x7f", R"(\u007f)"},
                 {"\x01", R"(\u0001)"},
                 {"\u00e9", "\u00e9"},
                 {"\u200b", R"(\u200b)"},
                 {"\xFF", "\uFFFD"}}) {
            // Nine plain bytes leave room for a full group of eight after the special character,
            // so copying must resume properly after an escape.
            const std::string tail = "bbbbbbbbb";
            EXPECT_EQ(JSONValue(padding + std::string(special) + tail).serialized(),
                      "\"" + padding + std::string(escaped) + tail + "\"");
        }
    }
}

// Text built from raw bytes must still give UTF-8 output, as the repair of the text would.
TEST(JSONWriter, WritesBytesThatAreNotUTF8AsReplacementCharacters) {
    // The first literal is split after \xFF because a hex escape takes in all hex digits that
    // follow, and b is one. The inputs include cut-off sequences, an encoded surrogate, an
    // overlong form and a stray continuation byte among plain text.
    for (std::string bytes : {std::string("a\xFF"
                                          "b"),
                              std::string("\xE2\x82"), std::string("\xED\xA0\x80"),
                              std::string("\xC0\xAF\xF4\x90\x80\x80 ok"),
                              std::string("\xF0\x9F\x98"), std::string("abcdefgh\x80ijklmnop")}) {
        const std::string written = JSONValue(bytes).serialized();
        EXPECT_TRUE(unicode::isValidUtf8(written)) << written;
        // Writing the raw bytes must match repairing them first and then writing, so the writer
        // and unicode::repairUtf8 have to replace the same stretches.
        EXPECT_EQ(written, JSONValue(unicode::repairUtf8(bytes)).serialized());
        EXPECT_EQ(*JSONValue::parse(written).stringValue(), unicode::repairUtf8(bytes));
    }
    // Both bytes of the cut-off sequence become a single U+FFFD, not one each.
    EXPECT_EQ(JSONValue(std::string("\xE2\x82")).serialized(), "\"\xEF\xBF\xBD\"");
}

TEST(JSONWriter, WhatItWritesReadsBackEqual) {
    const JSONValue value(JSONObject{
        {"z", JSONValue::Array{1, 2.5, -0.125, "text\u2028", true, nullptr}},
        {"a", JSONObject{{"nested", JSONObject{{"deep", JSONValue::Array{JSONObject{}}}}}}},
        {"m", std::numeric_limits<std::int64_t>::min()},
        {"e", 1e-300},
    });
    for (bool pretty : {false, true}) {
        const std::string text = value.serialized(pretty);
        const JSONValue back = JSONValue::parse(text);
        // The members come back in another order, but object equality ignores order, so this still
        // holds.
        EXPECT_EQ(back, value) << text;
        // The reader sorts keys; sorted text is reproduced byte for byte.
        EXPECT_EQ(JSONValue::parse(back.serialized(pretty)).serialized(pretty),
                  back.serialized(pretty));
    }
    // This text is already in the writer's own form: sorted keys, no spaces, U+200B escaped and a
    // two-digit exponent. Other spellings of the same value would not come back unchanged.
    const std::string sorted = R"({"a":[1,{"b":null}],"c":"\u200b","d":-2.5e-05})";
    EXPECT_EQ(JSONValue::parse(sorted).serialized(), sorted);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
