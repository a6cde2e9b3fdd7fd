/*
 * Turns untyped registry entries and raw interface lists into readings fit for display. Both
 * inputs come through functions given at construction, so the filtering and sorting work the same
 * on the machine's data and on any other. Each query calls its function anew; a missing key or a
 * value of the wrong type costs only that value or entry, never the whole answer. One percent
 * conversion serves graphics and batteries, and one name cleaning serves devices and interfaces.
 */
#include "Moorlane/widgets/InformationWidgetSource.h"

#include "foundation/Sha256.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "platform/machine/SystemReadings.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace moorlane {

namespace {

// Names from devices and interfaces are shown as they stand, but never with characters that
// hide or reorder what is around them.
std::string shownName(std::string_view text) {
    // Repair comes first, so that the cleaning works on valid UTF-8.
    return TextHygiene::clean(unicode::repairUtf8(text));
}

// A missing or non-text transport counts as not Bluetooth; the spellings are compared exactly,
// including case.
bool isBluetoothTransport(const RawValue *transport) {
    const std::string *text = transport ? transport->string() : nullptr;
    return text && (*text == "Bluetooth" || *text == "BluetoothLowEnergy" ||
                    *text == "Bluetooth Low Energy");
}

} // namespace

LocalInformationSource::LocalInformationSource(Registry registry, Interfaces interfaces)
    : registry_(std::move(registry)), interfaces_(std::move(interfaces)) {}

LocalInformationSource LocalInformationSource::over(platform::SystemReadings &readings) {
    return LocalInformationSource(
        [&readings](std::string_view className) { return readings.registryEntries(className); },
        [&readings] {
            std::vector<LocalInterfaceAddress> addresses;
            for (const platform::InterfaceAddress &address : readings.interfaceAddresses()) {
                addresses.push_back({address.interface, address.address});
            }
            return addresses;
        });
}

std::optional<std::int64_t> LocalInformationSource::percent(const RawValue *value) {
    // Booleans are ruled out by kind before a number is asked for, so true cannot come out as 1 %.
    if (value == nullptr || value->kind() == RawValue::Kind::boolean) {
        return std::nullopt;
    }
    const std::optional<double> number = value->number();
    // The range is tested before rounding: 99.5 gives 100, but 100.4 is rejected and not rounded
    // down. It also keeps the cast below within range.
    if (!number || !std::isfinite(*number) || *number < 0 || *number > 100) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::round(*number));
}

std::optional<std::int64_t> LocalInformationSource::gpuPercent() {
    // Stays empty until a usable value turns up, so an idle processor (0) differs from one that
    // reports nothing. Entries with 30, none and 75 give 75.
    std::optional<std::int64_t> busiest;
    for (const RawValue::Dictionary &entry : registry_("IOAccelerator")) {
        const auto statistics = entry.find("PerformanceStatistics");
        if (statistics == entry.end() || !statistics->second.dictionary()) {
            continue;
        }
        if (const auto busy = percent(statistics->second.find("Device Utilization %"));
            busy && (!busiest || *busy > *busiest)) {
            busiest = busy;
        }
    }
    return busiest;
}

std::vector<BluetoothBatteryReading> LocalInformationSource::bluetoothBatteries() {
    std::vector<BluetoothBatteryReading> readings;
    // Digest of the serial number to the position of its reading; the serial itself is not kept.
    std::map<Sha256::Digest, std::size_t> seen;
    for (const RawValue::Dictionary &entry : registry_("AppleDeviceManagementHIDEventService")) {
        // The pointer leads into the entry and is valid only within this pass of the loop.
        const auto value = [&entry](std::string_view key) -> const RawValue * {
            const auto found = entry.find(key);
            return found == entry.end() ? nullptr : &found->second;
        };
        if (!isBluetoothTransport(value("Transport"))) {
            continue;
        }
        const RawValue *product = value("Product");
        std::string name = product && product->string() ? shownName(*product->string()) : "";
        // Checked after cleaning, since cleaning can also leave nothing of a name.
        if (name.empty()) {
            name = "Bluetooth";
        }
        BluetoothBatteryReading reading{std::move(name), percent(value("BatteryPercent"))};
        // Without a serial number there is nothing to match, so such an entry always gets a line
        // of its own.
        const RawValue *serial = value("SerialNumber");
        if (serial && serial->string() && !serial->string()->empty()) {
            const Sha256::Digest key = Sha256::hash(*serial->string());
            if (const auto found = seen.find(key); found != seen.end()) {
                BluetoothBatteryReading &earlier = readings[found->second];
                // The first percent wins: none followed by 80 becomes 80 in the earlier position,
                // while 80 followed by 60 stays 80. The name is replaced along with the percent.
                if (!earlier.percent && reading.percent) {
                    earlier = std::move(reading);
                }
                continue;
            }
            // The size before the push is the index the new reading is about to take.
            seen.emplace(key, readings.size());
        }
        readings.push_back(std::move(reading));
    }
    // Sorting has to wait until the loop is done, because the digests point to readings by
    // position.
    std::stable_sort(readings.begin(), readings.end(),
                     [](const BluetoothBatteryReading &a, const BluetoothBatteryReading &b) {
                         return a.name < b.name;
                     });
    return readings;
}

std::vector<LocalInterfaceAddress> LocalInformationSource::localAddresses() {
    std::vector<LocalInterfaceAddress> addresses = interfaces_();
    // Cleaned before sorting, so that the order follows the text that is shown.
    for (LocalInterfaceAddress &address : addresses) {
        address.interface = shownName(address.interface);
        address.address = shownName(address.address);
    }
    std::sort(
        addresses.begin(), addresses.end(),
        [](const LocalInterfaceAddress &a, const LocalInterfaceAddress &b) {
            return a.interface != b.interface ? a.interface < b.interface : a.address < b.address;
        });
    return addresses;
}

} // namespace moorlane
