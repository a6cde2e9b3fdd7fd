/*
 * Computes load percentages from raw counters and holds the results in small value types. The two
 * calculations form a ratio in double and leave rounding and limiting to `wholePercent`, while the
 * constructors clamp whatever they are given.
 */
#include "core/widgets/SystemLoad.h"

#include "core/widgets/Percent.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

std::optional<std::int64_t> clampedPercent(std::optional<std::int64_t> percent) {
    if (!percent) {
        return std::nullopt;
    }
    // An absent value stays absent and does not become 0, so a face can tell unknown from idle.
    return std::clamp<std::int64_t>(*percent, 0, 100);
}

} // namespace

SystemLoadReading::SystemLoadReading(std::optional<std::int64_t> cpuPercent,
                                     std::optional<std::int64_t> memoryPercent)
    : cpuPercent_(clampedPercent(cpuPercent)), memoryPercent_(clampedPercent(memoryPercent)) {}

BatteryReading::BatteryReading(std::int64_t percent, bool isCharging)
    : percent_(std::clamp<std::int64_t>(percent, 0, 100)), isCharging_(isCharging) {}

namespace SystemLoad {

std::optional<std::int64_t> cpuPercent(const CPUTicks &earlier, const CPUTicks &later) {
    // Unsigned subtraction is taken modulo 2^32, so a counter that wrapped between the samples
    // still gives its forward distance.
    const std::uint64_t user = static_cast<std::uint32_t>(later.user - earlier.user);
    const std::uint64_t system = static_cast<std::uint32_t>(later.system - earlier.system);
    const std::uint64_t idle = static_cast<std::uint32_t>(later.idle - earlier.idle);
    const std::uint64_t nice = static_cast<std::uint32_t>(later.nice - earlier.nice);
    // Four 32-bit distances are summed in 64 bits, so the total cannot overflow. Distances of 30
    // user, 10 system, 60 idle and 0 nice give 40 of 100, hence 40.
    const std::uint64_t busy = user + system + nice;
    const std::uint64_t total = busy + idle;
    if (total == 0) {
        return std::nullopt;
    }
    return wholePercent(static_cast<double>(busy) / static_cast<double>(total) * 100);
}

std::optional<std::int64_t> memoryPercent(const MemoryCounts &counts) {
    if (counts.physicalBytes == 0) {
        return std::nullopt;
    }
    // The comparison guards the unsigned subtraction, which would otherwise wrap to a huge count
    // when the purgeable pages exceed the internal ones.
    const std::uint64_t application = counts.internalPages >= counts.purgeablePages
                                          ? counts.internalPages - counts.purgeablePages
                                          : 0;
    // Each count goes to double on its own: the page sum in bytes may pass 2^64.
    const double usedPages = static_cast<double>(application) +
                             static_cast<double>(counts.wiredPages) +
                             static_cast<double>(counts.compressedPages);
    // For example, 300000 used pages of 16384 bytes are 4915200000 bytes; of 8589934592 physical
    // bytes that is 57.2 percent, so 57.
    return wholePercent(usedPages * static_cast<double>(counts.pageSize) /
                        static_cast<double>(counts.physicalBytes) * 100);
}

Level level(std::int64_t percent) {
    if (percent >= 90) {
        return Level::high;
    }
    return percent >= 70 ? Level::elevated : Level::normal;
}

} // namespace SystemLoad

} // namespace moorlane
