// One pass over the text that builds the tree as it goes, of nlohmann values or a JsonTree:
// elements and members are gathered per level and placed once their container closes, strings
// are copied in plain runs found eight bytes at a time, and numbers are read without the locale.
#include "foundation/JSONParser.h"

#include "foundation/Hex.h"
#include "foundation/JsonTree.h"
#include "foundation/Unicode.h"

#include <algorithm>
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

// Builds nlohmann values: member names move into the map (at its end when they arrive sorted),
// array elements move once into an array of the exact size.
class JsonBuilder {
  public:
    using Value = Json;
    using Object = Json::object_t *;

    void string(Json &out, std::string &text) { out = Json(std::move(text)); }
    void boolean(Json &out, bool value) { out = value; }
    void null(Json &out) { out = nullptr; }
    void unsignedInteger(Json &out, std::uint64_t value) { out = value; }
    void signedInteger(Json &out, std::int64_t value) { out = value; }
    void floating(Json &out, double value) { out = value; }

    Object beginObject(Json &out, std::size_t) {
        out = Json(Json::value_t::object);
        return out.get_ptr<Json::object_t *>();
    }
    // A repeated name finds its earlier member, whose value the new one replaces.
    Json &member(Object members, std::string &name) {
        return members->emplace_hint(members->end(), std::move(name), nullptr)->second;
    }
    void endObject(Json &, Object) {}
    void watched(JsonTree::Span, bool) {}

    void emptyArray(Json &out) { out = Json(Json::value_t::array); }
    void endArray(Json &out, std::vector<Json> &elements) {
        out = Json(Json::value_t::array);
        auto &items = *out.get_ptr<Json::array_t *>();
        items.reserve(elements.size());
        for (Json &element : elements) {
            items.push_back(std::move(element));
        }
    }
};

} // namespace

// Builds a JsonTree: a container's elements or members gather per level and move into the
// tree's lists as one block when it closes, so that each block is contiguous; names go into one
// text, values' texts into another.
class JsonTreeBuilder {
  public:
    using Value = JsonTree::Value;
    using Kind = JsonTree::Kind;
    using Object = std::size_t; // the level

    explicit JsonTreeBuilder(std::size_t textSize) {
        // Guesses from a pretty-printed settings document (a member in about 64 bytes of text,
        // texts in half of it, an array element in 256); the lists grow past them where they
        // must.
        tree_.elements_.reserve(textSize / 256);
        tree_.members_.reserve(textSize / 64);
        tree_.texts_.reserve(textSize / 2);
        tree_.names_.reserve(textSize / 8);
    }

    // The text is copied, and left to the parser for the next one.
    void string(Value &out, std::string &text) {
        out = {.kind = Kind::string,
               .count = static_cast<std::uint32_t>(text.size()),
               .payload = tree_.texts_.size()};
        tree_.texts_.append(text);
    }
    void boolean(Value &out, bool value) {
        out = {.kind = Kind::boolean, .count = value ? 1U : 0U};
    }
    void null(Value &out) { out = {}; }
    void unsignedInteger(Value &out, std::uint64_t value) {
        out = {.kind = Kind::unsignedInteger, .payload = value};
    }
    void signedInteger(Value &out, std::int64_t value) {
        out = {.kind = Kind::signedInteger, .payload = static_cast<std::uint64_t>(value)};
    }
    void floating(Value &out, double value) {
        out = {.kind = Kind::floating, .payload = std::bit_cast<std::uint64_t>(value)};
    }

    Object beginObject(Value &, std::size_t depth) {
        if (members_.size() < depth) {
            members_.resize(depth);
        }
        return depth - 1;
    }
    // The name is copied, and left to the parser for the next one.
    Value &member(Object level, std::string &name) {
        JsonTree::Member &added = members_[level].emplace_back();
        added.nameAt = static_cast<std::uint32_t>(tree_.names_.size());
        added.nameLength = static_cast<std::uint32_t>(name.size());
        tree_.names_.append(name);
        return added.value;
    }
    void endObject(Value &out, Object level) {
        std::vector<JsonTree::Member> &gathered = members_[level];
        const auto before = [&](const JsonTree::Member &a, const JsonTree::Member &b) {
            return tree_.name(a) < tree_.name(b);
        };
        // Documents the store writes have their names sorted already.
        const bool sorted =
            std::adjacent_find(gathered.begin(), gathered.end(), [&](const auto &a, const auto &b) {
                return !before(a, b);
            }) == gathered.end();
        if (!sorted) {
            // A name given twice keeps the value that came last.
            std::stable_sort(gathered.begin(), gathered.end(), before);
            auto kept = gathered.begin();
            for (auto member = gathered.begin(); member != gathered.end(); ++member) {
                if (member + 1 != gathered.end() && !before(*member, *(member + 1))) {
                    continue;
                }
                *kept++ = *member;
            }
            gathered.erase(kept, gathered.end());
        }
        std::uint16_t leads = 0;
        for (const JsonTree::Member &member : gathered) {
            if (member.nameLength > 0) {
                leads |= JsonTree::leadBit(tree_.names_[member.nameAt]);
            }
        }
        out = {.kind = Kind::object,
               .leads = leads,
               .count = static_cast<std::uint32_t>(gathered.size()),
               .payload = tree_.members_.size()};
        tree_.members_.insert(tree_.members_.end(), gathered.begin(), gathered.end());
        gathered.clear();
    }

    void emptyArray(Value &out) { out = {.kind = Kind::array, .payload = tree_.elements_.size()}; }
    void watched(JsonTree::Span span, bool known) {
        tree_.watchedSpan_ = span;
        tree_.tookKnown_ = known;
    }
    void endArray(Value &out, std::vector<Value> &elements) {
        out = {.kind = Kind::array,
               .count = static_cast<std::uint32_t>(elements.size()),
               .payload = tree_.elements_.size()};
        tree_.elements_.insert(tree_.elements_.end(), elements.begin(), elements.end());
    }

    JsonTree finish(const Value &root) {
        tree_.root_ = root;
        return std::move(tree_);
    }

  private:
    JsonTree tree_;
    std::vector<std::vector<JsonTree::Member>> members_;
};

namespace {

template <class Builder> class Parser {
  public:
    using Value = typename Builder::Value;

    Parser(Builder &builder, std::string_view text, std::size_t maxDepth,
           const JsonTree::Watched *watched = nullptr)
        : builder_(builder), start_(reinterpret_cast<const Byte *>(text.data())), p_(start_),
          end_(p_ + text.size()), maxDepth_(maxDepth), watched_(watched) {}

    bool document(Value &out) {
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
    bool value(Value &out, std::size_t depth) {
        switch (*p_) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            // A builder that keeps the text takes it; one that copies it leaves the capacity
            // for the next.
            text_.clear();
            if (!string(text_)) {
                return false;
            }
            builder_.string(out, text_);
            return true;
        }
        case 't':
            return literal("true", 4) && (builder_.boolean(out, true), true);
        case 'f':
            return literal("false", 5) && (builder_.boolean(out, false), true);
        case 'n':
            return literal("null", 4) && (builder_.null(out), true);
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

    // At the opening byte: the first member or element is next unless the container closes at
    // once.
    Next open(Byte close, std::size_t depth) {
        if (depth > maxDepth_) {
            return Next::broken;
        }
        ++p_;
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

    bool object(Value &out, std::size_t depth) {
        Next next = open('}', depth);
        if (next == Next::broken) {
            return false;
        }
        const typename Builder::Object members = builder_.beginObject(out, depth);
        while (next == Next::another) {
            if (*p_ != '"') {
                return false;
            }
            // Taken or copied by the builder before the value is read, as the value's text.
            name_.clear();
            if (!string(name_)) {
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
            if (depth == 1 && watched_ != nullptr && name_ == watched_->name) {
                if (!watchedValue(builder_.member(members, name_))) {
                    return false;
                }
            } else if (!value(builder_.member(members, name_), depth)) {
                return false;
            }
            next = after('}');
        }
        if (next != Next::closed) {
            return false;
        }
        builder_.endObject(out, members);
        return true;
    }

    // The watched member's value, at its first byte. A container's text ends where it closes
    // whatever follows, so the known text found here is that value whole.
    bool watchedValue(Value &out) {
        const Byte *begin = p_;
        const std::string_view known = watched_->known;
        const bool taken = !known.empty() && (known.front() == '[' || known.front() == '{') &&
                           static_cast<std::size_t>(end_ - p_) >= known.size() &&
                           std::memcmp(p_, known.data(), known.size()) == 0;
        if (taken) {
            p_ += known.size();
            builder_.emptyArray(out);
        } else if (!value(out, 1)) {
            return false;
        }
        builder_.watched(
            {static_cast<std::size_t>(begin - start_), static_cast<std::size_t>(p_ - begin)},
            taken);
        return true;
    }

    bool array(Value &out, std::size_t depth) {
        Next next = open(']', depth);
        if (next != Next::another) {
            if (next == Next::closed) {
                builder_.emptyArray(out);
            }
            return next == Next::closed;
        }
        // Elements gather in this level's list, kept from array to array; deeper levels use
        // their own, so only the list of lists may move while an element is read.
        if (gathered_.size() < depth) {
            gathered_.resize(depth);
        }
        while (next == Next::another) {
            Value &element = gathered_[depth - 1].emplace_back();
            if (!value(element, depth)) {
                return false;
            }
            next = after(']');
        }
        if (next != Next::closed) {
            return false;
        }
        std::vector<Value> &elements = gathered_[depth - 1];
        builder_.endArray(out, elements);
        elements.clear();
        return true;
    }

    // Appends the bytes from `from` to where the reading stands, as characters: a range of
    // another type than char would go through a text of its own first.
    void take(std::string &out, const Byte *from) const {
        out.append(reinterpret_cast<const char *>(from), static_cast<std::size_t>(p_ - from));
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
                take(out, run);
                ++p_;
                return true;
            }
            if (c == '\\') {
                take(out, run);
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

    bool number(Value &out) {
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
                builder_.unsignedInteger(out, magnitude);
                return true;
            }
            constexpr std::uint64_t lowest = std::uint64_t{1} << 63;
            if (fits && magnitude <= lowest) {
                builder_.signedInteger(out, magnitude == lowest
                                                ? std::numeric_limits<std::int64_t>::min()
                                                : -static_cast<std::int64_t>(magnitude));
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
        builder_.floating(out, decimal);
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

    Builder &builder_;
    const Byte *start_;
    const Byte *p_;
    const Byte *end_;
    std::size_t maxDepth_;
    const JsonTree::Watched *watched_;
    std::vector<std::vector<Value>> gathered_;
    // The text of the string value, and the name of the member, being read.
    std::string text_;
    std::string name_;
};

} // namespace

std::optional<nlohmann::json> parseJSON(std::string_view text, std::size_t maxDepth) {
    JsonBuilder builder;
    Parser parser(builder, text, maxDepth);
    nlohmann::json value;
    if (!parser.document(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<JsonTree> parseTree(std::string_view text, std::size_t maxDepth,
                                  const JsonTree::Watched *watched) {
    if (text.size() >= std::size_t{1} << 31) {
        return std::nullopt;
    }
    JsonTreeBuilder builder(text.size());
    Parser parser(builder, text, maxDepth, watched);
    JsonTree::Value root;
    if (!parser.document(root)) {
        return std::nullopt;
    }
    return builder.finish(root);
}

// The leads take what was padding: a tree holds a value for every few dozen bytes of its text.
static_assert(sizeof(JsonTree::Value) == 16);

const JsonTree::Member *JsonTree::member(const Value &object, std::string_view key) const {
    if (!key.empty() && (object.leads & leadBit(key.front())) == 0) {
        return nullptr;
    }
    const std::span<const Member> all = members(object);
    // Most objects hold a handful of members and most names asked for are absent: a walk that
    // looks at the first byte and the length first settles almost every name at once, and stops
    // at the first name whose first byte sorts after the key's.
    if (all.size() > 12 || key.empty()) {
        const auto found = std::lower_bound(
            all.begin(), all.end(), key,
            [&](const Member &member, std::string_view wanted) { return name(member) < wanted; });
        return found != all.end() && name(*found) == key ? &*found : nullptr;
    }
    const auto first = static_cast<unsigned char>(key.front());
    for (const Member &member : all) {
        if (member.nameLength == 0) {
            continue;
        }
        const auto lead = static_cast<unsigned char>(names_[member.nameAt]);
        if (lead > first) {
            break;
        }
        if (lead == first && member.nameLength == key.size() &&
            std::char_traits<char>::compare(names_.data() + member.nameAt, key.data(),
                                            key.size()) == 0) {
            return &member;
        }
    }
    return nullptr;
}

} // namespace moorlane
