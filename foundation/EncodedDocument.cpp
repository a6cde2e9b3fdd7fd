#include "foundation/EncodedDocument.h"

#include "foundation/ByteWords.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace moorlane {

namespace internal {

// Eight bytes at a time, as texts are most of a document.
bool needsEscaping(std::string_view text) {
    return anyByteFlagged(
        text,
        [](std::uint64_t word) {
            // A byte is below 0x20 or equal to '"' or '\\' where the borrow reaches its high
            // bit (bytes of 0x80 and above are masked off by ~word).
            const std::uint64_t ones = byteWord(1);
            const std::uint64_t quote = word ^ byteWord('"');
            const std::uint64_t solidus = word ^ byteWord('\\');
            return (((word - byteWord(0x20)) | (quote - ones) | (solidus - ones)) & ~word &
                    byteWord(0x80)) != 0;
        },
        [](unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; });
}

namespace {

using Kind = EncodedEntry::Kind;

// The writer runs twice over a tree: once counting, once filling a buffer of exactly the
// counted size, so the text is never copied as it grows.
// Only put('\n') writes a line break: texts are escaped, numbers and words hold none.
struct Counter {
    std::size_t size = 0;
    std::size_t lineBreaks = 0;
    void put(std::string_view text) { size += text.size(); }
    void put(char c) {
        ++size;
        lineBreaks += c == '\n' ? 1 : 0;
    }
    void spaces(std::size_t count) { size += count; }
    void putWritten(std::string_view text) {
        size += text.size();
        lineBreaks += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
};

// A document is mostly short names and values, each on a line of its own behind its
// indentation; copies of a few bytes are made inline, as library calls would cost more than
// the copy. The buffer holds `slack` bytes past the text, so that the indentation of a line is
// written in whole words of spaces, whose excess the next bytes overwrite.
constexpr std::size_t slack = 64;

struct Filler {
    char *next;
    void put(std::string_view text) {
        const std::size_t n = text.size();
        const char *from = text.data();
        if (n >= 8 && n <= 16) {
            // Two stores that overlap in the middle.
            std::memcpy(next, from, 8);
            std::memcpy(next + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(next, from, 4);
            std::memcpy(next + n - 4, from + n - 4, 4);
        } else if (n < 4) {
            for (std::size_t i = 0; i < n; ++i) {
                next[i] = from[i];
            }
        } else {
            std::memcpy(next, from, n);
        }
        next += n;
    }
    void put(char c) { *next++ = c; }
    void putWritten(std::string_view text) {
        std::memcpy(next, text.data(), text.size());
        next += text.size();
    }
    void spaces(std::size_t count) {
        if (count <= slack) {
            // Whole words of spaces, the last one overwritten in part by what follows.
            constexpr std::uint64_t blanks = 0x2020202020202020ULL;
            for (std::size_t written = 0; written < count; written += sizeof blanks) {
                std::memcpy(next + written, &blanks, sizeof blanks);
            }
        } else {
            std::memset(next, ' ', count);
        }
        next += count;
    }
};

// The escapes of the JSON library's writer: the short forms where JSON has one, else \u00xx in
// lower case; the text is valid UTF-8, so every byte below 0x80 is a character of its own.
template <class Out> void putEscaped(Out &out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t plain = 0; // where the run not yet written begins
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char shortForm = 0;
        switch (byte) {
        case '\b':
            shortForm = 'b';
            break;
        case '\t':
            shortForm = 't';
            break;
        case '\n':
            shortForm = 'n';
            break;
        case '\f':
            shortForm = 'f';
            break;
        case '\r':
            shortForm = 'r';
            break;
        case '"':
            shortForm = '"';
            break;
        case '\\':
            shortForm = '\\';
            break;
        default:
            if (byte >= 0x20) {
                continue;
            }
        }
        out.put(text.substr(plain, i - plain));
        if (shortForm != 0) {
            const char escape[] = {'\\', shortForm};
            out.put(std::string_view(escape, 2));
        } else {
            const char escape[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            out.put(std::string_view(escape, 6));
        }
        plain = i + 1;
    }
    out.put(text.substr(plain));
}

template <class Out> void putText(Out &out, std::string_view text, bool escaped) {
    out.put('"');
    if (escaped) {
        putEscaped(out, text);
    } else {
        out.put(text);
    }
    out.put('"');
}

// A value's text as this writer wrote it `from` spaces in, written `to` spaces in: as it is, or
// with every line after the first moved by the difference.
template <class Out>
void putWritten(Out &out, std::string_view text, std::size_t from, std::size_t to) {
    if (from == to) {
        out.putWritten(text);
        return;
    }
    std::size_t line = text.find('\n');
    out.put(text.substr(0, line));
    while (line != std::string_view::npos) {
        const std::size_t next = text.find('\n', line + 1);
        const std::string_view rest = text.substr(line + 1, next - line - 1);
        out.put('\n');
        out.spaces(to);
        out.put(rest.substr(std::min(from, rest.find_first_not_of(' '))));
        line = next;
    }
}

// The layout of the JSON library's pretty printer with an indent of two: a non-empty container
// opens its line, puts each member on a line of its own one level deeper (`member(inner)` writes
// the next one at that level), and closes on a line at its own level.
template <class Out, class Member>
void putContainer(Out &out, std::size_t count, bool object, std::size_t indent,
                  const Member &member) {
    if (count == 0) {
        out.put(object ? std::string_view("{}") : std::string_view("[]"));
        return;
    }
    out.put(object ? '{' : '[');
    out.put('\n');
    const std::size_t inner = indent + 2;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            out.put(',');
            out.put('\n');
        }
        out.spaces(inner);
        member(inner);
    }
    out.put('\n');
    out.spaces(indent);
    out.put(object ? '}' : ']');
}

// A map of texts as the object whose members are its entries, in its order (the bytes of the
// names, as the tree sorts an object's members). `escaped`: some name or text of it holds a
// character JSON escapes.
template <class Out, class Map>
void putTextMap(Out &out, const Map &map, bool escaped, std::size_t indent) {
    auto next = map.begin();
    putContainer(out, map.size(), true, indent, [&](std::size_t) {
        const auto &[name, text] = *next++;
        putText(out, name, escaped && needsEscaping(name));
        out.put(std::string_view(": "));
        putText(out, text, escaped && needsEscaping(text));
    });
}

// A value as the JSON library's pretty printer writes it with an indent of two.
template <class Out>
void putValue(const EncodedTree &tree, Out &out, const EncodedEntry &entry, std::size_t indent) {
    char number[64];
    switch (entry.kind) {
    case Kind::null:
        out.put(std::string_view("null"));
        return;
    case Kind::boolean:
        out.put(entry.boolean ? std::string_view("true") : std::string_view("false"));
        return;
    case Kind::integer:
        out.put(std::string_view(
            number, std::to_chars(number, number + sizeof number, entry.integer).ptr - number));
        return;
    case Kind::unsignedInteger:
        out.put(std::string_view(
            number,
            std::to_chars(number, number + sizeof number, entry.unsignedInteger).ptr - number));
        return;
    case Kind::floating:
        // The library's own shortest round-trip form ("1.0", "0.1", "1e-07").
        out.put(std::string_view(
            number,
            nlohmann::detail::to_chars(number, number + sizeof number, entry.floating) - number));
        return;
    case Kind::string:
        putText(out, tree.textOf(entry.span), entry.textEscaped);
        return;
    case Kind::written:
        putWritten(out, tree.writtenOf(entry), entry.writtenIndent, indent);
        return;
    case Kind::textMap:
        tree.mapOf(entry).visit(
            [&](const auto &map) { putTextMap(out, map, entry.textEscaped, indent); });
        return;
    case Kind::object:
    case Kind::array:
        break;
    }
    const bool object = entry.kind == Kind::object;
    const EncodedEntry *member = tree.closed.data() + entry.span.first;
    putContainer(out, entry.span.count, object, indent, [&](std::size_t inner) {
        if (object) {
            putText(out, tree.textOf(member->key), member->keyEscaped);
            out.put(std::string_view(": "));
        }
        putValue(tree, out, *member++, inner);
    });
}

} // namespace

nlohmann::json toJson(const EncodedTree &tree, const EncodedEntry &entry) {
    switch (entry.kind) {
    case Kind::null:
        return nullptr;
    case Kind::boolean:
        return entry.boolean;
    case Kind::integer:
        return entry.integer;
    case Kind::unsignedInteger:
        return entry.unsignedInteger;
    case Kind::floating:
        return entry.floating;
    case Kind::string:
        return std::string(tree.textOf(entry.span));
    case Kind::written:
        return nlohmann::json::parse(tree.writtenOf(entry));
    case Kind::textMap: {
        nlohmann::json json = nlohmann::json::object();
        auto &object = json.get_ref<nlohmann::json::object_t &>();
        tree.mapOf(entry).visit([&](const auto &map) {
            for (const auto &[name, text] : map) {
                object.emplace_hint(object.end(), name, text);
            }
        });
        return json;
    }
    case Kind::object:
    case Kind::array:
        break;
    }
    const EncodedEntry *members = tree.closed.data() + entry.span.first;
    if (entry.kind == Kind::object) {
        nlohmann::json json = nlohmann::json::object();
        // The members are sorted by their keys' bytes and each key is there once, the order the
        // object keeps: each goes in at the end, without a search.
        auto &object = json.get_ref<nlohmann::json::object_t &>();
        for (std::uint32_t i = 0; i < entry.span.count; ++i) {
            object.emplace_hint(object.end(), std::string(tree.textOf(members[i].key)),
                                toJson(tree, members[i]));
        }
        return json;
    }
    nlohmann::json json = nlohmann::json::array();
    auto &array = json.get_ref<nlohmann::json::array_t &>();
    array.reserve(entry.span.count);
    for (std::uint32_t i = 0; i < entry.span.count; ++i) {
        array.push_back(toJson(tree, members[i]));
    }
    return json;
}

} // namespace internal

EncodedDocument::EncodedDocument(std::unique_ptr<internal::EncodedTree> tree)
    : tree_(std::move(tree)) {}

const EncodedDocument::Count &EncodedDocument::counted() const {
    if (!count_) {
        internal::Counter counter;
        internal::putValue(*tree_, counter, tree_->root, 0);
        count_ = Count{counter.size, counter.lineBreaks};
    }
    return *count_;
}

EncodedDocument::~EncodedDocument() = default;

std::string EncodedDocument::text() const {
    const std::size_t size = textSize();
    std::string text(size + internal::slack, '\0');
    internal::Filler filler{text.data()};
    internal::putValue(*tree_, filler, tree_->root, 0);
    assert(filler.next == text.data() + size);
    text.resize(size);
    return text;
}

Bytes EncodedDocument::bytes() const {
    const std::size_t size = textSize();
    Bytes bytes(size + internal::slack);
    internal::Filler filler{reinterpret_cast<char *>(bytes.data())};
    internal::putValue(*tree_, filler, tree_->root, 0);
    assert(filler.next == reinterpret_cast<char *>(bytes.data() + size));
    bytes.resize(size);
    return bytes;
}

nlohmann::json EncodedDocument::json() const { return internal::toJson(*tree_, tree_->root); }

namespace internal {
namespace {

// Writes into a window of its own and compares each full window with the expected bytes, so that
// a near-limit document is compared without a second copy of its text.
class Comparer {
  public:
    explicit Comparer(std::span<const std::uint8_t> expected)
        : expected_(expected),
          window_(std::make_unique<char[]>(window + slack)), filler_{window_.get()} {}

    void put(std::string_view text) {
        counter_.put(text);
        if (text.size() > window / 2) {
            flush();
            compare(text);
            return;
        }
        room(text.size());
        filler_.put(text);
    }
    void put(char c) {
        counter_.put(c);
        room(1);
        filler_.put(c);
    }
    void putWritten(std::string_view text) {
        counter_.putWritten(text);
        flush();
        compare(text);
    }
    void spaces(std::size_t count) {
        counter_.spaces(count);
        while (count > 0) {
            const std::size_t some = std::min(count, window / 2);
            room(some);
            filler_.spaces(some);
            count -= some;
        }
    }

    bool same() {
        flush();
        return same_ && expected_.empty();
    }
    const Counter &counted() const { return counter_; }

  private:
    static constexpr std::size_t window = std::size_t{1} << 16;

    void room(std::size_t count) {
        if (static_cast<std::size_t>(filler_.next - window_.get()) + count > window) {
            flush();
        }
    }
    void flush() {
        compare(std::string_view(window_.get(),
                                 static_cast<std::size_t>(filler_.next - window_.get())));
        filler_.next = window_.get();
    }
    void compare(std::string_view written) {
        if (!same_) {
            return;
        }
        // A text taken as written from the very bytes it is compared with is the same.
        same_ = written.size() <= expected_.size() &&
                (static_cast<const void *>(written.data()) == expected_.data() ||
                 std::memcmp(written.data(), expected_.data(), written.size()) == 0);
        if (same_) {
            expected_ = expected_.subspan(written.size());
        }
    }

    std::span<const std::uint8_t> expected_;
    std::unique_ptr<char[]> window_;
    Filler filler_;
    Counter counter_;
    bool same_ = true;
};

} // namespace
} // namespace internal

bool EncodedDocument::writes(std::span<const std::uint8_t> bytes, std::size_t indent) const {
    if (count_ && bytes.size() != textSize(indent)) {
        return false;
    }
    internal::Comparer comparer(bytes);
    internal::putValue(*tree_, comparer, tree_->root, indent);
    if (indent == 0) {
        count_ = Count{comparer.counted().size, comparer.counted().lineBreaks};
    }
    return comparer.same();
}

void appendJsonEscaped(std::string &out, std::string_view text) {
    struct Appender {
        std::string &to;
        void put(std::string_view more) { to.append(more); }
    } appender{out};
    internal::putEscaped(appender, text);
}

} // namespace moorlane
