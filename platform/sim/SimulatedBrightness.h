// The displays' brightness on the simulated desktop: built-in targets by display ID and external
// targets in the display registry, each with its level and whether it refuses a change.
//
//     SimulatedBrightness brightness;
//     brightness.builtIn[1] = {.level = 0.5f};
//     brightness.external.push_back({.vendor = 0x10ac, .product = 0xa0c4, .serial = 7,
//                                    .level = 0.3f});
//
// Main thread only.
#pragma once

#include "platform/machine/Brightness.h"

#include <map>

namespace moorlane::platform::sim {

struct SimulatedBrightnessTarget {
    float level = 0.5f;
    bool refuses = false;
};

struct SimulatedExternalDisplay {
    std::uint32_t vendor = 0;
    std::uint32_t product = 0;
    // Nothing: the information dictionary has no serial number.
    std::optional<std::uint32_t> serial{};
    // Nothing: the level cannot be read.
    std::optional<float> level{0.5f};
    bool refuses = false;
};

class SimulatedBrightness final : public Brightness {
  public:
    std::map<std::uint32_t, SimulatedBrightnessTarget> builtIn;
    // In registry order; a display's service is its index plus 1.
    std::vector<SimulatedExternalDisplay> external;
    bool enumerationFails = false;

    std::optional<float> builtInLevel(std::uint32_t displayID) override;
    bool setBuiltInLevel(std::uint32_t displayID, float level) override;
    std::optional<std::vector<std::uint64_t>> displayConnects() override;
    RawValue::Dictionary displayInfo(std::uint64_t service) override;
    std::optional<float> parameter(std::uint64_t service, std::string_view name) override;
    std::int32_t setParameter(std::uint64_t service, std::string_view name, float value) override;

  private:
    SimulatedExternalDisplay *display(std::uint64_t service);
};

} // namespace moorlane::platform::sim
