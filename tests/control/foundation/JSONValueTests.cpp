/*
 * Checks the in-memory JSON value: which kind a number gets, what each accessor converts or
 * refuses, how subscripts miss, and how values compare. JSONObject is tested as an ordered map
 * whose key order survives edits and merges. Order is checked through keys(), because object
 * equality ignores it. Lookups answer with pointers, so the tests assert that a pointer is not
 * null before reading through it.
 */
#include "control/foundation/JSONValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = JSONValue::Kind;

// A double becomes an integer when it is whole and its magnitude is below 9e15; the limit itself
// stays floating on both sides of zero. NaN and infinity stay floating too.
TEST(JSONValue, NumberIsAnIntOnlyWhenWholeAndBelowTheLimit) {
    // Doubles of this size lie exactly 1 apart, so the nearest one below 9e15 is 8999999999999999,
    // the largest that still becomes an integer.
    const double belowLimit = std::nextafter(9e15, 0.0);
    struct Case {
        double x;
        Kind kind;
    } cases[] = {
        {2.0, Kind::integer},
        {-0.0, Kind::integer},
        {2.5, Kind::floating},
        {9e15, Kind::floating},
        {-9e15, Kind::floating},
        {belowLimit, Kind::integer},
        {std::numeric_limits<double>::quiet_NaN(), Kind::floating},
        {std::numeric_limits<double>::infinity(), Kind::floating},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JSONValue::number(c.x).kind(), c.kind) << c.x;
    }
    EXPECT_EQ(JSONValue::number(2.0).intValue(), 2);
    EXPECT_EQ(JSONValue::number(-0.0).intValue(), 0);
    EXPECT_EQ(JSONValue::number(belowLimit).intValue(), 8999999999999999);
}

TEST(JSONValue, AccessorsConvertOnlyAsStated) {
    // A whole double converts to an integer, but 3.5 has a fraction and 1e16 is past the limit, so
    // both give nothing.
    EXPECT_EQ(JSONValue(3.0).intValue(), 3);
    EXPECT_FALSE(JSONValue(3.5).intValue());
    EXPECT_FALSE(JSONValue(1e16).intValue());
    // An exact number keeps its text and gives no integer even for "7"; doubleValue reads it as a
    // decimal number.
    EXPECT_FALSE(JSONValue::exactNumber("7").intValue());
    EXPECT_EQ(JSONValue::exactNumber("7").doubleValue(), 7.0);
    EXPECT_EQ(JSONValue::exactNumber("12345678901234567890").doubleValue(), 12345678901234567890.0);
    EXPECT_FALSE(JSONValue::exactNumber("seven").doubleValue());
    // Hexadecimal is not JSON number syntax, although some C library parsers accept it.
    EXPECT_FALSE(JSONValue::exactNumber("0x10").doubleValue());
    EXPECT_EQ(JSONValue(std::int64_t{5}).doubleValue(), 5.0);
    EXPECT_FALSE(JSONValue("5").doubleValue());
    EXPECT_FALSE(JSONValue("5").intValue());
    // Booleans and integers do not convert into each other in either direction.
    EXPECT_FALSE(JSONValue(1).boolValue());
    EXPECT_EQ(JSONValue(true).boolValue(), true);
    EXPECT_FALSE(JSONValue(true).intValue());
    ASSERT_NE(JSONValue("x").stringValue(), nullptr);
    // The pointer is read in the same statement as the temporary it came from, which is destroyed
    // when the statement ends.
    EXPECT_EQ(*JSONValue("x").stringValue(), "x");
    EXPECT_EQ(JSONValue(1).stringValue(), nullptr);
    EXPECT_EQ(JSONValue::exactNumber("1.50").stringValue(), nullptr);
}

// Integer, floating and exact numbers share the type name "number", so the name alone cannot tell
// them apart; kind() can.
TEST(JSONValue, TypeNamesAndKinds) {
    struct Case {
        JSONValue value;
        std::string_view name;
        bool scalar;
    } cases[] = {
        {JSONValue(true), "boolean", true},
        {JSONValue(1), "number", true},
        {JSONValue(1.5), "number", true},
        {JSONValue::exactNumber("1.50"), "number", true},
        {JSONValue("a"), "string", true},
        {JSONValue(JSONValue::Array{}), "array", false},
        {JSONValue(JSONObject{}), "object", false},
        {JSONValue(), "null", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.typeName(), c.name);
        EXPECT_EQ(c.value.isScalar(), c.scalar) << c.name;
        EXPECT_EQ(c.value.isNull(), c.name == "null");
    }
    EXPECT_EQ(JSONValue::strings({"a", "b"}), JSONValue(JSONValue::Array{"a", "b"}));
}

TEST(JSONValue, SubscriptsAnswerNothingOutsideTheValue) {
    const JSONValue array(JSONValue::Array{10, 20});
    ASSERT_NE(array[1], nullptr);
    EXPECT_EQ(*array[1], JSONValue(20));
    // A negative index does not count back from the end.
    EXPECT_EQ(array[-1], nullptr);
    EXPECT_EQ(array[2], nullptr);
    EXPECT_EQ(array[std::numeric_limits<std::int64_t>::min()], nullptr);
    // Comparing the pointers shows that signed and unsigned subscripts reach the same element, not
    // equal copies.
    EXPECT_EQ(array[std::size_t{1}], array[1]);
    // Converted to a signed 64-bit integer this index would be -1; it must miss like any other
    // index past the end.
    EXPECT_EQ(array[std::numeric_limits<std::uint64_t>::max()], nullptr);
    EXPECT_EQ(array["a"], nullptr);

    const JSONValue object(JSONObject{{"a", 1}});
    ASSERT_NE(object["a"], nullptr);
    EXPECT_EQ(*object["a"], JSONValue(1));
    EXPECT_EQ(object["b"], nullptr);
    EXPECT_EQ(object[0], nullptr);
}

TEST(JSONObject, KeysKeepTheirFirstPosition) {
    // The repeated key takes the last value, 3, but stays at the place where it first appeared.
    JSONObject object{{"a", 1}, {"b", 2}, {"a", 3}};
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*object["a"], JSONValue(3));

    object.set("a", 4);
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"a", "b"}));
    // Removing a key gives up its place, so the set that follows appends it after "b".
    object.remove("a");
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(object["a"], nullptr);
    object.set("a", 5);
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(*object["b"], JSONValue(2));
    EXPECT_EQ(*object["a"], JSONValue(5));

    // Storing a JSON null keeps the key and counts as a member, whereas std::nullopt removes the
    // key.
    object.set("b", JSONValue());
    EXPECT_EQ(object.count(), 2u);
    ASSERT_NE(object["b"], nullptr);
    EXPECT_TRUE(object["b"]->isNull());
    object.set("b", std::nullopt);
    EXPECT_EQ(object.count(), 1u);
    object.remove("missing");
    EXPECT_EQ(object.count(), 1u);
    object.remove("a");
    EXPECT_TRUE(object.isEmpty());
}

// Removal shifts positions; every remaining key must still find its own value.
TEST(JSONObject, LookupsStayRightThroughManyEdits) {
    JSONObject object;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        // 37 and 200 share no factor, so i * 37 modulo 200 reaches each of 0 to 199 once: 200
        // distinct keys in scattered order, such as k37 for i = 1 and k22 for i = 6.
        const std::string key = "k" + std::to_string((i * 37) % 200);
        object.set(key, i);
        expected.push_back(key);
    }
    // Removes the 67 keys whose i is a multiple of 3, spread over the whole order, and leaves 133.
    for (int i = 0; i < 200; i += 3) {
        const std::string key = "k" + std::to_string((i * 37) % 200);
        object.remove(key);
        std::erase(expected, key);
    }
    EXPECT_EQ(object.keys(), expected);
    for (int i = 0; i < 200; ++i) {
        const std::string key = "k" + std::to_string((i * 37) % 200);
        const JSONValue *value = object[key];
        if (i % 3 == 0) {
            EXPECT_EQ(value, nullptr) << key;
        } else {
            ASSERT_NE(value, nullptr) << key;
            // The stored value is the i that made the key, so a lookup that lands on a neighbour's
            // position shows up as a wrong number.
            EXPECT_EQ(*value, JSONValue(i)) << key;
        }
    }
}

TEST(JSONObject, MergeReplacesValuesWholeAndAppendsNewKeys) {
    JSONObject object{{"a", 1}, {"b", JSONObject{{"x", 1}}}};
    // The merge is shallow: the new "b" replaces the old one, so "x" is gone and not joined with
    // "y".
    object.merge(JSONObject{{"b", JSONObject{{"y", 2}}}, {"c", 3}});
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(object, (JSONObject{{"a", 1}, {"b", JSONObject{{"y", 2}}}, {"c", 3}}));
    const JSONObject copy = object;
    // The argument is the object being changed, so merge must cope with reading and writing the
    // same members.
    object.merge(object);
    EXPECT_EQ(object.keys(), copy.keys());
    EXPECT_EQ(object, copy);
}

TEST(JSONValue, CopiesAreIndependent) {
    JSONValue original(JSONObject{{"list", JSONValue::Array{1, 2}}});
    JSONValue copy = original;
    // Changes the copy through its mutable object pointer; the original must not see the edit,
    // however the two hold their contents.
    copy.objectValue()->set("list", JSONValue::Array{3});
    EXPECT_EQ(*original["list"], JSONValue(JSONValue::Array{1, 2}));
    EXPECT_NE(original, copy);
}

// Integers and doubles compare by value, and an exact number against either of them compares by
// its numeric value. Two exact numbers compare by text, so "1.0" and "1" differ though both equal
// 1; equality is therefore not transitive. Arrays compare in order, objects by key.
TEST(JSONValue, EqualityFollowsThePairOfKinds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        JSONValue a;
        JSONValue b;
        bool equal;
    } cases[] = {
        {JSONValue(1), JSONValue(1.0), true},
        {JSONValue(true), JSONValue(1), false},
        {JSONValue("1"), JSONValue(1), false},
        {JSONValue(nan), JSONValue(nan), false},
        {JSONValue(0.0), JSONValue(-0.0), true},
        {JSONValue(0), JSONValue(-0.0), true},
        // Two integers that round to the same double still differ.
        {JSONValue(std::int64_t{9007199254740992}), JSONValue(std::int64_t{9007199254740993}),
         false},
        {JSONValue::exactNumber("1.0"), JSONValue::exactNumber("1"), false},
        {JSONValue::exactNumber("1.0"), JSONValue(1), true},
        {JSONValue::exactNumber("1"), JSONValue(1.0), true},
        {JSONValue::exactNumber("x"), JSONValue::exactNumber("x"), true},
        {JSONValue::exactNumber("x"), JSONValue(0), false},
        {JSONValue(), JSONValue(), true},
        {JSONValue(), JSONValue(false), false},
        {JSONValue(JSONValue::Array{1, 2}), JSONValue(JSONValue::Array{1, 2}), true},
        {JSONValue(JSONValue::Array{1, 2}), JSONValue(JSONValue::Array{2, 1}), false},
        {JSONValue(JSONValue::Array{1}), JSONValue(JSONValue::Array{1, 1}), false},
        {JSONValue(JSONObject{{"a", 1}, {"b", 2}}), JSONValue(JSONObject{{"b", 2}, {"a", 1}}),
         true},
        {JSONValue(JSONObject{{"a", 1}}), JSONValue(JSONObject{{"a", 1}, {"b", 2}}), false},
        {JSONValue(JSONObject{{"a", 1}, {"c", 2}}), JSONValue(JSONObject{{"a", 1}, {"b", 2}}),
         false},
        {JSONValue(JSONObject{}), JSONValue(JSONValue::Array{}), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.typeName() << " vs " << c.b.typeName();
        // Mixed kinds may take different paths depending on which side is which, so each pair is
        // tried both ways.
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.typeName() << " vs " << c.a.typeName();
    }
}

// Values compare canonically; keys stay exact bytes.
TEST(JSONValue, TextsCompareByCanonicalEquivalence) {
    // The first text has one code point for the accented letter, the second a plain e followed by
    // a combining accent.
    EXPECT_EQ(JSONValue("caf\u00e9"), JSONValue("cafe\u0301"));
    EXPECT_EQ(JSONValue("\u1e69"), JSONValue("s\u0323\u0307"));
    EXPECT_NE(JSONValue("caf\u00e9"), JSONValue("cafe"));
    EXPECT_NE(JSONValue("A"), JSONValue("a"));
    // Canonical comparison reaches into object members and array elements.
    EXPECT_EQ(JSONValue(JSONObject{{"name", "caf\u00e9"}}),
              JSONValue(JSONObject{{"name", "cafe\u0301"}}));
    EXPECT_EQ(JSONValue(JSONValue::Array{"\u00c5"}), JSONValue(JSONValue::Array{"A\u030a"}));
    // The keys look alike but have different bytes, so they name different members.
    EXPECT_NE(JSONValue(JSONObject{{"caf\u00e9", 1}}), JSONValue(JSONObject{{"cafe\u0301", 1}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
