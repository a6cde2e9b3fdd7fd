#include "foundation/Unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

namespace moorlane::unicode {

namespace {

inline const unsigned char *bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char *>(text.data());
}

inline Decoded decodeAt(std::string_view text, std::size_t pos) {
    return unicode::decodeAt(bytes(text) + pos, text.size() - pos);
}

// Index of the first byte at or after `from` that is not ASCII, or the size.
std::size_t skipAscii(std::string_view text, std::size_t from) {
    const unsigned char *p = bytes(text);
    std::size_t i = from;
    const std::size_t n = text.size();
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL) {
            break;
        }
    }
    while (i < n && p[i] < 0x80) {
        ++i;
    }
    return i;
}

// The last scalar of a non-empty text, read backwards in agreement with the
// forward reading: when the bytes before the end do not form one sequence that
// ends exactly there, the last byte is an invalid unit of its own.
Decoded lastScalar(std::string_view text, std::size_t &start) {
    const unsigned char *p = bytes(text);
    const std::size_t end = text.size();
    std::size_t candidate = end - 1;
    while (candidate > 0 && end - candidate < 4 && (p[candidate] & 0xC0) == 0x80) {
        --candidate;
    }
    const Decoded decoded = unicode::decodeAt(p + candidate, end - candidate);
    if (decoded.length == end - candidate) {
        start = candidate;
        return decoded;
    }
    start = end - 1;
    return {replacementCharacter, 1, false};
}

// True when the text is valid and every scalar lies below U+0300: no such
// scalar decomposes canonically or combines, so the text is already NFC. In
// UTF-8 this is every byte below 0xCC (U+0300 is CC 80).
bool isQuickNfc(std::string_view text) {
    for (unsigned char b : text) {
        if (b >= 0xCC) {
            return false;
        }
    }
    return isValidUtf8(text);
}

enum class Transform { nfc, nfd, nfkd, searchFold, canonicalSearchFold };

std::string encode(const utf8proc_int32_t *scalars, std::size_t count) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        appendUtf8(out, static_cast<char32_t>(scalars[i]));
    }
    return out;
}

std::string transform(std::string_view text, Transform kind) {
    utf8proc_option_t options = UTF8PROC_STABLE;
    switch (kind) {
    case Transform::nfc:
        options = utf8proc_option_t(options | UTF8PROC_COMPOSE);
        break;
    case Transform::nfd:
        options = utf8proc_option_t(options | UTF8PROC_DECOMPOSE);
        break;
    case Transform::nfkd:
        options = utf8proc_option_t(options | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT);
        break;
    case Transform::searchFold:
        options =
            utf8proc_option_t(options | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD);
        break;
    case Transform::canonicalSearchFold:
        options = utf8proc_option_t(options | UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD);
        break;
    }
    std::string repaired;
    std::vector<utf8proc_int32_t> buffer(text.size() + 1);
    utf8proc_ssize_t count = 0;
    for (int attempt = 0;; ++attempt) {
        count = utf8proc_decompose(bytes(text), static_cast<utf8proc_ssize_t>(text.size()),
                                   buffer.data(), static_cast<utf8proc_ssize_t>(buffer.size()),
                                   options);
        if (count > static_cast<utf8proc_ssize_t>(buffer.size())) {
            // The decomposition is longer than the guess: the call reported the size it needs.
            buffer.resize(static_cast<std::size_t>(count));
            continue;
        }
        if (count >= 0) {
            break;
        }
        if (attempt > 2 || !repaired.empty()) {
            // utf8proc refused text we consider valid; leave it as it is rather than lose it.
            return repaired.empty() ? std::string(text) : repaired;
        }
        repaired = repairUtf8(text);
        text = repaired;
        buffer.assign(text.size() + 1, 0);
    }
    if (kind == Transform::searchFold || kind == Transform::canonicalSearchFold) {
        auto *end = std::remove_if(buffer.data(), buffer.data() + count, [](utf8proc_int32_t c) {
            return utf8proc_category(c) == UTF8PROC_CATEGORY_MN;
        });
        count = end - buffer.data();
    }
    if (kind != Transform::nfkd && kind != Transform::nfd) {
        count = utf8proc_normalize_utf32(buffer.data(), count,
                                         utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
        if (count < 0) {
            return std::string(text);
        }
    }
    return encode(buffer.data(), static_cast<std::size_t>(count));
}

// The NFC form as a view: the text itself when it is already known to be NFC,
// otherwise the normalised copy kept in `storage`.
std::string_view nfcView(std::string_view text, std::string &storage) {
    if (isQuickNfc(text)) {
        return text;
    }
    storage = transform(text, Transform::nfc);
    return storage;
}

template <class Map> std::string mapScalars(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (decodeScalar(text, pos, scalar)) {
        map(out, scalar);
    }
    return out;
}

template <class Predicate> std::string_view trimScalars(std::string_view text, Predicate trim) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Decoded decoded = decodeAt(text, begin);
        if (!decoded.valid || !trim(decoded.scalar)) {
            break;
        }
        begin += decoded.length;
    }
    std::string_view rest = text.substr(begin);
    while (!rest.empty()) {
        std::size_t start = 0;
        const Decoded decoded = lastScalar(rest, start);
        if (!decoded.valid || !trim(decoded.scalar)) {
            break;
        }
        rest = rest.substr(0, start);
    }
    return rest;
}

// Calls visit(begin, end) for each extended grapheme cluster.
template <class Visit> void forEachGrapheme(std::string_view text, Visit visit) {
    if (text.empty()) {
        return;
    }
    // Text measurement asks this of every label: in ASCII text each byte is a cluster of its own
    // but CR LF, which is one.
    if (skipAscii(text, 0) == text.size()) {
        const char *const p = text.data();
        const std::size_t n = text.size();
        for (std::size_t pos = 0; pos < n;) {
            const std::size_t end =
                p[pos] == '\r' && pos + 1 < n && p[pos + 1] == '\n' ? pos + 2 : pos + 1;
            if (!visit(pos, end)) {
                return;
            }
            pos = end;
        }
        return;
    }
    utf8proc_int32_t state = 0;
    std::size_t clusterStart = 0;
    Decoded previous = decodeAt(text, 0);
    std::size_t pos = previous.length;
    while (pos < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80 && previous.scalar < 0x80) {
            // Between two ASCII characters the only join is CR LF, and no sequence that the
            // state follows (emoji, flags, conjuncts) runs through an ASCII character: the next
            // pair starts afresh from this one. Labels mix ASCII with a few other characters.
            if (previous.scalar != U'\r' || byte != '\n') {
                if (!visit(clusterStart, pos)) {
                    return;
                }
                clusterStart = pos;
            }
            state = 0;
            previous = Decoded{static_cast<char32_t>(byte), 1, true};
            ++pos;
            continue;
        }
        const Decoded current = decodeAt(text, pos);
        if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous.scalar),
                                             static_cast<utf8proc_int32_t>(current.scalar),
                                             &state)) {
            if (!visit(clusterStart, pos)) {
                return;
            }
            clusterStart = pos;
        }
        previous = current;
        pos += current.length;
    }
    visit(clusterStart, text.size());
}

inline bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

inline unsigned char asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// One token of the natural order: a run of ASCII digits or one folded scalar.
struct NaturalToken {
    bool isNumber;
    char32_t scalar;            // when not a number
    std::string_view digits;    // when a number, leading zeros included
    std::string_view magnitude; // digits without leading zeros
};

NaturalToken nextNaturalToken(std::string_view folded, std::size_t &pos, bool lowerAscii) {
    const unsigned char *p = bytes(folded);
    if (isAsciiDigit(p[pos])) {
        const std::size_t start = pos;
        while (pos < folded.size() && isAsciiDigit(p[pos])) {
            ++pos;
        }
        std::size_t firstSignificant = start;
        while (firstSignificant < pos && p[firstSignificant] == '0') {
            ++firstSignificant;
        }
        return {true, 0, folded.substr(start, pos - start),
                folded.substr(firstSignificant, pos - firstSignificant)};
    }
    const Decoded decoded = decodeAt(folded, pos);
    pos += decoded.length;
    char32_t scalar = decoded.scalar;
    if (lowerAscii && scalar < 0x80) {
        scalar = asciiLower(static_cast<unsigned char>(scalar));
    }
    return {false, scalar, {}, {}};
}

template <class T> int threeWay(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Compares the folded texts token by token. A number sorts where its first
// digit would ('0'), and no other token is an ASCII digit, so tokens are
// totally ordered and the sequences compare lexicographically. The first
// difference in digit-run length among equal numbers is reported in
// `leadingZeroTie` for use only when everything else is equal.
int compareFolded(std::string_view a, bool lowerA, std::string_view b, bool lowerB,
                  int &leadingZeroTie) {
    std::size_t posA = 0;
    std::size_t posB = 0;
    leadingZeroTie = 0;
    while (true) {
        const bool endA = posA >= a.size();
        const bool endB = posB >= b.size();
        if (endA || endB) {
            return endA && endB ? 0 : (endA ? -1 : 1);
        }
        const NaturalToken ta = nextNaturalToken(a, posA, lowerA);
        const NaturalToken tb = nextNaturalToken(b, posB, lowerB);
        if (ta.isNumber && tb.isNumber) {
            if (int c = threeWay(ta.magnitude.size(), tb.magnitude.size())) {
                return c;
            }
            if (int c = ta.magnitude.compare(tb.magnitude)) {
                return c < 0 ? -1 : 1;
            }
            if (leadingZeroTie == 0) {
                leadingZeroTie = threeWay(ta.digits.size(), tb.digits.size());
            }
            continue;
        }
        const char32_t keyA = ta.isNumber ? U'0' : ta.scalar;
        const char32_t keyB = tb.isNumber ? U'0' : tb.scalar;
        if (int c = threeWay(keyA, keyB)) {
            return c;
        }
    }
}

constexpr Category categoryTable[] = {
    Category::unassigned,
    Category::uppercaseLetter,
    Category::lowercaseLetter,
    Category::titlecaseLetter,
    Category::modifierLetter,
    Category::otherLetter,
    Category::nonspacingMark,
    Category::spacingMark,
    Category::enclosingMark,
    Category::decimalNumber,
    Category::letterNumber,
    Category::otherNumber,
    Category::connectorPunctuation,
    Category::dashPunctuation,
    Category::openPunctuation,
    Category::closePunctuation,
    Category::initialPunctuation,
    Category::finalPunctuation,
    Category::otherPunctuation,
    Category::mathSymbol,
    Category::currencySymbol,
    Category::modifierSymbol,
    Category::otherSymbol,
    Category::spaceSeparator,
    Category::lineSeparator,
    Category::paragraphSeparator,
    Category::control,
    Category::format,
    Category::surrogate,
    Category::privateUse,
};
static_assert(UTF8PROC_CATEGORY_CN == 0 && UTF8PROC_CATEGORY_LU == 1 && UTF8PROC_CATEGORY_MN == 6 &&
              UTF8PROC_CATEGORY_ND == 9 && UTF8PROC_CATEGORY_ZS == 23 &&
              UTF8PROC_CATEGORY_CF == 27 && UTF8PROC_CATEGORY_CO == 29);
static_assert(std::size(categoryTable) == UTF8PROC_CATEGORY_CO + 1);

} // namespace

bool isAscii(std::string_view text) { return skipAscii(text, 0) == text.size(); }

bool isValidUtf8(std::string_view text) {
    std::size_t pos = skipAscii(text, 0);
    while (pos < text.size()) {
        const Decoded decoded = decodeAt(text, pos);
        if (!decoded.valid) {
            return false;
        }
        pos = skipAscii(text, pos + decoded.length);
    }
    return true;
}

std::string repairUtf8(std::string_view text) {
    if (isValidUtf8(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Decoded decoded = decodeAt(text, pos);
        if (decoded.valid) {
            out.append(text.substr(pos, decoded.length));
        } else {
            appendUtf8(out, replacementCharacter);
        }
        pos += decoded.length;
    }
    return out;
}

bool decodeScalar(std::string_view text, std::size_t &pos, char32_t &out) {
    if (pos >= text.size()) {
        return false;
    }
    const Decoded decoded = decodeAt(text, pos);
    out = decoded.scalar;
    pos += decoded.length;
    return true;
}

void appendUtf8(std::string &out, char32_t scalar) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
        scalar = replacementCharacter;
    }
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

std::size_t utf8Length(char32_t scalar) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
        return 3; // written as U+FFFD
    }
    return scalar < 0x80 ? 1 : scalar < 0x800 ? 2 : scalar < 0x10000 ? 3 : 4;
}

std::size_t scalarCount(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t asciiEnd = skipAscii(text, pos);
        count += asciiEnd - pos;
        pos = asciiEnd;
        if (pos < text.size()) {
            pos += decodeAt(text, pos).length;
            ++count;
        }
    }
    return count;
}

std::string nfc(std::string_view text) {
    if (isQuickNfc(text)) {
        return std::string(text);
    }
    return transform(text, Transform::nfc);
}

std::string nfd(std::string_view text) {
    // Below U+0300 only ASCII is sure to have no decomposition ("é" is U+00E9).
    if (isAscii(text)) {
        return std::string(text);
    }
    return transform(text, Transform::nfd);
}

std::string nfkd(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    return transform(text, Transform::nfkd);
}

bool textEquals(std::string_view a, std::string_view b) {
    // Equal bytes, which most texts compared are, are told by one comparison of the whole.
    if (a == b) {
        return true;
    }
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (inA == a.end() && inB == b.end()) {
        return true;
    }
    // Two different ASCII characters where the texts first differ, after a common part that
    // ends with an ASCII one (so at a character): an ASCII character decomposes to itself and
    // keeps every mark after it, so the canonical decompositions differ there. Names and
    // identifiers compared in a loop mostly part so.
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (inA != a.end() && inB != b.end() && ascii(*inA) && ascii(*inB) &&
        (inA == a.begin() || ascii(*(inA - 1)))) {
        return false;
    }
    if (isAscii(a) && isAscii(b)) {
        return false;
    }
    std::string storageA;
    std::string storageB;
    return nfcView(a, storageA) == nfcView(b, storageB);
}

bool textLess(std::string_view a, std::string_view b) {
    std::string storageA;
    std::string storageB;
    return nfcView(a, storageA) < nfcView(b, storageB);
}

std::size_t textHash(std::string_view text) {
    std::string storage;
    return std::hash<std::string_view>{}(nfcView(text, storage));
}

Category category(char32_t scalar) {
    if (scalar > 0x10FFFF) {
        return Category::unassigned;
    }
    const auto raw = utf8proc_category(static_cast<utf8proc_int32_t>(scalar));
    return categoryTable[static_cast<std::size_t>(raw)];
}

bool isFormat(char32_t scalar) { return category(scalar) == Category::format; }

bool isLetter(char32_t scalar) {
    const Category c = category(scalar);
    return c >= Category::uppercaseLetter && c <= Category::otherLetter;
}

bool isNumber(char32_t scalar) {
    const Category c = category(scalar);
    return c >= Category::decimalNumber && c <= Category::otherNumber;
}

bool isMark(char32_t scalar) {
    const Category c = category(scalar);
    return c >= Category::nonspacingMark && c <= Category::enclosingMark;
}

bool isWhiteSpace(char32_t scalar) {
    switch (scalar) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return scalar >= 0x2000 && scalar <= 0x200A;
    }
}

bool isLineBreak(char32_t scalar) {
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 ||
           scalar == 0x2029;
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
    return trimScalars(text, isWhiteSpace);
}

std::string_view trimSpacesAndTabs(std::string_view text) {
    return trimScalars(text, [](char32_t scalar) {
        return scalar == U'\t' || scalar == U' ' || category(scalar) == Category::spaceSeparator;
    });
}

std::string lowercased(std::string_view text) {
    return mapScalars(text, [](std::string &out, char32_t scalar) {
        if (scalar < 0x80) {
            out.push_back(static_cast<char>(asciiLower(static_cast<unsigned char>(scalar))));
        } else if (scalar == U'\u0130') {
            out.append("i\xCC\x87");
        } else {
            appendUtf8(out, static_cast<char32_t>(
                                utf8proc_tolower(static_cast<utf8proc_int32_t>(scalar))));
        }
    });
}

std::string uppercased(std::string_view text) {
    return mapScalars(text, [](std::string &out, char32_t scalar) {
        if (scalar < 0x80) {
            const bool lower = scalar >= U'a' && scalar <= U'z';
            out.push_back(static_cast<char>(lower ? scalar - (U'a' - U'A') : scalar));
        } else if (scalar == U'\u00DF') {
            // utf8proc maps it to U+1E9E, which is no mapping of the Unicode data.
            out.append("\u00DF");
        } else {
            appendUtf8(out, static_cast<char32_t>(
                                utf8proc_toupper(static_cast<utf8proc_int32_t>(scalar))));
        }
    });
}

std::size_t caseFolded(char32_t scalar, char32_t out[3]) {
    if (scalar < 0x80) {
        out[0] = (scalar >= U'A' && scalar <= U'Z') ? scalar + (U'a' - U'A') : scalar;
        return 1;
    }
    utf8proc_int32_t folded[4];
    int boundclass = 0;
    const auto count = scalar > 0x10FFFF
                           ? 0
                           : utf8proc_decompose_char(static_cast<utf8proc_int32_t>(scalar), folded,
                                                     4, UTF8PROC_CASEFOLD, &boundclass);
    if (count < 1 || count > 3) {
        out[0] = scalar;
        return 1;
    }
    for (utf8proc_ssize_t i = 0; i < count; ++i) {
        out[i] = static_cast<char32_t>(folded[i]);
    }
    return static_cast<std::size_t>(count);
}

std::string foldForSearch(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char &c : out) {
            c = static_cast<char>(asciiLower(static_cast<unsigned char>(c)));
        }
        return out;
    }
    return transform(text, Transform::searchFold);
}

std::string foldForCanonicalSearch(std::string_view text) {
    if (isAscii(text)) {
        return foldForSearch(text);
    }
    return transform(text, Transform::canonicalSearchFold);
}

std::size_t graphemeCount(std::string_view text) {
    if (skipAscii(text, 0) == text.size()) {
        // Each byte is a cluster, but CR LF is one.
        std::size_t count = text.size();
        for (std::size_t at = text.find('\r'); at != std::string_view::npos;
             at = text.find('\r', at + 1)) {
            if (at + 1 < text.size() && text[at + 1] == '\n') {
                --count;
            }
        }
        return count;
    }
    std::size_t count = 0;
    forEachGrapheme(text, [&](std::size_t, std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> clusters;
    forEachGrapheme(text, [&](std::size_t begin, std::size_t end) {
        clusters.push_back(text.substr(begin, end - begin));
        return true;
    });
    return clusters;
}

std::string_view prefixGraphemes(std::string_view text, std::size_t count) {
    if (count == 0) {
        return text.substr(0, 0);
    }
    std::size_t taken = 0;
    std::size_t prefixEnd = text.size();
    forEachGrapheme(text, [&](std::size_t, std::size_t end) {
        if (++taken == count) {
            prefixEnd = end;
            return false;
        }
        return true;
    });
    return text.substr(0, prefixEnd);
}

std::string_view clippedToBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // A cut before a continuation byte is only wrong when that byte belongs to
    // a valid sequence that started at most three bytes earlier.
    const unsigned char *p = bytes(text);
    std::size_t cut = maxBytes;
    if ((p[cut] & 0xC0) == 0x80) {
        std::size_t start = cut;
        while (start > 0 && cut - start < 3 && (p[start] & 0xC0) == 0x80) {
            --start;
        }
        const Decoded decoded = unicode::decodeAt(p + start, text.size() - start);
        if (start + decoded.length > cut) {
            cut = start;
        }
    }
    return text.substr(0, cut);
}

std::size_t utf16Length(std::string_view text) {
    std::size_t length = 0;
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (decodeScalar(text, pos, scalar)) {
        length += scalar >= 0x10000 ? 2 : 1;
    }
    return length;
}

void utf16Units(char32_t scalar, char16_t out[2], int &count) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
        scalar = replacementCharacter;
    }
    if (scalar < 0x10000) {
        out[0] = static_cast<char16_t>(scalar);
        count = 1;
        return;
    }
    const char32_t offset = scalar - 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    count = 2;
}

int naturalCompare(std::string_view a, std::string_view b) {
    // Folding ASCII is lower-casing, done on the fly without a copy.
    const bool asciiA = isAscii(a);
    const bool asciiB = isAscii(b);
    const std::string foldedA = asciiA ? std::string() : foldForSearch(a);
    const std::string foldedB = asciiB ? std::string() : foldForSearch(b);
    int leadingZeroTie = 0;
    const int primary =
        compareFolded(asciiA ? a : std::string_view(foldedA), asciiA,
                      asciiB ? b : std::string_view(foldedB), asciiB, leadingZeroTie);
    if (primary != 0) {
        return primary;
    }
    if (leadingZeroTie != 0) {
        return leadingZeroTie;
    }
    const int bytewise = a.compare(b);
    return bytewise < 0 ? -1 : (bytewise > 0 ? 1 : 0);
}

} // namespace moorlane::unicode
