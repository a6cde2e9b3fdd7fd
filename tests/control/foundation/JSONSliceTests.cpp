#include "control/foundation/JSONSlice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The member's text as found, or "-" when there is none.
std::string sliceMemberText(std::string_view text, std::string_view key) {
    const std::optional<JSONSlice> found = JSONSlice(text).member(key);
    return found ? std::string(found->text()) : "-";
}

TEST(JSONSlice, FindsTheMemberTheReaderWouldKeep) {
    struct Case {
        std::string_view text;
        std::string_view key;
        std::string_view found;
    } cases[] = {
        {R"({"id":7,"method":"ping"})", "method", R"("ping")"},
        {R"( { "id" : [ 1 , {"id":2} ] , "x" : 3 } )", "id", R"([ 1 , {"id":2} ])"},
        {R"({"id":1,"id":{"a":"}"}})", "id", R"({"a":"}"})"},
        // Keys read with their escapes undone, as the reader reads them.
        {R"({"\u0069d":5})", "id", "5"},
        {R"({"i\"d":5,"id":6})", "i\"d", "5"},
        {R"({"\\":1})", "\\", "1"},
        // Only the object's own members count, whatever strings and nested values hold.
        {R"({"a":"\"id\":1","b":{"id":2},"c":["id",3]})", "id", "-"},
        {R"({"a":"x\\","id":true})", "id", "true"},
        {R"({"params":{"_meta":{}},"id":null})", "id", "null"},
        {R"({"ids":1,"i":2})", "id", "-"},
        {R"({})", "id", "-"},
        {R"(["id",1])", "id", "-"},
        {R"("id")", "id", "-"},
    };
    for (const Case &c : cases) {
        JSONValue::check(c.text);
        EXPECT_EQ(sliceMemberText(c.text, c.key), c.found) << c.text;
    }
    const std::vector<std::optional<JSONSlice>> found =
        JSONSlice(R"({"b":[2],"a":1,"b":"x"})").members({"a", "b", "c"});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->text(), "1");
    EXPECT_EQ(found[1]->text(), R"("x")");
    EXPECT_FALSE(found[2]);
}

TEST(JSONSlice, TellsKindsAndBuildsOnlyWhatIsAskedFor) {
    struct Case {
        std::string_view text;
        JSONSlice::Kind kind;
    } cases[] = {
        {" {} ", JSONSlice::Kind::object},   {"[1]", JSONSlice::Kind::array},
        {"\"a\"", JSONSlice::Kind::string},  {"-1.5e3", JSONSlice::Kind::number},
        {"0", JSONSlice::Kind::number},      {"true", JSONSlice::Kind::boolean},
        {"false", JSONSlice::Kind::boolean}, {"null", JSONSlice::Kind::null},
    };
    for (const Case &c : cases) {
        const JSONSlice slice(c.text);
        EXPECT_EQ(slice.kind(), c.kind) << c.text;
        EXPECT_EQ(slice.value(), JSONValue::parse(c.text)) << c.text;
    }
    const std::string text = R"({"keep":{"a":[1,2]},"skip":[)" + std::string(100000, '[') +
                             std::string(100000, ']') + "]}";
    EXPECT_EQ(JSONSlice(text).member("keep")->value(),
              JSONValue(JSONObject{{"a", JSONValue::Array{1, 2}}}));
}

TEST(JSONSlice, WalksElementsAndCountsNoFurtherThanAsked) {
    const std::string batch = R"([ {"id":1} , "a,]" ,[2,[3]], 4 ])";
    std::vector<std::string> elements;
    JSONSlice(batch).forEachElement([&](const JSONSlice &element) {
        elements.emplace_back(element.text());
        return true;
    });
    EXPECT_EQ(elements, (std::vector<std::string>{R"({"id":1})", R"("a,]")", "[2,[3]]", "4"}));
    EXPECT_EQ(JSONSlice(batch).elementCount(10), 4u);
    EXPECT_EQ(JSONSlice(batch).elementCount(2), 3u);
    EXPECT_EQ(JSONSlice("[ ]").elementCount(10), 0u);
    EXPECT_EQ(JSONSlice("{}").elementCount(10), 0u);

    // Every value and key counts, the outermost value too; text inside strings does not.
    EXPECT_EQ(JSONSlice(R"({"a":[1,"x,y",{"b":null}],"c":true})").valueCount(100), 10u);
    EXPECT_EQ(JSONSlice("7").valueCount(100), 1u);
    std::string many = "[0";
    for (int i = 1; i < 1000; ++i) {
        many += ",0";
    }
    many += "]";
    EXPECT_EQ(JSONSlice(many).valueCount(5000), 1001u);
    EXPECT_EQ(JSONSlice(many).valueCount(10), 11u);
}

TEST(JSONSlice, WritesTheCompactTextOfTheValueWithoutBuildingIt) {
    const std::string_view texts[] = {
        R"( { "b" : [ 1 , 2 ] , "a" : { } , "c" : [ ] } )",
        // Repeated keys: the last one stays, at the place of the key in order.
        R"({"k":1,"a":2,"k":{"z":3,"y":4,"z":5}})",
        // Keys in the order of the bytes they stand for, their escapes undone.
        R"({"\u0062":1,"a":2,"\u00e9":3,"z":4,"\ud83d\ude00":5,"\uffff":6,"\"":7,"\\":8})",
        R"({"ab":1,"a\u0062":2,"a":3,"a\u0000":4,"":5})",
        // Numbers as the writer writes them.
        R"([-0,0,1.0,1e2,-1.5e-7,12345678901234567890,123456789012345678,9007199254740993,)"
        R"(0.1,1E+300,2.5e-5,-9223372036854775808,9223372036854775808])",
        // Strings: escapes undone and written again as the writer writes them.
        R"(["\/\b\f\n\r\t\u0001\u007f","DEL:\u007F raw:)"
        "\x7F"
        R"(","\u00e9 é","\ud83d\ude00 😀","\u200b\u2028\u00ad","\u0041\"\\",true,false,null])",
        R"([[[[{"deep":[{"x":[]}]}]]]])",
    };
    for (const std::string_view text : texts) {
        SCOPED_TRACE(text);
        const std::string whole = JSONValue::parse(text).serialized();
        EXPECT_EQ(JSONSlice(text).compactText(whole.size()), whole);
        // A limit below the length cuts the text just past the limit.
        for (const std::size_t limit : {std::size_t{0}, whole.size() / 2, whole.size() - 1}) {
            EXPECT_EQ(JSONSlice(text).compactText(limit), whole.substr(0, limit + 1)) << limit;
        }
    }

    // Long strings are written a part at a time, never cut inside a character.
    std::string longText = "[\"";
    for (int i = 0; i < 40000; ++i) {
        longText += "\\u00e9\x7F";
    }
    longText += "\"]";
    const std::string whole = JSONValue::parse(longText).serialized();
    EXPECT_EQ(JSONSlice(longText).compactText(whole.size()), whole);
    EXPECT_EQ(JSONSlice(longText).compactText(100000), whole.substr(0, 100001));

    // Many members out of order, with repeats, in the reader's order.
    std::string members = "{";
    for (int i = 0; i < 3000; ++i) {
        members += (i == 0 ? "" : ",") + std::string("\"k") + std::to_string((i * 7919) % 1000) +
                   "\":" + std::to_string(i);
    }
    members += "}";
    EXPECT_EQ(JSONSlice(members).compactText(1 << 20), JSONValue::parse(members).serialized());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
