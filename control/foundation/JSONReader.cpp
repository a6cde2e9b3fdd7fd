// The strict reader behind JSONValue::parse: one recursive pass that checks the syntax, the
// UTF-8 of every string and the limits, and builds the value as it goes (or, for
// JSONValue::check, builds nothing).
#include "control/foundation/JSONNumber.h"
#include "control/foundation/JSONValue.h"
#include "control/foundation/internal/UTF8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace moorlane {

// Recursive descent over bytes it does not own, so the text must outlive the reader. p_ moves only
// forward: a value reader starts at the first byte of its value and leaves p_ just past the last
// one, and skipping whitespace is up to the caller. A fault throws from wherever it is found and
// may leave the shared stacks part filled, so a reader serves one document and is then dropped.
class JSONReader {
  public:
    // Containers nested this deep are refused; the outermost one is level 1.
    static constexpr int nestingLimit = 512;

    JSONReader(const char *begin, const char *end, bool building = true)
        : begin_(reinterpret_cast<const unsigned char *>(begin)),
          end_(reinterpret_cast<const unsigned char *>(end)), p_(begin_), building_(building) {}

    JSONValue readDocument() {
        checkEncoding();
        skipWhitespace();
        // Tested here so that empty or blank text gets its own message instead of readValue's
        // unexpected end.
        if (p_ == end_) {
            fail(JSONParseError::Kind::syntax, "The text holds no JSON value");
        }
        // The document stands at depth 0, so an outermost container gets level 1. A bare scalar
        // such as 7 is a document too.
        JSONValue value = readValue(0);
        skipWhitespace();
        // One value has to be the whole text: in 1 2 the second number is an error at byte 2.
        if (p_ != end_) {
            failUnexpected("after the JSON value");
        }
        return value;
    }

  private:
    using Kind = JSONParseError::Kind;

    [[noreturn]] void fail(Kind kind, std::string_view what) const { failAt(kind, p_, what); }

    // Offsets count bytes from zero, not characters. The text 01 gives "A number has a leading
    // zero (byte 1)."
    [[noreturn]] void failAt(Kind kind, const unsigned char *at, std::string_view what) const {
        const auto offset = static_cast<std::size_t>(at - begin_);
        std::string description(what);
        description += " (byte ";
        description += std::to_string(offset);
        description += ").";
        throw JSONParseError(kind, offset, std::move(description));
    }

    // A byte where the grammar allows none: bytes that are not UTF-8 are told apart from
    // well-formed characters that merely do not belong here.
    [[noreturn]] void failUnexpected(std::string_view where) const {
        if (p_ == end_) {
            fail(Kind::syntax, std::string("Unexpected end of the text ") + std::string(where));
        }
        // Malformed bytes have no character to name. Ruling them out here also means that the
        // decoding below meets a well-formed sequence.
        if (*p_ >= 0x80 && internal::utf8SequenceLength(p_, end_) == 0) {
            fail(Kind::notUTF8, "Bytes that are not UTF-8");
        }
        std::string what = "Unexpected ";
        // Visible ASCII is shown as itself. A space, a control character or a non-ASCII character
        // is named by its code point, a tab as U+0009.
        if (*p_ >= 0x21 && *p_ <= 0x7E) {
            what += '\'';
            what += static_cast<char>(*p_);
            what += '\'';
        } else {
            char32_t scalar = *p_;
            if (*p_ >= 0x80) {
                internal::utf8SequenceLength(p_, end_, nullptr, &scalar);
            }
            // The longest name, U+10FFFF, takes 9 bytes with its terminator.
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(scalar));
            what += "character ";
            what += name;
        }
        what += ' ';
        what += where;
        fail(Kind::syntax, what);
    }

    // Runs before anything is consumed, so that a wrong encoding is named as such; left to
    // readValue, it would show up as some unexpected byte. An opening brace in UTF-16 is 7B 00 or
    // 00 7B, depending on the byte order. The size tests keep texts of fewer than three bytes from
    // being read past their end.
    void checkEncoding() const {
        const std::size_t size = static_cast<std::size_t>(end_ - begin_);
        if (size >= 3 && begin_[0] == 0xEF && begin_[1] == 0xBB && begin_[2] == 0xBF) {
            failAt(Kind::notUTF8, begin_,
                   "The text starts with a byte-order mark; only UTF-8 without one is read");
        }
        // JSON text starts with an ASCII character, so a zero among the first two bytes is the
        // mark of UTF-16 or UTF-32.
        if (size >= 2 && (begin_[0] == 0 || begin_[1] == 0)) {
            failAt(Kind::notUTF8, begin_, "The text is UTF-16 or UTF-32, not UTF-8");
        }
    }

    void skipWhitespace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    // The first byte settles which kind of value follows. At the end of the text a 0 stands in for
    // it, and a real zero byte takes the same default case; failUnexpected tells the two apart by
    // p_. depth is the number of containers already open around this value.
    JSONValue readValue(int depth) {
        switch (p_ == end_ ? 0 : *p_) {
        case '{':
            return readObject(depth + 1);
        case '[':
            return readArray(depth + 1);
        case '"':
            return JSONValue(readString());
        case 't':
            readLiteral("true");
            return JSONValue(true);
        case 'f':
            readLiteral("false");
            return JSONValue(false);
        case 'n':
            readLiteral("null");
            return JSONValue();
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return readNumber();
        default:
            failUnexpected("where a JSON value was expected");
        }
    }

    // A value checked as readValue checks it, with nothing built for a string or a number: a
    // checked line may hold millions of them.
    void checkValue(int depth) {
        const char c = p_ == end_ ? 0 : *p_;
        if (c == '"') {
            readString(false);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            scanNumber();
        } else {
            // Containers come back to checkValue through readArray and readObject while building_
            // is off, so nested values are read without being stored. Literals, unexpected bytes
            // and the end of the text go this way too.
            readValue(depth);
        }
    }

    // Called before the opening bracket is consumed, so the error points at the bracket that goes
    // too deep. The limit bounds the recursion through readValue, and with it the call stack:
    // level 511 passes, level 512 throws.
    void enter(int level) const {
        if (level >= nestingLimit) {
            fail(Kind::tooDeep,
                 "Arrays and objects are nested 512 levels deep; at most 511 levels are read");
        }
    }

    JSONValue readArray(int level) {
        enter(level);
        ++p_;
        skipWhitespace();
        // The empty array is settled first, because from here on a value must follow. That also
        // makes [1,] an error, as readValue meets the bracket where a value is due.
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return JSONValue(JSONValue::Array());
        }
        // Elements of every open array share one stack, so an array is allocated once, at its
        // final size.
        const std::size_t base = elements_.size();
        for (;;) {
            if (building_) {
                // A nested array pushes and removes its own elements before its call returns, so
                // this push lands right behind this array's earlier elements. For [1,[2,3]] the
                // stack holds 1, then 1 2 3, then 1 and the finished inner array.
                elements_.push_back(readValue(level));
            } else {
                checkValue(level);
            }
            skipWhitespace();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                skipWhitespace();
                continue;
            }
            if (p_ != end_ && *p_ == ']') {
                ++p_;
                break;
            }
            failUnexpected("in an array, where ',' or ']' was expected");
        }
        // In a check this null is a mere placeholder, which checkValue or JSONValue::check
        // discards.
        if (!building_) {
            return JSONValue();
        }
        // base is an index because the stack may have been reallocated since it was taken; an
        // iterator from that time could dangle.
        const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(base);
        JSONValue::Array array(std::make_move_iterator(first),
                               std::make_move_iterator(elements_.end()));
        // The moved-from elements must leave the stack before the return, or the enclosing array
        // would collect them as its own.
        elements_.erase(first, elements_.end());
        return JSONValue(std::move(array));
    }

    JSONValue readObject(int level) {
        enter(level);
        ++p_;
        skipWhitespace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return JSONValue(JSONObject());
        }
        const std::size_t base = members_.size();
        for (;;) {
            // Also reached after a comma, so the trailing comma in {"a":1,} fails here, at the
            // closing brace.
            if (p_ == end_ || *p_ != '"') {
                failUnexpected("in an object, where a key in double quotes was expected");
            }
            std::string key = readString(building_);
            skipWhitespace();
            if (p_ == end_ || *p_ != ':') {
                failUnexpected("after an object key, where ':' was expected");
            }
            ++p_;
            skipWhitespace();
            if (building_) {
                // The key's text is moved only when emplace_back builds the member, after
                // readValue has returned. Nested objects have removed their own members from the
                // stack by then, so this one lands next to its siblings.
                members_.emplace_back(std::move(key), readValue(level));
            } else {
                checkValue(level);
            }
            skipWhitespace();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                skipWhitespace();
                continue;
            }
            if (p_ != end_ && *p_ == '}') {
                ++p_;
                break;
            }
            failUnexpected("in an object, where ',' or '}' was expected");
        }
        if (!building_) {
            return JSONValue();
        }
        const auto first = members_.begin() + static_cast<std::ptrdiff_t>(base);
        std::vector<JSONObject::Member> members(std::make_move_iterator(first),
                                                std::make_move_iterator(members_.end()));
        members_.erase(first, members_.end());
        // A parsed object lists its members in key order, not in text order: {"b":1,"a":2} comes
        // out as a, b. fromSortedMembers builds its index on the keys being sorted and free of
        // repeats.
        return JSONValue(JSONObject::fromSortedMembers(sortedWithoutRepeats(std::move(members))));
    }

    // Keys in ascending byte order, which for UTF-8 is code point order; of repeated keys the
    // last one stays. Documents written with sorted keys pass the first check untouched.
    static std::vector<JSONObject::Member>
    sortedWithoutRepeats(std::vector<JSONObject::Member> members) {
        const auto byKey = [](const JSONObject::Member &a, const JSONObject::Member &b) {
            return a.first < b.first;
        };
        // Equal neighbours count as not ascending, so a sorted list with a repeated key still goes
        // on to the filter below.
        const auto notAscending = [](const JSONObject::Member &a, const JSONObject::Member &b) {
            return !(a.first < b.first);
        };
        if (std::adjacent_find(members.begin(), members.end(), notAscending) == members.end()) {
            return members;
        }
        // The sort has to be stable: equal keys then keep their text order, which makes the last
        // of a run the one written last.
        std::stable_sort(members.begin(), members.end(), byKey);
        // kept is the next place to write and stays at or below i. Keys b, a, b sort to a, b, b;
        // the first b is skipped, the second moves to place 1, and the erase cuts the list to two.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].first == members[i].first) {
                continue; // a later member with this key follows
            }
            // Avoids moving a member onto itself, which could lose its content.
            if (kept != i) {
                members[kept] = std::move(members[i]);
            }
            ++kept;
        }
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
        return members;
    }

    // p_ stays put on a mismatch, so nul is reported at its n. The length test comes first to keep
    // memcmp inside the text. The byte after the word is left to the caller: truex reads as true
    // here and then fails on the x.
    void readLiteral(std::string_view literal) {
        if (static_cast<std::size_t>(end_ - p_) < literal.size() ||
            std::memcmp(p_, literal.data(), literal.size()) != 0) {
            failUnexpected("where a JSON value was expected");
        }
        p_ += literal.size();
    }

    static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    // An integer that fits in 64 signed bits keeps its exact value. A fraction, an exponent or a
    // larger integer comes back as a double, so 1.0 and 1e2 are doubles although they are whole.
    JSONValue readNumber() {
        const Number number = scanNumber();
        return number.integer ? JSONValue(number.exact) : JSONValue(number.value);
    }

    struct Number {
        bool integer;
        std::int64_t exact; // for an integer
        double value;       // for any other number
    };

    // Reads and checks a number.
    Number scanNumber() {
        // Kept for the conversion from text, which needs the sign and every digit, and for the
        // position of an out-of-range error.
        const unsigned char *start = p_;
        const bool negative = *p_ == '-';
        if (negative) {
            ++p_;
        }
        if (p_ == end_ || !isDigit(*p_)) {
            failUnexpected("in a number, where a digit was expected");
        }
        std::uint64_t magnitude = 0;
        std::size_t digits = 0;
        // No digit may follow a leading zero, but a fraction or an exponent may: 0, -0.5 and 0e1
        // are numbers, 01 is not.
        if (*p_ == '0') {
            ++p_;
            digits = 1;
            if (p_ != end_ && isDigit(*p_)) {
                fail(Kind::syntax, "A number has a leading zero");
            }
        } else {
            // Nineteen digits always fit in 64 bits unsigned; more are read as a double.
            for (; p_ != end_ && isDigit(*p_); ++p_, ++digits) {
                // Digits past the nineteenth are counted but not added, which keeps magnitude from
                // overflowing. The test for at most 19 digits below then tells whether magnitude
                // holds the whole number.
                if (digits < 19) {
                    magnitude = magnitude * 10 + (*p_ - '0');
                }
            }
        }
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) {
                failUnexpected("after a decimal point, where a digit was expected");
            }
            while (p_ != end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (p_ == end_ || !isDigit(*p_)) {
                failUnexpected("in an exponent, where a digit was expected");
            }
            while (p_ != end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        if (integer && digits <= 19) {
            // The negative side reaches one further: 9223372036854775808 becomes a double, while
            // the same digits after a minus sign are still exact.
            constexpr std::uint64_t largest = 9223372036854775807ULL;
            if (!negative && magnitude <= largest) {
                return {true, static_cast<std::int64_t>(magnitude), 0};
            }
            if (negative && magnitude <= largest + 1) {
                // Negating in unsigned arithmetic reaches -2^63 without signed overflow.
                return {true, static_cast<std::int64_t>(0 - magnitude), 0};
            }
        }
        const std::string_view text(reinterpret_cast<const char *>(start),
                                    static_cast<std::size_t>(p_ - start));
        // Reached by fractions, exponents and integers too large for the exact form. The text has
        // already passed the grammar above.
        const double value = JSONNumber::convertDecimal(text);
        // Only an infinite result, as for 1e400, is refused; digits lost to rounding are no error.
        if (std::isinf(value)) {
            failAt(Kind::numberOutOfRange, start, "A number is beyond the range of a 64-bit float");
        }
        return {false, 0, value};
    }

    // At the opening quote; leaves p_ after the closing one. The text is checked in any case and
    // kept when asked (a string with escapes is always kept, as it is rare).
    std::string readString(bool keep = true) {
        const unsigned char *opening = p_;
        ++p_;
        const unsigned char *start = p_;
        for (;;) {
            // Jumps eight bytes at a time while none of them needs a closer look. For that to be
            // right, the test has to stop at quotes, backslashes, control bytes and bytes from
            // 0x80 up. After a stop, the code below handles one character and comes back here.
            // memcpy reads the word without needing p_ to be aligned.
            while (end_ - p_ >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p_, sizeof word);
                if (internal::hasStringSpecial(word)) {
                    break;
                }
                p_ += 8;
            }
            if (p_ == end_) {
                // The error points at the opening quote and not at the end of the text: for [1,"ab
                // it gives byte 3.
                failAt(Kind::syntax, opening, "A string that starts here is not closed");
            }
            const unsigned char c = *p_;
            // No escape came before this quote, so the string is one unbroken run of the input and
            // is copied in one go.
            if (c == '"') {
                std::string text;
                if (keep) {
                    text.assign(reinterpret_cast<const char *>(start),
                                static_cast<std::size_t>(p_ - start));
                }
                ++p_;
                return text;
            }
            if (c == '\\') {
                // The first backslash ends the direct copy. What stands before it goes along as a
                // prefix, and readEscapedRest finishes the string.
                std::string text(reinterpret_cast<const char *>(start),
                                 static_cast<std::size_t>(p_ - start));
                return readEscapedRest(opening, std::move(text));
            }
            advanceCharacter();
        }
    }

    // One unescaped character inside a string: checked, not copied.
    void advanceCharacter() {
        // Both callers have ruled out the end of the text, a quote and a backslash, so there is a
        // byte to read and it belongs to the string.
        const unsigned char c = *p_;
        // JSON bars raw control characters only below 0x20, so 0x7F passes as an ordinary
        // character.
        if (c < 0x20) {
            char what[64];
            std::snprintf(what, sizeof what,
                          "A control character U+%04X stands unescaped in a string",
                          static_cast<unsigned>(c));
            fail(Kind::syntax, what);
        }
        if (c < 0x80) {
            ++p_;
            return;
        }
        const std::size_t length = internal::utf8SequenceLength(p_, end_);
        if (length == 0) {
            fail(Kind::notUTF8, "Bytes that are not UTF-8");
        }
        p_ += length;
    }

    // Starts at the first backslash and goes on character by character, copying plain ones as they
    // are and adding what an escape stands for. An escaped quote is consumed by the switch, so a
    // quote met at the top of the loop is the closing one.
    std::string readEscapedRest(const unsigned char *opening, std::string text) {
        for (;;) {
            if (p_ == end_) {
                failAt(Kind::syntax, opening, "A string that starts here is not closed");
            }
            const unsigned char c = *p_;
            if (c == '"') {
                ++p_;
                return text;
            }
            if (c != '\\') {
                const unsigned char *from = p_;
                advanceCharacter();
                text.append(reinterpret_cast<const char *>(from),
                            static_cast<std::size_t>(p_ - from));
                continue;
            }
            // Remembers the backslash for error positions, as p_ is past it by the time a fault
            // shows.
            const unsigned char *escape = p_;
            ++p_;
            if (p_ == end_) {
                failAt(Kind::syntax, opening, "A string that starts here is not closed");
            }
            switch (*p_++) {
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            case '/':
                text += '/';
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u':
                appendScalar(text, readUnicodeEscape(escape));
                break;
            default:
                failAt(Kind::syntax, escape, "A string holds an unknown escape");
            }
        }
    }

    // After "\u": the scalar of one escape, or of a surrogate pair of two.
    char32_t readUnicodeEscape(const unsigned char *escape) {
        const char32_t unit = readHex4(escape);
        // A low surrogate is valid only as the second half, which is read further down, so one met
        // first has no partner.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            failAt(Kind::unpairedSurrogate, escape,
                   "A \\u escape holds a low surrogate without a high one before it");
        }
        if (unit < 0xD800 || unit > 0xDBFF) {
            return unit;
        }
        // The length test guards the two reads after it, as the text may end right behind the
        // first escape.
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
            failAt(Kind::unpairedSurrogate, escape,
                   "A \\u escape holds a high surrogate without a low one after it");
        }
        const unsigned char *second = p_;
        p_ += 2;
        const char32_t low = readHex4(second);
        if (low < 0xDC00 || low > 0xDFFF) {
            failAt(Kind::unpairedSurrogate, escape,
                   "A \\u escape holds a high surrogate without a low one after it");
        }
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    // Builds the code unit from the left, four bits a digit, with letters in either case: 00e9
    // gives 0xE9. On success p_ is past the fourth digit; escape serves only as the error
    // position.
    char32_t readHex4(const unsigned char *escape) {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            if (p_ == end_) {
                failAt(Kind::syntax, escape, "A \\u escape is cut short");
            }
            const unsigned char c = *p_;
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                failAt(Kind::syntax, escape, "A \\u escape needs four hexadecimal digits");
            }
            value = value * 16 + static_cast<char32_t>(digit);
        }
        return value;
    }

    // Writes the scalar as one to four bytes of UTF-8, with six bits in each byte after the first.
    // U+20AC falls in the three-byte range and gives E2 82 AC. Surrogates do not get here, because
    // readUnicodeEscape joins pairs and refuses the rest. U+0000 is stored as a zero byte, so the
    // text may hold zeros.
    static void appendScalar(std::string &text, char32_t scalar) {
        if (scalar < 0x80) {
            text += static_cast<char>(scalar);
        } else if (scalar < 0x800) {
            text += static_cast<char>(0xC0 | (scalar >> 6));
            text += static_cast<char>(0x80 | (scalar & 0x3F));
        } else if (scalar < 0x10000) {
            text += static_cast<char>(0xE0 | (scalar >> 12));
            text += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (scalar & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (scalar >> 18));
            text += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (scalar & 0x3F));
        }
    }

    const unsigned char *begin_;
    const unsigned char *end_;
    const unsigned char *p_;
    // Off for a check: containers are read through and dropped, so memory stays flat however
    // many values the text holds.
    bool building_;
    // Stacks shared by the open containers. The innermost one owns the part from its base to the
    // end and takes it off when it closes.
    std::vector<JSONValue> elements_;
    std::vector<JSONObject::Member> members_;
};

// The reader lives for this one call, so a throw also frees whatever its stacks still held.
JSONValue JSONValue::parse(std::string_view text) {
    return JSONReader(text.data(), text.data() + text.size()).readDocument();
}

// Refuses the same texts as parse, since the same code reads them. The value is dropped, and a
// fault shows only as the exception.
void JSONValue::check(std::string_view text) {
    JSONReader(text.data(), text.data() + text.size(), false).readDocument();
}

JSONValue JSONValue::parse(std::span<const std::uint8_t> bytes) {
    const char *begin = reinterpret_cast<const char *>(bytes.data());
    return JSONReader(begin, begin + bytes.size()).readDocument();
}

} // namespace moorlane
