// Unicode helpers for text held as UTF-8 in std::string: validation and repair,
// scalar decoding, normalisation, canonical equality, general categories,
// trimming, case mapping, search folding, grapheme clusters, byte clipping,
// UTF-16 lengths and a natural order for file names.
//
//     unicode::textEquals("\u00e9", "e\u0301")          // true: canonically equivalent
//     unicode::clippedToBytes("a\u00e9", 2)              // "a": never splits a scalar
//     unicode::graphemeCount("\U0001F1EB\U0001F1F7")     // 1: one flag
//     unicode::naturalCompare("file2", "file10") < 0     // true
//
// Every function accepts any bytes without undefined behaviour. Functions that
// walk scalars read each maximal invalid subsequence (as the Unicode standard
// defines it for U+FFFD substitution) as one U+FFFD, so they agree with
// repairUtf8. Functions documented as taking valid UTF-8 give the result for
// the repaired text when handed invalid bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::unicode {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

// One scalar decoded from UTF-8 bytes.
struct Decoded {
    char32_t scalar;
    std::size_t length; // bytes consumed, at least 1
    bool valid;
};

// Decodes the scalar at p (n >= 1 bytes available); the one UTF-8 decoder of the project, so
// every reader agrees on what is well formed. An invalid sequence consumes its
// maximal subpart: the longest prefix that could still have started a valid
// sequence, or the single offending byte.
inline Decoded decodeAt(const unsigned char *p, std::size_t n) {
    const unsigned b0 = p[0];
    if (b0 < 0x80) {
        return {b0, 1, true};
    }
    std::size_t trailing = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    char32_t scalar = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trailing = 1;
        scalar = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trailing = 2;
        scalar = b0 & 0x0F;
        if (b0 == 0xE0) {
            low = 0xA0; // below is overlong
        } else if (b0 == 0xED) {
            high = 0x9F; // above are surrogates
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trailing = 3;
        scalar = b0 & 0x07;
        if (b0 == 0xF0) {
            low = 0x90; // below is overlong
        } else if (b0 == 0xF4) {
            high = 0x8F; // above is beyond U+10FFFF
        }
    } else {
        return {replacementCharacter, 1, false};
    }
    for (std::size_t i = 1; i <= trailing; ++i) {
        if (i >= n || p[i] < low || p[i] > high) {
            return {replacementCharacter, i, false};
        }
        low = 0x80;
        high = 0xBF;
        scalar = (scalar << 6) | (p[i] & 0x3F);
    }
    return {scalar, trailing + 1, true};
}

// True when every byte is below 0x80.
bool isAscii(std::string_view text);

// Strict UTF-8: refuses overlong forms, encoded surrogates, scalars above
// U+10FFFF, stray continuation bytes and truncated sequences.
bool isValidUtf8(std::string_view text);

// Replaces each maximal invalid subsequence with U+FFFD. Valid input comes back
// byte for byte.
std::string repairUtf8(std::string_view text);

// Decodes the scalar starting at byte `pos` and advances `pos` past it. Returns
// false only when `pos` is at or beyond the end. An invalid subsequence decodes
// as U+FFFD and `pos` moves past it, so a loop over any bytes terminates.
bool decodeScalar(std::string_view text, std::size_t &pos, char32_t &out);

// Appends the UTF-8 form of `scalar`; surrogates and values above U+10FFFF are
// written as U+FFFD.
void appendUtf8(std::string &out, char32_t scalar);

// Number of bytes appendUtf8 writes for `scalar` (1 to 4).
std::size_t utf8Length(char32_t scalar);

std::size_t scalarCount(std::string_view text);

// Normalisation forms C, D and KD.
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);
std::string nfkd(std::string_view text);

// Canonical equivalence, case-sensitive: the NFC forms are compared.
bool textEquals(std::string_view a, std::string_view b);
// Byte order of the NFC forms, which is the order of their scalars.
bool textLess(std::string_view a, std::string_view b);
// Consistent with textEquals: equivalent texts hash alike.
std::size_t textHash(std::string_view text);

// Unicode general categories, in the order of their usual listing.
enum class Category {
    unassigned, // Cn
    uppercaseLetter,
    lowercaseLetter,
    titlecaseLetter,
    modifierLetter,
    otherLetter,
    nonspacingMark,
    spacingMark,
    enclosingMark,
    decimalNumber,
    letterNumber,
    otherNumber,
    connectorPunctuation,
    dashPunctuation,
    openPunctuation,
    closePunctuation,
    initialPunctuation,
    finalPunctuation,
    otherPunctuation,
    mathSymbol,
    currencySymbol,
    modifierSymbol,
    otherSymbol,
    spaceSeparator,
    lineSeparator,
    paragraphSeparator,
    control,
    format,
    surrogate,
    privateUse,
};

// Values outside the code space are `unassigned`.
Category category(char32_t scalar);
bool isFormat(char32_t scalar);     // Cf
bool isLetter(char32_t scalar);     // Lu, Ll, Lt, Lm, Lo
bool isNumber(char32_t scalar);     // Nd, Nl, No
bool isMark(char32_t scalar);       // Mn, Mc, Me
bool isWhiteSpace(char32_t scalar); // the White_Space property, line breaks included
// LF, VT, FF, CR, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t scalar);

// Views into the argument, without leading and trailing white space (line
// breaks included) or without leading and trailing space separators (Zs) and
// tabs (line breaks kept).
std::string_view trimWhitespaceAndNewlines(std::string_view text);
std::string_view trimSpacesAndTabs(std::string_view text);

// Simple (one-to-one) case mapping of each scalar, without a locale, except
// that U+0130 LATIN CAPITAL LETTER I WITH DOT ABOVE lower-cases to "i" followed
// by U+0307 COMBINING DOT ABOVE, as full lower-casing does, so the dot is kept.
// Mappings that would change the length elsewhere are not made: "ß" stays "ß"
// in upper case, as the simple mapping of the Unicode data has it.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Full case folding of one scalar, without a locale (the C and F mappings of the Unicode
// case folding data, the Turkic ones left out): writes one to three scalars to `out` and
// returns their number. "ß" folds to "ss", "K" and U+212A KELVIN SIGN to "k".
std::size_t caseFolded(char32_t scalar, char32_t out[3]);

// Folding for matching typed text against names, without a locale: NFKD, full
// case folding, nonspacing marks (Mn) removed, then NFC. "Ｃafé" and "CAFE"
// fold alike.
std::string foldForSearch(std::string_view text);
// The same with canonical decomposition only: case and diacritics fold, while compatibility
// forms (full-width letters, circled digits, most ligatures) stay apart from their plain
// letters.
std::string foldForCanonicalSearch(std::string_view text);

// Extended grapheme clusters (user-perceived characters).
std::size_t graphemeCount(std::string_view text);
// Views into the argument, one per cluster.
std::vector<std::string_view> graphemes(std::string_view text);
// The first `count` clusters (all of the text when it has fewer).
std::string_view prefixGraphemes(std::string_view text, std::size_t count);

// The longest prefix of whole scalars whose length is at most `maxBytes`.
// Invalid bytes count as units of their own, as in repairUtf8.
std::string_view clippedToBytes(std::string_view text, std::size_t maxBytes);

// Length in UTF-16 code units.
std::size_t utf16Length(std::string_view text);
// The UTF-16 code units of one scalar (one, or a surrogate pair). Surrogates
// and values above U+10FFFF give U+FFFD.
void utf16Units(char32_t scalar, char16_t out[2], int &count);

// Order of file names as people expect it: letters without regard to case,
// width or diacritics (compared through foldForSearch), runs of ASCII digits by
// numeric value, everything else by folded scalar. Ties are broken by the
// lengths of the digit runs (fewer leading zeros first) and finally by the
// bytes, so only identical texts compare equal and the order is strict and
// weak. Negative, zero or positive as a is before, equal to or after b.
int naturalCompare(std::string_view a, std::string_view b);

} // namespace moorlane::unicode
