#include "platform/sim/SimulatedBrightness.h"

namespace moorlane::platform::sim {

namespace {

// What a registry refuses with: the kernel's "not permitted".
constexpr std::int32_t refusedStatus = 0x2c1;

} // namespace

std::optional<float> SimulatedBrightness::builtInLevel(std::uint32_t displayID) {
    const auto found = builtIn.find(displayID);
    return found == builtIn.end() ? std::nullopt : std::optional<float>(found->second.level);
}

bool SimulatedBrightness::setBuiltInLevel(std::uint32_t displayID, float level) {
    const auto found = builtIn.find(displayID);
    if (found == builtIn.end() || found->second.refuses) {
        return false;
    }
    found->second.level = level;
    return true;
}

std::optional<std::vector<std::uint64_t>> SimulatedBrightness::displayConnects() {
    if (enumerationFails) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> services;
    for (std::uint64_t index = 0; index < external.size(); ++index) {
        services.push_back(index + 1);
    }
    return services;
}

SimulatedExternalDisplay *SimulatedBrightness::display(std::uint64_t service) {
    return service >= 1 && service <= external.size() ? &external[service - 1] : nullptr;
}

RawValue::Dictionary SimulatedBrightness::displayInfo(std::uint64_t service) {
    const SimulatedExternalDisplay *target = display(service);
    if (target == nullptr) {
        return {};
    }
    RawValue::Dictionary info{{"DisplayVendorID", RawValue(std::int64_t{target->vendor})},
                              {"DisplayProductID", RawValue(std::int64_t{target->product})}};
    if (target->serial) {
        info.emplace("DisplaySerialNumber", RawValue(std::int64_t{*target->serial}));
    }
    return info;
}

std::optional<float> SimulatedBrightness::parameter(std::uint64_t service, std::string_view name) {
    const SimulatedExternalDisplay *target = display(service);
    return target != nullptr && name == "brightness" ? target->level : std::nullopt;
}

std::int32_t SimulatedBrightness::setParameter(std::uint64_t service, std::string_view name,
                                               float value) {
    SimulatedExternalDisplay *target = display(service);
    if (target == nullptr || name != "brightness" || target->refuses) {
        return refusedStatus;
    }
    target->level = value;
    return 0;
}

} // namespace moorlane::platform::sim
