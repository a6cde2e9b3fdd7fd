#include "control/foundation/JSONSlice.h"
#include "control/foundation/internal/JSONWriting.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace moorlane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The scanners below walk plain pointers: the lines they read run to many MiB, and in the
// sanitizer build every string_view call would be a call per byte.
std::size_t skipBlanks(std::string_view text, std::size_t at) {
    const char *const data = text.data();
    const std::size_t size = text.size();
    while (at < size && isBlank(data[at])) {
        ++at;
    }
    return at;
}

// From an opening quote to just after the closing one. Inside a string only a backslash and a
// quote matter, so the search jumps between them, each byte looked at about once.
std::size_t skipString(std::string_view text, std::size_t at) {
    const auto offset = [&](const void *found) {
        return static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
    };
    ++at;
    // The first quote at or after `at`, until an escape moves past it.
    std::size_t quote = 0;
    bool quoteKnown = false;
    while (at < text.size()) {
        if (!quoteKnown || quote < at) {
            const void *found = std::memchr(text.data() + at, '"', text.size() - at);
            if (found == nullptr) {
                return text.size();
            }
            quote = offset(found);
            quoteKnown = true;
        }
        const void *escape = std::memchr(text.data() + at, '\\', quote - at);
        if (escape == nullptr) {
            return quote + 1;
        }
        at = offset(escape) + 2;
    }
    return text.size();
}

bool endsScalar(char c) { return c == ',' || c == ']' || c == '}' || c == ':' || isBlank(c); }

// From the first byte of a value to just after it.
std::size_t skipValue(std::string_view text, std::size_t at) {
    const char *const data = text.data();
    const std::size_t size = text.size();
    if (at >= size) {
        return size;
    }
    const char first = data[at];
    if (first == '"') {
        return skipString(text, at);
    }
    if (first != '[' && first != '{') {
        while (at < size && !endsScalar(data[at])) {
            ++at;
        }
        return at;
    }
    std::size_t depth = 0;
    while (at < size) {
        const char c = data[at];
        if (c == '"') {
            at = skipString(text, at);
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return at + 1;
        }
        ++at;
    }
    return text.size();
}

// Whether the key, as written with its quotes, reads as `wanted`.
bool keyReads(std::string_view written, std::string_view wanted) {
    const std::string_view inner = written.substr(1, written.size() >= 2 ? written.size() - 2 : 0);
    if (inner.find('\\') == std::string_view::npos) {
        return inner == wanted;
    }
    // An escape stands for at least one byte and takes at most six.
    if (inner.size() > 6 * wanted.size()) {
        return false;
    }
    const JSONValue key = JSONValue::parse(written);
    return key.stringValue() != nullptr && *key.stringValue() == wanted;
}

// Calls `each` with the written key and the value of every member of the object at `text`, in
// order, until it answers false.
template <typename Each> void forEachWrittenMember(std::string_view text, Each each) {
    if (text.empty() || text.front() != '{') {
        return;
    }
    std::size_t at = skipBlanks(text, 1);
    while (at < text.size() && text[at] == '"') {
        const std::size_t keyEnd = skipString(text, at);
        const std::string_view key = text.substr(at, keyEnd - at);
        at = skipBlanks(text, keyEnd);
        if (at >= text.size() || text[at] != ':') {
            return;
        }
        at = skipBlanks(text, at + 1);
        const std::size_t valueEnd = skipValue(text, at);
        if (!each(key, JSONSlice(text.substr(at, valueEnd - at)))) {
            return;
        }
        at = skipBlanks(text, valueEnd);
        if (at >= text.size() || text[at] != ',') {
            return;
        }
        at = skipBlanks(text, at + 1);
    }
}

// Calls `each` with every element of the array at `text`, in order, until it answers false.
template <typename Each> void forEachWrittenElement(std::string_view text, Each each) {
    if (text.empty() || text.front() != '[') {
        return;
    }
    const char *const data = text.data();
    const std::size_t size = text.size();
    std::size_t at = skipBlanks(text, 1);
    while (at < size && data[at] != ']') {
        const std::size_t end = skipValue(text, at);
        if (!each(JSONSlice(text.substr(at, end - at)))) {
            return;
        }
        at = skipBlanks(text, end);
        if (at >= size || data[at] != ',') {
            return;
        }
        at = skipBlanks(text, at + 1);
    }
}

// The bytes a key stands for, one at a time, read from its written form with its escapes
// undone, so that keys are put in the reader's order without being copied.
class SliceKeyBytes {
  public:
    explicit SliceKeyBytes(std::string_view written)
        : text_(written.substr(1, written.size() >= 2 ? written.size() - 2 : 0)) {}

    // The next byte, or -1 after the last.
    int next() {
        if (pending_ < pendingCount_) {
            return pendingBytes_[pending_++];
        }
        if (at_ >= text_.size()) {
            return -1;
        }
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c != '\\' || at_ + 1 >= text_.size()) {
            ++at_;
            return c;
        }
        const char escape = text_[at_ + 1];
        at_ += 2;
        switch (escape) {
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'u':
            break;
        default:
            return static_cast<unsigned char>(escape);
        }
        char32_t scalar = hex4();
        if (scalar >= 0xD800 && scalar <= 0xDBFF) {
            at_ += 2; // the "\u" of the low surrogate that the reader required
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (hex4() - 0xDC00);
        }
        encode(scalar);
        return pendingBytes_[pending_++];
    }

  private:
    char32_t hex4() {
        char32_t value = 0;
        for (int i = 0; i < 4 && at_ < text_.size(); ++i, ++at_) {
            const char c = text_[at_];
            const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            value = value * 16 + static_cast<char32_t>(digit);
        }
        return value;
    }

    void encode(char32_t scalar) {
        pending_ = 0;
        if (scalar < 0x80) {
            pendingBytes_[0] = static_cast<int>(scalar);
            pendingCount_ = 1;
        } else if (scalar < 0x800) {
            pendingBytes_[0] = static_cast<int>(0xC0 | (scalar >> 6));
            pendingBytes_[1] = static_cast<int>(0x80 | (scalar & 0x3F));
            pendingCount_ = 2;
        } else if (scalar < 0x10000) {
            pendingBytes_[0] = static_cast<int>(0xE0 | (scalar >> 12));
            pendingBytes_[1] = static_cast<int>(0x80 | ((scalar >> 6) & 0x3F));
            pendingBytes_[2] = static_cast<int>(0x80 | (scalar & 0x3F));
            pendingCount_ = 3;
        } else {
            pendingBytes_[0] = static_cast<int>(0xF0 | (scalar >> 18));
            pendingBytes_[1] = static_cast<int>(0x80 | ((scalar >> 12) & 0x3F));
            pendingBytes_[2] = static_cast<int>(0x80 | ((scalar >> 6) & 0x3F));
            pendingBytes_[3] = static_cast<int>(0x80 | (scalar & 0x3F));
            pendingCount_ = 4;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int pendingBytes_[4] = {};
    int pending_ = 0;
    int pendingCount_ = 0;
};

// How two written keys compare as the reader's keys do: by the bytes they stand for, unsigned.
int compareWrittenKeys(std::string_view a, std::string_view b) {
    if (a.find('\\') == std::string_view::npos && b.find('\\') == std::string_view::npos) {
        const int order = a.substr(1, a.size() - 2).compare(b.substr(1, b.size() - 2));
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    SliceKeyBytes left(a);
    SliceKeyBytes right(b);
    for (;;) {
        const int x = left.next();
        const int y = right.next();
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x < 0) {
            return 0;
        }
    }
}

// Writes a value's compact text from its bytes, as JSONWriter writes the value, into a text
// that stops growing once it is longer than a limit.
class SliceCompactWriter {
  public:
    SliceCompactWriter(std::string &out, std::size_t atMost) : out_(out), atMost_(atMost) {}

    // False once the text is longer than the limit; it then ends one byte past it.
    bool write(const JSONSlice &value) {
        switch (value.kind()) {
        case JSONSlice::Kind::object:
            return writeObject(value);
        case JSONSlice::Kind::array:
            return writeArray(value);
        case JSONSlice::Kind::string:
            return writeString(value.text());
        default:
            return writeScalar(value.text());
        }
    }

  private:
    // A member as written: its key with the quotes, and its value.
    using Member = std::pair<std::string_view, JSONSlice>;

    // Longer pieces of a string are written a part at a time, so that a long one is never held
    // twice over before the limit stops it.
    static constexpr std::size_t stringPart = 65536;

    bool append(std::string_view piece) {
        const std::size_t room = atMost_ - out_.size();
        if (piece.size() > room) {
            out_.append(piece.substr(0, room + 1));
            return false;
        }
        out_.append(piece);
        return true;
    }

    bool writeScalar(std::string_view written) {
        if (written.front() == 't' || written.front() == 'f' || written.front() == 'n') {
            return append(written);
        }
        // A plain integer of up to 18 digits is written back as it was; "-0" is not.
        const std::string_view digits = written.front() == '-' ? written.substr(1) : written;
        bool plain =
            !digits.empty() && digits.size() <= 18 && (digits.front() != '0' || written == "0");
        for (const char *at = digits.data(), *end = at + digits.size(); plain && at != end; ++at) {
            plain = *at >= '0' && *at <= '9';
        }
        return append(plain ? written : std::string_view(JSONValue::parse(written).serialized()));
    }

    bool writeString(std::string_view written) {
        bool unchanged = true;
        for (const char *at = written.data(), *end = at + written.size(); unchanged && at != end;
             ++at) {
            unchanged = *at >= 0x20 && *at < 0x7F && *at != '\\';
        }
        if (unchanged) {
            return append(written);
        }
        const JSONValue decoded = JSONValue::parse(written);
        const std::string_view text = *decoded.stringValue();
        if (!append("\"")) {
            return false;
        }
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = std::min(text.size(), at + stringPart);
            // Cut between two scalars, never inside one.
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                --end;
            }
            std::string part;
            internal::appendJSONStringBody(part, text.substr(at, end - at));
            if (!append(part)) {
                return false;
            }
            at = end;
        }
        return append("\"");
    }

    bool writeArray(const JSONSlice &array) {
        if (!append("[")) {
            return false;
        }
        bool first = true;
        bool fits = true;
        forEachWrittenElement(array.text(), [&](const JSONSlice &element) {
            fits = (first || append(",")) && write(element);
            first = false;
            return fits;
        });
        return fits && append("]");
    }

    // The members in the reader's order: sorted by key, of repeated keys the last one only.
    static std::vector<Member> orderedMembers(const JSONSlice &object) {
        std::size_t count = 0;
        object.forEachMember([&](const JSONSlice &, const JSONSlice &) {
            ++count;
            return true;
        });
        std::vector<Member> members;
        members.reserve(count);
        object.forEachMember([&](const JSONSlice &key, const JSONSlice &value) {
            members.emplace_back(key.text(), value);
            return true;
        });
        const auto ascending = [](const Member &a, const Member &b) {
            return compareWrittenKeys(a.first, b.first) < 0;
        };
        if (std::adjacent_find(members.begin(), members.end(),
                               [&](const Member &a, const Member &b) {
                                   return !ascending(a, b);
                               }) == members.end()) {
            return members;
        }
        std::stable_sort(members.begin(), members.end(), ascending);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() &&
                compareWrittenKeys(members[i + 1].first, members[i].first) == 0) {
                continue; // a later member with this key follows
            }
            members[kept++] = members[i];
        }
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
        return members;
    }

    bool writeObject(const JSONSlice &object) {
        if (!append("{")) {
            return false;
        }
        bool first = true;
        for (const Member &member : orderedMembers(object)) {
            if ((!first && !append(",")) || !writeString(member.first) || !append(":") ||
                !write(member.second)) {
                return false;
            }
            first = false;
        }
        return append("}");
    }

    std::string &out_;
    std::size_t atMost_;
};

} // namespace

JSONSlice::JSONSlice(std::string_view text) {
    std::size_t begin = skipBlanks(text, 0);
    std::size_t end = text.size();
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    text_ = text.substr(begin, end - begin);
}

JSONSlice::Kind JSONSlice::kind() const {
    switch (text_.empty() ? 'n' : text_.front()) {
    case '{':
        return Kind::object;
    case '[':
        return Kind::array;
    case '"':
        return Kind::string;
    case 't':
    case 'f':
        return Kind::boolean;
    case 'n':
        return Kind::null;
    default:
        return Kind::number;
    }
}

JSONValue JSONSlice::value() const { return JSONValue::parse(text_); }

std::optional<JSONSlice> JSONSlice::member(std::string_view key) const {
    return members({key}).front();
}

std::vector<std::optional<JSONSlice>>
JSONSlice::members(std::initializer_list<std::string_view> keys) const {
    std::vector<std::optional<JSONSlice>> found(keys.size());
    forEachWrittenMember(text_, [&](std::string_view written, const JSONSlice &value) {
        std::size_t index = 0;
        for (std::string_view key : keys) {
            if (keyReads(written, key)) {
                found[index] = value;
            }
            ++index;
        }
        return true;
    });
    return found;
}

void JSONSlice::forEachMember(
    const std::function<bool(const JSONSlice &key, const JSONSlice &value)> &each) const {
    forEachWrittenMember(text_, [&](std::string_view key, const JSONSlice &value) {
        return each(JSONSlice(key), value);
    });
}

void JSONSlice::forEachElement(const std::function<bool(const JSONSlice &)> &each) const {
    forEachWrittenElement(text_, [&](const JSONSlice &element) { return each(element); });
}

std::size_t JSONSlice::elementCount(std::size_t atMost) const {
    std::size_t count = 0;
    forEachElement([&](const JSONSlice &) { return ++count <= atMost; });
    return count;
}

std::size_t JSONSlice::valueCount(std::size_t atMost) const {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < text_.size() && count <= atMost) {
        const char c = text_[at];
        if (c == '"') {
            ++count;
            at = skipString(text_, at);
        } else if (c == '[' || c == '{') {
            ++count;
            ++at;
        } else if (c == ']' || c == '}' || c == ',' || c == ':' || isBlank(c)) {
            ++at;
        } else {
            ++count;
            at = skipValue(text_, at);
        }
    }
    return count;
}

std::string JSONSlice::compactText(std::size_t atMost) const {
    std::string out;
    // The compact text is seldom longer than the bytes it comes from.
    out.reserve(std::min(atMost, text_.size()) + 1);
    SliceCompactWriter(out, atMost).write(*this);
    return out;
}

} // namespace moorlane
