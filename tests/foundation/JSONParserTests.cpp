// The fast JSON reader against nlohmann::json::parse: the same value (number types and the
// bits of every float included) for every text nlohmann takes, and a refusal for every text it
// refuses, on a table of hard cases and on seeded damage to settings documents and small texts;
// the same for the flat tree it also builds.
#include "foundation/Coding.h"
#include "foundation/JSONParser.h"
#include "foundation/JsonTree.h"
#include "tests/foundation/TreeAsJson.h"

#include "tests/core/settings/SettingsTestDocuments.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using nlohmann::json;
using namespace std::string_view_literals;

// Equal as nlohmann's == is not: an integer is not a float of the same value, -0.0 is not 0.0,
// and members compare in order.
bool same(const json &a, const json &b) {
    // Comparing types first is what keeps signed, unsigned and float numbers apart; the cases
    // below can then rely on both sides being of one kind.
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
    case json::value_t::object: {
        if (a.size() != b.size()) {
            return false;
        }
        // Both iterators advance together. The size check above keeps y from running past its end,
        // since the loop only tests x.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x.key() != y.key() || !same(x.value(), y.value())) {
                return false;
            }
        }
        return true;
    }
    case json::value_t::array: {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!same(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    case json::value_t::number_float:
        // Comparing the bits tells 0.0 from -0.0, which == on doubles would call equal, and
        // catches a result that is off by one in the last place.
        return std::bit_cast<std::uint64_t>(a.get<double>()) ==
               std::bit_cast<std::uint64_t>(b.get<double>());
    // Strings, booleans, null and integers: with the types already equal, plain equality is exact.
    default:
        return a == b;
    }
}

// What parseJSON must give: nlohmann's value, except that a NUL byte anywhere or nesting past
// the limit refuses.
std::optional<json> expected(std::string_view text, std::size_t maxDepth) {
    // Both rules are applied to the raw text before the library sees it. Its lexer takes a NUL
    // byte for the end of the input, so without the first check "{}" followed by a NUL and more
    // text would count as valid.
    if (holdsNulByte(text) || nestingDepth(text) > maxDepth) {
        return std::nullopt;
    }
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception &) {
        // Catches the base class because not every refusal is a syntax error: a number such as
        // 1e400 is reported as out of range.
        return std::nullopt;
    }
}

// Empty when a parse watching the root's "presets" agrees with nlohmann: it takes and refuses
// the same, its span holds the text of the member's (last) value, and that text given as known
// is taken unparsed, with an empty list in its place.
std::string watchingDisagreement(std::string_view text, std::size_t maxDepth,
                                 const std::optional<json> &theirs) {
    // No known text is given, so this parse should only record where the member's value lies;
    // tookKnown must stay false.
    const JsonTree::Watched watched{"presets", {}};
    const std::optional<JsonTree> watching = parseTree(text, maxDepth, &watched);
    const std::string shown(text.substr(0, 200));
    if (theirs.has_value() != watching.has_value()) {
        return "watching, another verdict: " + shown;
    }
    if (!watching) {
        return {};
    }
    // Only a member of the root object counts. For {"a": {"presets": [1]}} there must be no span.
    const bool member = theirs->is_object() && theirs->contains("presets");
    if (member != watching->watchedSpan().has_value() || watching->tookKnown()) {
        return "watching, another span: " + shown;
    }
    if (!member) {
        return {};
    }
    const JsonTree::Span span = *watching->watchedSpan();
    // The span is an offset and a length into the parsed text. In {"presets": [], "presets": [1]}
    // the last member wins, so it must begin at 27 with length 3.
    const std::string_view value = text.substr(span.begin, span.length);
    // The value is parsed on its own, which fails if the span is cut short or reaches past the
    // value.
    const std::optional<json> alone = expected(value, maxDepth);
    if (!alone || !same(*alone, (*theirs)["presets"])) {
        return "watching, the span holds " + std::string(value.substr(0, 200)) + ": " + shown;
    }
    // Only lists and objects can be taken as known, so a scalar needs no second parse. Calling
    // front() is valid here because an empty value would have been refused just above.
    if (value.front() != '[' && value.front() != '{') {
        return {};
    }
    const JsonTree::Watched known{"presets", value};
    const std::optional<JsonTree> taken = parseTree(text, maxDepth, &known);
    json replaced = *theirs;
    // An empty list stands in for the known value even when that value is an object. The remaining
    // members must come out as if nothing had been skipped.
    replaced["presets"] = json::array();
    const std::optional<json> converted =
        taken ? asJson(*taken, taken->root()) : std::optional<json>();
    // The order matters: the first test guards the uses of taken after it, and the test of
    // converted guards the final comparison.
    if (!taken || !taken->tookKnown() || taken->watchedSpan() != span || !converted ||
        !same(*converted, replaced)) {
        return "known, not taken as it is: " + shown;
    }
    return {};
}

// Empty when the reader agrees with nlohmann on the text, else what differs.
std::string disagreement(std::string_view text, std::size_t maxDepth = maxDocumentDepth) {
    // Three readers are held against one reference: the value reader, the flat tree, and the tree
    // parse that watches a member. The first difference is returned as text, so callers compare
    // with an empty string and a failure explains itself.
    const std::optional<json> theirs = expected(text, maxDepth);
    const std::optional<json> ours = parseJSON(text, maxDepth);
    // Comparing the verdicts first makes the later dereferences valid: past this point both
    // results exist or neither does.
    if (theirs.has_value() != ours.has_value()) {
        return std::string(ours ? "taken, nlohmann refuses: " : "refused, nlohmann takes: ") +
               std::string(text.substr(0, 200));
    }
    if (theirs && !same(*theirs, *ours)) {
        return "another value: " + std::string(text.substr(0, 200)) + " gives " + ours->dump() +
               ", nlohmann " + theirs->dump();
    }
    const std::optional<JsonTree> tree = parseTree(text, maxDepth);
    if (theirs.has_value() != tree.has_value()) {
        return std::string(tree ? "tree taken, nlohmann refuses: " : "tree refused: ") +
               std::string(text.substr(0, 200));
    }
    if (tree) {
        const std::optional<json> converted = asJson(*tree, tree->root());
        // The conversion can itself give nothing, which the message below reports as members out
        // of order, so it is tested before its value is used.
        if (!converted || !same(*theirs, *converted)) {
            return "another tree: " + std::string(text.substr(0, 200)) + " gives " +
                   (converted ? converted->dump() : "members out of order");
        }
    }
    return watchingDisagreement(text, maxDepth, theirs);
}

TEST(JSONParser, AgreesWithNlohmannOnHardCases) {
    // These literals become views up to their first NUL, so texts holding one have their own loop
    // further down. A literal split in two ends a hex escape before a digit that would otherwise
    // join it. The long integers straddle the type limits: 18446744073709551615 is the largest
    // unsigned value and stays an integer, while one more becomes a float; -9223372036854775808
    // and the number below it do the same for signed values.
    const std::vector<std::string_view> cases = {
        // Top level, white space, byte order mark, trailing text.
        "",
        " ",
        "\t\n\r ",
        "1",
        " 1 ",
        "1 2",
        "{}",
        "[]",
        "{} ",
        "{}x",
        "{}}",
        "[]]",
        "\"a\"",
        "\xEF\xBB\xBF{}",
        "\xEF\xBB\xBF",
        "\xEF\xBB{}",
        " \xEF\xBB\xBF{}",
        "\xEF\xBB\xBF \"a\"",
        "\v1",
        "\f1",
        "1\v",
        "\xC2\xA0"
        "1",
        // Literals.
        "true",
        "false",
        "null",
        "tru",
        "nul",
        "truex",
        "True",
        "NULL",
        "[true,false,null]",
        "nan",
        "NaN",
        "Infinity",
        "-Infinity",
        // Numbers: integer, unsigned and float choice, overflow, grammar.
        "0",
        "-0",
        "0.0",
        "-0.0",
        "-0e0",
        "1e0",
        "1E+2",
        "1e-2",
        "1.5",
        "-1.5e300",
        "01",
        "-01",
        "00",
        "1.",
        ".5",
        "-",
        "+1",
        "1e",
        "1e+",
        "-.5",
        "0x10",
        "1_000",
        "2.",
        "1.e5",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "184467440737095516150",
        "-18446744073709551616",
        "123456789012345678901234567890123456789012345678901234567890",
        "1e308",
        "1.8e308",
        "-1e309",
        "1e400",
        "1e-400",
        "4.9e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "2.2250738585072011e-308",
        "0.1",
        "0.30000000000000004",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "9007199254740993",
        "9007199254740993.0",
        "1e-7",
        "123e-2",
        "0e1000",
        "0e-1000",
        "1"
        "00000000000000000000000000000000000000000000000000000000000000000000000000000e-70",
        "[1,2,3]",
        "[1,]",
        "[,1]",
        "[1 2]",
        "[-]",
        "[1e]",
        "[0,01]",
        // Strings: escapes, surrogates, control bytes, UTF-8.
        R"("\"\\\/\b\f\n\r\t")",
        R"("\u0041\u00e9\u20AC")",
        R"("\u0000")",
        R"("\ud83d\ude00")",
        R"("\uD83D\uDE00")",
        R"("\ud83d")",
        R"("\ude00")",
        R"("\ud83dx")",
        R"("\ud83d\u0041")",
        R"("\ud83d\ud83d")",
        R"("\ud83d\")",
        R"("\u12")",
        R"("\u12g4")",
        R"("\x41")",
        R"("\a")",
        R"("\)",
        R"("\U0041")",
        R"("\'")",
        "\"a\tb\"",
        "\"a\nb\"",
        "\"a\x1f\"",
        "\"a\x7f\"",
        "\"a",
        "\"",
        "'a'",
        "\"\xC3\xA9\"",
        "\"\xC3\"",
        "\"\xC3\x28\"",
        "\"\xC0\x80\"",
        "\"\xC1\xBF\"",
        "\"\xE0\x80\x80\"",
        "\"\xE0\xA0\x80\"",
        "\"\xED\x9F\xBF\"",
        "\"\xED\xA0\x80\"",
        "\"\xEF\xBF\xBF\"",
        "\"\xF0\x8F\xBF\xBF\"",
        "\"\xF0\x90\x80\x80\"",
        "\"\xF4\x8F\xBF\xBF\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xFF\"",
        "\"\x80\"",
        "\"\xE2\x82\"",
        "\"\xE2\x82\xAC\"",
        "\"\xF0\x9F\x98\"",
        "\"0123456789abcdef0123456789\\\"abcdef0123\xC3\xA9xyz\"",
        "\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\"",
        // Objects: members, repeated names (the last wins), unsorted names, punctuation.
        R"({"a":1})",
        R"({"a":1,"a":2})",
        R"({"a":{"x":1},"a":[2]})",
        R"({"b":1,"a":2,"c":3})",
        R"({"a":1,"b":{"a":1,"a":"z"},"a":null})",
        R"({"a" : 1 , "b" : 2})",
        R"({"a":1,})",
        R"({,"a":1})",
        R"({"a" 1})",
        R"({"a":})",
        R"({a:1})",
        R"({"a":1 "b":2})",
        R"({1:2})",
        R"({"":0})",
        R"({"\u0000":1,"":2})",
        R"({"é":1,"e":2})",
        "{\"a\":1",
        "{\"a\"",
        "[{\"a\":[{\"b\":[]}]},{}]",
        // The member a parse may watch: its value of each kind, repeated, deeper, unfinished.
        R"({"presets": [1, {"a": [2]}], "z": 0})",
        R"({"presets":{"a":[]} })",
        R"({ "presets" : "x" })",
        R"({"presets": 12})",
        R"({"presets": [], "presets": [1]})",
        R"({"presets": [1], "presets": 2})",
        R"({"a": {"presets": [1]}, "b": [{"presets": []}]})",
        R"({"presets": [1]]})",
        R"({"presets": [1)",
        R"([{"presets": [1]}])",
    };
    for (const std::string_view text : cases) {
        EXPECT_EQ(disagreement(text), "") << text;
    }
    // A NUL byte is never the end of the text.
    for (const std::string_view text : {"{}\0x"sv, "\0{}"sv, "[\"a\0b\"]"sv, "1\0"sv}) {
        // The sv suffix keeps the whole length across the NUL. The size is printed because it
        // tells the four texts apart: 4, 3, 7 and 2 bytes.
        EXPECT_FALSE(parseJSON(text, maxDocumentDepth)) << text.size();
    }
    // Limits at their edge: a flat object needs exactly one level and a scalar needs none. The
    // number -0 without a fraction stays an integer and does not become the float -0.0.
    EXPECT_EQ(parseJSON(R"({"a":1,"a":2})", 1)->at("a"), 2);
    EXPECT_TRUE(parseJSON("5", 0)->is_number_unsigned());
    EXPECT_TRUE(parseJSON("-0", 0)->is_number_integer());
}

// Known text is taken only where it is the watched member's value whole: anything else there
// is parsed as usual, and so are other members, deeper ones of the name, and scalars.
TEST(JSONParser, TakesAKnownTextOnlyAsTheWatchedMembersWholeValue) {
    // The match is byte for byte, so [1,2] does not stand for [1, 2], and neither a shorter nor a
    // longer list is taken in part.
    struct Case {
        std::string_view text;
        std::string_view known;
        bool taken;
    };
    const Case cases[] = {
        {R"({"presets": [1, 2], "a": 3})", "[1, 2]", true},
        {R"({"presets": [1, 2]})", "[1]", false},
        {R"({"presets": [1]})", "[1, 2]", false},
        {R"({"presets": [1, 2]})", "[1,2]", false},
        {R"({"presets": {"a": 1}})", R"({"a": 1})", true},
        {R"({"presets": 12})", "12", false},
        {R"({"presets": "[1]"})", "[1]", false},
        {R"({"a": {"presets": [1]}})", "[1]", false},
        {R"({"other": [1]})", "[1]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const JsonTree::Watched known{"presets", c.known};
        const std::optional<JsonTree> tree = parseTree(c.text, maxDocumentDepth, &known);
        // Fatal, because the lines below dereference the tree. Even where the known text does not
        // fit, the document itself must still be read.
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->tookKnown(), c.taken);
        json wanted = json::parse(c.text);
        // A taken value leaves an empty list in the tree, also in the row where the known text is
        // an object. Without a match the full value must be there.
        if (c.taken) {
            wanted["presets"] = json::array();
        }
        EXPECT_EQ(asJson(*tree, tree->root()), wanted);
    }
    // What follows the known text is read as ever.
    const JsonTree::Watched known{"presets", "[1]"};
    // Skipping the known [1] must resume right behind it, so the surplus bracket here and the
    // missing brace on the next line are still refused.
    EXPECT_FALSE(parseTree(R"({"presets": [1]]})", maxDocumentDepth, &known));
    EXPECT_FALSE(parseTree(R"({"presets": [1])", maxDocumentDepth, &known));
}

TEST(JSONParser, RefusesNestingPastTheLimitAsTheDocumentReaderDoes) {
    // Repeats the opening text, a single 1 and the closing text. The mixed shape adds two levels a
    // step, so its real nesting is twice the depth passed in.
    const auto nested = [](std::size_t depth, std::string_view open, std::string_view close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            text += open;
        }
        text += "1";
        for (std::size_t i = 0; i < depth; ++i) {
            text += close;
        }
        return text;
    };
    // The values 127, 128 and 129 lie on both sides of the document limit of 128 levels, and 300
    // is far past it.
    for (const std::size_t depth : {1, 2, 127, 128, 129, 300}) {
        for (const auto &[open, close] : {std::pair{"["sv, "]"sv}, std::pair{"{\"a\":"sv, "}"sv},
                                          std::pair{"[{\"a\":"sv, "}]"sv}}) {
            const std::string text = nested(depth, open, close);
            EXPECT_EQ(disagreement(text), "") << depth << " " << open;
            // For the single-bracket shapes the limit equal to the depth must take the text and
            // the next line, one level less, must refuse it. The mixed shape nests twice as deep
            // and is refused by both. Depth starts at 1, so the subtraction cannot wrap.
            EXPECT_EQ(disagreement(text, depth), "") << depth << " " << open;
            EXPECT_EQ(disagreement(text, depth - 1), "") << depth << " " << open;
        }
    }
}

// The document reader still words every refusal as before: a NUL byte, then the nesting, then
// nlohmann's own message.
TEST(JSONParser, DocumentRefusalsKeepTheirWording) {
    // Turns either outcome into a string, so a text that is wrongly taken shows up as a mismatch
    // with its value. The error kind is checked here for every refusal that passes through.
    const auto refusal = [](std::string_view text) {
        try {
            return "taken " + parseDocument(text).dump();
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            return error.description();
        }
    };
    // Builds the expected wording from the message the library gives for the same text, so these
    // rows do not depend on how it phrases its errors.
    const auto nlohmannWords = [](std::string_view text) {
        try {
            const json taken = json::parse(text.begin(), text.end());
            return "taken " + taken.dump();
        } catch (const json::exception &error) {
            return "The given data was not valid JSON: " + std::string(error.what());
        }
    };
    for (const std::string_view text :
         {""sv, "{\"a\":1,}"sv, "[1e400]"sv, "\"\\ud83d\""sv, "\"\xC3\x28\""sv, "01"sv, "{} x"sv}) {
        EXPECT_EQ(refusal(text), nlohmannWords(text)) << text;
    }
    // This text is also shallow and otherwise well formed, so the NUL byte alone decides the
    // message.
    EXPECT_EQ(refusal("[\"a\0b\"]"sv), "The given data was not valid JSON: it holds a NUL byte.");
    // Balanced brackets one level past the limit: apart from its depth, the text is valid.
    EXPECT_EQ(refusal(std::string(129, '[') + std::string(129, ']')),
              "The given data was not valid JSON: nested deeper than 128 levels.");
    // Past the limit the depth is named even where the text breaks off before the deepest level.
    EXPECT_EQ(refusal(std::string(130, '[') + "x"),
              "The given data was not valid JSON: nested deeper than 128 levels.");
}

// Produces test texts from a seeded engine whose sequence the C++ standard fixes, so a build
// reaches the same case numbers with the same texts on each run. Every method draws from the one
// engine; adding, removing or reordering a draw changes all the cases that come after it.
class Damage {
  public:
    explicit Damage(std::uint64_t seed) : random_(seed) {}

    // Gives a number from 0 to n - 1. For n of 0 it returns 0 without drawing, since a modulo by
    // zero is undefined.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }

    // One to four changes to the bytes, each where JSON is easiest to break.
    std::string applied(std::string text) {
        // Whole tokens stand beside halves of tokens: one surrogate escape without its partner, a
        // UTF-8 lead byte without its follower, a number past the integer range. Inserted at a
        // random place they often leave text that is nearly valid.
        static constexpr std::string_view pieces[] = {
            "{",
            "}",
            "[",
            "]",
            ",",
            ":",
            "\"",
            "\\",
            "\\u",
            "\\ud83d",
            "\\ude00",
            "\\n",
            "0",
            "-",
            ".",
            "e",
            "E+",
            "1e400",
            "00",
            "-0",
            "1.5",
            "true",
            "null",
            " ",
            "\t",
            "\n",
            "\x01",
            "\x7f",
            "\xC3",
            "\xA9",
            "\xED\xA0",
            "\xF4\x90",
            "\xEF\xBB\xBF",
            "18446744073709551616",
            "-9223372036854775809",
            "\"a\":1,",
        };
        const std::size_t changes = 1 + below(4);
        // Stops early once the text is empty, because an erase or a cut at 0 can remove everything
        // and there would be no position left to pick.
        for (std::size_t i = 0; i < changes && !text.empty(); ++i) {
            const std::size_t at = below(text.size());
            switch (below(5)) {
            case 0:
                // Removes one to three bytes; near the end erase simply takes what is left.
                text.erase(at, 1 + below(3));
                break;
            case 1:
                // Any of the 256 byte values can land here, a NUL included, so the NUL rule is
                // also tried at random places.
                text[at] = static_cast<char>(random_() & 0xff);
                break;
            case 2: {
                const std::string_view piece = pieces[below(std::size(pieces))];
                text.insert(at, piece);
                break;
            }
            case 3:
                // Cuts the text off before the chosen position, as an unfinished document would
                // be.
                text.resize(at);
                break;
            default: {
                // A span repeated: repeated members, doubled values.
                const std::size_t length = below(std::min<std::size_t>(40, text.size() - at));
                // The span has 0 to 39 bytes. It is copied by substr before the insertion, so the
                // text is not read while it is being moved; a length of 0 leaves it unchanged.
                text.insert(at, text.substr(at, length));
            }
            }
        }
        return text;
    }

    // A small random text of JSON-ish pieces, mostly well formed.
    std::string small(int depth = 0) {
        // Past depth 4 only the six scalar cases remain, which ends the recursion: containers nest
        // at most five levels here, far from the document limit.
        switch (below(depth > 4 ? 6 : 9)) {
        case 0:
            // The shift spreads the magnitudes. Shifted by 0 the number can have 19 digits,
            // shifted by 63 only 0 or -1 is left; without it nearly all integers would be huge.
            return std::to_string(static_cast<std::int64_t>(random_()) >> below(64));
        case 1: {
            // Random bits reach every exponent, the subnormal numbers included. JSON cannot
            // express infinity or NaN, so those become an exponent from 0 to 699, which past 1e308
            // overflows and must be refused by both readers.
            const double value = std::bit_cast<double>(random_());
            return std::isfinite(value) ? json(value).dump() : "1e" + std::to_string(below(700));
        }
        case 2:
            return below(2) ? "true" : "null";
        case 3:
            return R"("plain")";
        case 4:
            // Only escapes: a two-byte character, a tab, a surrogate pair and a quote. The next
            // case holds raw UTF-8 sequences of three and four bytes instead.
            return R"("\u00e9\t\ud834\udd1e\"")";
        case 5:
            return "\"\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80\"";
        case 6:
        case 7: {
            // Two of the nine cases lead here, so objects come up twice as often as lists.
            std::string text = "{";
            const std::size_t members = below(4);
            for (std::size_t i = 0; i < members; ++i) {
                // Names come only from a to d, so up to three members often repeat a name or stand
                // unsorted, which tries the last-wins rule and the member order. The std::string
                // around the quote makes the chain a concatenation; literals and a char alone
                // would be pointer arithmetic.
                text += (i ? "," : "") + std::string("\"") + static_cast<char>('a' + below(4)) +
                        "\":" + small(depth + 1);
            }
            return text + "}";
        }
        default: {
            std::string text = "[";
            const std::size_t elements = below(4);
            for (std::size_t i = 0; i < elements; ++i) {
                text += (i ? ", " : "") + small(depth + 1);
            }
            return text + "]";
        }
        }
    }

  private:
    std::mt19937_64 random_;
};

TEST(JSONParser, AgreesWithNlohmannOnDamagedDocuments) {
    DockSettings settings = testing::everythingSet();
    // One value written by two writers, so the damage below falls on both of their outputs.
    const std::vector<std::string> seeds = {writeDocument(encodeValue(settings)),
                                            writeCompact(encodeValue(settings))};
    for (const std::string &seed : seeds) {
        // The undamaged texts must agree first; otherwise a failure below would say nothing about
        // the damage.
        ASSERT_EQ(disagreement(seed), "");
    }
    Damage damage(20261217);
    // The assertions in both loops are fatal, so the first disagreement ends the test and its case
    // number leads back to the text.
    for (int i = 0; i < 1500; ++i) {
        const std::string text = damage.applied(seeds[damage.below(seeds.size())]);
        ASSERT_EQ(disagreement(text), "") << "case " << i;
    }
    for (int i = 0; i < 6000; ++i) {
        const std::string whole = damage.small();
        // The text is checked before and after the damage. The whole one mainly compares values,
        // the damaged one mainly compares refusals, and a failure on the first line shows that no
        // damage was needed to cause it.
        ASSERT_EQ(disagreement(whole), "") << "case " << i;
        const std::string text = damage.applied(whole);
        ASSERT_EQ(disagreement(text), "") << "case " << i;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
