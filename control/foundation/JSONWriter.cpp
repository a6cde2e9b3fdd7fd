// The deterministic writer behind JSONValue::serialized: the same value always gives the same
// bytes, whatever the process locale.
#include "control/foundation/JSONNumber.h"
#include "control/foundation/JSONValue.h"
#include "control/foundation/internal/JSONWriting.h"
#include "control/foundation/internal/UTF8.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace moorlane {

class JSONWriter {
  public:
    // The one-line form of a pretty array is used up to this many characters.
    static constexpr std::size_t oneLineLimit = 100;

    explicit JSONWriter(std::string &out) : out_(out) {}

    void write(const JSONValue &value, bool pretty, int depth) {
        switch (value.kind()) {
        case JSONValue::Kind::boolean:
            out_ += std::get<bool>(value.storage_) ? "true" : "false";
            break;
        case JSONValue::Kind::integer:
            writeInteger(std::get<std::int64_t>(value.storage_));
            break;
        case JSONValue::Kind::floating:
            writeDouble(std::get<double>(value.storage_));
            break;
        case JSONValue::Kind::string:
            writeString(std::get<std::string>(value.storage_));
            break;
        case JSONValue::Kind::array:
            writeArray(std::get<JSONValue::Array>(value.storage_), pretty, depth);
            break;
        case JSONValue::Kind::object:
            writeObject(std::get<JSONObject>(value.storage_), pretty, depth);
            break;
        case JSONValue::Kind::exactNumber:
            out_ += std::get<JSONValue::ExactNumber>(value.storage_).text;
            break;
        case JSONValue::Kind::null:
            out_ += "null";
            break;
        }
    }

  private:
    void writeInteger(std::int64_t value) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    }

    // Whole values below 9e15 as integers. Any other value as the shortest text that reads
    // back as the same double: plain notation when that is the shorter form, otherwise exponent
    // notation with at least two exponent digits (2.5e-05). Larger whole values always take
    // the exponent form: plain they would have no point and read back as integers.
    void writeDouble(double value) {
        if (!std::isfinite(value)) {
            out_ += "null";
            return;
        }
        if (const auto whole = JSONNumber::wholeInteger(value)) {
            writeInteger(*whole);
            return;
        }
        char buffer[32];
        const auto result = std::trunc(value) == value
                                ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                                std::chars_format::scientific)
                                : std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    }

    void indent(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }

    void writeArray(const JSONValue::Array &array, bool pretty, int depth) {
        if (array.empty()) {
            out_ += "[]";
            return;
        }
        if (!pretty) {
            out_ += '[';
            for (std::size_t i = 0; i < array.size(); ++i) {
                if (i > 0) {
                    out_ += ',';
                }
                write(array[i], false, depth + 1);
            }
            out_ += ']';
            return;
        }
        if (tryOneLine(array, depth)) {
            return;
        }
        out_ += '[';
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i > 0) {
                out_ += ',';
            }
            out_ += '\n';
            indent(depth + 1);
            write(array[i], true, depth + 1);
        }
        out_ += '\n';
        indent(depth);
        out_ += ']';
    }

    // An array of scalars whose one-line form has at most 100 characters goes on one line.
    // Gives up as soon as the count is exceeded, so long arrays are not written twice.
    bool tryOneLine(const JSONValue::Array &array, int depth) {
        for (const auto &element : array) {
            if (!element.isScalar()) {
                return false;
            }
        }
        const std::size_t start = out_.size();
        out_ += '[';
        std::size_t characters = 1;
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i > 0) {
                out_ += ", ";
                characters += 2;
            }
            const std::size_t elementStart = out_.size();
            write(array[i], false, depth + 1);
            // Every element starts with an ASCII character, so no character spans two
            // elements and each can be counted on its own.
            characters += characterCount(std::string_view(out_).substr(elementStart));
            if (characters + 1 > oneLineLimit) {
                out_.resize(start);
                return false;
            }
        }
        out_ += ']';
        return true;
    }

    // User-perceived characters (grapheme clusters); the writer's escapes are all ASCII.
    static std::size_t characterCount(std::string_view text) {
        for (const char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                return unicode::graphemeCount(text);
            }
        }
        return text.size();
    }

    void writeObject(const JSONObject &object, bool pretty, int depth) {
        if (object.isEmpty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        for (const auto &[key, value] : object) {
            if (!first) {
                out_ += ',';
            }
            first = false;
            if (pretty) {
                out_ += '\n';
                indent(depth + 1);
            }
            writeString(key);
            out_ += pretty ? ": " : ":";
            write(value, pretty, depth + 1);
        }
        if (pretty) {
            out_ += '\n';
            indent(depth);
        }
        out_ += '}';
    }

    void writeEscape(char32_t unit) {
        static constexpr char hex[] = "0123456789abcdef";
        const char escape[6] = {'\\',
                                'u',
                                hex[(unit >> 12) & 0xF],
                                hex[(unit >> 8) & 0xF],
                                hex[(unit >> 4) & 0xF],
                                hex[unit & 0xF]};
        out_.append(escape, sizeof escape);
    }

  public:
    void writeString(std::string_view text) {
        out_ += '"';
        writeStringBody(text);
        out_ += '"';
    }

    // Bytes that are not UTF-8 (a value built in code from raw bytes) are written as U+FFFD,
    // one for each maximal invalid sequence, so the output is always UTF-8.
    void writeStringBody(std::string_view text) {
        const auto *p = reinterpret_cast<const unsigned char *>(text.data());
        const auto *end = p + text.size();
        const auto *run = p; // start of bytes to copy unchanged
        const auto flush = [&](const unsigned char *upTo) {
            out_.append(reinterpret_cast<const char *>(run), static_cast<std::size_t>(upTo - run));
        };
        while (p != end) {
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                // DEL is the one ASCII byte above the controls that is escaped.
                constexpr std::uint64_t ones = 0x0101010101010101ULL;
                const std::uint64_t del = word ^ (ones * 0x7F);
                if (internal::hasStringSpecial(word) ||
                    ((del - ones) & ~del & (ones * 0x80)) != 0) {
                    break;
                }
                p += 8;
            }
            if (p == end) {
                break;
            }
            const unsigned char c = *p;
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                ++p;
                continue;
            }
            if (c < 0x80) {
                flush(p);
                switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                default:
                    writeEscape(c);
                }
                run = ++p;
                continue;
            }
            std::size_t prefix = 0;
            char32_t scalar = 0;
            const std::size_t length = internal::utf8SequenceLength(p, end, &prefix, &scalar);
            if (length != 0 && !TextHygiene::isUnwanted(scalar)) {
                p += length; // copied with the run it continues
                continue;
            }
            flush(p);
            if (length == 0) {
                out_ += "\xEF\xBF\xBD";
                run = p += prefix;
                continue;
            }
            if (scalar >= 0x10000) {
                writeEscape(0xD800 + ((scalar - 0x10000) >> 10));
                writeEscape(0xDC00 + ((scalar - 0x10000) & 0x3FF));
            } else {
                writeEscape(scalar);
            }
            run = p += length;
        }
        flush(end);
    }

  private:
    std::string &out_;
};

void internal::appendJSONStringBody(std::string &out, std::string_view text) {
    JSONWriter(out).writeStringBody(text);
}

std::string JSONValue::serialized(bool pretty) const {
    std::string out;
    JSONWriter(out).write(*this, pretty, 0);
    return out;
}

} // namespace moorlane
