// The brightness of displays, as two routes reach it: the built-in display's own display
// services (a level per display ID) and the display registry, whose "IODisplayConnect" services
// each carry an information dictionary ("DisplayVendorID", "DisplayProductID",
// "DisplaySerialNumber") and float parameters such as "brightness".
//
//     if (auto services = brightness.displayConnects())
//         for (std::uint64_t service : *services)
//             brightness.displayInfo(service).at("DisplayVendorID") ...
//     brightness.setParameter(service, "brightness", 0.5f);   // 0: done
//
// Levels run from 0 (darkest) to 1. Linux has no general route here: the application's record
// answers with the simulated desktop's targets (none unless described). Main thread.
#pragma once

#include "foundation/RawValue.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace moorlane::platform {

class Brightness {
  public:
    virtual ~Brightness() = default;

    // The built-in display's level; nothing when its display services read none.
    virtual std::optional<float> builtInLevel(std::uint32_t displayID) = 0;
    // False when the display services refused the level.
    virtual bool setBuiltInLevel(std::uint32_t displayID, float level) = 0;

    // The registry's display services; nothing when they cannot be enumerated.
    virtual std::optional<std::vector<std::uint64_t>> displayConnects() = 0;
    virtual RawValue::Dictionary displayInfo(std::uint64_t service) = 0;
    // Nothing when the parameter cannot be read.
    virtual std::optional<float> parameter(std::uint64_t service, std::string_view name) = 0;
    // 0 when the parameter was set, else the status of the refusal.
    virtual std::int32_t setParameter(std::uint64_t service, std::string_view name,
                                      float value) = 0;
};

} // namespace moorlane::platform
