/*
 * Checks reading a list while leaving out the entries that cannot be read, with a ledger that
 * counts and describes what was dropped. The ledger is passed to the decoder by pointer and fills
 * up as the list is read, so a test can inspect it even after a read has thrown. Without a ledger
 * the same list reader is strict.
 */
#include "core/model/CanonicalStructureError.h"
#include "core/model/DecodeLedger.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// An element that reads only from a non-negative integer; -1 stands for a structure error.
struct Entry {
    std::int64_t value;
    // The two special values must be tested before the general negative check, or they would be
    // reported as plain decoding errors and dropped like -5.
    static Entry decode(const Decoder &d) {
        const auto value = d.as<std::int64_t>();
        if (value == -1) {
            throw CanonicalStructureError(renderCodingPath(d.codingPath()), "broken");
        }
        if (value == -2) {
            throw std::runtime_error("the system failed");
        }
        if (value < 0) {
            throw d.dataCorrupted("negative");
        }
        return {value};
    }
    void encode(Encoder &e) const { e.encodeValue(value); }
};

// Builds a list with a readable number at each end and the given count of unreadable texts between
// them, so a successful read yields two entries.
std::string badList(std::size_t bad) {
    std::string text = "[1";
    for (std::size_t i = 0; i < bad; ++i) {
        text += ",\"x\"";
    }
    return text + ",2]";
}

// Paths use positions in the source list, not in the result: 3 is the second item kept, yet -5
// after it is reported as items[3].
TEST(DecodeLedger, LeavesOutBadEntriesWithTheirPaths) {
    const auto root = parseDocument(R"({"items":[1,"x",3,-5]})");
    DecodeLedger ledger;
    const auto items = decodeLossyList<Entry>(Decoder(root, {&ledger})["items"]);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].value, 3);
    EXPECT_EQ(ledger.dropped(), 2);
    ASSERT_EQ(ledger.issues().size(), 2u);
    EXPECT_EQ(ledger.issues()[0],
              (SettingsReadIssue{"items[1]", "an entry this version cannot read is left out", 1}));
    EXPECT_EQ(ledger.issues()[1].path, "items[3]");
}

// The read stops at -5, the first fault, so the text after it is not what gets reported.
TEST(DecodeLedger, WithoutALedgerTheFirstFaultFailsWithItsOwnError) {
    const auto root = parseDocument(R"([1,-5,"x"])");
    try {
        decodeLossyList<Entry>(Decoder(root));
        FAIL();
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.description(), "negative");
        EXPECT_EQ(renderCodingPath(error.codingPath()), "[1]");
    }
}

// The text at index 1 is dropped before -1 ends the read. The same ledger then serves the second
// read, which adds nothing, so the count stays at 1.
TEST(DecodeLedger, StructureErrorsAreNeverSwallowed) {
    const auto root = parseDocument(R"([1,"x",-1])");
    DecodeLedger ledger;
    EXPECT_THROW(decodeLossyList<Entry>(Decoder(root, {&ledger})), CanonicalStructureError);
    // Only what cannot be read is left out: other failures still end the read.
    const auto failing = parseDocument(R"([1,-2])");
    EXPECT_THROW(decodeLossyList<Entry>(Decoder(failing, {&ledger})), std::runtime_error);
    EXPECT_EQ(ledger.dropped(), 1);
}

// The limit itself is still accepted: 1000 drops succeed and the next one throws.
TEST(DecodeLedger, TheThousandAndFirstDropEndsTheRun) {
    const auto full = parseDocument(badList(DecodeLedger::cap));
    DecodeLedger ledger;
    EXPECT_EQ(decodeLossyList<Entry>(Decoder(full, {&ledger})).size(), 2u);
    EXPECT_EQ(ledger.dropped(), 1000);

    const auto over = parseDocument(badList(DecodeLedger::cap + 1));
    DecodeLedger another;
    EXPECT_THROW(decodeLossyList<Entry>(Decoder(over, {&another})), DecodeLedger::TooManyDropped);
    EXPECT_EQ(another.issues().size(), 1000u) << "nothing is appended for the failing drop";
}

// Repairs past the recording limit are only counted, here 5 of them. A drop is appended even when
// that limit is already reached, so it is the last issue in the list.
TEST(DecodeLedger, RepairsAreBoundedButDropsAreAlwaysKept) {
    DecodeLedger ledger;
    for (std::size_t i = 0; i < DecodeLedger::maxRecordedIssues + 5; ++i) {
        ledger.record({"tint", "repaired", 0});
    }
    ledger.drop({CodingKey::at(7)});
    EXPECT_EQ(ledger.unrecordedIssues(), 5);
    EXPECT_EQ(ledger.issues().back().path, "[7]");
    EXPECT_EQ(ledger.dropped(), 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
