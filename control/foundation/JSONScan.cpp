/*
 * Checks JSON text without building values and notes where the id of a top-level object stands.
 * The scanner alternates between scanValue, which reads a value or goes down to the first one
 * inside a container, and afterValue, which closes containers and moves on to the next value. A
 * grammar fault ends the scan at once, while text that is not Unicode sets a flag that makes the
 * result invalid at the end. The noted range can then be cut from the same text and turned into an
 * id value, with checks of its own.
 */
#include "control/foundation/JSONScan.h"

#include "control/foundation/JSONNumber.h"
#include "control/foundation/internal/UTF8.h"
#include "foundation/Hex.h"

#include <cstring>
#include <vector>

namespace moorlane {

namespace {

// Points into the caller's text, which must stay alive during run(). Position, flags and result
// are not reset, so a scanner serves one text.
class Scanner {
  public:
    explicit Scanner(std::string_view data)
        : begin_(reinterpret_cast<const unsigned char *>(data.data())), end_(begin_ + data.size()),
          p_(begin_) {}

    JSONScan::Result run() {
        skipWhitespace();
        if (p_ == end_) {
            return result_;
        }
        // Each turn reads one value; containers push a frame instead of recursing.
        for (;;) {
            if (!scanValue()) {
                // The result goes out as it stands, including an id range noted before the fault.
                return result_;
            }
            if (!afterValue()) {
                return result_;
            }
            if (finished_) {
                // The grammar has held up to the end of the text here, so the flag alone decides.
                result_.isValid = textIsUnicode_;
                return result_;
            }
        }
    }

  private:
    void skipWhitespace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    // keyIsID_ describes the value at hand only while the outermost object is the sole open frame.
    // In {"id":{"x":1}} it is still set when the 1 is read, and the frame count keeps that 1 from
    // being noted.
    bool isTopLevelMember() const {
        return frames_.size() == 1 && frames_.back() == JSONScan::Frame::object;
    }

    // Scans one value, or opens a container and scans up to its first element or key. False
    // at a fault.
    bool scanValue() {
        for (;;) {
            if (p_ == end_) {
                return false;
            }
            // Worked out anew on each turn, because opening a container changes both the frames
            // and the key.
            const bool noteID = isTopLevelMember() && keyIsID_;
            const unsigned char *start = p_;
            switch (*p_) {
            case '"':
                if (!scanString()) {
                    return false;
                }
                break;
            case 't':
                // Literals return before the range is noted below, so true, false and null are not
                // recorded as an id.
                return scanLiteral("true");
            case 'f':
                return scanLiteral("false");
            case 'n':
                return scanLiteral("null");
            case '[':
                ++p_;
                skipWhitespace();
                // An empty container is a complete value and pushes no frame. Otherwise the loop
                // goes on to the first value inside, so a comma with nothing after it, as in [1,],
                // fails where a value is due.
                if (p_ != end_ && *p_ == ']') {
                    ++p_;
                    return true;
                }
                frames_.push_back(JSONScan::Frame::array);
                continue;
            case '{':
                ++p_;
                skipWhitespace();
                if (p_ != end_ && *p_ == '}') {
                    ++p_;
                    return true;
                }
                // Pushed before the key is scanned, because scanKey knows a top-level key by the
                // frame count of 1.
                frames_.push_back(JSONScan::Frame::object);
                if (!scanKey()) {
                    return false;
                }
                continue;
            default:
                if (*p_ != '-' && !(*p_ >= '0' && *p_ <= '9')) {
                    return false;
                }
                if (!scanNumber()) {
                    return false;
                }
                break;
            }
            const JSONScan::Range range{static_cast<std::size_t>(start - begin_),
                                        static_cast<std::size_t>(p_ - begin_)};
            // For {"id":7} the range is 6 to 7, with the end exclusive; for a string it includes
            // both quotes. If the key repeats, a later string or number replaces the range.
            if (noteID) {
                result_.idRange = range;
            }
            return true;
        }
    }

    // A key, its colon and the whitespace before the value.
    bool scanKey() {
        if (p_ == end_ || *p_ != '"') {
            return false;
        }
        const unsigned char *start = p_;
        if (!scanString()) {
            return false;
        }
        // Nested keys leave the flag alone, and the next top-level key sets it afresh. The length
        // of 4 counts the quotes.
        if (frames_.size() == 1) {
            // Only the raw spelling counts; an escaped "\u0069d" is another key here.
            keyIsID_ = p_ - start == 4 && std::memcmp(start, "\"id\"", 4) == 0;
        }
        skipWhitespace();
        if (p_ == end_ || *p_ != ':') {
            return false;
        }
        ++p_;
        skipWhitespace();
        return true;
    }

    // After a complete value: closes containers and moves to the next element or key.
    bool afterValue() {
        for (;;) {
            skipWhitespace();
            // With no frame open the document's value is complete, and anything but whitespace
            // after it is a fault.
            if (frames_.empty()) {
                finished_ = true;
                return p_ == end_;
            }
            if (p_ == end_) {
                return false;
            }
            const JSONScan::Frame frame = frames_.back();
            const unsigned char close = frame == JSONScan::Frame::array ? ']' : '}';
            // Closing a container completes a value of its parent, so the loop goes round again:
            // in [[1]] one call closes both brackets.
            if (*p_ == close) {
                ++p_;
                frames_.pop_back();
                continue;
            }
            if (*p_ != ',') {
                return false;
            }
            ++p_;
            skipWhitespace();
            // An object needs its next key and colon read before scanValue may run; an array goes
            // straight to the value.
            return frame == JSONScan::Frame::array || scanKey();
        }
    }

    bool scanLiteral(std::string_view literal) {
        if (static_cast<std::size_t>(end_ - p_) < literal.size() ||
            std::memcmp(p_, literal.data(), literal.size()) != 0) {
            return false;
        }
        p_ += literal.size();
        return true;
    }

    bool scanDigits() {
        const unsigned char *start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
            ++p_;
        }
        return p_ != start;
    }

    // Checks the form and not the size, so 1e400 passes. After a leading 0 no further whole digits
    // are taken, so in 01 the 1 is left for afterValue to refuse.
    bool scanNumber() {
        if (*p_ == '-') {
            ++p_;
        }
        if (p_ == end_) {
            return false;
        }
        if (*p_ == '0') {
            ++p_;
        } else if (!scanDigits()) {
            return false;
        }
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!scanDigits()) {
                return false;
            }
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (!scanDigits()) {
                return false;
            }
        }
        return true;
    }

    // After "\u": the code unit of four hexadecimal digits, or -1.
    long readUnit() {
        // p_ moves only once four digits are confirmed. A unit is at most 0xFFFF, so -1 cannot be
        // mistaken for one.
        if (end_ - p_ < 4) {
            return -1;
        }
        long unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigitValue(static_cast<char>(p_[i]));
            if (digit < 0) {
                return -1;
            }
            unit = unit * 16 + digit;
        }
        p_ += 4;
        return unit;
    }

    // At the opening quote; leaves p_ after the closing one. Text that cannot be Unicode
    // (bytes that are not UTF-8, unpaired surrogate escapes) does not stop the scan; it makes
    // the result invalid at the end.
    bool scanString() {
        ++p_;
        for (;;) {
            if (p_ == end_) {
                return false;
            }
            const unsigned char c = *p_;
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c >= 0x80) {
                const std::size_t length = internal::utf8SequenceLength(p_, end_);
                if (length == 0) {
                    textIsUnicode_ = false;
                    // Steps over a single byte, so that a quote right after a broken sequence
                    // still closes the string.
                    ++p_;
                } else {
                    p_ += length;
                }
                continue;
            }
            ++p_;
            if (c != '\\') {
                continue;
            }
            if (p_ == end_) {
                return false;
            }
            const unsigned char escaped = *p_++;
            if (escaped != 'u') {
                // The length of 8 leaves out the literal's terminating zero, so a zero byte after
                // a backslash is refused.
                if (!std::memchr("\"\\/bfnrt", escaped, 8)) {
                    return false;
                }
                continue;
            }
            const long unit = readUnit();
            if (unit < 0) {
                return false;
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                textIsUnicode_ = false;
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u') {
                    const unsigned char *second = p_;
                    p_ += 2;
                    const long low = readUnit();
                    if (low < 0) {
                        return false;
                    }
                    if (low < 0xDC00 || low > 0xDFFF) {
                        // Not a partner: read again as an escape of its own.
                        textIsUnicode_ = false;
                        p_ = second;
                    }
                } else {
                    textIsUnicode_ = false;
                }
            }
        }
    }

    const unsigned char *begin_;
    const unsigned char *end_;
    const unsigned char *p_;
    std::vector<JSONScan::Frame> frames_;
    bool keyIsID_ = false;
    bool textIsUnicode_ = true;
    bool finished_ = false;
    JSONScan::Result result_;
};

bool isUTF8(std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p != end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = internal::utf8SequenceLength(p, end);
        if (length == 0) {
            return false;
        }
        p += length;
    }
    return true;
}

} // namespace

JSONScan::Result JSONScan::scan(std::string_view data) { return Scanner(data).run(); }

std::optional<JSONValue> JSONScan::topLevelID(std::string_view data, const Result &result) {
    // Keeps substr within data. The offsets mean something only for the text that was scanned, so
    // data has to be that same text.
    if (!result.idRange || result.idRange->begin >= result.idRange->end ||
        result.idRange->end > data.size()) {
        return std::nullopt;
    }
    return idWrittenAs(
        data.substr(result.idRange->begin, result.idRange->end - result.idRange->begin));
}

std::optional<JSONValue> JSONScan::idWrittenAs(std::string_view text) {
    // Checked here as well, because a scan can note a range whose bytes are not UTF-8.
    if (text.empty() || !isUTF8(text)) {
        return std::nullopt;
    }
    if (text.front() == '"') {
        try {
            // parse decodes the escapes and refuses what the scan merely flags, such as an
            // unpaired surrogate; its exception then means that there is no id.
            JSONValue value = JSONValue::parse(text);
            if (value.stringValue()) {
                return value;
            }
        } catch (const JSONParseError &) {
        }
        return std::nullopt;
    }
    // Integers are tried first. Another number that passes readDecimal is handed on as it was
    // spelled and not as a double, which might not hold all its digits.
    if (const auto integer = JSONNumber::readInteger(text)) {
        return JSONValue(*integer);
    }
    if (!JSONNumber::readDecimal(text)) {
        return std::nullopt;
    }
    return JSONValue::exactNumber(std::string(text));
}

} // namespace moorlane
