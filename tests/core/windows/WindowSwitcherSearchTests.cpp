/*
 * Checks how the switcher's search cuts a query to 200 bytes and how it decides whether a window
 * matches. The limit is tried on fixed cases and on random text. Matching is tried on pairs of
 * application name and title. The last expectation ties the two together: text beyond the limit
 * has no influence on a match.
 */
#include "core/windows/WindowSwitcherSearch.h"

#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string repeated(std::string_view unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

TEST(WindowSwitcherSearch, LimitsTheQueryToWholeScalarsWithin200Bytes) {
    struct Case {
        const char *name;
        std::string query;
        std::string limited;
    };
    // The sizes straddle the limit: 67 three-byte letters are 201 bytes, so 66 remain (198 bytes),
    // and 51 four-byte scalars are 204 bytes, so 50 remain (exactly 200). In the combining mark
    // case the plain e is byte 200 and the accent after it is dropped: the cut respects scalars,
    // not what a reader sees as one character.
    const Case cases[] = {
        {"short", "mail", "mail"},
        {"300 ASCII letters", repeated("a", 300), repeated("a", 200)},
        {"150 two-byte letters", repeated("\u00E9", 150), repeated("\u00E9", 100)},
        {"67 three-byte letters", repeated("\u20AC", 67), repeated("\u20AC", 66)},
        {"a combining mark may be cut off its letter", repeated("a", 199) + "e\u0301",
         repeated("a", 199) + "e"},
        {"four-byte scalars", repeated("\U0001F600", 51), repeated("\U0001F600", 50)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WindowSwitcherSearch::limited(c.query), c.limited) << c.name;
    }
    // Random mixes of one- to four-byte scalars: never more than 200 bytes, never a split
    // scalar, and always the longest such prefix.
    std::mt19937 random(200);
    const std::string_view units[] = {"a", "\u00E9", "\u20AC", "\U0001F600", "\u0301", " "};
    std::uniform_int_distribution<int> pick(0, 5);
    for (int run = 0; run < 300; ++run) {
        std::string query;
        // Stops at 260 to 263 bytes, so each query is over the limit and a scalar is left after
        // the kept prefix for the check below to decode.
        while (query.size() < 260) {
            query += units[pick(random)];
        }
        const std::string kept = WindowSwitcherSearch::limited(query);
        ASSERT_LE(kept.size(), 200u);
        ASSERT_TRUE(unicode::isValidUtf8(kept));
        ASSERT_TRUE(query.starts_with(kept));
        // decodeScalar moves next past the first scalar that was dropped. If 199 bytes were kept
        // and a two-byte letter follows, next becomes 201, which proves that the letter could not
        // have been kept.
        std::size_t next = kept.size();
        char32_t scalar = 0;
        unicode::decodeScalar(query, next, scalar);
        ASSERT_GT(next, 200u) << "the next whole scalar would have fitted";
    }
}

TEST(WindowSwitcherSearch, MatchesEveryWordInEitherFieldIgnoringCaseAndDiacritics) {
    struct Case {
        const char *appName;
        const char *title;
        const char *query;
        bool matches;
    };
    // A query without words matches any window, since no word can fail. Words may come in any
    // order and may be found in different fields, but each must lie within one field: "ilbo" would
    // be found only if "Mail" and "box" were joined.
    const Case cases[] = {
        {"Mail", "Inbox", "", true},
        {"Mail", "Inbox", " \t\n\u2028\u3000", true},
        {"Mail", "Inbox", "mail inbox", true},
        {"Mail", "Inbox", "  INBOX\n\tmail  ", true},
        {"Notes", "mail from the inbox", "mail inbox", true},
        {"Mail", "Drafts", "mail inbox", false},
        {"Editor", "r\u00E9sum\u00E9.txt", "resume", true},
        {"Editor", "resume.txt", "R\u00C9SUM\u00C9", true},
        {"Editor", "re\u0301sume\u0301", "r\u00E9sum\u00E9", true}, // canonically equal
        {"Stra\u00DFenkarte", "", "strasse", true},                 // full case folding
        {"Mail", "box", "ilbo", false},                             // not across the fields
        {"Mail", "Inbox", "mail outbox", false},
        // Compatibility forms stay apart from their plain letters.
        {"\uFF2D\uFF41\uFF49\uFF4C", "", "mail", false}, // full width
        {"Mail", "", "\uFF2D\uFF41\uFF49\uFF4C", false},
        {"Chapter \u2460", "", "chapter 1", false},  // circled digit
        {"\u0132sselmeer", "", "ijsselmeer", false}, // the letter IJ is one letter
        {"\uFF2D\uFF41\uFF49\uFF4C", "", "\uFF4D\uFF41\uFF49\uFF4C", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WindowSwitcherSearch::matches(c.appName, c.title, c.query), c.matches)
            << c.appName << " / " << c.title << " / " << c.query;
    }
    // A word beyond the query's limit plays no part.
    EXPECT_TRUE(WindowSwitcherSearch::matches("Mail", "", repeated(" ", 200) + "nowhere"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
