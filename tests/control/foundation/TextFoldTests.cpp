/*
 * Feeds literal strings to the static functions of TextFold and compares the exact results, with
 * larger input sets kept in tables. The tests share no state. Two units recur: single code points,
 * which are removed or spelled out, and user-visible characters of one or more code points, which
 * clipping, edit distance and nearest matching count.
 */
#include "control/foundation/TextFold.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

TEST(TextFold, CleanRemovesOnlyTheSixInvisibleCharacters) {
    EXPECT_EQ(TextFold::clean("Wo\u200Brk"), "Work");
    EXPECT_EQ(TextFold::clean("\u00AD\u200B\u200C\u200D\u2060\uFEFFa\uFEFF"), "a");
    // Tabs, outer spaces and other invisible characters such as U+200E and U+2061 stay, and a
    // decomposed accent is not composed.
    for (std::string text : {"Tab\tname", "caf\u00e9", "e\u0301", "\u200E\u2061\u00A0 x "}) {
        EXPECT_EQ(TextFold::clean(text), text);
    }
    EXPECT_EQ(TextFold::clean("\U0001F469\u200D\U0001F4BB"), "\U0001F469\U0001F4BB");
    // The expected literal is split because \xFF would otherwise take the b of "bytes" as a
    // further hex digit.
    EXPECT_EQ(TextFold::clean("bad\xFF\u200B"
                              "bytes"),
              "bad\xFF"
              "bytes");
}

TEST(TextFold, VisibleSpellsOutUnwantedCharacters) {
    struct Case {
        std::string text;
        std::string_view expected;
    } cases[] = {
        {"plain ASCII ~", "plain ASCII ~"},
        {"Caf\u00e9 \u65e5\u672c", "Caf\u00e9 \u65e5\u672c"},
        {"a\u200Bb", R"(a\u200bb)"},
        {"tab\tline\n", R"(tab\u0009line\u000a)"},
        {"\x7f\u0085\u2028", R"(\u007f\u0085\u2028)"},
        {"flag\U000E0001x", R"(flag\u{e0001}x)"},
        {"\u00e9\x01", "\u00e9\\u0001"},
        {"bad\xFF", "bad\uFFFD"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextFold::visible(c.text), c.expected);
    }
}

TEST(TextFold, ShownClipsInCharactersNotBytes) {
    const std::string eighty(80, 'x');
    EXPECT_EQ(TextFold::shown(eighty, 80), eighty);
    // The limit covers the kept text only: 80 characters stay, then come the ellipsis and the full
    // count, 81.
    EXPECT_EQ(TextFold::shown(eighty + "y", 80), eighty + "\u2026 (81 characters)");
    // Decomposed accents and flags count once and are never split.
    const std::string accents = repeated("e\u0301", 41);
    EXPECT_EQ(TextFold::shown(accents, 41), accents);
    EXPECT_EQ(TextFold::shown(accents, 40), repeated("e\u0301", 40) + "\u2026 (41 characters)");
    const std::string flags = repeated("\U0001F1EB\U0001F1F7", 3);
    EXPECT_EQ(TextFold::shown(flags, 2),
              repeated("\U0001F1EB\U0001F1F7", 2) + "\u2026 (3 characters)");
    EXPECT_EQ(TextFold::shown("", 0), "");
    EXPECT_EQ(TextFold::shown("ab", 0), "\u2026 (2 characters)");
}

// Case counts as a difference, and a changed flag is one edit though both its code points differ.
TEST(TextFold, EditDistanceCountsCharacters) {
    struct Case {
        std::string_view a;
        std::string_view b;
        std::size_t expected;
    } cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "", 3},
        {"kitten", "sitting", 3},
        {"sitting", "kitten", 3},
        {"flaw", "lawn", 2},
        {"Add", "add", 1},
        {"abc", "abc", 0},
        {"e\u0301", "e", 1},
        {"caf\u00e9", "cafe\u0301", 1}, // compared exactly, not canonically
        {"\U0001F1EB\U0001F1F7x", "\U0001F1E9\U0001F1EAx", 1},
        {"\u00e9t\u00e9", "ete", 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextFold::editDistance(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

TEST(TextFold, NearestOffersOneCloseCandidate) {
    EXPECT_EQ(TextFold::nearest("ADD_DOK", {"add_dock", "list_docks"}), "add_dock");
    const std::string long41(41, 'a');
    EXPECT_EQ(TextFold::nearest(long41, {std::string_view(long41)}), std::nullopt);
    // Forty characters, 80 bytes, are still compared, while the 41 above are refused even against
    // themselves.
    EXPECT_EQ(TextFold::nearest(repeated("\u00e9", 40), {repeated("\u00e9", 39)}),
              repeated("\u00e9", 39));
    EXPECT_EQ(TextFold::nearest("ab", {"cd"}), std::nullopt);
    // One edit each here and in the next check, but there replacing the only character leaves
    // nothing in common.
    EXPECT_EQ(TextFold::nearest("x", {"xy"}), "xy");
    EXPECT_EQ(TextFold::nearest("x", {"y"}), std::nullopt);
    EXPECT_EQ(TextFold::nearest("", {"", "a"}), std::nullopt);
    // Both are one edit away, and the later one wins with the query's own length; list order
    // settles the full tie of the next check.
    EXPECT_EQ(TextFold::nearest("abc", {"abcd", "abd"}), "abd");
    EXPECT_EQ(TextFold::nearest("abc", {"abx", "aby"}), "abx");
    EXPECT_EQ(TextFold::nearest("abcdef", {"abcdxy", "abcdex"}), "abcdex");
    EXPECT_EQ(TextFold::nearest("Icon_Size", {"iconSize", "Icon-Size"}), "Icon-Size");
    // U+0130 lower-cases with its dot kept, so it matches a dotted i, not a plain one.
    EXPECT_EQ(TextFold::nearest("\u0130CON", {"i\u0307con"}), "i\u0307con");
    const std::vector<std::string> owned{"left", "right"};
    EXPECT_EQ(TextFold::nearest("rigth", owned), "right");
}

TEST(TextFold, AlternativesJoinsNamesInWords) {
    EXPECT_EQ(TextFold::alternatives({}, 3), "");
    EXPECT_EQ(TextFold::alternatives({"a"}, 3), "a");
    EXPECT_EQ(TextFold::alternatives({"a", "b"}, 3), "a or b");
    // At a limit of 3 the fourth name is dropped without a sign, and "or" goes before the last one
    // kept.
    EXPECT_EQ(TextFold::alternatives({"a", "b", "c", "d"}, 3), "a, b or c");
    EXPECT_EQ(TextFold::alternatives({"a", "b", "c", "d"}, 4), "a, b, c or d");
    EXPECT_EQ(TextFold::alternatives({"a", "b"}, 0), "");
    const std::vector<std::string> owned{"\"x\"", "y"};
    EXPECT_EQ(TextFold::alternatives(owned, 5), "\"x\" or y");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
