#include "Moorlane/widgets/SystemLoadSource.h"

#include "platform/machine/SystemReadings.h"

#include <limits>

namespace moorlane {

namespace {

constexpr std::uint64_t bytesPerKiB = 1024;

// The kernel counts memory in kibibytes; as pages of 1 KiB the shared rule applies unchanged.
std::optional<MemoryCounts> memoryCounts(const platform::MemoryFigures &figures) {
    if (figures.totalKiB > std::numeric_limits<std::uint64_t>::max() / bytesPerKiB) {
        return std::nullopt;
    }
    return MemoryCounts{.pageSize = bytesPerKiB,
                        .internalPages = figures.totalKiB - figures.availableKiB,
                        .physicalBytes = figures.totalKiB * bytesPerKiB};
}

} // namespace

SystemLoadReading PlatformSystemLoad::reading() {
    std::optional<CPUTicks> ticks;
    if (const auto raw = readings_.processorTicks()) {
        ticks = CPUTicks{
            .user = raw->user, .system = raw->system, .idle = raw->idle, .nice = raw->nice};
    }
    std::optional<std::int64_t> cpu;
    if (ticks && lastTicks_) {
        cpu = SystemLoad::cpuPercent(*lastTicks_, *ticks);
    }
    std::optional<std::int64_t> memory;
    if (const auto figures = readings_.memory()) {
        // Available memory above the total would be a fault of the readings; none is shown.
        if (figures->availableKiB <= figures->totalKiB) {
            if (const auto counts = memoryCounts(*figures)) {
                memory = SystemLoad::memoryPercent(*counts);
            }
        }
    }
    if (ticks) {
        lastTicks_ = ticks;
    }
    return SystemLoadReading(cpu, memory);
}

} // namespace moorlane
