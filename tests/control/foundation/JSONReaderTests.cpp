/*
 * Feeds the JSON reader accepted and refused texts and holds it to an exact outcome: kind and
 * value for the one, error kind and byte offset for the other. Refused texts go through refusal,
 * which runs both the check that builds nothing and the full parse and expects the same error from
 * each. nested makes the deep documents that approach the depth limit from both sides. Offsets
 * count bytes from zero, not characters.
 */
#include "control/foundation/JSONValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = JSONValue::Kind;
using ErrorKind = JSONParseError::Kind;

// nested(2, "[", "]", "1") gives [[1]]. With an opener such as {"a": the inner text must not be
// empty, or the innermost member would have no value.
std::string nested(int levels, std::string_view open, std::string_view close,
                   std::string_view inner = "") {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

// Runs the reader and hands back the error it must throw; the check that builds nothing must
// throw the same.
JSONParseError refusal(std::string_view text) {
    // Stays empty when check accepts the text; that is reported once, and the comparison of the
    // two errors is then left out.
    std::optional<JSONParseError> checked;
    try {
        JSONValue::check(text);
        // Records the failure without leaving the function, so parse is still tried on the same
        // text.
        ADD_FAILURE() << "checked: " << ::testing::PrintToString(std::string(text));
    } catch (const JSONParseError &error) {
        checked = error;
    }
    try {
        const JSONValue value = JSONValue::parse(text);
        ADD_FAILURE() << "read: " << ::testing::PrintToString(std::string(text));
    } catch (const JSONParseError &error) {
        if (checked) {
            EXPECT_EQ(checked->kind, error.kind) << error.description;
            EXPECT_EQ(checked->offset, error.offset) << error.description;
            EXPECT_EQ(checked->description, error.description);
        }
        return error;
    }
    // Reached only when parse accepted the text. The failure is already recorded, and returning
    // lets the caller's remaining cases run.
    return JSONParseError(ErrorKind::syntax, 0, "");
}

// Digits without a point or exponent give an integer if they fit in 64 bits and a double
// otherwise: 9223372036854775807 is an integer, one more is floating. A point or an exponent makes
// the value floating even when it is whole, as 1e2 is. Numbers too small for a double become zero
// instead of being refused.
TEST(JSONReader, MapsTextToTheKindsOfValue) {
    struct Case {
        std::string_view text;
        JSONValue expected;
        Kind kind;
    } cases[] = {
        {"42", JSONValue(42), Kind::integer},
        {" \t\r\n42 \n", JSONValue(42), Kind::integer},
        {"-0", JSONValue(0), Kind::integer},
        {"9223372036854775807", JSONValue(std::numeric_limits<std::int64_t>::max()), Kind::integer},
        {"-9223372036854775808", JSONValue(std::numeric_limits<std::int64_t>::min()),
         Kind::integer},
        {"9223372036854775808", JSONValue(9223372036854775808.0), Kind::floating},
        {"-9223372036854775809", JSONValue(-9223372036854775808.0), Kind::floating},
        {"123456789012345678901234567890", JSONValue(1.2345678901234568e29), Kind::floating},
        {"1.0", JSONValue(1.0), Kind::floating},
        {"1e2", JSONValue(100.0), Kind::floating},
        {"1E+2", JSONValue(100.0), Kind::floating},
        {"-2.5e-3", JSONValue(-0.0025), Kind::floating},
        {"0.1", JSONValue(0.1), Kind::floating},
        {"1.7976931348623157e308", JSONValue(1.7976931348623157e308), Kind::floating},
        {"5e-324", JSONValue(5e-324), Kind::floating},
        {"1e-400", JSONValue(0.0), Kind::floating},
        {"0e999999", JSONValue(0.0), Kind::floating},
        {"\"x\"", JSONValue("x"), Kind::string},
        {"\"\"", JSONValue(""), Kind::string},
        {"true", JSONValue(true), Kind::boolean},
        {"false", JSONValue(false), Kind::boolean},
        {"null", JSONValue(), Kind::null},
        {"[]", JSONValue(JSONValue::Array{}), Kind::array},
        {"[1,\"a\",[null]]", JSONValue(JSONValue::Array{1, "a", JSONValue::Array{nullptr}}),
         Kind::array},
        {"{}", JSONValue(JSONObject{}), Kind::object},
        {"{ \"a\" : [ ] , \"b\" : { } }",
         JSONValue(JSONObject{{"a", JSONValue::Array{}}, {"b", JSONObject{}}}), Kind::object},
    };
    for (const auto &c : cases) {
        const JSONValue value = JSONValue::parse(c.text);
        // Checked apart from the value because an integer and a double of the same size can
        // compare equal, so equality alone would not tell 1 from 1.0.
        EXPECT_EQ(value.kind(), c.kind) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
        EXPECT_NO_THROW(JSONValue::check(c.text)) << c.text;
    }
    // -0.0 equals 0.0, so only the sign bit shows that the minus survived the underflow.
    EXPECT_TRUE(std::signbit(*JSONValue::parse("-1e-400").doubleValue()));
    const std::uint8_t bytes[] = {'[', '7', ']'};
    EXPECT_EQ(JSONValue::parse(std::span<const std::uint8_t>(bytes)),
              JSONValue(JSONValue::Array{7}));
}

TEST(JSONReader, DecodesEscapesAndKeepsOtherTextAsItIs) {
    const JSONValue value =
        JSONValue::parse(R"("\"\\\/\b\f\n\r\t\u00e9\u00E9\ud83d\ude00\u0000/é😀 \u2028")");
    // Ends the test on null, since the pointer is dereferenced below.
    ASSERT_NE(value.stringValue(), nullptr);
    const std::string expected =
        std::string("\"\\/\b\f\n\r\t\u00e9\u00e9\U0001F600") + '\0' + "/é😀 \u2028";
    EXPECT_EQ(*value.stringValue(), expected);
}

// The offset usually names the byte where reading cannot go on: [1,] fails at 3, and a text that
// ends early, such as [1, fails at its length. Some faults point back to where the item began: an
// unclosed string to its opening quote, a bad escape to its backslash, a misspelled word to its
// first letter and a number out of range to its first byte.
TEST(JSONReader, RefusesWhatIsNotOneJSONValue) {
    struct Case {
        // A view with an explicit length can hold the NUL bytes of the UTF-16 rows, which a plain
        // literal would lose.
        std::string_view text;
        // The kind depends on the bytes, not only on the place: é outside a string is well-formed
        // UTF-8 and so a syntax error, while \xFF in the same position is notUTF8. A leading byte
        // order mark is also reported as notUTF8. A sequence cut short is reported at its first
        // byte, and a surrogate without its partner at the backslash of its escape.
        ErrorKind kind;
        std::size_t offset;
    } cases[] = {
        {"", ErrorKind::syntax, 0},
        {" \n\t ", ErrorKind::syntax, 4},
        {"[1,]", ErrorKind::syntax, 3},
        {"{\"a\":1,}", ErrorKind::syntax, 7},
        {"1 2", ErrorKind::syntax, 2},
        {"{}{}", ErrorKind::syntax, 2},
        {"[", ErrorKind::syntax, 1},
        {"[1", ErrorKind::syntax, 2},
        {"{", ErrorKind::syntax, 1},
        {"{\"a\"}", ErrorKind::syntax, 4},
        {"{\"a\" 1}", ErrorKind::syntax, 5},
        {"{\"a\":}", ErrorKind::syntax, 5},
        {"{a:1}", ErrorKind::syntax, 1},
        {"{1:1}", ErrorKind::syntax, 1},
        {"[1 2]", ErrorKind::syntax, 3},
        {"01", ErrorKind::syntax, 1},
        {"-", ErrorKind::syntax, 1},
        {"-a", ErrorKind::syntax, 1},
        {"1.", ErrorKind::syntax, 2},
        {"1.e5", ErrorKind::syntax, 2},
        {".5", ErrorKind::syntax, 0},
        {"+1", ErrorKind::syntax, 0},
        {"1e", ErrorKind::syntax, 2},
        {"1e+", ErrorKind::syntax, 3},
        {"0x10", ErrorKind::syntax, 1},
        {"tru", ErrorKind::syntax, 0},
        {"nul", ErrorKind::syntax, 0},
        {"True", ErrorKind::syntax, 0},
        {"NaN", ErrorKind::syntax, 0},
        {"Infinity", ErrorKind::syntax, 0},
        {"-Infinity", ErrorKind::syntax, 1},
        {"'a'", ErrorKind::syntax, 0},
        {"\"abc", ErrorKind::syntax, 0},
        {"[\"abcdefghijklmnop", ErrorKind::syntax, 1},
        {"\"a\tb\"", ErrorKind::syntax, 2},
        {"\"a\nb\"", ErrorKind::syntax, 2},
        {"\"\\x\"", ErrorKind::syntax, 1},
        {"\"\\", ErrorKind::syntax, 0},
        {"\"\\u12\"", ErrorKind::syntax, 1},
        {"\"\\u12g4\"", ErrorKind::syntax, 1},
        {"\xC3\xA9", ErrorKind::syntax, 0},
        {"[1]\x01", ErrorKind::syntax, 3},
        {"1e400", ErrorKind::numberOutOfRange, 0},
        {"[-1e400]", ErrorKind::numberOutOfRange, 1},
        {"1.8e308", ErrorKind::numberOutOfRange, 0},
        {"{\"a\":1e99999999999999999999}", ErrorKind::numberOutOfRange, 5},
        {R"("\ud800")", ErrorKind::unpairedSurrogate, 1},
        {R"("\udc00")", ErrorKind::unpairedSurrogate, 1},
        {R"("\ude00\ud83d")", ErrorKind::unpairedSurrogate, 1},
        {R"("\ud800x")", ErrorKind::unpairedSurrogate, 1},
        {R"("\ud800\u0041")", ErrorKind::unpairedSurrogate, 1},
        {R"("\ud800\ud800")", ErrorKind::unpairedSurrogate, 1},
        {R"({"\udbff":1})", ErrorKind::unpairedSurrogate, 2},
        {"\xEF\xBB\xBF{}", ErrorKind::notUTF8, 0},
        {std::string_view("{\0}\0", 4), ErrorKind::notUTF8, 0},
        {std::string_view("\0{\0}", 4), ErrorKind::notUTF8, 0},
        {"\xFE\xFF", ErrorKind::notUTF8, 0},
        {"\"\xC0\xAF\"", ErrorKind::notUTF8, 1},
        {"\"\xE0\x80\xAF\"", ErrorKind::notUTF8, 1},
        {"\"\xED\xA0\x80\"", ErrorKind::notUTF8, 1},
        {"\"\xF4\x90\x80\x80\"", ErrorKind::notUTF8, 1},
        {"\"\xF5\x80\x80\x80\"", ErrorKind::notUTF8, 1},
        {"\"ab\xFF\"", ErrorKind::notUTF8, 3},
        {"\"\x80\"", ErrorKind::notUTF8, 1},
        {"\"\xE2\x82\"", ErrorKind::notUTF8, 1},
        {"\"\xE2\x82", ErrorKind::notUTF8, 1},
        {"\"\\n\xFF\"", ErrorKind::notUTF8, 3},
        {"[\xFF]", ErrorKind::notUTF8, 1},
    };
    for (const auto &c : cases) {
        const JSONParseError error = refusal(c.text);
        EXPECT_EQ(error.kind, c.kind)
            << ::testing::PrintToString(std::string(c.text)) << ": " << error.description;
        EXPECT_EQ(error.offset, c.offset)
            << ::testing::PrintToString(std::string(c.text)) << ": " << error.description;
        // The message must repeat the offset in words, so the text and the field cannot drift
        // apart.
        EXPECT_NE(error.description.find("(byte " + std::to_string(c.offset) + ")."),
                  std::string::npos)
            << error.description;
        EXPECT_STREQ(error.what(), error.description.c_str());
    }
}

// The string scanner takes eight bytes at a time; a fault must be found at every position.
TEST(JSONReader, FindsStringFaultsAtEveryPosition) {
    // Lengths 0 to 19 put the fault at each position within a block of eight and carry it beyond
    // two whole blocks.
    for (std::size_t length = 0; length < 20; ++length) {
        const std::string padding(length, 'a');
        EXPECT_EQ(*JSONValue::parse("\"" + padding + "\"").stringValue(), padding);
        EXPECT_EQ(*JSONValue::parse("\"" + padding + "é\\n\"").stringValue(), padding + "é\n");
        // The opening quote is byte 0, hence length + 1. The literals are split because a hex
        // escape takes in all hex digits that follow, and 'a' is one. The letters after the fault
        // leave more than eight bytes behind it, so it also turns up inside a full block and not
        // just in the tail.
        EXPECT_EQ(refusal("\"" + padding + "\x1f" + "aaaaaaaaa\"").offset, length + 1);
        EXPECT_EQ(refusal("\"" + padding + "\xBF" + "aaaaaaaaa\"").kind, ErrorKind::notUTF8);
        EXPECT_EQ(refusal("\"" + padding).offset, 0u);
    }
}

// Depth counts open containers, and the scalar inside adds none. The 512th opening bracket of an
// array text is byte 511, which is the offset expected at the end.
TEST(JSONReader, NestingOf511LevelsIsReadAnd512IsRefused) {
    for (const auto &[open, close] :
         {std::pair<std::string_view, std::string_view>{"[", "]"}, {"{\"a\":", "}"}}) {
        const std::string inner = open == "[" ? "1" : "null";
        const JSONValue deepest = JSONValue::parse(nested(511, open, close, inner));
        const JSONValue *walk = &deepest;
        int levels = 0;
        // Steps into the only element or member until a scalar is reached, so levels counts the
        // containers really built and not merely that parsing succeeded.
        while (!walk->isScalar()) {
            walk = open == "[" ? (*walk)[0] : (*walk)["a"];
            ASSERT_NE(walk, nullptr);
            ++levels;
        }
        EXPECT_EQ(levels, 511);
        EXPECT_EQ(refusal(nested(512, open, close, inner)).kind, ErrorKind::tooDeep);
        EXPECT_EQ(refusal(nested(600, open, close, inner)).kind, ErrorKind::tooDeep);
    }
    // Objects and arrays share one limit: one object around 510 arrays makes 511 levels and is
    // read, and one more array is refused.
    EXPECT_NO_THROW(JSONValue::parse("{\"a\":" + nested(510, "[", "]") + "}"));
    EXPECT_EQ(refusal("{\"a\":" + nested(511, "[", "]") + "}").kind, ErrorKind::tooDeep);
    // A refused document stops at the limit instead of reading its remaining text.
    EXPECT_EQ(refusal(nested(512, "[", "]")).offset, 511u);
}

// For UTF-8 text, code point order is the same as byte order. B (U+0042) therefore comes before a
// (U+0061), z before è (U+00E8) and é (U+00E9), and the emoji last. The empty key sorts before all
// others.
TEST(JSONReader, SortsKeysByCodePointAndKeepsTheLastOfRepeatedKeys) {
    const JSONValue value =
        JSONValue::parse(R"({"b":1,"a":2,"é":3,"z":4,"😀":5,"\u00e8":6,"B":7,"":8})");
    EXPECT_EQ(value.objectValue()->keys(),
              (std::vector<std::string>{"", "B", "a", "b", "z", "è", "é", "😀"}));

    // The repeats of "a" are not adjacent, so they come together only through sorting, which must
    // not lose track of which came last. The final object replaces 1 and 3 and is not merged with
    // them.
    const JSONValue repeated = JSONValue::parse(R"({"a":1,"b":2,"a":3,"c":4,"a":{"x":5}})");
    EXPECT_EQ(repeated.objectValue()->keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(*repeated["a"], JSONValue(JSONObject{{"x", 5}}));
    // Already sorted keys with a repeat must also keep the last value.
    EXPECT_EQ(*JSONValue::parse(R"({"a":1,"a":2})")["a"], JSONValue(2));
    // Escaped and plain spellings of one key are one key.
    const JSONValue spelled = JSONValue::parse(R"({"\u0061":1,"a":2})");
    // The count shows that the earlier entry is gone, not just hidden behind the later one in a
    // lookup.
    EXPECT_EQ(spelled.objectValue()->count(), 1u);
    EXPECT_EQ(*spelled["a"], JSONValue(2));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
