/*
 * Checks the coding layer in both directions: values go through an Encoder to a JSON value or
 * document text, and text goes through parseDocument and a Decoder back to values. Tile, with its
 * enum, optionals and 64-bit numbers, is the sample type for round trips and refusals. Failures
 * are checked by the rendered path to the faulty place as well as by the throw, so a change that
 * reports the right error at the wrong member fails here. The tests share no mutable state and can
 * run in any order.
 */
#include "foundation/Coding.h"

#include "foundation/Unicode.h"
#include "foundation/Uuid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

enum class Shade { plain, dark };

} // namespace MOORLANE_UNITY_ID
} // namespace

// A specialization has to stand in a namespace that encloses the template, so the unnamed
// namespace closes before it and reopens after. It must also precede the first use that encodes or
// decodes a Shade.
template <> struct RawEnumTable<MOORLANE_UNITY_ID::Shade> {
    using Shade = MOORLANE_UNITY_ID::Shade;
    // The table is the whole set of accepted texts: one that matches no entry, such as "grey"
    // below, fails as dataCorrupted.
    static constexpr RawEnumEntry<Shade> entries[] = {MOORLANE_RAW_CASE(Shade, plain),
                                                      MOORLANE_RAW_CASE(Shade, dark)};
};

namespace {
namespace MOORLANE_UNITY_ID {

// An aggregate filled by position, both in decode and in the tests, so reordering the fields means
// reordering those initializers too.
struct Tile {
    std::string name;
    std::optional<Shade> shade;
    std::optional<double> scale;
    std::vector<std::uint64_t> revisions;

    bool operator==(const Tile &) const = default;

    // The calls follow the field order, not the written order: sorting puts "revisions" ahead of
    // "scale" and "shade" in the document.
    void encode(Encoder &e) const {
        e.encode("name", name);
        e.encodeIfPresent("shade", shade);
        e.encodeIfPresent("scale", scale);
        e.encode("revisions", revisions);
    }
    // Braced initializers are evaluated left to right, so "name" is read first. An object with a
    // bad name and a bad shade therefore reports the name, which the error test below relies on.
    static Tile decode(const Decoder &d) {
        return {d.decode<std::string>("name"), d.decodeIfPresent<Shade>("shade"),
                d.decodeIfPresent<double>("scale"),
                d.decode<std::vector<std::uint64_t>>("revisions")};
    }
};

TEST(CodingPath, RendersKeysAndPositions) {
    // A dot goes before a key unless the key opens the path, and a position never takes one:
    // at(0), key("id") gives "[0].id", and an empty path gives an empty text.
    const struct {
        CodingPath path;
        std::string text;
    } cases[] = {
        {{CodingKey::key("sharedTabs"), CodingKey::key("tabs"), CodingKey::at(0),
          CodingKey::key("layout"), CodingKey::key("items"), CodingKey::at(3)},
         "sharedTabs.tabs[0].layout.items[3]"},
        {{CodingKey::key("docks"), CodingKey::at(2), CodingKey::key("selectedOwnTabID")},
         "docks[2].selectedOwnTabID"},
        {{CodingKey::at(0), CodingKey::key("id")}, "[0].id"},
        {{CodingKey::at(0), CodingKey::at(1)}, "[0][1]"},
        {{}, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(renderCodingPath(c.path), c.text);
    }
}

TEST(Coding, RoundTripsAValueWithSortedKeysAndNoNulls) {
    // The second revision is 2^64 - 1, which a double cannot hold exactly; a detour through
    // floating point on either side would break the final comparison.
    const Tile tile{"Mail", Shade::dark, std::nullopt, {0, 18446744073709551615ull}};
    const std::string text = writeDocument(encodeValue(tile));
    EXPECT_EQ(text.find("scale"), std::string::npos) << "an absent optional writes no key";
    EXPECT_LT(text.find("\"name\""), text.find("\"revisions\""));
    EXPECT_LT(text.find("\"revisions\""), text.find("\"shade\""));
    EXPECT_EQ(writeDocument(encodeValue(tile)), text) << "encoding is deterministic";
    EXPECT_EQ(decodeValue<Tile>(parseDocument(text)), tile);
}

// Members come out sorted by their bytes, unsigned, with the last value of a name written twice,
// however they were written: in order, backwards, repeated, and past the insertion sort's reach.
TEST(Coding, MembersAreWrittenSortedWithTheLastValueOfARepeatedName) {
    // 17 and 23 share no factor, so n = 0 to 22 writes 23 different names and n = 23 to 39 repeats
    // 17 of them. "k0" is written with 0 and again with 23, and 23 must win.
    std::vector<std::pair<std::string, std::int64_t>> many;
    for (int n = 0; n < 40; ++n) {
        many.emplace_back("k" + std::to_string((n * 17) % 23), n);
    }
    // The case with "\xc3\xa9" tells signed from unsigned comparison: 0xC3 as a signed char is
    // negative and would sort before "z" instead of after it. The empty name sorts first.
    const std::vector<std::vector<std::pair<std::string, std::int64_t>>> cases = {
        {{"a", 1}, {"ab", 2}, {"b", 3}},
        {{"b", 3}, {"ab", 2}, {"a", 1}},
        {{"a", 1}, {"b", 2}, {"a", 3}},
        {{"x", 1}, {"x", 2}},
        {{"\xc3\xa9", 1}, {"z", 2}, {"a\x7f", 3}, {"a", 4}, {"", 5}},
        many,
    };
    for (const auto &writes : cases) {
        Encoder encoder;
        // The library's object keeps its keys sorted and assignment replaces an earlier value, so
        // it serves as the model for both rules.
        nlohmann::json expected = nlohmann::json::object();
        for (const auto &[name, value] : writes) {
            encoder.encode(name, value);
            expected[name] = value;
        }
        EXPECT_EQ(encoder.takeDocument().text(), writeDocument(expected)) << expected.dump();
    }
}

TEST(Coding, AWriterMayLeaveOutMembersAValueWrote) {
    Encoder encoder;
    encoder.encode("keep", 1);
    encoder.encode("drop", std::vector<std::int64_t>{1, 2});
    encoder.encode("drop", 3); // written twice: both go
    encoder.encode("tile", Tile{"Mail", Shade::dark, std::nullopt, {}});
    encoder.removeMember("drop");
    encoder.removeMember("absent");
    const EncodedDocument document = encoder.takeDocument();
    // Compared as parsed values, so this checks which members remain and not how they are laid
    // out.
    EXPECT_EQ(parseDocument(document.text()),
              (nlohmann::json{{"keep", 1},
                              {"tile", encodeValue(Tile{"Mail", Shade::dark, std::nullopt, {}})}}));

    Encoder list;
    list.append(1);
    list.removeMember("x"); // no object: nothing changes
    EXPECT_EQ(list.take(), nlohmann::json::array({1}));
}

TEST(Coding, ErrorsCarryKindPathAndDescription) {
    // The two empty objects put the faulty one at position 2, so a path that lost or miscounted
    // the index would show.
    const auto root =
        parseDocument(R"({"docks":[{},{},{"name":7,"shade":"grey","revisions":[]}]})");
    const Decoder dock = Decoder(root)["docks"][std::size_t{2}];

    try {
        dock.as<Tile>();
        // FAIL records the failure and returns from the test; it is no DecodingError, so the
        // handler below cannot swallow it.
        FAIL();
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(renderCodingPath(error.codingPath()), "docks[2].name");
    }
    try {
        dock.decode<Shade>("shade");
        FAIL();
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(renderCodingPath(error.codingPath()), "docks[2].shade");
    }
    try {
        Decoder(root)["docks"][std::size_t{0}].decode<std::string>("name");
        FAIL();
    } catch (const DecodingError &error) {
        // For an absent key the path stops at the object that lacks it and the key is carried
        // apart, whereas a mismatch includes the key in its path.
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        EXPECT_EQ(renderCodingPath(error.codingPath()), "docks[0]");
        EXPECT_EQ(error.missingKey(), "name");
    }
    // dataCorrupted returns the error for the caller to throw. The name is simply appended to the
    // decoder's path, so "x" need not exist in the object.
    const DecodingError custom = dock.dataCorrupted("x", "a floating position is a finite number");
    EXPECT_EQ(renderCodingPath(custom.codingPath()), "docks[2].x");
    EXPECT_STREQ(custom.what(), "a floating position is a finite number");
    EXPECT_TRUE(dock.pathContains("docks"));
    EXPECT_FALSE(dock.pathContains("members"));
}

TEST(Coding, AbsentAndNullReadAlikeForOptionals) {
    const auto root = parseDocument(R"({"a":null,"b":1})");
    const Decoder d(root);
    EXPECT_FALSE(d.decodeIfPresent<int>("a"));
    EXPECT_FALSE(d.decodeIfPresent<int>("missing"));
    EXPECT_EQ(d.decodeIfPresent<int>("b"), 1);
    EXPECT_TRUE(d.contains("a")) << "a member holding null is present";
    try {
        // A required read does tell the two apart: null gives valueNotFound, while an absent key
        // gives keyNotFound as in the test above.
        d.decode<int>("a");
        FAIL();
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::valueNotFound);
    }
}

TEST(Coding, IntegersAreExactAndRangeChecked) {
    // An empty optional means that reading as that type must throw. A float is accepted when it is
    // a whole number in range, so 2.0 reads as 2 while 1.5 and 1e300 are refused. Texts and
    // booleans are never converted.
    const struct {
        const char *json;
        std::optional<std::uint64_t> asUnsigned;
        std::optional<std::int64_t> asSigned;
    } cases[] = {
        {"18446744073709551615", 18446744073709551615ull, std::nullopt},
        {"18446744073709551616", std::nullopt, std::nullopt}, // parsed as the float 2^64
        {"9223372036854775807", 9223372036854775807ull, 9223372036854775807ll},
        {"9223372036854775808", 9223372036854775808ull, std::nullopt},
        {"-9223372036854775808", std::nullopt, std::numeric_limits<std::int64_t>::min()},
        {"-1", std::nullopt, -1},
        {"2.0", 2, 2},
        {"1.5", std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt},
        {"\"3\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // Read from nlohmann's value and from the flat tree alike.
        const auto value = parseDocument(c.json);
        const std::optional<JsonTree> tree = parseTree(c.json, maxDocumentDepth);
        // An assertion rather than an expectation, because the loop dereferences the tree.
        ASSERT_TRUE(tree) << c.json;
        for (const Decoder &d : {Decoder(value), Decoder(*tree)}) {
            if (c.asUnsigned) {
                EXPECT_EQ(d.as<std::uint64_t>(), *c.asUnsigned) << c.json;
            } else {
                EXPECT_THROW(d.as<std::uint64_t>(), DecodingError) << c.json;
            }
            if (c.asSigned) {
                EXPECT_EQ(d.as<std::int64_t>(), *c.asSigned) << c.json;
            } else {
                EXPECT_THROW(d.as<std::int64_t>(), DecodingError) << c.json;
            }
        }
    }
    // Narrower types are checked against their own limits: 4294967296 is 2^32, one past the
    // largest value, and would wrap to 0 if merely truncated.
    EXPECT_THROW(decodeValue<std::uint32_t>(parseDocument("4294967296")), DecodingError);
    EXPECT_EQ(decodeValue<std::uint32_t>(parseDocument("4294967295")), 4294967295u);
    EXPECT_THROW(decodeValue<std::int32_t>(parseDocument("-2147483649")), DecodingError);
    EXPECT_EQ(writeCompact(encodeValue(std::uint64_t{18446744073709551615ull})),
              "18446744073709551615");
}

TEST(Coding, RefusesValuesJsonCannotHold) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        const Tile tile{"x", std::nullopt, bad, {}};
        try {
            encodeValue(tile);
            FAIL() << bad;
        } catch (const EncodingError &error) {
            EXPECT_EQ(renderCodingPath(error.codingPath()), "scale");
        }
    }
    // A name taken from outside (a file name is arbitrary bytes) is refused with its place
    // rather than failing the whole write later; repaired on the way in, it is stored.
    const std::string outside = "Caf\xC3"
                                "\x28";
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is "(" and cannot continue it. The good tile
    // comes first so that the path has to name position 1.
    std::vector<Tile> tiles{{"ok", {}, {}, {}}, {outside, {}, {}, {}}};
    try {
        encodeValue(tiles);
        FAIL();
    } catch (const EncodingError &error) {
        EXPECT_EQ(renderCodingPath(error.codingPath()), "[1].name");
    }
    tiles[1].name = unicode::repairUtf8(outside);
    const auto back =
        decodeValue<std::vector<Tile>>(parseDocument(writeDocument(encodeValue(tiles))));
    // Only the stray 0xC3 is replaced, by U+FFFD (EF BF BD); the "(" after it is kept.
    EXPECT_EQ(back[1].name, "Caf\xEF\xBF\xBD(");
}

TEST(Coding, RefusesDeepNestingBeforeBuildingAnything) {
    // nested(3) gives "[[[]]]", which is well-formed, so depth is the only ground for refusing it.
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // The limit is inclusive: exactly maxDocumentDepth levels still parse.
    EXPECT_NO_THROW(parseDocument(nested(maxDocumentDepth)));
    EXPECT_THROW(parseDocument(nested(maxDocumentDepth + 1)), DecodingError);
    EXPECT_THROW(parseDocument(nested(200000)), DecodingError);

    const struct {
        std::string text;
        std::size_t depth;
    } cases[] = {
        {R"({"a":[1,{"b":[]}]})", 4},
        {R"(["[[[[", "\"{{", {}])", 2}, // brackets inside strings do not count
        {R"("\\")", 0},
        {"", 0},
    };
    // In the first case the object, its array, the inner object and the empty array make 4. An
    // escaped quote does not end a string, but the quote after an escaped backslash does.
    for (const auto &c : cases) {
        EXPECT_EQ(nestingDepth(c.text), c.depth) << c.text;
    }
}

TEST(Coding, ParseRefusesWhatIsNotJsonAndKeepsTheLastDuplicate) {
    for (std::string_view bad : {"", "{", "{\"a\":1,}", "[1 2]", "\"\xC3\x28\"", "nan"}) {
        EXPECT_THROW(parseDocument(bad), DecodingError) << bad;
    }
    // The whole text counts: a NUL byte before, inside or after the value is not JSON.
    using namespace std::string_view_literals;
    // The sv suffix keeps the bytes after a NUL: "{}\0x"sv is four characters long, while a view
    // made from the plain literal would stop at "{}" and parse.
    for (std::string_view nul :
         {"{}\0x"sv, "{\"a\":1}\0"sv, "\0{}"sv, "{\"a\":\0 1}"sv, "[\"a\0b\"]"sv}) {
        EXPECT_TRUE(holdsNulByte(nul));
        EXPECT_THROW(parseDocument(nul), DecodingError) << nul.size();
    }
    // The escape is six ordinary characters in the text, so it passes the check even though the
    // decoded string holds a NUL.
    EXPECT_FALSE(holdsNulByte(R"({"a":"\u0000"})"));
    EXPECT_EQ(parseDocument(R"({"a":"\u0000"})")["a"], std::string(1, '\0'));
    EXPECT_EQ(parseDocument(R"({"a":1,"a":2})")["a"], 2);
}

TEST(Coding, UuidsAndBytesHaveOneWrittenForm) {
    const auto id = Uuid::parse("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
    ASSERT_TRUE(id);
    // Parsing takes lower-case digits, but writing gives upper case, so one id has one text
    // however it was spelled on the way in.
    EXPECT_EQ(writeCompact(encodeValue(*id)), "\"3F2504E0-4F89-41D3-9A0C-0305E82C3301\"");
    EXPECT_EQ(decodeValue<Uuid>(parseDocument("\"3f2504e0-4f89-41d3-9a0c-0305e82c3301\"")), *id);
    EXPECT_THROW(decodeValue<Uuid>(parseDocument("\"3f2504e0\"")), DecodingError);

    // The first three bytes fill the group "AP8Q"; the last, 0x20, leaves "IA" and two padding
    // signs.
    const std::vector<std::uint8_t> bytes{0x00, 0xFF, 0x10, 0x20};
    EXPECT_EQ(writeCompact(encodeValue(bytes)), "\"AP8QIA==\"");
    EXPECT_EQ(decodeValue<std::vector<std::uint8_t>>(parseDocument("\"AP8QIA==\"")), bytes);
    // Missing padding, a space inside, and "IB", whose unused low bits are not zero. A lenient
    // reader could take each for the same four bytes, giving one value several spellings.
    for (const char *bad : {"\"AP8QIA\"", "\"AP8Q IA==\"", "\"AP8QIB==\""}) {
        EXPECT_THROW(decodeValue<std::vector<std::uint8_t>>(parseDocument(bad)), DecodingError)
            << bad;
    }
}

TEST(Coding, ContextTravelsToEveryMember) {
    int ledgerStandIn = 0;
    DecodeContext context;
    // The pointer serves only as an address to compare; nothing here may follow it, since no
    // ledger lives there.
    context.ledger = reinterpret_cast<DecodeLedger *>(&ledgerStandIn);
    const auto root = parseDocument(R"({"a":[{"b":1}]})");
    const Decoder d(root, context);
    // Three steps down, through a key, a position and a key, the pointer must still be the one
    // given at the root.
    EXPECT_EQ(d["a"][std::size_t{0}]["b"].ledger(), context.ledger);
    EXPECT_EQ(d["a"][std::size_t{0}]["b"].legacyIdentity(), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
