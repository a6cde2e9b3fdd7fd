#include "foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace moorlane {

namespace {

using Kind = PropertyListError::Kind;

constexpr std::string_view binaryMagic = "bplist00";

[[noreturn]] void fail(Kind kind, std::string description) {
    throw PropertyListError(kind, std::move(description));
}

[[noreturn]] void tooDeep() {
    fail(Kind::tooDeep, "the property list nests containers deeper than " +
                            std::to_string(PropertyList::maxDepth) + " levels");
}

[[noreturn]] void tooMany() {
    fail(Kind::tooManyObjects, "the property list holds more than " +
                                   std::to_string(PropertyList::maxObjects) + " values");
}

[[noreturn]] void malformed(const std::string &why) {
    fail(Kind::malformed, "the property list cannot be read: " + why);
}

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// --- Bounds checked before the parser sees the bytes ---
//
// The parser recurses once per level of a binary list and copies an object once for every
// reference to it, so a deep or self-sharing list would exhaust the stack or the memory before
// any later check could run. These walks read only the structure, never recurse, and stop at
// the first bound crossed.

std::uint64_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

class BinaryStructure {
  public:
    explicit BinaryStructure(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    void check() {
        readTrailer();
        walkFromTop();
    }

  private:
    static constexpr std::size_t trailerSize = 32;
    // Keys are objects of their own in this form, so the walk allows for one per value.
    static constexpr std::uint64_t objectBound = 2 * std::uint64_t{PropertyList::maxObjects} + 1;

    void readTrailer() {
        if (bytes_.size() < binaryMagic.size() + trailerSize + 1) {
            malformed("a binary list shorter than its header and trailer");
        }
        const std::size_t trailer = bytes_.size() - trailerSize;
        offsetSize_ = bytes_[trailer + 6];
        refSize_ = bytes_[trailer + 7];
        const std::uint64_t objects = bigEndian(bytes_, trailer + 8, 8);
        top_ = bigEndian(bytes_, trailer + 16, 8);
        const std::uint64_t table = bigEndian(bytes_, trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
            malformed("a binary list with unusable offset or reference sizes");
        }
        if (objects == 0 || top_ >= objects) {
            malformed("a binary list without its top object");
        }
        if (objects > objectBound) {
            tooMany();
        }
        // Both are below 2^21 here, so the product cannot overflow.
        if (table < binaryMagic.size() || table > trailer ||
            objects * offsetSize_ > trailer - table) {
            malformed("a binary list whose offset table lies outside the file");
        }
        objectCount_ = static_cast<std::size_t>(objects);
        tableOffset_ = static_cast<std::size_t>(table);
    }

    // An object's kind (the marker's high four bits), the count its marker gives (for
    // containers and texts: the low four bits, or the integer after them when those are all
    // set; meaningless for other kinds) and where its contents begin.
    struct Header {
        int type;
        std::uint64_t length;
        std::size_t contents;
    };

    Header headerOf(std::size_t object) const {
        const std::uint64_t offset =
            bigEndian(bytes_, tableOffset_ + object * offsetSize_, offsetSize_);
        if (offset < binaryMagic.size() || offset >= tableOffset_) {
            malformed("an object outside the object area");
        }
        std::size_t at = static_cast<std::size_t>(offset);
        const std::uint8_t marker = bytes_[at++];
        Header header{marker >> 4, std::uint64_t{marker} & 0x0f, at};
        const bool counted = header.type == 0x5 || header.type == 0x6 || header.type >= 0xA;
        if (counted && header.length == 0x0f) {
            if (at >= tableOffset_ || (bytes_[at] >> 4) != 0x1 || (bytes_[at] & 0x0f) > 3) {
                malformed("an object with an unreadable length");
            }
            const std::size_t size = std::size_t{1} << (bytes_[at] & 0x0f);
            ++at;
            if (size > tableOffset_ - at) {
                malformed("an object with an unreadable length");
            }
            header.length = bigEndian(bytes_, at, size);
            header.contents = at + size;
        }
        return header;
    }

    // The references a container holds, read from its header; nothing for other objects.
    std::optional<std::vector<std::size_t>> childrenOf(std::size_t object) {
        const Header header = headerOf(object);
        const int type = header.type;
        // Array, ordered set, set and dictionary.
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) {
            return std::nullopt;
        }
        const std::uint64_t length = header.length;
        const std::size_t at = header.contents;
        const std::uint64_t room = (tableOffset_ - at) / refSize_;
        if (length > room || (type == 0xD && length > room / 2)) {
            malformed("a container whose references lie outside the object area");
        }
        const std::size_t count = static_cast<std::size_t>(type == 0xD ? 2 * length : length);
        std::vector<std::size_t> children(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t ref = bigEndian(bytes_, at + i * refSize_, refSize_);
            if (ref >= objectCount_) {
                malformed("a reference to an object that does not exist");
            }
            children[i] = static_cast<std::size_t>(ref);
            if (type == 0xD && i < length) {
                checkKey(children[i]);
            }
        }
        return children;
    }

    // The parser stops the process (an assertion) on a dictionary key with a zero character,
    // so such a key is refused here. Other kinds of keys are the parser's to refuse.
    void checkKey(std::size_t object) {
        if (keyChecked_.empty()) {
            keyChecked_.assign(objectCount_, false);
        }
        if (keyChecked_[object]) {
            return;
        }
        keyChecked_[object] = true;
        const Header header = headerOf(object);
        // ASCII and UTF-16 texts.
        if (header.type != 0x5 && header.type != 0x6) {
            return;
        }
        const std::uint64_t length = header.length;
        const std::size_t at = header.contents;
        const std::size_t unit = header.type == 0x6 ? 2 : 1;
        if (length > (tableOffset_ - at) / unit) {
            malformed("a text that runs past the object area");
        }
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t *c = &bytes_[at + i * unit];
            if (c[0] == 0 && (unit == 1 || c[1] == 0)) {
                malformed("a dictionary key with a zero character");
            }
        }
    }

    // Depth-first from the top object, each object's subtree measured once: its depth and how
    // many objects it unfolds into. A container met again while it is still open is a cycle.
    void walkFromTop() {
        enum class State : std::uint8_t { unseen, open, done };
        std::vector<State> state(objectCount_, State::unseen);
        std::vector<std::uint32_t> depth(objectCount_, 0);
        std::vector<std::uint64_t> unfolded(objectCount_, 0);
        struct Frame {
            std::size_t object;
            std::vector<std::size_t> children;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        const auto enter = [&](std::size_t object) {
            std::optional<std::vector<std::size_t>> children = childrenOf(object);
            if (!children) {
                state[object] = State::done;
                unfolded[object] = 1;
                return;
            }
            if (stack.size() >= PropertyList::maxDepth) {
                tooDeep();
            }
            state[object] = State::open;
            stack.push_back(Frame{object, std::move(*children)});
        };
        enter(static_cast<std::size_t>(top_));
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next < frame.children.size()) {
                const std::size_t child = frame.children[frame.next++];
                if (state[child] == State::open) {
                    malformed("a container that holds itself");
                }
                if (state[child] == State::unseen) {
                    enter(child);
                }
                continue;
            }
            std::uint32_t deepest = 0;
            std::uint64_t total = 1;
            for (std::size_t child : frame.children) {
                deepest = std::max(deepest, depth[child]);
                total += unfolded[child];
                if (total > objectBound) {
                    tooMany();
                }
            }
            depth[frame.object] = deepest + 1;
            if (depth[frame.object] > PropertyList::maxDepth) {
                tooDeep();
            }
            unfolded[frame.object] = total;
            state[frame.object] = State::done;
            stack.pop_back();
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::uint64_t top_ = 0;
    std::size_t objectCount_ = 0;
    std::size_t tableOffset_ = 0;
    std::vector<bool> keyChecked_;
};

// Element nesting of an XML list: every start tag opens a level and every end tag closes one,
// outside comments, character data, processing instructions and declarations. It errs towards
// deeper (a stray "<" counts as a start tag), never shallower, so the parser never sees more
// nesting than was allowed: the list's own element and one level of leaf elements come on top of
// the containers.
//
// XML allows no zero character, raw or as a reference, and the parser stops the process (an
// assertion) on one in a dictionary key, so any is refused here. References beyond Unicode are
// refused too, as a parser may wrap them round to zero.
void checkXmlCharacters(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        malformed("a zero byte in XML");
    }
    for (std::size_t at = text.find("&#"); at != std::string_view::npos;
         at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        i += hex ? 1 : 0;
        std::uint32_t value = 0;
        bool digits = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (hex && c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (hex && c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            }
            if (digit < 0) {
                break;
            }
            digits = true;
            value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
        }
        if (digits && (value == 0 || value > 0x10FFFF)) {
            malformed("a character reference to no character");
        }
    }
}

void checkXmlNesting(std::string_view text) {
    const std::size_t limit = PropertyList::maxDepth + 2;
    // A value and its key are an element each, and the list's own element comes on top.
    const std::size_t elementLimit = 2 * PropertyList::maxObjects + 1;
    std::size_t elements = 0;
    std::size_t depth = 0;
    std::size_t at = 0;
    const auto skipPast = [&](std::string_view end) {
        const std::size_t found = text.find(end, at);
        at = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at += 4;
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at += 9;
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            at += 2;
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            at += 2;
            skipPast(">");
        } else if (rest.starts_with("</")) {
            depth = depth == 0 ? 0 : depth - 1;
            at += 2;
            skipPast(">");
        } else {
            // A start tag; quoted attribute values may hold ">".
            ++at;
            char quote = 0;
            bool selfClosing = false;
            for (; at < text.size(); ++at) {
                const char c = text[at];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    selfClosing = text[at - 1] == '/';
                    ++at;
                    break;
                }
            }
            if (++elements > elementLimit) {
                tooMany();
            }
            if (!selfClosing && ++depth > limit) {
                tooDeep();
            }
        }
    }
}

// --- From the parser's nodes to values ---

class Converter {
  public:
    RawValue convert(plist_t node, std::size_t depth) {
        if (++count_ > PropertyList::maxObjects) {
            tooMany();
        }
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return RawValue(value != 0);
        }
        case PLIST_UINT: {
            // The parser keeps every integer as 64 bits; negative ones in two's complement.
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return RawValue(static_cast<std::int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return RawValue(value);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char *text = plist_get_string_ptr(node, &length);
            return RawValue(text == nullptr ? std::string() : std::string(text, length));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char *data = plist_get_data_ptr(node, &length);
            const auto *first = reinterpret_cast<const std::uint8_t *>(data);
            return RawValue(data == nullptr ? Bytes() : Bytes(first, first + length));
        }
        case PLIST_DATE: {
            std::int32_t seconds = 0;
            std::int32_t micro = 0;
            plist_get_date_val(node, &seconds, &micro);
            return RawValue(RawValue::Date{seconds + micro / 1e6});
        }
        case PLIST_UID:
            return RawValue(RawValue::Other{});
        case PLIST_ARRAY:
            return array(node, depth + 1);
        case PLIST_DICT:
            return dictionary(node, depth + 1);
        default:
            malformed("a value of unknown kind");
        }
    }

  private:
    RawValue array(plist_t node, std::size_t depth) {
        if (depth > PropertyList::maxDepth) {
            tooDeep();
        }
        RawValue::Array items;
        items.reserve(plist_array_get_size(node));
        // Items are a linked list: asking for each by index would take quadratic time.
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        const std::unique_ptr<void, decltype(&std::free)> owned(iterator, &std::free);
        while (true) {
            plist_t item = nullptr;
            plist_array_next_item(node, iterator, &item);
            if (item == nullptr) {
                break;
            }
            items.push_back(convert(item, depth));
        }
        return RawValue(std::move(items));
    }

    RawValue dictionary(plist_t node, std::size_t depth) {
        if (depth > PropertyList::maxDepth) {
            tooDeep();
        }
        RawValue::Dictionary entries;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        const std::unique_ptr<void, decltype(&std::free)> owned(iterator, &std::free);
        while (true) {
            char *rawKey = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &rawKey, &value);
            if (rawKey == nullptr) {
                break;
            }
            std::string key(rawKey);
            std::free(rawKey);
            if (value == nullptr) {
                malformed("a dictionary key without a value");
            }
            // A key given twice keeps its last value.
            entries.insert_or_assign(std::move(key), convert(value, depth));
        }
        return RawValue(std::move(entries));
    }

    std::size_t count_ = 0;
};

// --- Writing ---

PlistPtr node(const RawValue &value, std::size_t depth) {
    const auto text = [](const std::string &s) {
        if (s.find('\0') != std::string::npos) {
            fail(Kind::notWritable, "a property list text cannot hold a zero byte");
        }
        return s.c_str();
    };
    switch (value.kind()) {
    case RawValue::Kind::boolean:
        return PlistPtr(plist_new_bool(*value.boolean() ? 1 : 0));
    case RawValue::Kind::integer:
        return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(*value.integer())));
    case RawValue::Kind::real:
        return PlistPtr(plist_new_real(*value.real()));
    case RawValue::Kind::string:
        return PlistPtr(plist_new_string(text(*value.string())));
    case RawValue::Kind::data: {
        const Bytes &data = *value.data();
        return PlistPtr(plist_new_data(reinterpret_cast<const char *>(data.data()), data.size()));
    }
    case RawValue::Kind::date: {
        const double whole = std::round(value.date()->sinceReferenceDate);
        if (!std::isfinite(whole) || whole < std::numeric_limits<std::int32_t>::min() ||
            whole > std::numeric_limits<std::int32_t>::max()) {
            fail(Kind::notWritable, "a date beyond the years 1933 to 2069");
        }
        return PlistPtr(plist_new_date(static_cast<std::int32_t>(whole), 0));
    }
    case RawValue::Kind::array: {
        if (depth >= PropertyList::maxDepth) {
            tooDeep();
        }
        PlistPtr result(plist_new_array());
        for (const RawValue &item : *value.array()) {
            plist_array_append_item(result.get(), node(item, depth + 1).release());
        }
        return result;
    }
    case RawValue::Kind::dictionary: {
        if (depth >= PropertyList::maxDepth) {
            tooDeep();
        }
        PlistPtr result(plist_new_dict());
        for (const auto &[key, item] : *value.dictionary()) {
            plist_dict_set_item(result.get(), text(key), node(item, depth + 1).release());
        }
        return result;
    }
    case RawValue::Kind::unsignedInteger:
        fail(Kind::notWritable, "an integer above 2^63 - 1 cannot be written");
    case RawValue::Kind::null:
    case RawValue::Kind::other:
        break;
    }
    fail(Kind::notWritable, "a property list has no form for an empty or foreign value");
}

} // namespace

RawValue PropertyList::read(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > maxBytes) {
        fail(Kind::tooLarge,
             "the property list is larger than " + std::to_string(maxBytes) + " bytes");
    }
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    plist_t parsed = nullptr;
    if (text.starts_with(binaryMagic)) {
        BinaryStructure(bytes).check();
        plist_from_bin(text.data(), static_cast<std::uint32_t>(text.size()), &parsed);
    } else {
        std::string_view start = text;
        if (start.starts_with("\xEF\xBB\xBF")) {
            start.remove_prefix(3);
        }
        const std::size_t first = start.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos || start[first] != '<') {
            fail(Kind::unknownFormat, "the bytes are neither an XML nor a binary property list");
        }
        checkXmlCharacters(text);
        checkXmlNesting(text);
        plist_from_xml(text.data(), static_cast<std::uint32_t>(text.size()), &parsed);
    }
    if (parsed == nullptr) {
        malformed("the parser refused it");
    }
    const PlistPtr owned(parsed);
    return Converter().convert(parsed, 0);
}

Bytes PropertyList::write(const RawValue &value, Format format) {
    const PlistPtr root = node(value, 0);
    char *out = nullptr;
    std::uint32_t length = 0;
    if (format == Format::binary) {
        plist_to_bin(root.get(), &out, &length);
    } else {
        plist_to_xml(root.get(), &out, &length);
    }
    if (out == nullptr) {
        fail(Kind::notWritable, "the property list could not be written");
    }
    const auto *first = reinterpret_cast<const std::uint8_t *>(out);
    Bytes bytes(first, first + length);
    if (format == Format::binary) {
        plist_to_bin_free(out);
    } else {
        plist_to_xml_free(out);
    }
    return bytes;
}

} // namespace moorlane
