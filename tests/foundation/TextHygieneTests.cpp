/*
 * Checks the cleaning of text for names and display: unwanted characters are dropped, invalid
 * UTF-8 is repaired, and the result is cut to a byte budget without splitting a character. clean
 * only removes and repairs, limited also cuts to 200 bytes, and display does the same but keeps
 * the joiners that clean takes out. Fixed tables cover the known cases, and random bytes then
 * check that the functions agree with each other.
 */
#include "foundation/TextHygiene.h"

#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <random>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace std::string_literals;

// Three emoji of four bytes and two joiners of three make 18 bytes.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
const std::string familyWithoutJoiners = "\U0001F468\U0001F469\U0001F467";

TEST(TextHygiene, UnwantedScalars) {
    struct Case {
        char32_t scalar;
        bool unwanted;
    };
    // Pairs such as 0x1F and 0x20 or 0x9F and 0xA0 pin the edges of the ranges. Unassigned and
    // private-use characters stay, as do combining marks; line separators and tag characters go.
    const Case cases[] = {
        {0x00, true},     {0x09, true},    {0x0A, true},    {0x0D, true},      {0x1F, true},
        {0x20, false},    {0x7E, false},   {0x7F, true},    {0x85, true},      {0x9F, true},
        {0xA0, false},    {0xAC, false},   {0xAD, true},    {0xE9, false},     {0x0301, false},
        {0x061C, true},   {0x180E, true},  {0x200B, true},  {0x200C, true},    {0x200D, true},
        {0x200E, true},   {0x200F, true},  {0x202A, true},  {0x202E, true},    {0x2028, true},
        {0x2029, true},   {0x2060, true},  {0x2064, true},  {0x2066, true},    {0x2069, true},
        {0x3000, false},  {0xE000, false}, {0xFEFF, true},  {0xFFFD, false},   {0x0378, false},
        {0x1F600, false}, {0xE0001, true}, {0xE0041, true}, {0x10FFFD, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TextHygiene::isUnwanted(c.scalar), c.unwanted)
            << std::hex << static_cast<std::uint32_t>(c.scalar);
    }
}

TEST(TextHygiene, CleanAndDisplay) {
    struct Case {
        std::string input, cleaned, displayed;
    };
    // The columns differ only where a joiner or non-joiner occurs. Each byte of the overlong pair
    // is replaced on its own, while a cut-off four-byte character becomes a single U+FFFD. Some
    // literals are split because a hex escape would take the following b as another digit.
    const Case cases[] = {
        {"", "", ""},
        {"Plain name 1.0 (beta)", "Plain name 1.0 (beta)", "Plain name 1.0 (beta)"},
        {"two\twords", "twowords", "twowords"}, // nothing is put in their place
        {"two\nwords\r\n", "twowords", "twowords"},
        {"no\u00A0break caf\u00E9 \U0001F600 \uE000", "no\u00A0break caf\u00E9 \U0001F600 \uE000",
         "no\u00A0break caf\u00E9 \U0001F600 \uE000"},
        {"soft\u00ADhyphen", "softhyphen", "softhyphen"},
        {"a\u200Bb\u200Ec\u202Ed\u2066e\uFEFFf\u2028g\u0085h\x7F", "abcdefgh", "abcdefgh"},
        {"a\u200Db\u200Cc", "abc", "a\u200Db\u200Cc"},
        {family, familyWithoutJoiners, family},
        {"flag\U000E0067\U000E0062", "flag", "flag"}, // tag characters
        {"e\u0301", "e\u0301", "e\u0301"},            // never normalised
        {"  spaced  ", "  spaced  ", "  spaced  "},   // never trimmed
        // Invalid UTF-8 becomes U+FFFD; an overlong control is not a control.
        {"a\xFF"
         "b",
         "a\uFFFDb", "a\uFFFDb"},
        {"a\xC0\x8A"
         "b",
         "a\uFFFD\uFFFDb", "a\uFFFD\uFFFDb"},
        {"\xF0\x9F\x98\n", "\uFFFD", "\uFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TextHygiene::clean(c.input), c.cleaned);
        EXPECT_EQ(TextHygiene::display(c.input), c.displayed);
        EXPECT_EQ(TextHygiene::limited(c.input), c.cleaned); // all shorter than the limit
    }
}

TEST(TextHygiene, TextThatNeedsNoChangeKeepsItsBuffer) {
    // The texts are long enough to live on the heap, where a move keeps the address, and short
    // enough not to be clipped. The loop variable is a copy because the list elements are const
    // and could not be moved from.
    for (std::string text : {std::string(100, 'x'), "caf\u00E9 "s + std::string(100, 'y'),
                             family + std::string(100, 'z')}) {
        const char *buffer = text.data();
        const std::string result = TextHygiene::display(std::move(text));
        // For char pointers this macro compares addresses, not text.
        EXPECT_EQ(result.data(), buffer);
    }
    // Cutting must also happen in place. The accented letter takes two bytes, so 250 falls between
    // characters in both texts and the size comes out exact.
    for (std::string text : {std::string(300, 'x'), "\u00E9"s + std::string(300, 'y')}) {
        const char *buffer = text.data();
        const std::string result = TextHygiene::clipped(std::move(text), 250);
        EXPECT_EQ(result.data(), buffer);
        EXPECT_EQ(result.size(), 250u);
    }
    std::string clean = "caf\u00E9 "s + std::string(100, 'y');
    const char *buffer = clean.data();
    EXPECT_EQ(TextHygiene::clean(std::move(clean)).data(), buffer);
}

TEST(TextHygiene, ClippingToAByteBudget) {
    const std::string a199(199, 'a');
    struct Case {
        std::string input;
        std::int64_t budget;
        std::string clipped;
    };
    // A character that does not fit is left out whole, so 199 bytes plus a two-byte letter stay at
    // 199 under a budget of 200. A combining mark or half a flag is a character of its own here.
    // Negative budgets behave like 0. In the last entries the bad byte grows to three, giving five
    // bytes in all, so a budget of 3 leaves only "ab".
    const Case cases[] = {
        {a199 + "\u00E9", 200, a199},
        {a199 + "\u00E9", 201, a199 + "\u00E9"},
        {"e\u0301", 1, "e"},
        {"e\u0301", 2, "e"},
        {"e\u0301", 3, "e\u0301"},
        {"\U0001F1EB\U0001F1F7", 4, "\U0001F1EB"}, // may split a flag
        {"\U0001F1EB\U0001F1F7", 7, "\U0001F1EB"},
        {"abc", 3, "abc"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"abc", INT64_MIN, ""},
        {"abc", INT64_MAX, "abc"},
        {"", 0, ""},
        {"", -5, ""},
        {"", 10, ""},
        // A later, shorter scalar is not tried after one that does not fit.
        {"a\U0001F600b", 4, "a"},
        // The budget applies to the repaired text.
        {"ab\xFF", 10, "ab\uFFFD"},
        {"ab\xFF", 3, "ab"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TextHygiene::clipped(c.input, c.budget), c.clipped)
            << c.input << " to " << c.budget;
    }
}

TEST(TextHygiene, LimitedCleansBeforeClipping) {
    const std::string name = std::string(100, 'a') + "\u200B" + std::string(200, 'b');
    ASSERT_EQ(name.size(), 303u);
    // Cleaning first drops the three-byte space and leaves 300 bytes to cut. Cutting first would
    // have spent three bytes on it and kept only 97 of the b.
    EXPECT_EQ(TextHygiene::limited(name), std::string(100, 'a') + std::string(100, 'b'));

    // Display keeps the joiners, and they count towards the limit.
    std::string emoji;
    while (emoji.size() + family.size() <= 210) {
        emoji += family;
    }
    const std::string shown = TextHygiene::display(emoji);
    EXPECT_LE(shown.size(), 200u);
    EXPECT_EQ(shown, std::string(unicode::clippedToBytes(emoji, 200)));
    EXPECT_EQ(TextHygiene::display(std::string(300, 'x')), std::string(200, 'x'));
    EXPECT_EQ(TextHygiene::limited(std::string(201, 'x')), std::string(200, 'x'));
}

// Every byte value at every place of texts around the eight-byte words the check reads at once,
// against the rule byte by byte: printable means 0x20 to 0x7E.
TEST(TextHygiene, PrintableAsciiAtEveryPlace) {
    // Up to 19 bytes covers text shorter than a word, one or two whole words, and words with a
    // remainder of up to three.
    for (std::size_t length = 1; length <= 19; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(length, 'm');
                text[at] = static_cast<char>(byte);
                // Fatal, so a broken check stops at the first wrong byte instead of reporting
                // thousands.
                ASSERT_EQ(TextHygiene::isPrintableAscii(text), byte >= 0x20 && byte <= 0x7E)
                    << "byte " << byte << " at " << at << " of " << length;
            }
        }
    }
    EXPECT_TRUE(TextHygiene::isPrintableAscii(""));
    // Neighbours that would borrow or carry into each other, all printable.
    EXPECT_TRUE(TextHygiene::isPrintableAscii(" ~ ~ ~ ~ ~ ~ ~ ~ ~"));
    EXPECT_TRUE(TextHygiene::isPrintableAscii("~~~~~~~~        ~~"));
    // The bad byte is one below the lowest printable value and sits last in the first word,
    // between the highest printable ones.
    EXPECT_FALSE(TextHygiene::isPrintableAscii("~~~~~~~\x1F~~~~~~~"s));
}

TEST(TextHygiene, ArbitraryBytesGiveValidCleanText) {
    // The seed is fixed, but the distributions below are left to the library by the standard, so
    // the texts can differ between platforms.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> length(0, 260);
    // Bytes weighted towards the interesting ranges: controls, ASCII, lead
    // and continuation bytes.
    const unsigned char palette[] = {0x00, 0x09, 0x0A, 0x1F, 0x20, 'a',  0x7E, 0x7F, 0x80,
                                     0x85, 0x8B, 0xA0, 0xAD, 0xBF, 0xC0, 0xC2, 0xCC, 0xE0,
                                     0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    // Both ends of the range are included, hence the - 1.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(palette) - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        for (int n = length(random); n > 0; --n) {
            bytes.push_back(static_cast<char>(palette[pick(random)]));
        }
        const std::string cleaned = TextHygiene::clean(bytes);
        const std::string limited = TextHygiene::limited(bytes);
        const std::string shown = TextHygiene::display(bytes);
        for (const std::string *text : {&cleaned, &limited, &shown}) {
            // The message shows a repaired form, since the raw bytes may not be printable text.
            ASSERT_TRUE(unicode::isValidUtf8(*text)) << unicode::repairUtf8(bytes);
        }
        ASSERT_LE(limited.size(), 200u);
        ASSERT_LE(shown.size(), 200u);
        // Ties the functions together: limited has to equal clean followed by a cut at 200.
        ASSERT_EQ(limited, TextHygiene::clipped(cleaned, 200));
        std::size_t pos = 0;
        char32_t scalar = 0;
        // decodeScalar moves `pos` forward and its result ends the loop, so each character of the
        // cleaned text is checked.
        while (unicode::decodeScalar(cleaned, pos, scalar)) {
            ASSERT_FALSE(TextHygiene::isUnwanted(scalar));
        }
        // Cleaning is idempotent.
        ASSERT_EQ(TextHygiene::clean(cleaned), cleaned);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
