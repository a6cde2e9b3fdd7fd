#include "foundation/Fnv1a.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Usable in constant expressions, so tables of hashed keys can be built at compile time.
static_assert(fnv1a64(std::string_view("a")) == 0xaf63dc4c8601ec8cull);

TEST(Fnv1a, MatchesPublishedAndIndependentVectors) {
    // Values from python3: h=0xcbf29ce484222325; for x in b: h=((h^x)*0x100000001b3)%2**64
    struct Case {
        std::string_view text;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         0x20e72e11e324b0b8ull},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fnv1a64(c.text), c.expected) << c.text;
    }
}

TEST(Fnv1a, HighBytesAreNotSignExtended) {
    // A signed char widened before the xor would flip the high bits of the state.
    const std::array<std::uint8_t, 3> bytes{0xff, 0x00, 0x80};
    EXPECT_EQ(fnv1a64(bytes), 0xf920891be415651eull);
    EXPECT_EQ(fnv1a64(std::string_view("\xff\x00\x80", 3)), 0xf920891be415651eull);
}

TEST(Fnv1a, ContinuesAcrossPieces) {
    EXPECT_EQ(fnv1a64(std::string_view("bar"), fnv1a64(std::string_view("foo"))),
              fnv1a64(std::string_view("foobar")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
