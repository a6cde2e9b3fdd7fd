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

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
