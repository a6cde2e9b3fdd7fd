/*
 * Checks the framing of the helper protocol in memory, without a socket. Frames are encoded to
 * bytes and fed to a reader, which gathers finished frames across calls and takes only the kinds
 * meant for its side. A frame over its kind's cap is skipped and the stream goes on, while an
 * unknown or misdirected kind, or a length past the ceiling, ends the reader for good. The last
 * test covers the payloads of the hello and its answer.
 */
#include "platform/helper/HelperFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// A frame header announcing `length` payload bytes, without the payload.
Bytes headerOnly(HelperFrameKind kind, std::uint64_t callID, std::uint32_t length) {
    // An empty payload leaves the header alone, whose first four bytes are the length, highest
    // byte first. They are overwritten here: 65537 becomes 0, 1, 0, 1.
    Bytes header = encodeHelperFrame(kind, callID, {});
    header[0] = static_cast<std::uint8_t>(length >> 24);
    header[1] = static_cast<std::uint8_t>(length >> 16);
    header[2] = static_cast<std::uint8_t>(length >> 8);
    header[3] = static_cast<std::uint8_t>(length);
    return header;
}

TEST(HelperFrames, FramesCarryTheirPayloadUntouchedInAnySplitOfTheStream) {
    const Bytes reply = bytesOf(R"({"done":{}})");
    // Four bytes of length (11), one of kind (4 for a reply), eight of call number with the
    // highest byte first, then the payload as it is: a header of 13 bytes.
    EXPECT_EQ(encodeHelperFrame(HelperFrameKind::reply, 0x0102030405060708ULL, reply),
              (Bytes{0, 0,   0,   11,  4,   1,   2,   3,   4,   5,   6,   7,
                     8, '{', '"', 'd', 'o', 'n', 'e', '"', ':', '{', '}', '}'}));
    Bytes stream;
    // An empty payload must come out as a frame of its own. The 70000 bytes of 0xff would read as
    // absurd headers if the reader lost its place.
    const std::vector<HelperFrame> expected{
        {HelperFrameKind::helloReply, 1, encodeHelloAnswer({4, {"windowList"}, {"accessibility"}}),
         false},
        {HelperFrameKind::reply, 2, reply, false},
        {HelperFrameKind::event, 0, {}, false},
        {HelperFrameKind::reply, 3, Bytes(70000, 0xff), false},
    };
    for (const HelperFrame &frame : expected) {
        const Bytes bytes = encodeHelperFrame(frame.kind, frame.callID, frame.payload);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // One byte at a time splits every field, 7 cuts inside the 13-byte header, 13 is exactly one
    // header, and the last size delivers everything in one call.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{13}, stream.size()}) {
        HelperFrameReader reader(HelperFrameReader::Side::client);
        std::vector<HelperFrame> frames;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t take = std::min(chunk, stream.size() - at);
            reader.feed(std::span(stream).subspan(at, take), frames);
        }
        EXPECT_EQ(frames, expected) << "chunks of " << chunk;
        EXPECT_FALSE(reader.failed());
    }
}

TEST(HelperFrames, OversizedFramesAreSkippedAndStrangeOnesEndTheConnection) {
    const struct {
        HelperFrameKind kind;
        std::size_t cap;
    } caps[] = {{HelperFrameKind::helloReply, 65536},
                {HelperFrameKind::reply, 33554432},
                {HelperFrameKind::event, 4096}};
    for (const auto &c : caps) {
        EXPECT_EQ(HelperFrameLimits::cap(c.kind), c.cap);
        HelperFrameReader reader(HelperFrameReader::Side::client);
        std::vector<HelperFrame> frames;
        // One byte over the cap: skipped as it arrives, then the stream goes on.
        reader.feed(headerOnly(c.kind, 9, static_cast<std::uint32_t>(c.cap + 1)), frames);
        // The two pieces add up to the length announced, cap + 1. For an event that is 2049 + 2048
        // = 4097, so the next byte starts a new header.
        reader.feed(Bytes(c.cap / 2 + 1, 'x'), frames);
        reader.feed(Bytes(c.cap - c.cap / 2, 'x'), frames);
        reader.feed(encodeHelperFrame(c.kind, 10, bytesOf("{}")), frames);
        ASSERT_EQ(frames.size(), 2U);
        // The skipped frame is still reported, without its payload but with its call number, so
        // the call it answers can be failed.
        EXPECT_TRUE(frames[0].oversized);
        EXPECT_TRUE(frames[0].payload.empty());
        EXPECT_EQ(frames[0].callID, 9U);
        EXPECT_EQ(frames[1], (HelperFrame{c.kind, 10, bytesOf("{}"), false}));
    }
    // These two travel to the helper, so the client's reader above cannot try them.
    EXPECT_EQ(HelperFrameLimits::cap(HelperFrameKind::hello), 64U);
    EXPECT_EQ(HelperFrameLimits::cap(HelperFrameKind::perform), 16384U);

    const struct {
        const char *name;
        HelperFrameReader::Side side;
        Bytes bytes;
    } fatal[] = {
        {"past the ceiling", HelperFrameReader::Side::client,
         headerOnly(HelperFrameKind::reply, 1, 64 * 1024 * 1024 + 1)},
        {"unknown kind", HelperFrameReader::Side::client,
         Bytes{0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"a request sent to the client", HelperFrameReader::Side::client,
         encodeHelperFrame(HelperFrameKind::perform, 1, {})},
        {"a reply sent to the helper", HelperFrameReader::Side::helper,
         encodeHelperFrame(HelperFrameKind::reply, 1, {})},
    };
    for (const auto &c : fatal) {
        HelperFrameReader reader(c.side);
        std::vector<HelperFrame> frames;
        reader.feed(c.bytes, frames);
        // To a client this is a proper reply, yet no frame may come out: a reader that has failed
        // stays failed.
        reader.feed(encodeHelperFrame(HelperFrameKind::reply, 2, {}), frames);
        EXPECT_TRUE(reader.failed()) << c.name;
        EXPECT_TRUE(frames.empty()) << c.name;
    }
    HelperFrameReader atCeiling(HelperFrameReader::Side::client);
    std::vector<HelperFrame> frames;
    // Exactly 64 MiB is over the reply cap but not past the ceiling, so it is skipped rather than
    // fatal. One byte more was fatal above.
    atCeiling.feed(headerOnly(HelperFrameKind::reply, 1, 64 * 1024 * 1024), frames);
    EXPECT_FALSE(atCeiling.failed());
}

TEST(HelperFrames, HelloAnswersAreBoundedAndReadStrictly) {
    const HelperHelloAnswer answer{4, {"windowList", "quitApp"}, {"accessibility"}};
    EXPECT_EQ(decodeHelloAnswer(encodeHelloAnswer(answer)), answer);
    EXPECT_EQ(decodeHelloPayload(encodeHelloPayload(4)), 4);
    // Seven zero bytes are not a hello payload, and the decoder returns nothing rather than a
    // version.
    EXPECT_EQ(decodeHelloPayload(Bytes(7, 0)), std::nullopt);

    // The limit counts both lists together: 40 + 24 = 64 strings pass, and one more in either
    // would make 65.
    HelperHelloAnswer many{4, std::vector<std::string>(40, "badges"),
                           std::vector<std::string>(24, "accessibility")};
    EXPECT_TRUE(decodeHelloAnswer(encodeHelloAnswer(many)).has_value()) << "64 strings";
    many.missing.push_back("screenRecording");
    EXPECT_EQ(decodeHelloAnswer(encodeHelloAnswer(many)), std::nullopt) << "65 strings";

    Bytes truncated = encodeHelloAnswer(answer);
    // The answer has to fill its bytes exactly: one missing here and one left over below are both
    // refused.
    truncated.pop_back();
    EXPECT_EQ(decodeHelloAnswer(truncated), std::nullopt);
    Bytes trailing = encodeHelloAnswer(answer);
    trailing.push_back(0);
    EXPECT_EQ(decodeHelloAnswer(trailing), std::nullopt);
    // A string length that runs past the end is refused, not read.
    Bytes lying = encodeHelloAnswer({4, {"x"}, {}});
    // Byte 15 belongs to the length written before "x". With 0xff there it claims at least 255
    // bytes where only a few remain.
    lying[15] = 0xff;
    EXPECT_EQ(decodeHelloAnswer(lying), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
