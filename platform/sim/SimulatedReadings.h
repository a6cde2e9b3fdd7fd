// The machine's readings as a test scripts them: batteries, processor ticks and memory that a
// test sets (now, or later on virtual time), and power notices that it sends.
//
//     SimulatedReadings readings(time.mainLoop());
//     readings.setPowerSources({{.type = "InternalBattery", .currentCapacity = 50, ...}});
//     readings.changeAfter(30, [](SimulatedReadings &r) { r.setPowerSources({}); }, true);
//     readings.sendPowerNotice();                 // observers hear it on the next turn
//
// Nothing is read from the machine. Main thread only.
#pragma once

#include "platform/machine/SystemReadings.h"

#include <map>
#include <memory>

namespace moorlane::platform {
class MainLoop;
}

namespace moorlane::platform::sim {

class SimulatedReadings final : public SystemReadings {
  public:
    explicit SimulatedReadings(MainLoop &loop);
    ~SimulatedReadings() override;
    SimulatedReadings(const SimulatedReadings &) = delete;
    SimulatedReadings &operator=(const SimulatedReadings &) = delete;

    std::vector<PowerSourceDescription> powerSources() override;
    std::optional<ProcessorTicks> processorTicks() override;
    std::optional<MemoryFigures> memory() override;
    std::vector<RawValue::Dictionary> registryEntries(std::string_view className) override;
    std::vector<InterfaceAddress> interfaceAddresses() override;
    Subscription observePower(std::function<void()> changed) override;

    void setPowerSources(std::vector<PowerSourceDescription> sources);
    void setProcessorTicks(std::optional<ProcessorTicks> ticks);
    void setMemory(std::optional<MemoryFigures> memory);
    void setRegistryEntries(std::string className, std::vector<RawValue::Dictionary> entries);
    void setInterfaceAddresses(std::vector<InterfaceAddress> addresses);
    // Every observer hears of it on a later turn of the main loop.
    void sendPowerNotice();
    // Runs `change` on the main loop `seconds` from now, then sends a power notice if asked.
    void changeAfter(double seconds, std::function<void(SimulatedReadings &)> change, bool notice);

    // Observers whose subscription has not ended.
    std::size_t observerCount() const;
    std::size_t processorReadCount() const { return processorReads_; }

  private:
    struct Observers;

    MainLoop &loop_;
    std::vector<PowerSourceDescription> sources_;
    std::optional<ProcessorTicks> ticks_;
    std::optional<MemoryFigures> memory_;
    std::map<std::string, std::vector<RawValue::Dictionary>, std::less<>> registry_;
    std::vector<InterfaceAddress> addresses_;
    std::size_t processorReads_ = 0;
    std::shared_ptr<Observers> observers_;
};

} // namespace moorlane::platform::sim
