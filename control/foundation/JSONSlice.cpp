#include "control/foundation/JSONSlice.h"

#include <cstring>

namespace moorlane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) {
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
    if (at >= text.size()) {
        return text.size();
    }
    const char first = text[at];
    if (first == '"') {
        return skipString(text, at);
    }
    if (first != '[' && first != '{') {
        while (at < text.size() && !endsScalar(text[at])) {
            ++at;
        }
        return at;
    }
    std::size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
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
template <typename Each> void forEachMember(std::string_view text, Each each) {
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
    forEachMember(text_, [&](std::string_view written, const JSONSlice &value) {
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

void JSONSlice::forEachElement(const std::function<bool(const JSONSlice &)> &each) const {
    if (kind() != Kind::array) {
        return;
    }
    std::size_t at = skipBlanks(text_, 1);
    while (at < text_.size() && text_[at] != ']') {
        const std::size_t end = skipValue(text_, at);
        if (!each(JSONSlice(text_.substr(at, end - at)))) {
            return;
        }
        at = skipBlanks(text_, end);
        if (at >= text_.size() || text_[at] != ',') {
            return;
        }
        at = skipBlanks(text_, at + 1);
    }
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

} // namespace moorlane
