// What the machine says about itself: its batteries and whether it is on the charger, the
// processor's tick counters and the memory in use, and a notice whenever the power state may
// have changed. The information tiles turn these into faces.
//
//     for (const PowerSourceDescription &source : readings.powerSources()) ...
//     std::optional<ProcessorTicks> ticks = readings.processorTicks();   // counters only go
//     forward Subscription power = readings.observePower([weak] { ... });       // on the main loop
//
// A power source is described as the tiles' rules expect it, whatever the system calls it: an
// internal battery has the type "InternalBattery", capacities as whole numbers, and the state
// "AC Power" while a charger is online, else "Battery Power". Graphics processors and the
// batteries of input devices are registry entries of the classes "IOAccelerator" (the property
// "PerformanceStatistics" holding "Device Utilization %") and
// "AppleDeviceManagementHIDEventService" ("Transport", "Product", "SerialNumber",
// "BatteryPercent"). Texts from outside are valid UTF-8. A reading that cannot be made is
// an empty list or nothing, never a failure the caller must handle.
//
// Main thread only (the notices come on the main loop). The readings object outlives every
// subscription it gave.
#pragma once

#include "foundation/RawValue.h"
#include "platform/runtime/Subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {

struct PowerSourceDescription {
    // "InternalBattery" for a battery that powers this machine.
    std::string type{};
    // Nothing when the system does not say.
    std::optional<bool> isPresent{};
    std::optional<std::int64_t> currentCapacity{};
    std::optional<std::int64_t> maxCapacity{};
    // "AC Power" or "Battery Power".
    std::string powerSourceState{};
    std::optional<bool> isCharging{};
    std::optional<bool> isCharged{};

    bool operator==(const PowerSourceDescription &) const = default;
};

// Cumulative ticks of all processors. Each counter wraps at 2^32 and never steps back.
struct ProcessorTicks {
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;

    bool operator==(const ProcessorTicks &) const = default;
};

// The machine's memory in kibibytes; `available` is what could be had without swapping.
struct MemoryFigures {
    std::uint64_t totalKiB = 0;
    std::uint64_t availableKiB = 0;

    bool operator==(const MemoryFigures &) const = default;
};

// One address of a network interface that is up and not the loopback, as numeric text; a
// link-local IPv6 address keeps its "%interface".
struct InterfaceAddress {
    std::string interface {};
    std::string address{};

    bool operator==(const InterfaceAddress &) const = default;
};

class SystemReadings {
  public:
    virtual ~SystemReadings() = default;

    virtual std::vector<PowerSourceDescription> powerSources() = 0;
    virtual std::optional<ProcessorTicks> processorTicks() = 0;
    virtual std::optional<MemoryFigures> memory() = 0;
    // The property dictionaries of every entry of a class, in the system's order; a class this
    // machine has none of gives an empty list.
    virtual std::vector<RawValue::Dictionary> registryEntries(std::string_view className) = 0;
    // In the system's order.
    virtual std::vector<InterfaceAddress> interfaceAddresses() = 0;

    // Calls `changed` on the main loop when the power state may have changed: on the system's
    // notice, and at the latest a minute after a change the notices missed. Each call makes one
    // notice source of its own; nothing is called once the subscription has ended.
    virtual Subscription observePower(std::function<void()> changed) = 0;
};

} // namespace moorlane::platform
