/*
 * Feeds literal texts to JSONScan::scan and checks the two things it reports: isValid, and
 * idRange, a pair of byte offsets into the scanned text. The same text and result then go to
 * JSONScan::topLevelID, which turns the range into a JSONValue or nothing. The result carries
 * offsets and no text, so it has meaning only beside the data it was made from. Validity and the
 * noted id are checked apart, because a refused text can still yield its id.
 */
#include "control/foundation/JSONScan.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// levels must not be negative, since the cast would turn -1 into a huge length. nested(2, "1")
// gives [[1]].
std::string nested(int levels, std::string_view inner) {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(levels), ']');
}

// The id text that scan notes, or "-" when it notes none.
std::string notedID(std::string_view data, const JSONScan::Result &result) {
    // The dash cannot be mistaken for a noted id: a lone minus is not a JSON number, and a string
    // id is noted with its quotes.
    if (!result.idRange) {
        return "-";
    }
    // end is one past the last byte, so the length is end - begin. For {"id":7} the range is 6 to
    // 7, which cuts out "7".
    return std::string(
        data.substr(result.idRange->begin, result.idRange->end - result.idRange->begin));
}

TEST(JSONScan, NotesTheTopLevelIDAndRecoversItAsWritten) {
    struct Case {
        std::string_view data;
        std::string_view noted;
        std::optional<JSONValue> id;
    } cases[] = {
        {R"({"id":7})", "7", JSONValue(7)},
        {R"({"jsonrpc":"2.0", "id" : "abc" ,"method":"x"})", R"("abc")", JSONValue("abc")},
        {R"({"id":"a\"b\u00e9"})", R"("a\"b\u00e9")", JSONValue("a\"b\u00e9")},
        {R"({"id":1.50})", "1.50", JSONValue::exactNumber("1.50")},
        {R"({"id":1234567890123456789012345})", "1234567890123456789012345",
         JSONValue::exactNumber("1234567890123456789012345")},
        {R"({"id":-12})", "-12", JSONValue(-12)},
        {R"({"id":-0.0})", "-0.0", JSONValue::exactNumber("-0.0")},
        {R"({"id":-9223372036854775808})", "-9223372036854775808",
         JSONValue(std::numeric_limits<std::int64_t>::min())},
        {R"({"id":9223372036854775808})", "9223372036854775808",
         JSONValue::exactNumber("9223372036854775808")},
        {R"({"id":1e400})", "1e400", JSONValue::exactNumber("1e400")},
        {R"({"id":null})", "-", std::nullopt},
        {R"({"id":true})", "-", std::nullopt},
        {R"({"id":[1]})", "-", std::nullopt},
        {R"({"id":{"id":1}})", "-", std::nullopt},
        {R"({"params":{"id":1}})", "-", std::nullopt},
        {R"([{"id":1}])", "-", std::nullopt},
        {R"({"a":[{"id":1}],"b":{"c":{"id":2}}})", "-", std::nullopt},
        {R"({"id":1,"id":2})", "2", JSONValue(2)},
        {R"({"id":1,"id":null})", "1", JSONValue(1)},
        {R"({"id":1,"x":{"id":3},"y":[4]})", "1", JSONValue(1)},
        {R"({"\u0069d":1})", "-", std::nullopt},
        {R"({"ids":1,"i":2})", "-", std::nullopt},
        {R"("id")", "-", std::nullopt},
    };
    for (const auto &c : cases) {
        const JSONScan::Result result = JSONScan::scan(c.data);
        EXPECT_TRUE(result.isValid) << c.data;
        EXPECT_EQ(notedID(c.data, result), c.noted) << c.data;
        const std::optional<JSONValue> id = JSONScan::topLevelID(c.data, result);
        // This must be an ASSERT: the loop body below reads c.id once id is set, so a mismatch has
        // to stop the test first.
        ASSERT_EQ(id.has_value(), c.id.has_value()) << c.data;
        if (id) {
            // Kind and text are compared apart because == is looser: an exact number 1.0 equals
            // the integer 1, and that would hide a lost spelling.
            EXPECT_EQ(id->kind(), c.id->kind()) << c.data;
            EXPECT_EQ(id->serialized(), c.id->serialized()) << c.data;
        }
    }
}

// The scan checks grammar, not size: a thousand nested arrays pass, and so does 1e400, which is
// too large for a finite double.
TEST(JSONScan, AcceptsWhatOnlyTheReaderLimitsRefuse) {
    for (const std::string &data :
         {nested(1000, ""), nested(1000, "1"), std::string("1e400"), std::string("[-1e999999]"),
          std::string(" {\"a\" : [1, 2.5e-3, \"x\", true, false, null, {}, []]}\n"),
          std::string("\"\\/\\b\\f\\n\\r\\t\\uD83D\\uDE00\"")}) {
        EXPECT_TRUE(JSONScan::scan(data).isValid) << data;
    }
}

// Covers empty input, trailing commas, a second value, a byte order mark, raw control characters,
// cut-off texts, malformed numbers and literals, bad escapes, bytes that are not UTF-8, and
// surrogates without their partner.
TEST(JSONScan, RefusesWhatIsNotOneJSONText) {
    for (std::string_view data : {
             "",
             " \t\r\n",
             "[1,]",
             "{\"a\":1,}",
             "1 2",
             "{} x",
             "\xEF\xBB\xBF{}",
             "\"a\tb\"",
             "\"abc",
             "[1",
             "{\"a\"",
             "{\"a\":}",
             "{\"a\" 1}",
             "{a:1}",
             "01",
             "-",
             "1.",
             ".5",
             "+1",
             "1e",
             "1e+",
             "tru",
             "nulll",
             "\"\\x\"",
             "\"\\u12G4\"",
             "\"\\u12\"",
             "\"\xFF\"",
             "\"\xED\xA0\x80\"",
             "[\"\xC0\xAF\"]",
             R"("\ud800")",
             R"("\udc00\ud800")",
             R"("\ud800\u0041")",
             "[\xFF]",
         }) {
        // Some inputs hold control or non-UTF-8 bytes, so they are printed escaped to keep a
        // failure message readable.
        EXPECT_FALSE(JSONScan::scan(data).isValid) << ::testing::PrintToString(std::string(data));
    }
}

// In the fourth text the bad byte comes before the id, so bad text inside a string must not end
// the search for it.
TEST(JSONScan, KeepsTheIDNotedBeforeAFaultOrBadText) {
    for (std::string_view data : {
             R"({"id":5,"params":[1,]})",
             R"({"id":5,"x":"\ud800"})",
             "{\"id\":5,\"x\":\"\xFF\"}",
             "{\"x\":\"\xFF\",\"id\":5}",
             R"({"id":5)",
             R"({"id":5} trailing)",
         }) {
        const JSONScan::Result result = JSONScan::scan(data);
        EXPECT_FALSE(result.isValid) << data;
        EXPECT_EQ(notedID(data, result), "5") << data;
    }
}

TEST(JSONScan, TopLevelIDRefusesRangesItCannotUse) {
    const std::string data = R"({"id":"\ud800"})";
    const JSONScan::Result scanned = JSONScan::scan(data);
    EXPECT_FALSE(scanned.isValid);
    // Here the fault sits in the id itself: an unpaired surrogate stands for no character, so no
    // value can be made from it.
    EXPECT_FALSE(JSONScan::topLevelID(data, scanned));

    const std::string bad = "{\"id\":\"\xFF\"}";
    EXPECT_FALSE(JSONScan::topLevelID(bad, JSONScan::scan(bad)));

    // A result built by hand, whose range of 0 to 5 runs past the one-byte text "7". isValid is
    // true, so the refusal has to come from checking the range against the data.
    JSONScan::Result outside;
    outside.isValid = true;
    outside.idRange = JSONScan::Range{0, 5};
    EXPECT_FALSE(JSONScan::topLevelID("7", outside));
    // With no range there is no id, even though the text is a valid number.
    outside.idRange.reset();
    EXPECT_FALSE(JSONScan::topLevelID("7", outside));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
