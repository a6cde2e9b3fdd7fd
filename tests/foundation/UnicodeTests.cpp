/*
 * Checks UTF-8 text handling against tables of written-out results, from validation and
 * normalisation through folding and splitting to natural ordering. Texts are spelled as escapes
 * and hex() names the row in a failure, since different byte strings can look alike in print. One
 * reading of faulty bytes, where each maximal broken piece stands for U+FFFD, is settled first and
 * returns in the tables for normalising, case mapping and graphemes. The ordering tests at the end
 * share sign() and expectTotalOrder(), which compare a sorted sequence pair by pair.
 */
#include "foundation/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace moorlane::unicode {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace std::string_view_literals;

std::string hex(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

TEST(Unicode, ValidityAndRepairOfInvalidSequences) {
    struct Case {
        std::string_view input;
        std::string_view repaired; // equal to input when valid
    };
    // A broken piece ends where the next byte can no longer continue it. F0 9F 98 is a good start
    // of a four-byte sequence and gives one replacement, after which C3 A9 is read afresh. In ED
    // A0 80 the second byte may not follow ED, so each of the three bytes is replaced on its own.
    const Case cases[] = {
        {""sv, ""sv},
        {"plain ascii"sv, "plain ascii"sv},
        {"a\0b"sv, "a\0b"sv},
        {"\xC3\xA9"sv, "\xC3\xA9"sv},
        {"\xED\x9F\xBF"sv, "\xED\x9F\xBF"sv},         // U+D7FF, just below the surrogates
        {"\xEE\x80\x80"sv, "\xEE\x80\x80"sv},         // U+E000, just above them
        {"\xEF\xBF\xBF"sv, "\xEF\xBF\xBF"sv},         // U+FFFF
        {"\xF4\x8F\xBF\xBF"sv, "\xF4\x8F\xBF\xBF"sv}, // U+10FFFF
        // Overlong forms.
        {"\xC0\x80"sv, "\uFFFD\uFFFD"sv},
        {"\xC1\xBF"sv, "\uFFFD\uFFFD"sv},
        {"\xE0\x80\x80"sv, "\uFFFD\uFFFD\uFFFD"sv},
        {"\xE0\x9F\xBF"sv, "\uFFFD\uFFFD\uFFFD"sv},
        {"\xF0\x8F\xBF\xBF"sv, "\uFFFD\uFFFD\uFFFD\uFFFD"sv},
        // Encoded surrogates.
        {"\xED\xA0\x80"sv, "\uFFFD\uFFFD\uFFFD"sv},
        {"x\xED\xBF\xBFy"sv, "x\uFFFD\uFFFD\uFFFDy"sv},
        // Beyond U+10FFFF and bytes that never appear.
        {"\xF4\x90\x80\x80"sv, "\uFFFD\uFFFD\uFFFD\uFFFD"sv},
        {"\xF5\x80\x80\x80"sv, "\uFFFD\uFFFD\uFFFD\uFFFD"sv},
        {"\xFE\xFF"sv, "\uFFFD\uFFFD"sv},
        // Truncated sequences: each maximal subpart is one replacement.
        {"\xE2\x82"sv, "\uFFFD"sv},
        {"a\xE2\x82z"sv, "a\uFFFDz"sv},
        {"\xF0\x9F\x98"sv, "\uFFFD"sv},
        {"\xF0\x9F\x98\xC3\xA9"sv, "\uFFFD\xC3\xA9"sv},
        {"ok\xC3"sv, "ok\uFFFD"sv},
        // Stray continuation bytes.
        {"\x80"sv, "\uFFFD"sv},
        {"a\xBF\x80z"sv, "a\uFFFD\uFFFDz"sv},
        {"\xC3\xA9\xA9"sv, "\xC3\xA9\uFFFD"sv},
        // Long ASCII runs around a fault exercise the word-at-a-time scan.
        {"0123456789abcdef\xFF"
         "0123456789"sv,
         "0123456789abcdef\uFFFD0123456789"sv},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.input));
        // Validity is not a column of its own: a row is valid exactly when its repair changes
        // nothing. A row added with a wrong repaired text can therefore also fail the validity
        // check.
        const bool valid = c.input == c.repaired;
        EXPECT_EQ(isValidUtf8(c.input), valid);
        EXPECT_EQ(repairUtf8(c.input), c.repaired);
        EXPECT_TRUE(isValidUtf8(c.repaired));
        // Scalar-wise readers agree with the repair.
        EXPECT_EQ(scalarCount(c.input), scalarCount(c.repaired));
        // Decoding one scalar at a time and encoding it again must give the repaired text, so
        // decodeScalar has to report U+FFFD for a broken piece and move past exactly that piece.
        // For "a\xE2\x82z" it yields three scalars.
        std::string rebuilt;
        std::size_t pos = 0;
        char32_t scalar = 0;
        while (decodeScalar(c.input, pos, scalar)) {
            appendUtf8(rebuilt, scalar);
        }
        // The loop ends when decodeScalar returns false, which must mean the end of the text and
        // not a fault on the way.
        EXPECT_EQ(pos, c.input.size());
        EXPECT_EQ(rebuilt, c.repaired);
    }
}

TEST(Unicode, EncodesAndDecodesScalarsAtEveryLengthBoundary) {
    const char32_t scalars[] = {0,      0x7F,   0x80,   0x7FF,   0x800,
                                0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    // Paired by index with the scalars above, so both arrays must grow together. Apart from 0 and
    // the edges of the surrogate gap, the scalars are the last of one length and the first of the
    // next, such as 0x7F in one byte and 0x80 in two.
    const std::size_t lengths[] = {1, 1, 2, 2, 3, 3, 3, 3, 4, 4};
    for (std::size_t i = 0; i < std::size(scalars); ++i) {
        std::string encoded;
        appendUtf8(encoded, scalars[i]);
        EXPECT_EQ(encoded.size(), lengths[i]);
        EXPECT_EQ(utf8Length(scalars[i]), lengths[i]);
        std::size_t pos = 0;
        char32_t decoded = 0;
        ASSERT_TRUE(decodeScalar(encoded, pos, decoded));
        EXPECT_EQ(decoded, scalars[i]);
        EXPECT_EQ(pos, encoded.size());
        // At the end of the text the decoder must say so, since callers loop on its result.
        EXPECT_FALSE(decodeScalar(encoded, pos, decoded));
    }
    // The encoder has no precondition on its argument: the surrogates and values past U+10FFFF are
    // written as the replacement character, so its output stays valid UTF-8.
    for (char32_t notScalar : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)}) {
        std::string encoded;
        appendUtf8(encoded, notScalar);
        EXPECT_EQ(encoded, "\uFFFD");
    }
}

TEST(Unicode, NormalisationForms) {
    struct Case {
        std::string_view input, nfc, nfd, nfkd;
    };
    // Composition must follow reordering. The dot below, U+0323, has a lower combining class than
    // the circumflex, U+0302, so it moves next to the "a" whichever came first, and the three
    // scalars then compose to U+1EAD. The ligature U+FB01 changes in the compatibility form alone.
    const Case cases[] = {
        {"", "", "", ""},
        {"plain", "plain", "plain", "plain"},
        {"\u00E9", "\u00E9", "e\u0301", "e\u0301"},
        {"e\u0301", "\u00E9", "e\u0301", "e\u0301"},
        {"\u212B", "\u00C5", "A\u030A", "A\u030A"},                       // ANGSTROM SIGN
        {"a\u0302\u0323", "\u1EAD", "a\u0323\u0302", "a\u0323\u0302"},    // marks reordered
        {"\uFB01le", "\uFB01le", "\uFB01le", "file"},                     // compatibility only
        {"\uAC01", "\uAC01", "\u1100\u1161\u11A8", "\u1100\u1161\u11A8"}, // Hangul
        {"\xFF", "\uFFFD", "\uFFFD", "\uFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.input));
        EXPECT_EQ(nfc(c.input), c.nfc);
        EXPECT_EQ(nfd(c.input), c.nfd);
        EXPECT_EQ(nfkd(c.input), c.nfkd);
    }
}

TEST(Unicode, CanonicalEqualityOrderAndHash) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"\u00E9", "e\u0301", true},
        {"caf\u00E9", "cafe\u0301", true},
        {"\u212B", "\u00C5", true},
        {"a\u0302\u0323", "a\u0323\u0302", true},
        {"\u00E9", "\u00C9", false}, // case-sensitive
        {"\u00E9", "e", false},
        {"\uFB01", "fi", false}, // compatibility is not canonical equivalence
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"", "", true},
        // Where the two first differ in ASCII, a mark that follows may still compose with
        // either, or the part before may not end at a character.
        {"cafe\u0301", "caf\u00E9", true},
        {"ab\u0301", "ac\u0301", false},
        {"\u00E9a", "\u00E9b", false},
        {"\u00E9\u0323", "e\u0323\u0301", true},
        {"e\u0301x", "\u00E9x", true},
        {"\xC3\x61", "\xC3\x62", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.a) + "| " + hex(c.b));
        EXPECT_EQ(textEquals(c.a, c.b), c.equal);
        EXPECT_EQ(textEquals(c.b, c.a), c.equal);
        // Equality, hash and order must agree, or a text could be lost in a hashed or sorted
        // container: equal texts share a hash and neither is less. For unequal ones exactly one
        // direction must be less. Their hashes are not compared, because a collision is allowed.
        if (c.equal) {
            EXPECT_EQ(textHash(c.a), textHash(c.b));
            EXPECT_FALSE(textLess(c.a, c.b));
            EXPECT_FALSE(textLess(c.b, c.a));
        } else {
            EXPECT_NE(textLess(c.a, c.b), textLess(c.b, c.a));
        }
    }
    // Scalar order, which UTF-16 order would break for U+FFFD against an emoji.
    EXPECT_TRUE(textLess("\uFFFD", "\U0001F600"));
    // Compared as U+00E9, which is after "f", although the byte "e" is before it.
    EXPECT_TRUE(textLess("f", "e\u0301"));
    // The reverse of the line above, so that an order answering true both ways would fail.
    EXPECT_FALSE(textLess("e\u0301", "f"));
    // Case is not folded in this order: "Z" is 0x5A and "a" is 0x61.
    EXPECT_TRUE(textLess("Z", "a"));
}

TEST(Unicode, GeneralCategoriesAndProperties) {
    struct Case {
        char32_t scalar;
        Category category;
        bool whiteSpace, lineBreak;
    };
    // White space and line breaks cannot be derived from the category. Tab, line feed and NUL are
    // all control characters, yet tab is white space without breaking a line, line feed is both
    // and NUL is neither. The surrogate and the value past U+10FFFF show that any char32_t may be
    // asked about.
    const Case cases[] = {
        {U'A', Category::uppercaseLetter, false, false},
        {U'a', Category::lowercaseLetter, false, false},
        {U'\u01C5', Category::titlecaseLetter, false, false},
        {U'\u4E00', Category::otherLetter, false, false},
        {U'5', Category::decimalNumber, false, false},
        {U'\u2167', Category::letterNumber, false, false},
        {U'\u00BD', Category::otherNumber, false, false},
        {U'\u0301', Category::nonspacingMark, false, false},
        {U'\u0903', Category::spacingMark, false, false},
        {U'\u20DD', Category::enclosingMark, false, false},
        {U'\u00AD', Category::format, false, false},
        {U'\u200B', Category::format, false, false}, // zero width, yet not white space
        {U'\u200D', Category::format, false, false},
        {U'\uFEFF', Category::format, false, false},
        {U'\U000E0041', Category::format, false, false},
        {U'\u180E', Category::format, false, false},
        {U' ', Category::spaceSeparator, true, false},
        {U'\u00A0', Category::spaceSeparator, true, false},
        {U'\u3000', Category::spaceSeparator, true, false},
        {U'\t', Category::control, true, false},
        {U'\n', Category::control, true, true},
        {U'\r', Category::control, true, true},
        {U'\u0085', Category::control, true, true},
        {U'\0', Category::control, false, false},
        {U'\u2028', Category::lineSeparator, true, true},
        {U'\u2029', Category::paragraphSeparator, true, true},
        {U'\uE000', Category::privateUse, false, false},
        {U'\u0378', Category::unassigned, false, false},
        {char32_t(0xD800), Category::surrogate, false, false},
        {char32_t(0x110000), Category::unassigned, false, false},
        {U'\U0001F600', Category::otherSymbol, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.scalar));
        EXPECT_EQ(category(c.scalar), c.category);
        EXPECT_EQ(isWhiteSpace(c.scalar), c.whiteSpace);
        EXPECT_EQ(isLineBreak(c.scalar), c.lineBreak);
        EXPECT_EQ(isFormat(c.scalar), c.category == Category::format);
        // The expected values for letters, numbers and marks are ranges of enumerators, so they
        // depend on each group standing together in Category. An enumerator put inside a range
        // would count as a member of that group.
        EXPECT_EQ(isLetter(c.scalar),
                  c.category >= Category::uppercaseLetter && c.category <= Category::otherLetter);
        EXPECT_EQ(isNumber(c.scalar),
                  c.category >= Category::decimalNumber && c.category <= Category::otherNumber);
        EXPECT_EQ(isMark(c.scalar),
                  c.category >= Category::nonspacingMark && c.category <= Category::enclosingMark);
    }
}

TEST(Unicode, Trimming) {
    struct Case {
        std::string_view input, whitespaceAndNewlines, spacesAndTabs;
    };
    const Case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"a b", "a b", "a b"},
        {" \t\n a b \u00A0\u2028", "a b", "\n a b \u00A0\u2028"},
        {"\t a\n \u00A0", "a", "a\n"},
        {"\u3000x\u2003", "x", "x"},
        {"\r\n", "", "\r\n"},
        {"\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B"}, // zero width space is not space
        // A stray byte that would end a no-break space is not one.
        {"x \xA0", "x \xA0", "x \xA0"},
        {"\xC2 x", "\xC2 x", "\xC2 x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.input));
        EXPECT_EQ(trimWhitespaceAndNewlines(c.input), c.whitespaceAndNewlines);
        EXPECT_EQ(trimSpacesAndTabs(c.input), c.spacesAndTabs);
    }
}

TEST(Unicode, CaseMapping) {
    struct Case {
        std::string_view input, lower, upper;
    };
    // Mapping goes scalar by scalar without looking at neighbours, so a sigma at the end of a word
    // becomes U+03C3 and not the final form U+03C2. Lower-casing can still lengthen a text, as
    // U+0130 gives two scalars. Unlike trimming, it replaces broken bytes.
    const Case cases[] = {
        {"", "", ""},
        {"MiXeD 123", "mixed 123", "MIXED 123"},
        {"\u00C0b\u00C7", "\u00E0b\u00E7", "\u00C0B\u00C7"},
        {"\u0130stanbul", "i\u0307stanbul", "\u0130STANBUL"},
        {"stra\u00DFe", "stra\u00DFe", "STRA\u00DFE"}, // no length-changing mapping
        {"\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C3", "\u03A3\u0391\u03A3"},
        {"\u01C6", "\u01C6", "\u01C4"},
        {"\U00010428", "\U00010428", "\U00010400"}, // outside the BMP
        {"A\xFF", "a\uFFFD", "A\uFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.input));
        EXPECT_EQ(lowercased(c.input), c.lower);
        EXPECT_EQ(uppercased(c.input), c.upper);
    }
}

TEST(Unicode, FullCaseFoldingOfOneScalar) {
    struct Case {
        char32_t scalar;
        std::u32string folded;
    };
    const Case cases[] = {
        {U'A', U"a"},
        {U'/', U"/"},
        {U'\u00DF', U"ss"},
        {U'\u1E9E', U"ss"},
        {U'\u017F', U"s"},       // LONG S
        {U'\u212A', U"k"},       // KELVIN SIGN
        {U'\u0130', U"i\u0307"}, // not the Turkic dotless mapping
        {U'\u03C2', U"\u03C3"},  // final sigma
        {U'\uFB03', U"ffi"},
        {U'\U00010400', U"\U00010428"},
        {char32_t{0x110000}, std::u32string(1, char32_t{0x110000})}, // beyond the code space
    };
    for (const Case &c : cases) {
        // Three is the most that full case folding gives for one scalar, and U+FB03 fills all
        // three places with "ffi". The array is not cleared, so nothing past the returned count
        // may be read.
        char32_t out[3];
        const auto count = caseFolded(c.scalar, out);
        EXPECT_EQ(std::u32string(out, count), c.folded) << static_cast<unsigned>(c.scalar);
    }
}

TEST(Unicode, SearchFolding) {
    struct Case {
        std::string_view input, folded;
    };
    // Folding has to decompose first, then drop the nonspacing marks: U+0130 becomes "i" with a
    // dot above, and the dot goes. Spacing marks are kept, as the Devanagari row shows. Hangul
    // comes back composed, so a folded syllable still equals the one typed.
    const Case cases[] = {
        {"", ""},
        {"Caf\u00E9", "cafe"},
        {"CAFE\u0301", "cafe"},
        {"\uFF23\uFF41\uFF46\u00C9", "cafe"}, // full width
        {"Stra\u00DFe", "strasse"},
        {"\uFB01le", "file"},
        {"\u0130", "i"},
        {"\u212Bngstr\u00F6m", "angstrom"},
        {"\uD55C\uAE00", "\uD55C\uAE00"}, // Hangul decomposes and composes back
        {"\u00C6", "\u00E6"},             // a letter of its own, not a with a mark
        {"\u0915\u093F", "\u0915\u093F"}, // spacing marks stay
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.input));
        EXPECT_EQ(foldForSearch(c.input), c.folded);
    }
    // Canonical folding keeps compatibility forms apart from their plain letters.
    const Case canonical[] = {
        {"", ""},
        {"Caf\u00E9", "cafe"},
        {"CAFE\u0301", "cafe"},
        {"R\u00C9SUM\u00C9", "resume"},
        {"\uFF23\uFF41\uFF46\u00C9", "\uFF43\uFF41\uFF46e"}, // full width stays
        {"\u2460", "\u2460"},                                // circled digit one
        {"\u0132", "\u0133"},                                // the ligature IJ only lower-cases
        {"Stra\u00DFe", "strasse"},
        {"\u212Bngstr\u00F6m", "angstrom"}, // the Angstrom sign is canonically A with a ring
        {"\uD55C\uAE00", "\uD55C\uAE00"},
    };
    for (const Case &c : canonical) {
        SCOPED_TRACE(hex(c.input));
        EXPECT_EQ(foldForCanonicalSearch(c.input), c.folded);
    }
}

// ASCII text is split without the general rules: every pair of ASCII characters splits as it
// does before a letter that takes the general rules (é breaks from any ASCII character).
TEST(Unicode, AsciiGraphemesSplitAsTheGeneralRulesDo) {
    // Goes through 128 * 128 = 16384 pairs, among them CR LF, which must stay one cluster where
    // other pairs split in two.
    for (int first = 0; first < 0x80; ++first) {
        for (int second = 0; second < 0x80; ++second) {
            // The braces build the string from two characters, so a NUL counts as one of them;
            // built from a C string, the pair would end there.
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            const std::string before = pair + "\u00E9";
            std::vector<std::string_view> general = graphemes(before);
            // Removing the last cluster is right only if it is the added letter alone, hence the
            // check first. The clusters are views into the longer string, which must live until
            // they have been compared.
            ASSERT_EQ(general.back(), "\u00E9");
            general.pop_back();
            ASSERT_EQ(graphemes(pair), general) << first << " " << second;
        }
    }
}

TEST(Unicode, GraphemeClusters) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> clusters;
    };
    // Four emoji held together by three joiners: seven scalars and 25 bytes that count as one
    // cluster.
    const std::string_view family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    // Flags pair up from the left, so three regional indicators make one flag and one left over.
    // Letters between two indicators end the pairing: after "ab" the count starts again, and the
    // next two belong together.
    const Case cases[] = {
        {"", {}},
        {"abc", {"a", "b", "c"}},
        {"e\u0301x", {"e\u0301", "x"}},
        {"a\u0301\u0302b", {"a\u0301\u0302", "b"}},
        {"\r\n\n", {"\r\n", "\n"}},
        {"a\r\r\nb\n\r", {"a", "\r", "\r\n", "b", "\n", "\r"}},
        // Past the eight bytes read at once: ASCII up to the end, or a mark after it.
        {"abcdefghi\r\n", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "\r\n"}},
        {"abcdefghe\u0301", {"a", "b", "c", "d", "e", "f", "g", "h", "e\u0301"}},
        {family, {family}},
        {"x\U0001F469\u200D\U0001F4BB", {"x", "\U0001F469\u200D\U0001F4BB"}},
        {"\U0001F44D\U0001F3FD!", {"\U0001F44D\U0001F3FD", "!"}},
        {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
         {"\U0001F1EB\U0001F1F7", "\U0001F1E9\U0001F1EA"}},
        {"\U0001F1EB\U0001F1F7\U0001F1E9", {"\U0001F1EB\U0001F1F7", "\U0001F1E9"}},
        {"\u1112\u1161\u11AB\uAD6D", {"\u1112\u1161\u11AB", "\uAD6D"}},
        {"a\xFF\u0301", {"a", "\xFF\u0301"}}, // an invalid byte reads as U+FFFD, a base
        // A run of ASCII inside other text: what came before it does not reach past it.
        {"\u00E9\nb\u0301", {"\u00E9", "\n", "b\u0301"}},
        {"\U0001F1EBab\U0001F1F7\U0001F1E9", {"\U0001F1EB", "a", "b", "\U0001F1F7\U0001F1E9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.text));
        EXPECT_EQ(graphemes(c.text), c.clusters);
        EXPECT_EQ(graphemeCount(c.text), c.clusters.size());
        std::size_t prefixLength = 0;
        for (std::size_t n = 0; n <= c.clusters.size() + 1; ++n) {
            EXPECT_EQ(prefixGraphemes(c.text, n), c.text.substr(0, prefixLength)) << n;
            if (n < c.clusters.size()) {
                prefixLength += c.clusters[n].size();
            }
        }
    }
}

TEST(Unicode, ClippingNeverSplitsAScalar) {
    // 1, 2, 3 and 4 byte scalars; the cuts allowed are at these offsets.
    const std::string_view text = "a\u00E9\u20AC\U0001F600";
    const std::size_t boundaries[] = {0, 1, 3, 6, 10};
    for (std::size_t maxBytes = 0; maxBytes <= text.size() + 1; ++maxBytes) {
        std::size_t expected = 0;
        // Finds the last allowed cut that fits: a limit of 5 falls inside the euro sign, which
        // takes up bytes 3 to 5, so the cut goes back to 3.
        for (std::size_t b : boundaries) {
            if (b <= maxBytes) {
                expected = b;
            }
        }
        const std::string_view clipped = clippedToBytes(text, maxBytes);
        EXPECT_EQ(clipped, text.substr(0, expected)) << maxBytes;
        // The result is a view of the text it was given, even when nothing fits, so a caller may
        // rely on its position and must keep the text alive.
        EXPECT_EQ(clipped.data(), text.data());
    }
    for (std::string_view scalar : {"\u00E9"sv, "\u20AC"sv, "\U0001F600"sv}) {
        for (std::size_t maxBytes = 0; maxBytes < scalar.size(); ++maxBytes) {
            EXPECT_EQ(clippedToBytes(scalar, maxBytes), "") << hex(scalar) << maxBytes;
            // The joined string is a temporary and the result points into it. That works because
            // the comparison ends before the string is destroyed; a view kept in a variable would
            // dangle.
            EXPECT_EQ(clippedToBytes(std::string("x") + std::string(scalar), maxBytes + 1), "x");
        }
        EXPECT_EQ(clippedToBytes(scalar, scalar.size()), scalar);
    }
    // Invalid bytes are units of their own: stray continuations may be cut
    // between, a truncated sequence is kept or dropped whole.
    EXPECT_EQ(clippedToBytes("\x80\x80\x80\x80\x80"sv, 2), "\x80\x80"sv);
    // E2 82 takes up bytes 1 and 2. A limit of 2 would part them, so both go, while a limit of 3
    // has room for both and keeps them unrepaired.
    EXPECT_EQ(clippedToBytes("a\xE2\x82z"sv, 2), "a"sv);
    EXPECT_EQ(clippedToBytes("a\xE2\x82z"sv, 3), "a\xE2\x82"sv);
}

TEST(Unicode, Utf16Units) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("a\u00E9\u20AC\U0001F600"), 5u);
    EXPECT_EQ(utf16Length("\xFF"), 1u);
    struct Case {
        char32_t scalar;
        int count;
        char16_t first, second;
    };
    // Above U+FFFF the value less 0x10000 is split into two halves of ten bits. For U+1F600 that
    // is 0xF600: the upper half 0x3D gives D83D and the lower half 0x200 gives DE00.
    const Case cases[] = {
        {U'A', 1, u'A', 0},
        {U'\uFFFF', 1, u'\uFFFF', 0},
        {U'\U00010000', 2, 0xD800, 0xDC00},
        {U'\U0001F600', 2, 0xD83D, 0xDE00},
        {U'\U0010FFFF', 2, 0xDBFF, 0xDFFF},
        {char32_t(0xDC00), 1, u'\uFFFD', 0},
        {char32_t(0x110000), 1, u'\uFFFD', 0},
    };
    for (const Case &c : cases) {
        char16_t units[2] = {0, 0};
        int count = 0;
        utf16Units(c.scalar, units, count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(units[0], c.first);
        // The second unit has a meaning only when the count is two, so nothing is expected of it
        // otherwise.
        if (count == 2) {
            EXPECT_EQ(units[1], c.second);
        }
    }
}

// Reduces a comparison to -1, 0 or 1, so that two results can be checked as opposites whatever
// their size.
int sign(int value) { return (value > 0) - (value < 0); }

// Antisymmetry plus agreement with one sorted sequence shows the relation is
// a strict total order on the set, hence transitive.
void expectTotalOrder(const std::vector<std::string> &sorted) {
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(naturalCompare(sorted[i], sorted[i]), 0);
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            const int forward = sign(naturalCompare(sorted[i], sorted[j]));
            const int backward = sign(naturalCompare(sorted[j], sorted[i]));
            ASSERT_EQ(forward, -backward) << hex(sorted[i]) << "| " << hex(sorted[j]);
            // The random set can hold the same text twice. Those must tie, and any other tie is an
            // error, because differing texts have to be told apart by their bytes in the end.
            if (sorted[i] == sorted[j]) {
                ASSERT_EQ(forward, 0);
            } else {
                ASSERT_LT(forward, 0) << hex(sorted[i]) << "| " << hex(sorted[j]);
            }
        }
    }
}

TEST(Unicode, NaturalOrderOfFileNames) {
    // Letters and numbers are compared folded first, with bytes as the last resort. "A10"
    // therefore follows "a2", since 10 is more than 2, and comes just before "a10", from which it
    // differs in case alone. Equal numbers go by the length of their digits, so "a010" comes after
    // "a10".
    const std::vector<std::string> expected = {
        "",
        " a",
        "-1",
        "1",
        "01", // same value, longer run after
        "001",
        "2",
        "10",
        "A", // equal but for case: bytes decide, so only identical texts tie
        "a",
        "a\u0301",
        "\u00E1",
        "a1",
        "a2",
        "A10",
        "a10",
        "a010",
        "a10b",
        "B",
        "b",
        "file2",
        "\uFF46\uFF49\uFF4C\uFF45\uFF13", // full width "file3"
        "file9",
        "file10",
        "file10.txt",
        "File11",
        "x99999999999999999999999",
        "x100000000000000000000000", // beyond any machine integer
        "Z\u00FCrich",
        "zurich",
        "\u00C6ble",
        "\u00E6ble",
    };
    std::vector<std::string> shuffled = expected;
    // A fixed seed repeats the same shuffles from run to run with a given standard library.
    std::mt19937 random(20240611);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // A stable sort leaves tied texts in their shuffled order, so two different texts that
        // compared equal would tend to show up as a wrong sequence.
        std::stable_sort(shuffled.begin(), shuffled.end(),
                         [](const auto &a, const auto &b) { return naturalCompare(a, b) < 0; });
        EXPECT_EQ(shuffled, expected);
    }
    expectTotalOrder(expected);
}

TEST(Unicode, NaturalOrderIsStrictWeakOnRandomTexts) {
    // Pieces chosen to collide under folding, numbers and leading zeros.
    const std::string_view pieces[] = {"a",      "A",  "\u00E1", "a\u0301", "0", "00",
                                       "1",      "9",  "10",     " ",       "-", "\uFF11",
                                       "\u00DF", "ss", "\xFF",   "\u01C5"};
    std::mt19937 random(7);
    // The upper bound is inclusive, hence the minus one. With zero to four pieces a text may be
    // empty, and different picks may build the same one: "0" twice is also "00".
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 4);
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += pieces[pick(random)];
        }
        texts.push_back(text);
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto &a, const auto &b) { return naturalCompare(a, b) < 0; });
    // The sequence was sorted by the very comparison under test, so this does not show that the
    // order is the desired one. It shows that the comparison agrees with itself over the 79800
    // pairs of 400 texts; if three texts compared in a circle, no sequence could pass.
    expectTotalOrder(texts);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::unicode
