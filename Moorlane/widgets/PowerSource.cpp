/*
 * Turns the platform's list of power sources into one charge figure with a charging flag, and
 * passes power notices on to a stored closure. Reading needs no observation to be active, because
 * it asks the platform afresh on each call. The closure and the subscription are kept apart, so
 * the closure can change while the subscription stays.
 */
#include "Moorlane/widgets/PowerSource.h"

#include "platform/machine/SystemReadings.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

PlatformPowerSource::PlatformPowerSource(platform::SystemReadings &readings)
    : readings_(readings) {}

PlatformPowerSource::~PlatformPowerSource() { stopObserving(); }

std::optional<BatteryReading> PlatformPowerSource::reading() {
    return batteryReading(readings_.powerSources());
}

std::optional<BatteryReading>
PlatformPowerSource::batteryReading(const std::vector<platform::PowerSourceDescription> &sources) {
    for (const platform::PowerSourceDescription &source : sources) {
        if (source.type != "InternalBattery" || source.isPresent == false ||
            !source.currentCapacity || !source.maxCapacity || *source.maxCapacity < 1) {
            continue;
        }
        // Held within 0 to 100 while still a double, so the conversion is always in range.
        const double share = static_cast<double>(*source.currentCapacity) /
                             static_cast<double>(*source.maxCapacity) * 100;
        // A charge of 4,321 out of 5,000 gives 86.42 and so 86; 5,100 out of 5,000 gives 102,
        // which is held at 100.
        const auto percent = static_cast<std::int64_t>(std::round(std::clamp(share, 0.0, 100.0)));
        const bool onCharger = source.powerSourceState == "AC Power";
        const bool charging = source.isCharging == true || (onCharger && source.isCharged == true);
        return BatteryReading(percent, charging);
    }
    return std::nullopt;
}

void PlatformPowerSource::startObserving(std::function<void()> onChange) {
    onChange_ = std::move(onChange);
    if (notices_.active()) {
        return;
    }
    // The subscription ends with this source, so the callback never outlives it.
    notices_ = readings_.observePower([this] {
        // The copy keeps the closure alive while it runs, even if it calls stopObserving and so
        // clears onChange_.
        if (auto call = onChange_) {
            call();
        }
    });
}

void PlatformPowerSource::stopObserving() {
    onChange_ = nullptr;
    notices_.reset();
}

} // namespace moorlane
