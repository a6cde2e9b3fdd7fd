// The readings behind the load and battery tiles, and the arithmetic that turns the host's raw
// counters into whole percentages.
//
//     const auto cpu = SystemLoad::cpuPercent(previousTicks, ticks);   // nothing for equal samples
//     const SystemLoadReading reading(cpu, SystemLoad::memoryPercent(counts));
//     SystemLoad::level(*reading.cpuPercent());                         // colours the meter
//
// Percentages are rounded half away from zero and lie in 0 to 100. Keeping the previous tick
// sample is the caller's business. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace moorlane {

// Cumulative processor ticks of the whole host; counters wrap at 2^32.
struct CPUTicks {
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;

    bool operator==(const CPUTicks &) const = default;
};

// One sample of the host's memory statistics, in pages of `pageSize` bytes.
struct MemoryCounts {
    std::uint64_t pageSize = 0;
    std::uint64_t internalPages = 0;
    // Counted inside the internal pages.
    std::uint64_t purgeablePages = 0;
    std::uint64_t wiredPages = 0;
    std::uint64_t compressedPages = 0;
    std::uint64_t physicalBytes = 0;

    bool operator==(const MemoryCounts &) const = default;
};

// The percentages the load faces show; each present value is held within 0 to 100.
class SystemLoadReading {
  public:
    explicit SystemLoadReading(std::optional<std::int64_t> cpuPercent = std::nullopt,
                               std::optional<std::int64_t> memoryPercent = std::nullopt);

    std::optional<std::int64_t> cpuPercent() const { return cpuPercent_; }
    std::optional<std::int64_t> memoryPercent() const { return memoryPercent_; }

    bool operator==(const SystemLoadReading &) const = default;

  private:
    std::optional<std::int64_t> cpuPercent_;
    std::optional<std::int64_t> memoryPercent_;
};

// This computer's battery; the charge is held within 0 to 100.
class BatteryReading {
  public:
    BatteryReading(std::int64_t percent, bool isCharging);

    std::int64_t percent() const { return percent_; }
    bool isCharging() const { return isCharging_; }

    bool operator==(const BatteryReading &) const = default;

  private:
    std::int64_t percent_;
    bool isCharging_;
};

namespace SystemLoad {

// Seconds between two samples of the load tiles.
inline constexpr double interval = 3.0;

enum class Level { normal, elevated, high };

// The busy share of the ticks between two samples; nothing when no tick passed.
std::optional<std::int64_t> cpuPercent(const CPUTicks &earlier, const CPUTicks &later);
// Application, wired and compressed memory as a share of physical memory, at most 100; nothing
// when the physical size is 0.
std::optional<std::int64_t> memoryPercent(const MemoryCounts &counts);
// Below 70 normal, 70 to 89 elevated, 90 and above high.
Level level(std::int64_t percent);

} // namespace SystemLoad

} // namespace moorlane
