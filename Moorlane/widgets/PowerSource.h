// Where the battery tile learns the machine's charge and whether it is charging, and hears when
// that may have changed.
//
//     PlatformPowerSource power(*platform.readings);
//     std::optional<BatteryReading> now = power.reading();      // nothing without a battery
//     power.startObserving([weak] { ... });                      // one notice source, however
//     often power.stopObserving();                                     // nothing is called after
//     this
//
// The first internal battery that is present and has a usable capacity counts: its charge is
// the current capacity out of the maximum, rounded half away from zero and held within 0 to 100.
// A battery that is full on the charger reports charging, which shows the charging symbol.
//
// Main thread only.
#pragma once

#include "core/widgets/SystemLoad.h"

#include <functional>
#include <optional>
#include <vector>

#include "platform/runtime/Subscription.h"

namespace moorlane {

namespace platform {
class SystemReadings;
struct PowerSourceDescription;
} // namespace platform

class PowerSource {
  public:
    virtual ~PowerSource() = default;

    virtual std::optional<BatteryReading> reading() = 0;
    // Replaces any closure given before.
    virtual void startObserving(std::function<void()> onChange) = 0;
    virtual void stopObserving() = 0;
};

// The machine's battery through the platform's readings.
class PlatformPowerSource final : public PowerSource {
  public:
    // The readings outlive this source.
    explicit PlatformPowerSource(platform::SystemReadings &readings);
    ~PlatformPowerSource() override;
    PlatformPowerSource(const PlatformPowerSource &) = delete;
    PlatformPowerSource &operator=(const PlatformPowerSource &) = delete;

    std::optional<BatteryReading> reading() override;
    void startObserving(std::function<void()> onChange) override;
    void stopObserving() override;

    bool isObserving() const { return notices_.active(); }

    // The reading the descriptions give: that of the first battery that passes.
    static std::optional<BatteryReading>
    batteryReading(const std::vector<platform::PowerSourceDescription> &sources);

  private:
    platform::SystemReadings &readings_;
    std::function<void()> onChange_;
    platform::Subscription notices_;
};

// A stored reading; it never calls the closure itself.
class FixedPowerSource final : public PowerSource {
  public:
    explicit FixedPowerSource(std::optional<BatteryReading> current = std::nullopt)
        : current(current) {}

    std::optional<BatteryReading> reading() override { return current; }
    void startObserving(std::function<void()> change) override { onChange = std::move(change); }
    void stopObserving() override { onChange = nullptr; }

    std::optional<BatteryReading> current;
    std::function<void()> onChange;
};

} // namespace moorlane
