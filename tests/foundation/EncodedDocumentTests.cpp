// The document writer against the JSON library's own: stored files and their digests rely on the
// two giving the same bytes for every value.
#include "foundation/Coding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;

// Any JSON value, written member by member through an Encoder; objects write their members in
// an order drawn from `seed`, so that the writer's sorting is exercised too.
struct AnyJSON {
    const json *value;
    std::uint64_t seed = 0;
};

} // namespace MOORLANE_UNITY_ID
} // namespace

template <> struct Coder<MOORLANE_UNITY_ID::AnyJSON> {
    using AnyJSON = MOORLANE_UNITY_ID::AnyJSON;
    using json = nlohmann::json;
    static void encode(Encoder &encoder, const AnyJSON &any) {
        const json &value = *any.value;
        switch (value.type()) {
        case json::value_t::boolean:
            encoder.boolValue(value.get<bool>());
            return;
        case json::value_t::number_integer:
            encoder.int64Value(value.get<std::int64_t>());
            return;
        case json::value_t::number_unsigned:
            encoder.uint64Value(value.get<std::uint64_t>());
            return;
        case json::value_t::number_float:
            encoder.doubleValue(value.get<double>());
            return;
        case json::value_t::string:
            encoder.stringValue(value.get_ref<const std::string &>());
            return;
        case json::value_t::object: {
            encoder.beginObject();
            std::vector<std::string> keys;
            for (const auto &item : value.items()) {
                keys.push_back(item.key());
            }
            std::shuffle(keys.begin(), keys.end(), std::mt19937_64(any.seed));
            for (const auto &key : keys) {
                encoder.encode(key, AnyJSON{&value.at(key), any.seed + 1});
            }
            return;
        }
        case json::value_t::array:
            encoder.beginArray();
            for (const auto &element : value) {
                encoder.append(AnyJSON{&element, any.seed + 1});
            }
            return;
        default:
            return; // null: nothing written
        }
    }
};

namespace {
namespace MOORLANE_UNITY_ID {

// The document compares equal to its own bytes only: not with one byte changed at either end or
// in the middle, nor one byte short or long.
void expectCompared(const EncodedDocument &document, Bytes bytes) {
    EXPECT_TRUE(document.writes(bytes));
    for (const std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 1}) {
        Bytes changed = bytes;
        changed[at] ^= 0x01;
        EXPECT_FALSE(document.writes(changed)) << at;
    }
    Bytes longer = bytes;
    longer.push_back(' ');
    EXPECT_FALSE(document.writes(longer));
    bytes.pop_back();
    EXPECT_FALSE(document.writes(bytes));
}

// The writer's text, checked against the library's dump of the value it came from.
void expectLibraryBytes(const json &value, std::uint64_t seed = 0) {
    const EncodedDocument document = encodeDocument(AnyJSON{&value, seed});
    const std::string expected = value.dump(2);
    const std::string text = document.text();
    ASSERT_EQ(text, expected);
    EXPECT_EQ(document.textSize(), expected.size());
    Bytes bytes(expected.begin(), expected.end());
    EXPECT_EQ(document.bytes(), bytes);
    EXPECT_EQ(document.json(), value);
    EXPECT_EQ(writeDocument(encodeValue(AnyJSON{&value, seed})), expected);
    expectCompared(document, std::move(bytes));
    // A document compared before it is measured counts its text in the comparison: the same
    // size and line breaks whether the bytes matched or not.
    const auto lineBreaks = static_cast<std::size_t>(std::ranges::count(expected, '\n'));
    for (const bool matching : {true, false}) {
        const EncodedDocument fresh = encodeDocument(AnyJSON{&value, seed});
        Bytes compared(expected.begin(), expected.end());
        if (!matching) {
            compared.back() ^= 0x01;
        }
        EXPECT_EQ(fresh.writes(compared), matching);
        EXPECT_EQ(fresh.textSize(), expected.size());
        EXPECT_EQ(fresh.textSize(4), expected.size() + 4 * lineBreaks);
    }
}

std::string allControlCharacters() {
    std::string text;
    for (char c = 0; c < 0x20; ++c) {
        text += c;
    }
    return text;
}

TEST(EncodedDocument, WritesTheLibrarysFormOfEachKindOfValue) {
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -2.5,
                              0.1,
                              0.1 + 0.2,
                              1.0 / 3.0,
                              1e-7,
                              1e-5,
                              123456789012345678.0,
                              1e15,
                              1e16,
                              1e21,
                              1e300,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(),
                              69.65,
                              -18.96};
    json numbers = json::array();
    for (const double d : doubles) {
        numbers.push_back(d);
    }
    const json cases[] = {
        nullptr,
        true,
        json::object(),
        json::array(),
        json::array({json::object(), json::array(), nullptr, false}),
        {{"empty", json::object()}, {"list", json::array()}, {"deeper", {{"x", json::array()}}}},
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::uint64_t>::max(),
        json::array({0, -1, 9223372036854775808ULL}),
        numbers,
        "",
        allControlCharacters(),
        "quote \" solidus / reverse \\ del \x7f",
        "\u00e9 \u4e2d \U0001F600 \u2028 \u200d \xef\xbb\xbf",
        {{allControlCharacters(), "keys escape as texts do"},
         {"\"", 1},
         {"\\", 2},
         {"\u00e9", 3},
         {"E", 4},
         {"e", 5},
         {"", 6},
         {"a", {{"b", {{"c", json::array({1, "two", 3.0})}}}}}},
    };
    for (const json &value : cases) {
        SCOPED_TRACE(value.dump());
        expectLibraryBytes(value);
        expectLibraryBytes(value, 7);
    }
}

// Random values of every shape: texts drawn from the characters JSON treats apart, numbers over
// their whole ranges, empty and nested containers.
class RandomJSON {
  public:
    explicit RandomJSON(std::uint64_t seed) : random_(seed) {}

    json value(int depth) {
        switch (below(depth > 0 ? 9 : 6)) {
        case 0:
            return below(2) == 0 ? json(nullptr) : json(below(2) == 0);
        case 1:
            return static_cast<std::int64_t>(random_());
        case 2:
            return static_cast<std::uint64_t>(random_()) | (1ULL << 63);
        case 3:
            return finiteDouble();
        case 4:
        case 5:
            return text();
        case 6:
        case 7: {
            json object = json::object();
            for (std::uint64_t n = below(6); n > 0; --n) {
                object[text()] = value(depth - 1);
            }
            return object;
        }
        default: {
            json array = json::array();
            for (std::uint64_t n = below(5); n > 0; --n) {
                array.push_back(value(depth - 1));
            }
            return array;
        }
        }
    }

  private:
    std::uint64_t below(std::uint64_t n) { return random_() % n; }

    double finiteDouble() {
        if (below(2) == 0) {
            return static_cast<double>(static_cast<std::int64_t>(random_() % 2000001) - 1000000) /
                   static_cast<double>(1 + below(1000));
        }
        for (;;) {
            const double d = std::bit_cast<double>(random_());
            if (std::isfinite(d)) {
                return d;
            }
        }
    }

    std::string text() {
        static const std::string_view pieces[] = {"a",      "Z",          " ",      "/",
                                                  "\"",     "\\",         "\x7f",   "\u00e9",
                                                  "\u4e2d", "\U0001F600", "\u2028", "0"};
        std::string out;
        for (std::uint64_t n = below(8); n > 0; --n) {
            if (below(4) == 0) {
                out += static_cast<char>(below(0x20));
            } else {
                out += pieces[below(std::size(pieces))];
            }
        }
        return out;
    }

    std::mt19937_64 random_;
};

TEST(EncodedDocument, WritesTheLibrarysBytesForRandomValues) {
    RandomJSON random(0x0dd5eed);
    for (std::uint64_t n = 0; n < 400; ++n) {
        const json value = random.value(4);
        SCOPED_TRACE("case " + std::to_string(n) + ": " + value.dump());
        expectLibraryBytes(value, n);
    }
}

// Names and texts of every length up to 40 bytes, at every depth up to 40 (lines indented by
// up to 80 spaces): the writer copies short runs and indentation in pieces of fixed sizes.
TEST(EncodedDocument, WritesTheLibrarysBytesAtEveryLengthAndDepth) {
    json value = json::array({"", 1});
    for (std::size_t level = 40; level > 0; --level) {
        const std::string name(level, static_cast<char>('a' + level % 26));
        const std::string text(41 - level, static_cast<char>('A' + level % 26));
        value = {{name, std::move(value)}, {text, text}, {"k", json::array({text, level})}};
    }
    expectLibraryBytes(value);
    expectLibraryBytes(value, 3);
}

// A document many times the comparer's window, with a text longer than half of it: a change
// past the first windows is still found.
TEST(EncodedDocument, ComparesADocumentLargerThanItsWindow) {
    json value = json::array();
    for (int i = 0; i < 6000; ++i) {
        value.push_back({{"name", "item " + std::to_string(i)}, {"n", i}});
    }
    value.push_back(std::string(100000, 'x'));
    value.push_back("end");
    const EncodedDocument document = encodeDocument(AnyJSON{&value, 0});
    const std::string text = value.dump(2);
    ASSERT_GT(text.size(), std::size_t{300000});
    expectCompared(document, Bytes(text.begin(), text.end()));
    for (const std::size_t at : {text.size() - 120000, text.size() - 50000, text.size() - 3}) {
        Bytes changed(text.begin(), text.end());
        changed[at] ^= 0x01;
        EXPECT_FALSE(document.writes(changed)) << at;
    }
}

// Members of a value written in the ways encode functions write them.
struct Written {
    enum class Shape { repeatedMember, neverWritten, emptyObject, replacedByText, caughtFailure };
    Shape shape;

    void encode(Encoder &e) const {
        switch (shape) {
        case Shape::repeatedMember:
            e.encode("b", 1);
            e.encode("a", 2);
            e.encode("b", 3);
            return;
        case Shape::neverWritten:
            e.encodeIfPresent("absent", std::optional<int>());
            return;
        case Shape::emptyObject:
            e.beginObject();
            e.encodeIfPresent("absent", std::optional<int>());
            return;
        case Shape::replacedByText:
            e.encode("dropped", 1);
            e.stringValue("text");
            return;
        case Shape::caughtFailure:
            try {
                e.encode("list", std::vector<double>{1, std::nan("")});
            } catch (const EncodingError &) {
            }
            e.encode("after", true);
            return;
        }
    }
    static Written decode(const Decoder &) { return {}; }
};

TEST(EncodedDocument, KeepsTheEncodersRulesForHowValuesAreWritten) {
    const struct {
        Written::Shape shape;
        std::string text;
    } cases[] = {
        {Written::Shape::repeatedMember, "{\n  \"a\": 2,\n  \"b\": 3\n}"},
        {Written::Shape::neverWritten, "null"},
        {Written::Shape::emptyObject, "{}"},
        {Written::Shape::replacedByText, "\"text\""},
        {Written::Shape::caughtFailure, "{\n  \"after\": true\n}"},
    };
    for (const auto &c : cases) {
        const Written value{c.shape};
        EXPECT_EQ(encodeDocument(value).text(), c.text);
        EXPECT_EQ(writeDocument(encodeValue(value)), c.text);
    }
}

TEST(EncodedDocument, RefusesMemberNamesThatAreNotUtf8) {
    const std::map<std::string, int> names{{"fine", 1}, {"bad\xff", 2}};
    try {
        (void)encodeDocument(names);
        FAIL() << "wrote a name that is not UTF-8";
    } catch (const EncodingError &error) {
        EXPECT_EQ(renderCodingPath(error.codingPath()), "");
    }
}

// A value as the writer wrote it two spaces in: member "a" of a document, and the element of
// its member "b".
struct AsWritten {
    std::string_view text;
};
struct TwiceAsWritten {
    std::string_view text;
};

} // namespace MOORLANE_UNITY_ID
} // namespace

template <> struct Coder<MOORLANE_UNITY_ID::AsWritten> {
    static void encode(Encoder &encoder, const MOORLANE_UNITY_ID::AsWritten &value) {
        encoder.writtenValue(value.text, 2);
    }
};

template <> struct Coder<MOORLANE_UNITY_ID::TwiceAsWritten> {
    static void encode(Encoder &encoder, const MOORLANE_UNITY_ID::TwiceAsWritten &value) {
        encoder.encode("a", MOORLANE_UNITY_ID::AsWritten{value.text});
        encoder.encode("b", std::vector<MOORLANE_UNITY_ID::AsWritten>{{value.text}});
    }
};

namespace {
namespace MOORLANE_UNITY_ID {

// A value taken as written is the writer's own text where it was written (as "a"), and deeper
// (in "b") with its lines moved along: counted, compared and read back as the library writes it.
TEST(EncodedDocument, TakesAValueAsWrittenAtItsOwnDepthAndDeeper) {
    RandomJSON random(0x5911ce);
    std::vector<json> values{json::array(), json::object(), "line\nbreak", 7};
    for (int n = 0; n < 150; ++n) {
        values.push_back(random.value(4));
    }
    for (const json &value : values) {
        SCOPED_TRACE(value.dump());
        const std::string alone = json{{"a", value}}.dump(2);
        // "{\n  \"a\": " before the value, "\n}" after it.
        const std::string_view text = std::string_view(alone).substr(9, alone.size() - 11);
        const json whole = {{"a", value}, {"b", json::array({value})}};
        const std::string expected = whole.dump(2);
        const EncodedDocument document = encodeDocument(TwiceAsWritten{text});
        ASSERT_EQ(document.text(), expected);
        const auto lineBreaks = static_cast<std::size_t>(std::ranges::count(expected, '\n'));
        EXPECT_EQ(document.textSize(4), expected.size() + 4 * lineBreaks);
        EXPECT_EQ(document.json(), whole);
        expectCompared(encodeDocument(TwiceAsWritten{text}),
                       Bytes(expected.begin(), expected.end()));
    }
}

// A map of texts that outlives the document, given as one (Encoder::textMapValue): a std::map
// or a TextMap.
template <class Map> struct TextsOf { const Map *map; };
// The same map as a member beside others and as an element deeper in.
template <class Map> struct TextMapsAround { const Map *map; };

} // namespace MOORLANE_UNITY_ID
} // namespace

template <class Map> struct Coder<MOORLANE_UNITY_ID::TextsOf<Map>> {
    static void encode(Encoder &encoder, const MOORLANE_UNITY_ID::TextsOf<Map> &value) {
        encoder.textMapValue(*value.map);
    }
};

template <class Map> struct Coder<MOORLANE_UNITY_ID::TextMapsAround<Map>> {
    static void encode(Encoder &encoder, const MOORLANE_UNITY_ID::TextMapsAround<Map> &value) {
        using Texts = MOORLANE_UNITY_ID::TextsOf<Map>;
        static const Map none;
        encoder.encode("m", Texts{value.map});
        encoder.encode("z", 1);
        encoder.encode("a", std::vector<Texts>{{&none}, {value.map}});
    }
};

namespace {
namespace MOORLANE_UNITY_ID {

template <class T> EncodedDocument borrowingMaps(const T &value) {
    Encoder encoder;
    encoder.borrowTextMaps();
    encoder.encodeValue(value);
    return encoder.takeDocument();
}

// A map of texts written from the map itself (borrowed, or a TextMap's shared lists) is the
// document its texts copied in would be: the same bytes, size, line breaks, comparisons and
// JSON, at the root and deeper, for names and texts that escape, controls and text beyond ASCII
// among them.
TEST(EncodedDocument, WritesABorrowedMapOfTextsAsACopiedOne) {
    RandomJSON random(0x7e87a9);
    std::vector<std::map<std::string, std::string>> maps{
        {},
        {{"", ""}},
        {{allControlCharacters(), allControlCharacters()},
         {"\"", "quote \" solidus / reverse \\ del \x7f"},
         {"\u00e9", "\u00e9 \u4e2d \U0001F600 \u2028 \u200d"},
         {"E", "e"},
         {"e", "E"}},
    };
    // A character JSON escapes, or one beyond ASCII, at every place of names and texts around
    // the eight bytes the writer looks at at once; and the same texts plain.
    for (const std::string special : {"\"", "\\", "\x01", "\x1f", "\x7f", "\u00e9"}) {
        std::map<std::string, std::string> map;
        for (std::size_t length = 1; length <= 20; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'v');
                text.replace(at, 1, special);
                map.emplace("plain " + std::to_string(length) + " " + std::to_string(at),
                            std::string(length, 'p'));
                map.emplace(text, text);
            }
        }
        maps.push_back(std::move(map));
    }
    for (int n = 0; n < 60; ++n) {
        std::map<std::string, std::string> map;
        for (int entries = n % 7; entries > 0; --entries) {
            const auto text = [&] {
                const json value = random.value(0);
                return value.is_string() ? value.get<std::string>() : value.dump();
            };
            map.emplace(text(), text());
        }
        maps.push_back(std::move(map));
    }
    for (const auto &map : maps) {
        SCOPED_TRACE(json(map).dump());
        const TextMapsAround<std::map<std::string, std::string>> around{&map};
        const std::string copied = encodeDocument(around).text();
        ASSERT_EQ(copied, json::parse(copied).dump(2));
        const auto lineBreaks = static_cast<std::size_t>(std::ranges::count(copied, '\n'));
        const TextMap flat(map);
        const TextMapsAround<TextMap> flatAround{&flat};
        for (const EncodedDocument &document :
             {borrowingMaps(around), encodeDocument(flatAround), borrowingMaps(flatAround)}) {
            EXPECT_EQ(document.text(), copied);
            EXPECT_EQ(document.textSize(), copied.size());
            EXPECT_EQ(document.textSize(4), copied.size() + 4 * lineBreaks);
            EXPECT_EQ(document.bytes(), Bytes(copied.begin(), copied.end()));
            EXPECT_EQ(document.json(), json::parse(copied));
        }
        expectCompared(borrowingMaps(around), Bytes(copied.begin(), copied.end()));
        expectCompared(encodeDocument(flatAround), Bytes(copied.begin(), copied.end()));
        EXPECT_EQ(borrowingMaps(TextsOf<std::map<std::string, std::string>>{&map}).text(),
                  encodeDocument(map).text());
        EXPECT_EQ(encodeDocument(TextsOf<std::map<std::string, std::string>>{&map}).text(),
                  encodeDocument(map).text());
        EXPECT_EQ(encodeDocument(flat).text(), encodeDocument(map).text());
    }
}

// A borrowed map refuses what encoding its members refuses, at the same place: a text that is
// not UTF-8 at its member, a name at the map, the first fault in the map's order.
TEST(EncodedDocument, RefusesABorrowedMapOfTextsAsACopiedOne) {
    const std::map<std::string, std::string> cases[] = {
        {{"a", "fine"}, {"b", "bad\xff"}},
        {{"a", "fine"}, {"bad\xc3", "fine"}},
        {{"a\xff", "fine"}, {"b", "bad\xff"}},
        {{"a", "bad\xff"}, {"b\xff", "fine"}},
    };
    const auto refusal = [](bool borrowing, const auto &value) {
        try {
            (void)(borrowing ? borrowingMaps(value) : encodeDocument(value));
        } catch (const EncodingError &error) {
            return renderCodingPath(error.codingPath()) + ": " + error.what();
        }
        return std::string("written");
    };
    for (const auto &map : cases) {
        const TextMapsAround<std::map<std::string, std::string>> around{&map};
        const std::string copied = refusal(false, around);
        EXPECT_NE(copied, "written");
        EXPECT_EQ(refusal(true, around), copied);
        const TextMap flat(map);
        EXPECT_EQ(refusal(false, TextMapsAround<TextMap>{&flat}), copied);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
