// The local questions of the information tiles that no shared model answers: how busy the
// graphics processors are, how full the batteries of connected Bluetooth input devices are, and
// which addresses this machine has on its active network interfaces.
//
//     LocalInformationSource local = LocalInformationSource::over(*platform.readings);
//     std::optional<std::int64_t> gpu = local.gpuPercent();        // the busiest processor
//     for (const BluetoothBatteryReading &device : local.bluetoothBatteries()) ...
//
// A registry value gives a percent only when it is a number, not a Boolean, finite and within 0
// to 100; it is rounded half away from zero. A device registered as several services is listed
// once (its serial number, kept only as a digest, tells them apart), with a percent when any of
// them reports one. Device and interface names are shown as they stand, without control or
// bidirectional format characters. Nothing is kept between calls.
//
// Main thread only.
#pragma once

#include "foundation/RawValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class SystemReadings;
}

struct LocalInterfaceAddress {
    std::string interface;
    std::string address;

    bool operator==(const LocalInterfaceAddress &) const = default;
};

struct BluetoothBatteryReading {
    std::string name;
    std::optional<std::int64_t> percent;

    bool operator==(const BluetoothBatteryReading &) const = default;
};

class InformationWidgetSource {
  public:
    virtual ~InformationWidgetSource() = default;

    virtual std::optional<std::int64_t> gpuPercent() = 0;
    // Sorted by name, case-sensitively; equal names keep the system's order.
    virtual std::vector<BluetoothBatteryReading> bluetoothBatteries() = 0;
    // Sorted by interface, then address.
    virtual std::vector<LocalInterfaceAddress> localAddresses() = 0;
};

class LocalInformationSource final : public InformationWidgetSource {
  public:
    using Registry = std::function<std::vector<RawValue::Dictionary>(std::string_view)>;
    using Interfaces = std::function<std::vector<LocalInterfaceAddress>()>;

    LocalInformationSource(Registry registry, Interfaces interfaces);
    // The machine's registry and interfaces; the readings outlive the source.
    static LocalInformationSource over(platform::SystemReadings &readings);

    std::optional<std::int64_t> gpuPercent() override;
    std::vector<BluetoothBatteryReading> bluetoothBatteries() override;
    std::vector<LocalInterfaceAddress> localAddresses() override;

    static std::optional<std::int64_t> percent(const RawValue *value);

  private:
    Registry registry_;
    Interfaces interfaces_;
};

} // namespace moorlane
