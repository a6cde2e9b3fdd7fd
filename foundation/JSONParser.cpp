// One pass over the text that builds the tree as it goes: member names move into the map (at its
// end when they arrive sorted, as every document the store writes has them), array elements are
// gathered per level and moved once into an array of the exact size, strings are copied in plain
// runs found eight bytes at a time, and numbers are read without the locale.
#include "foundation/JSONParser.h"

#include "foundation/Hex.h"
#include "foundation/Unicode.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

using Json = nlohmann::json;
using Byte = unsigned char;

bool isDigit(Byte c) { return c >= '0' && c <= '9'; }

// Bytes that end a plain run in a string: the quote, the backslash, control bytes and the
// first byte of every multi-byte character.
bool endsPlainRun(Byte c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

const Byte *plainRunEnd(const Byte *p, const Byte *end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t quote = word ^ (ones * '"');
            const std::uint64_t backslash = word ^ (ones * '\\');
            // Each term flags its own bytes exactly up to its first real match (a borrow only
            // runs upward from one), so the lowest flag of all is the first byte that ends
            // the run.
            const std::uint64_t found =
                (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) |
                 ((word - ones * 0x20) & ~word) | word) &
                highs;
            if (found != 0) {
                return p + std::countr_zero(found) / 8;
            }
            p += 8;
        }
    }
    while (p < end && !endsPlainRun(*p)) {
        ++p;
    }
    return p;
}

// strtod's value in the C locale, for the few numbers from_chars leaves (beyond the range of a
// double, where strtod still gives infinity or the nearest small value).
double decimalInCLocale(const Byte *begin, const Byte *end) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string text(begin, end);
    return strtod_l(text.c_str(), nullptr, cLocale);
}

class Parser {
  public:
    Parser(std::string_view text, std::size_t maxDepth)
        : p_(reinterpret_cast<const Byte *>(text.data())), end_(p_ + text.size()),
          maxDepth_(maxDepth) {}

    bool document(Json &out) {
        if (end_ - p_ >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) {
            p_ += 3;
        }
        skipSpace();
        if (p_ == end_ || !value(out, 0)) {
            return false;
        }
        skipSpace();
        return p_ == end_;
    }

  private:
    void skipSpace() {
        // Pretty printed documents indent with long runs of spaces.
        constexpr std::uint64_t spaces = 0x2020202020202020ULL;
        for (;;) {
            while (end_ - p_ >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p_, sizeof word);
                if (word != spaces) {
                    break;
                }
                p_ += 8;
            }
            if (p_ == end_) {
                return;
            }
            const Byte c = *p_;
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
                return;
            }
            ++p_;
        }
    }

    // At a byte that is not white space, with `depth` containers open around the value.
    bool value(Json &out, std::size_t depth) {
        switch (*p_) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            std::string text;
            if (!string(text)) {
                return false;
            }
            out = Json(std::move(text));
            return true;
        }
        case 't':
            return literal("true", 4) && (out = true, true);
        case 'f':
            return literal("false", 5) && (out = false, true);
        case 'n':
            return literal("null", 4) && (out = nullptr, true);
        default:
            return number(out);
        }
    }

    bool literal(const char *word, std::size_t length) {
        if (static_cast<std::size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) {
            return false;
        }
        p_ += length;
        return true;
    }

    // What follows a container's opening byte, a member or an element.
    enum class Next { another, closed, broken };

    // At the opening byte: `out` becomes an empty container of the type, and the first member or
    // element is next unless the container closes at once.
    Next open(Json &out, Json::value_t type, Byte close, std::size_t depth) {
        if (depth > maxDepth_) {
            return Next::broken;
        }
        ++p_;
        out = Json(type);
        skipSpace();
        if (p_ < end_ && *p_ == close) {
            ++p_;
            return Next::closed;
        }
        return p_ == end_ ? Next::broken : Next::another;
    }

    // After a member or element: a comma (with the white space after it), the closing byte, or
    // anything else.
    Next after(Byte close) {
        skipSpace();
        if (p_ < end_ && *p_ == ',') {
            ++p_;
            skipSpace();
            return p_ == end_ ? Next::broken : Next::another;
        }
        if (p_ < end_ && *p_ == close) {
            ++p_;
            return Next::closed;
        }
        return Next::broken;
    }

    bool object(Json &out, std::size_t depth) {
        Next next = open(out, Json::value_t::object, '}', depth);
        auto *members = out.get_ptr<Json::object_t *>();
        while (next == Next::another) {
            if (*p_ != '"') {
                return false;
            }
            std::string name;
            if (!string(name)) {
                return false;
            }
            skipSpace();
            if (p_ == end_ || *p_ != ':') {
                return false;
            }
            ++p_;
            skipSpace();
            if (p_ == end_) {
                return false;
            }
            // A repeated name finds its earlier member, whose value the new one replaces.
            const auto member = members->emplace_hint(members->end(), std::move(name), nullptr);
            if (!value(member->second, depth)) {
                return false;
            }
            next = after('}');
        }
        return next == Next::closed;
    }

    bool array(Json &out, std::size_t depth) {
        Next next = open(out, Json::value_t::array, ']', depth);
        if (next != Next::another) {
            return next == Next::closed;
        }
        // Elements gather in this level's list, kept from array to array; deeper levels use
        // their own, so only the list of lists may move while an element is read.
        if (gathered_.size() < depth) {
            gathered_.resize(depth);
        }
        while (next == Next::another) {
            Json &element = gathered_[depth - 1].emplace_back();
            if (!value(element, depth)) {
                return false;
            }
            next = after(']');
        }
        if (next != Next::closed) {
            return false;
        }
        std::vector<Json> &elements = gathered_[depth - 1];
        auto &items = *out.get_ptr<Json::array_t *>();
        items.reserve(elements.size());
        for (Json &element : elements) {
            items.push_back(std::move(element));
        }
        elements.clear();
        return true;
    }

    // At the opening quote.
    bool string(std::string &out) {
        ++p_;
        const Byte *run = p_;
        for (;;) {
            p_ = plainRunEnd(p_, end_);
            if (p_ == end_) {
                return false;
            }
            const Byte c = *p_;
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c == '\\') {
                out.append(run, p_);
                if (!escape(out)) {
                    return false;
                }
                run = p_;
                continue;
            }
            if (c < 0x20) {
                return false;
            }
            const unicode::Decoded character =
                unicode::decodeAt(p_, static_cast<std::size_t>(end_ - p_));
            if (!character.valid) {
                return false;
            }
            p_ += character.length;
        }
    }

    // At the backslash.
    bool escape(std::string &out) {
        // The escapes that stand for one byte, and the bytes they stand for.
        static constexpr std::string_view names = "\"\\/bfnrt";
        static constexpr std::string_view meanings = "\"\\/\b\f\n\r\t";
        ++p_;
        if (p_ == end_) {
            return false;
        }
        const char name = static_cast<char>(*p_++);
        if (name == 'u') {
            return unicodeEscape(out);
        }
        const std::size_t at = names.find(name);
        if (at == std::string_view::npos) {
            return false;
        }
        out.push_back(meanings[at]);
        return true;
    }

    // After "\u".
    bool unicodeEscape(std::string &out) {
        std::uint32_t code = 0;
        if (!hex4(code)) {
            return false;
        }
        if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                return false;
            }
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        unicode::appendUtf8(out, static_cast<char32_t>(code));
        return true;
    }

    bool hex4(std::uint32_t &code) {
        if (end_ - p_ < 4) {
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigitValue(static_cast<char>(*p_++));
            if (digit < 0) {
                return false;
            }
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    bool number(Json &out) {
        const Byte *start = p_;
        const bool negative = *p_ == '-';
        if (negative) {
            ++p_;
        }
        if (p_ == end_ || !isDigit(*p_)) {
            return false;
        }
        const Byte *digits = p_;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        const Byte *digitsEnd = p_;
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!skipDigits()) {
                return false;
            }
            whole = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (!skipDigits()) {
                return false;
            }
            whole = false;
        }
        if (whole) {
            constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const Byte *d = digits; d < digitsEnd && fits; ++d) {
                const std::uint64_t digit = *d - '0';
                fits = magnitude <= (most - digit) / 10;
                magnitude = magnitude * 10 + digit;
            }
            // nlohmann reads a whole number with strtoull, or strtoll when negative, and
            // falls back to a float only when it does not fit.
            if (fits && !negative) {
                out = magnitude;
                return true;
            }
            constexpr std::uint64_t lowest = std::uint64_t{1} << 63;
            if (fits && magnitude <= lowest) {
                out = magnitude == lowest ? std::numeric_limits<std::int64_t>::min()
                                          : -static_cast<std::int64_t>(magnitude);
                return true;
            }
        }
        double decimal = 0;
        const auto *first = reinterpret_cast<const char *>(start);
        const auto *last = reinterpret_cast<const char *>(p_);
        const auto [ptr, error] = std::from_chars(first, last, decimal);
        if (error == std::errc::result_out_of_range) {
            decimal = decimalInCLocale(start, p_);
        } else if (error != std::errc() || ptr != last) {
            return false;
        }
        // nlohmann refuses a number that overflows a double.
        if (!std::isfinite(decimal)) {
            return false;
        }
        out = decimal;
        return true;
    }

    bool skipDigits() {
        if (p_ == end_ || !isDigit(*p_)) {
            return false;
        }
        while (p_ < end_ && isDigit(*p_)) {
            ++p_;
        }
        return true;
    }

    const Byte *p_;
    const Byte *end_;
    std::size_t maxDepth_;
    std::vector<std::vector<Json>> gathered_;
};

} // namespace

std::optional<nlohmann::json> parseJSON(std::string_view text, std::size_t maxDepth) {
    Parser parser(text, maxDepth);
    nlohmann::json value;
    if (!parser.document(value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

// Empties every container below `value`, deepest first, so that each is destroyed empty.
void emptyBelow(nlohmann::json &value) {
    if (value.is_object()) {
        for (auto &member : value.get_ref<nlohmann::json::object_t &>()) {
            emptyBelow(member.second);
        }
        value.get_ref<nlohmann::json::object_t &>().clear();
    } else if (value.is_array()) {
        auto &elements = value.get_ref<nlohmann::json::array_t &>();
        for (nlohmann::json &element : elements) {
            emptyBelow(element);
        }
        elements.clear();
    }
}

} // namespace

void releaseParsed(nlohmann::json &document) {
    emptyBelow(document);
    document = nullptr;
}

} // namespace moorlane
