// The frames of the helper's local connection: a 4-byte big-endian payload length, a kind byte,
// an 8-byte big-endian call ID, and the payload untouched. Each kind has a cap on its payload;
// a frame over its cap is skipped without being kept (its call fails), and one beyond the
// ceiling of 64 MiB, or of a kind the reading side does not take, ends the connection.
//
//     Bytes frame = encodeHelperFrame(HelperFrameKind::perform, 7, requestBytes);
//     HelperFrameReader reader(HelperFrameReader::Side::client);
//     reader.feed(received, frames);           // whole frames, in order
//     if (reader.failed()) ...                 // close the connection
#pragma once

#include "platform/helper/HelperConnection.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace moorlane::platform {

enum class HelperFrameKind : std::uint8_t {
    // Client to helper: the client's version, 8 bytes.
    hello = 1,
    // Helper to client: the version, then the operation names and the missing permission names
    // as counted lists of counted strings.
    helloReply = 2,
    // Client to helper: one encoded request.
    perform = 3,
    // Helper to client: the reply to the perform with the same call ID.
    reply = 4,
    // Helper to client, call ID 0: one encoded event.
    event = 5,
};

struct HelperFrameLimits {
    static constexpr std::size_t headerSize = 13;
    static constexpr std::size_t hello = 64;
    static constexpr std::size_t helloReply = 64 * 1024;
    static constexpr std::size_t helloStrings = 64;
    static constexpr std::size_t perform = 16384;
    static constexpr std::size_t reply = 33554432;
    static constexpr std::size_t event = 4096;
    // Past this even skipping is refused: the peer is not speaking this protocol.
    static constexpr std::size_t ceiling = 64 * 1024 * 1024;

    static std::size_t cap(HelperFrameKind kind);
};

struct HelperFrame {
    HelperFrameKind kind = HelperFrameKind::hello;
    std::uint64_t callID = 0;
    Bytes payload{};
    // Over its kind's cap: the payload was skipped and is empty.
    bool oversized = false;

    bool operator==(const HelperFrame &) const = default;
};

Bytes encodeHelperFrame(HelperFrameKind kind, std::uint64_t callID,
                        std::span<const std::uint8_t> payload);

Bytes encodeHelloPayload(std::int64_t clientVersion);
std::optional<std::int64_t> decodeHelloPayload(std::span<const std::uint8_t> payload);
Bytes encodeHelloAnswer(const HelperHelloAnswer &answer);
// Nothing when malformed, with trailing bytes, or naming more than 64 strings.
std::optional<HelperHelloAnswer> decodeHelloAnswer(std::span<const std::uint8_t> payload);

// Splits a byte stream into frames. Not thread-safe: one reader per receiving side.
class HelperFrameReader {
  public:
    // The kinds each side receives: the client takes hello replies, replies and events; the
    // helper takes hellos and performs.
    enum class Side { client, helper };

    explicit HelperFrameReader(Side side) : side_(side) {}

    // Appends the frames completed by these bytes. Once failed, takes nothing more.
    void feed(std::span<const std::uint8_t> bytes, std::vector<HelperFrame> &frames);
    bool failed() const { return failed_; }

  private:
    bool accepts(std::uint8_t kind) const;

    Side side_;
    bool failed_ = false;
    std::uint8_t header_[HelperFrameLimits::headerSize]{};
    std::size_t headerFill_ = 0;
    std::size_t remaining_ = 0;
    bool inPayload_ = false;
    HelperFrame current_{};
};

} // namespace moorlane::platform
