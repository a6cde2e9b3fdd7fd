// Where the CPU and memory tiles learn how busy the machine is.
//
//     PlatformSystemLoad load(*platform.readings);
//     SystemLoadReading first = load.reading();     // memory only: no CPU baseline yet
//     SystemLoadReading later = load.reading();     // CPU over the time since the call before
//
// Every call moves the CPU baseline, whoever makes it, so the figure always covers the time
// since the previous reading. Memory in use is what the machine could not hand out without
// swapping, as a share of all of it.
//
// Main thread only.
#pragma once

#include "core/widgets/SystemLoad.h"

#include <optional>

namespace moorlane {

namespace platform {
class SystemReadings;
}

class SystemLoadSource {
  public:
    virtual ~SystemLoadSource() = default;

    virtual SystemLoadReading reading() = 0;
};

// The machine's load through the platform's readings.
class PlatformSystemLoad final : public SystemLoadSource {
  public:
    // The readings outlive this source.
    explicit PlatformSystemLoad(platform::SystemReadings &readings) : readings_(readings) {}

    SystemLoadReading reading() override;

  private:
    platform::SystemReadings &readings_;
    std::optional<CPUTicks> lastTicks_;
};

// A stored reading.
class FixedSystemLoad final : public SystemLoadSource {
  public:
    explicit FixedSystemLoad(SystemLoadReading value = SystemLoadReading()) : value(value) {}

    SystemLoadReading reading() override { return value; }

    SystemLoadReading value;
};

} // namespace moorlane
