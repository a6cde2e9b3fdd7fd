/*
 * Packs helper messages into length-prefixed frames and cuts a received byte stream back into
 * them. Encoders append big-endian numbers and counted strings; the hello answer is decoded
 * through a cursor that yields nothing once a field would run past the end. The reader keeps its
 * place between feeds, in a header or in a payload, so a frame may arrive split at any byte. A
 * failure is final, as the start of the next frame can no longer be trusted.
 */
#include "platform/helper/HelperFrames.h"

#include <algorithm>
#include <limits>

namespace moorlane::platform {

namespace {

// Highest byte first. Bits above the given width are dropped, so the value must fit: 258 in 4
// bytes gives 0, 0, 1, 2.
void putBigEndian(Bytes &out, std::uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Checks no bounds: the caller makes sure that many bytes are there.
std::uint64_t readBigEndian(const std::uint8_t *data, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | data[i];
    }
    return value;
}

// Reads counted fields from a payload, refusing anything that runs past its end.
class PayloadCursor {
  public:
    explicit PayloadCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::uint64_t> number(int size) {
        // The offset never passes the end, so the subtraction cannot wrap. A refused read leaves
        // the offset unmoved.
        if (bytes_.size() - offset_ < static_cast<std::size_t>(size)) {
            return std::nullopt;
        }
        const std::uint64_t value = readBigEndian(bytes_.data() + offset_, size);
        offset_ += static_cast<std::size_t>(size);
        return value;
    }
    std::optional<std::string> text() {
        const auto length = number(4);
        // Checked before the string is built, so a huge claimed length allocates nothing. The
        // cursor then stands past the length field, so the whole payload has to be given up.
        if (!length || bytes_.size() - offset_ < *length) {
            return std::nullopt;
        }
        std::string value(reinterpret_cast<const char *>(bytes_.data() + offset_),
                          static_cast<std::size_t>(*length));
        offset_ += static_cast<std::size_t>(*length);
        return value;
    }
    bool atEnd() const { return offset_ == bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

void putTexts(Bytes &out, const std::vector<std::string> &texts) {
    putBigEndian(out, texts.size(), 4);
    for (const std::string &text : texts) {
        putBigEndian(out, text.size(), 4);
        out.insert(out.end(), text.begin(), text.end());
    }
}

// The budget is shared by successive lists: of 64, 40 operations leave room for 24 missing names.
// A count above it is refused before any string is read.
std::optional<std::vector<std::string>> readTexts(PayloadCursor &cursor, std::size_t &budget) {
    const auto count = cursor.number(4);
    if (!count || *count > budget) {
        return std::nullopt;
    }
    budget -= static_cast<std::size_t>(*count);
    std::vector<std::string> texts;
    for (std::uint64_t i = 0; i < *count; ++i) {
        auto text = cursor.text();
        if (!text) {
            return std::nullopt;
        }
        texts.push_back(std::move(*text));
    }
    return texts;
}

} // namespace

std::size_t HelperFrameLimits::cap(HelperFrameKind kind) {
    switch (kind) {
    case HelperFrameKind::hello:
        return hello;
    case HelperFrameKind::helloReply:
        return helloReply;
    case HelperFrameKind::perform:
        return perform;
    case HelperFrameKind::reply:
        return reply;
    case HelperFrameKind::event:
        return event;
    }
    return 0;
}

Bytes encodeHelperFrame(HelperFrameKind kind, std::uint64_t callID,
                        std::span<const std::uint8_t> payload) {
    Bytes frame;
    frame.reserve(HelperFrameLimits::headerSize + payload.size());
    // The length leaves out the header: 5 payload bytes make an 18-byte frame that says 5. The
    // caps are not applied here.
    putBigEndian(frame, payload.size(), 4);
    frame.push_back(static_cast<std::uint8_t>(kind));
    putBigEndian(frame, callID, 8);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

Bytes encodeHelloPayload(std::int64_t clientVersion) {
    Bytes payload;
    // The unsigned cast keeps the bit pattern, so a negative version survives the round trip.
    putBigEndian(payload, static_cast<std::uint64_t>(clientVersion), 8);
    return payload;
}

std::optional<std::int64_t> decodeHelloPayload(std::span<const std::uint8_t> payload) {
    if (payload.size() != 8) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(readBigEndian(payload.data(), 8));
}

Bytes encodeHelloAnswer(const HelperHelloAnswer &answer) {
    Bytes payload;
    putBigEndian(payload, static_cast<std::uint64_t>(answer.version), 8);
    putTexts(payload, answer.operations);
    putTexts(payload, answer.missing);
    return payload;
}

std::optional<HelperHelloAnswer> decodeHelloAnswer(std::span<const std::uint8_t> payload) {
    if (payload.size() > HelperFrameLimits::helloReply) {
        return std::nullopt;
    }
    PayloadCursor cursor(payload);
    const auto version = cursor.number(8);
    std::size_t budget = HelperFrameLimits::helloStrings;
    auto operations = readTexts(cursor, budget);
    // Read only if the first list succeeded, so a value here also proves that operations holds
    // one; the dereference below relies on that.
    auto missing = operations ? readTexts(cursor, budget) : std::nullopt;
    if (!version || !missing || !cursor.atEnd()) {
        return std::nullopt;
    }
    return HelperHelloAnswer{static_cast<std::int64_t>(*version), std::move(*operations),
                             std::move(*missing)};
}

bool HelperFrameReader::accepts(std::uint8_t kind) const {
    // A byte with no enumerator, such as 9, matches no case and is refused.
    switch (static_cast<HelperFrameKind>(kind)) {
    case HelperFrameKind::hello:
    case HelperFrameKind::perform:
        return side_ == Side::helper;
    case HelperFrameKind::helloReply:
    case HelperFrameKind::reply:
    case HelperFrameKind::event:
        return side_ == Side::client;
    }
    return false;
}

void HelperFrameReader::feed(std::span<const std::uint8_t> bytes,
                             std::vector<HelperFrame> &frames) {
    std::size_t at = 0;
    while (!failed_ && at < bytes.size()) {
        if (!inPayload_) {
            // Takes only what the header still lacks. A 20-byte frame fed in halves stores 10
            // header bytes, then 3 more, and the last 7 go to the payload.
            const std::size_t take =
                std::min(HelperFrameLimits::headerSize - headerFill_, bytes.size() - at);
            std::copy_n(bytes.data() + at, take, header_ + headerFill_);
            headerFill_ += take;
            at += take;
            if (headerFill_ < HelperFrameLimits::headerSize) {
                break;
            }
            headerFill_ = 0;
            const auto length = static_cast<std::size_t>(readBigEndian(header_, 4));
            if (!accepts(header_[4]) || length > HelperFrameLimits::ceiling) {
                // Frames completed earlier in this call stay in the list; the remaining bytes are
                // dropped.
                failed_ = true;
                break;
            }
            current_ = HelperFrame{
                static_cast<HelperFrameKind>(header_[4]), readBigEndian(header_ + 5, 8), {}, false};
            current_.oversized = length > HelperFrameLimits::cap(current_.kind);
            if (!current_.oversized) {
                // Reserved only after the cap check, so a claimed length cannot reserve more than
                // its kind allows.
                current_.payload.reserve(length);
            }
            remaining_ = length;
            inPayload_ = true;
        }
        // Runs in the same pass as the header, even with no bytes left, so a frame with an empty
        // payload is delivered at once rather than at the next feed.
        const std::size_t take = std::min(remaining_, bytes.size() - at);
        // An oversized payload is passed over as it arrives: never held in memory.
        if (!current_.oversized) {
            current_.payload.insert(current_.payload.end(),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + take));
        }
        at += take;
        remaining_ -= take;
        if (remaining_ == 0) {
            inPayload_ = false;
            frames.push_back(std::move(current_));
            current_ = {};
        }
    }
}

} // namespace moorlane::platform
