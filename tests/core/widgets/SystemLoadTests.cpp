/*
 * Checks the arithmetic that turns raw counters into whole percentages, the sorting of percentages
 * into levels, and the limits on stored readings. CPU load comes from the difference between two
 * samples, memory from a single set of page counts. Both give an empty optional when there is
 * nothing to divide by. The tables lean towards borders: halves, wrapped counters, sums beyond the
 * integer width and values outside 0 to 100.
 */
#include "core/widgets/SystemLoad.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The third counter is the idle one, and the rest count as busy. In the second case the
// differences are 50, 20, 220 and 10: 80 busy of 300 is 26.67, so 27. Equal samples have no ticks
// between them and give no percentage.
TEST(SystemLoad, CPUPercentOfTheTicksBetweenTwoSamples) {
    // Six below 2^32, so a counter goes through 0 after six ticks and reaches 5 after eleven.
    constexpr std::uint32_t top = 4294967290U;
    const struct {
        const char *name;
        CPUTicks earlier, later;
        std::optional<std::int64_t> percent;
    } cases[] = {
        {"equal samples", {5, 5, 5, 5}, {5, 5, 5, 5}, std::nullopt},
        {"26.67 rounds up", {100, 50, 800, 50}, {150, 70, 1020, 60}, 27},
        {"0.5 rounds away from zero", {0, 0, 0, 0}, {1, 0, 199, 0}, 1},
        {"below 0.5 rounds down", {0, 0, 0, 0}, {1, 0, 200, 0}, 0},
        {"99.5 rounds up", {0, 0, 0, 0}, {199, 0, 1, 0}, 100},
        {"all busy", {0, 0, 7, 0}, {3, 4, 7, 5}, 100},
        {"all idle", {1, 1, 1, 1}, {1, 1, 9, 1}, 0},
        // 4294967290 to 5 is 11 ticks forward: 11 busy of 22.
        {"wrapped counter", {top, 0, 0, 0}, {5, 0, 11, 0}, 50},
        {"wrapped idle", {0, 0, top, 0}, {11, 0, 5, 0}, 50},
        // Four counters near the top sum beyond 32 bits without wrapping.
        {"large deltas", {0, 0, 0, 0}, {top, top, top, top}, 75},
    };
    // The last case needs a sum wider than 32 bits: three of four equal differences are busy,
    // which is 75.
    for (const auto &c : cases) {
        EXPECT_EQ(SystemLoad::cpuPercent(c.earlier, c.later), c.percent) << c.name;
    }
}

// Used pages are the second count less the third, not below zero, plus the fourth and fifth. The
// first case has 80000 + 50000 + 30000 = 160000 pages of 16384 bytes, 15.26 percent of 16 GiB. In
// the second the difference counts as zero and 80000 pages give 7.63, so 8.
TEST(SystemLoad, MemoryPercentOfPhysicalMemory) {
    constexpr std::uint64_t gib16 = 17179869184ULL;
    // With these values the sum of pages and its product with the page size both exceed 64 bits,
    // and the result must still be 100 instead of a wrapped number.
    constexpr std::uint64_t huge = UINT64_MAX;
    const struct {
        const char *name;
        MemoryCounts counts;
        std::optional<std::int64_t> percent;
    } cases[] = {
        {"15.26 rounds down", {16384, 100000, 20000, 50000, 30000, gib16}, 15},
        {"purgeable above internal counts no application pages",
         {16384, 100, 200, 50000, 30000, gib16},
         8},
        {"above physical memory is 100", {16384, 2000000, 0, 0, 0, gib16}, 100},
        {"no physical size", {16384, 1, 0, 0, 0, 0}, std::nullopt},
        {"nothing used", {4096, 0, 0, 0, 0, 4096}, 0},
        {"half", {4096, 1, 0, 0, 0, 8192}, 50},
        {"sums beyond 64 bits", {huge, huge, 0, huge, huge, 1}, 100},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SystemLoad::memoryPercent(c.counts), c.percent) << c.name;
    }
}

// 70 and 90 belong to the level they open. Values outside 0 to 100 are accepted and fall into the
// outer levels.
TEST(SystemLoad, LevelsAtTheirBorders) {
    const struct {
        std::int64_t percent;
        SystemLoad::Level level;
    } cases[] = {
        {-5, SystemLoad::Level::normal},   {0, SystemLoad::Level::normal},
        {69, SystemLoad::Level::normal},   {70, SystemLoad::Level::elevated},
        {89, SystemLoad::Level::elevated}, {90, SystemLoad::Level::high},
        {100, SystemLoad::Level::high},    {INT64_MAX, SystemLoad::Level::high},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SystemLoad::level(c.percent), c.level) << c.percent;
    }
}

// The constructors limit the value, so the accessors never return one outside 0 to 100 for these
// inputs.
TEST(SystemLoad, ReadingsHoldTheirPercentagesWithinZeroToHundred) {
    const struct {
        std::int64_t given, held;
    } cases[] = {{120, 100}, {-5, 0},        {0, 0},          {100, 100},
                 {57, 57},   {INT64_MIN, 0}, {INT64_MAX, 100}};
    for (const auto &c : cases) {
        EXPECT_EQ(BatteryReading(c.given, true).percent(), c.held) << c.given;
        EXPECT_TRUE(BatteryReading(c.given, true).isCharging());
        const SystemLoadReading load(c.given, c.given);
        EXPECT_EQ(load.cpuPercent(), c.held) << c.given;
        EXPECT_EQ(load.memoryPercent(), c.held) << c.given;
    }
    // An absent percentage stays absent and does not become 0. The one-argument form means the
    // same, and 130 equals 100 because the limit is applied before the comparison.
    const SystemLoadReading cpuOnly(130, std::nullopt);
    EXPECT_EQ(cpuOnly.cpuPercent(), 100);
    EXPECT_EQ(cpuOnly.memoryPercent(), std::nullopt);
    EXPECT_EQ(cpuOnly, SystemLoadReading(100));
    EXPECT_NE(BatteryReading(50, true), BatteryReading(50, false));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
