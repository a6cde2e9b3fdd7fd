#include "foundation/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64, EncodesAndDecodesEveryPaddingCase) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
        {std::string_view("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Base64::encode(bytesOf(c.bytes)), c.text);
        EXPECT_EQ(Base64::decode(c.text), bytesOf(c.bytes)) << c.text;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    Bytes all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<std::uint8_t>(b));
    }
    // python3 -c "import base64; print(base64.b64encode(bytes(range(256))).decode())"
    const std::string expected =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
        "P0BBQkN"
        "ERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+"
        "AgYKDhIWGh4"
        "iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/"
        "wMHCw8TFxsfIycrLzM"
        "3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";
    EXPECT_EQ(Base64::encode(all), expected);
    EXPECT_EQ(Base64::decode(expected), all);
}

TEST(Base64, RefusesEveryTextThatIsNotCanonical) {
    const std::string_view refused[] = {
        "Zg",           // padding missing
        "Zg=",          // length not a multiple of four
        "Zm9vY",        // length not a multiple of four
        "Zh==",         // non-zero bits under the padding of one byte
        "Zm9=",         // non-zero bits under the padding of two bytes
        "Zg==Zg==",     // padding before the end
        "Z===",         // too much padding
        "====",         // padding only
        "=Zg=",         // padding first
        "Zg=a",         // padding inside the last group
        "Zm9v\n",       // line break
        "Zm9v ",        // trailing space
        " Zm9",         // leading space
        "Zm9vYmFy\r\n", // line ending
        "Zm-v",         // URL-safe alphabet
        "Zm_v",         // URL-safe alphabet
        "Zm-vYmFy",     // bad character in a group before the last
        "Zm9\xc3",      // non-ASCII byte
        std::string_view("Zm9\0", 4),
    };
    for (std::string_view text : refused) {
        EXPECT_FALSE(Base64::decode(text).has_value()) << '"' << text << '"';
    }
}

// Strictness as a property: a final group decodes exactly when re-encoding its
// bytes gives the same text back, checked over every padded final group.
TEST(Base64, PaddedGroupDecodesExactlyWhenCanonical) {
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int accepted = 0;
    for (char a : alphabet) {
        for (char b : alphabet) {
            const std::string one{a, b, '=', '='};
            const auto decoded = Base64::decode("QUJD" + one);
            if (decoded) {
                ++accepted;
                EXPECT_EQ("QUJD" + Base64::encode(Bytes(decoded->begin() + 3, decoded->end())),
                          "QUJD" + one);
            }
            for (char c : alphabet) {
                const std::string two{a, b, c, '='};
                const auto decodedTwo = Base64::decode(two);
                if (decodedTwo) {
                    ++accepted;
                    EXPECT_EQ(Base64::encode(*decodedTwo), two);
                }
            }
        }
    }
    // Each one-byte and each two-byte value has exactly one accepted text.
    EXPECT_EQ(accepted, 256 + 65536);
}

TEST(Base64, DecodedSizeEstimateCountsWholeGroups) {
    struct Case {
        std::size_t length;
        std::size_t estimate;
    };
    constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
    const Case cases[] = {{0, 0},
                          {1, 3},
                          {3, 3},
                          {4, 3},
                          {5, 6},
                          {8, 6},
                          {12, 9},
                          // Must not wrap around for lengths near the top of the range.
                          {max, max / 4 * 3 + 3}};
    for (const auto &c : cases) {
        EXPECT_EQ(Base64::decodedSizeEstimate(c.length), c.estimate) << c.length;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
