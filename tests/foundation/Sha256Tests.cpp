/*
 * Compares SHA-256 digests with known ones, both for whole input and for input fed in pieces. A
 * hasher takes any number of updates, and finish returns the digest and resets it for the next
 * message; the tests also follow that state through a move.
 */
#include "foundation/Sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Expected digests from python3 -c "import hashlib; print(hashlib.sha256(DATA).hexdigest())"
constexpr std::string_view emptyDigest =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr std::string_view abcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr std::string_view millionADigest =
    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
// DATA = bytes(range(256))*3: spans several 64-byte blocks and every byte value.
constexpr std::string_view allBytesDigest =
    "f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363";

// 768 bytes, exactly 12 blocks, so the padding needs a block of its own.
std::vector<std::uint8_t> allBytesThreeTimes() {
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) {
            bytes.push_back(static_cast<std::uint8_t>(b));
        }
    }
    return bytes;
}

TEST(Sha256, OneShotMatchesKnownVectors) {
    // The empty text and the empty span go through different overloads and must agree.
    EXPECT_EQ(Sha256::hex(Sha256::hash(std::string_view())), emptyDigest);
    EXPECT_EQ(Sha256::hex(Sha256::hash(std::span<const std::uint8_t>())), emptyDigest);
    EXPECT_EQ(Sha256::hex(Sha256::hash(std::string_view("abc"))), abcDigest);
    EXPECT_EQ(Sha256::hex(Sha256::hash(std::string(1'000'000, 'a'))), millionADigest);
    EXPECT_EQ(Sha256::hex(Sha256::hash(allBytesThreeTimes())), allBytesDigest);
}

TEST(Sha256, IncrementalMatchesOneShotAtEverySplit) {
    const auto bytes = allBytesThreeTimes();
    const std::span<const std::uint8_t> all(bytes);
    // Steps of 7 share no factor with the block size of 64, so the splits fall at every offset
    // within a block. Split 0 makes the first update empty.
    for (std::size_t split = 0; split <= bytes.size(); split += 7) {
        Sha256 hasher;
        hasher.update(all.first(split));
        hasher.update(all.subspan(split));
        EXPECT_EQ(Sha256::hex(hasher.finish()), allBytesDigest) << "split at " << split;
    }

    Sha256 hasher;
    // 1000 is not a multiple of 64, so a partly filled block is carried from one update to the
    // next.
    for (int i = 0; i < 1000; ++i) {
        hasher.update(std::string(1000, 'a'));
    }
    EXPECT_EQ(Sha256::hex(hasher.finish()), millionADigest);
}

TEST(Sha256, FinishStartsOverAndMovedFromHasherIsFresh) {
    Sha256 hasher;
    hasher.update(std::string_view("abc"));
    EXPECT_EQ(Sha256::hex(hasher.finish()), abcDigest);
    // Nothing was added since the last finish, so this is the digest of empty input.
    EXPECT_EQ(Sha256::hex(hasher.finish()), emptyDigest);
    // Leaves two bytes pending, so the move below has unfinished state to carry; adding "c" must
    // then complete "abc".
    hasher.update(std::string_view("ab"));

    Sha256 moved(std::move(hasher));
    moved.update(std::string_view("c"));
    EXPECT_EQ(Sha256::hex(moved.finish()), abcDigest);

    hasher.update(std::string_view("abc")); // NOLINT(bugprone-use-after-move): defined as fresh
    EXPECT_EQ(Sha256::hex(hasher.finish()), abcDigest);
}

TEST(Sha256, HexIsLowerCaseTwoDigitsPerByte) {
    // The braces zero the digest. The 30 untouched bytes give the 60 zeros, and 0x0a shows that a
    // leading zero is kept.
    Sha256::Digest digest{};
    digest[0] = 0x0a;
    digest[31] = 0xF0;
    EXPECT_EQ(Sha256::hex(digest), "0a" + std::string(60, '0') + "f0");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
