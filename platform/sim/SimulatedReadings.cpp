/*
 * Serves power, processor, memory, registry and network readings from values a test sets. Setting
 * a value tells nobody; observers hear of it only through sendPowerNotice, which calls them from
 * the main loop. The observers sit in a shared block that subscriptions and posted notices refer
 * to weakly, so either may outlast the readings.
 */
#include "platform/sim/SimulatedReadings.h"

#include "platform/runtime/MainLoop.h"

#include <map>

namespace moorlane::platform::sim {

// Ids count up from 1 and are not reused, so ending an old subscription cannot remove a newer
// observer.
struct SimulatedReadings::Observers {
    std::map<std::uint64_t, std::function<void()>> byID;
    std::uint64_t nextID = 1;
};

SimulatedReadings::SimulatedReadings(MainLoop &loop)
    : loop_(loop), observers_(std::make_shared<Observers>()) {}

SimulatedReadings::~SimulatedReadings() = default;

std::vector<PowerSourceDescription> SimulatedReadings::powerSources() { return sources_; }

std::optional<ProcessorTicks> SimulatedReadings::processorTicks() {
    // Counts every read, including those that return nullopt.
    ++processorReads_;
    return ticks_;
}

std::optional<MemoryFigures> SimulatedReadings::memory() { return memory_; }

std::vector<RawValue::Dictionary> SimulatedReadings::registryEntries(std::string_view className) {
    const auto found = registry_.find(className);
    return found == registry_.end() ? std::vector<RawValue::Dictionary>{} : found->second;
}

std::vector<InterfaceAddress> SimulatedReadings::interfaceAddresses() { return addresses_; }

void SimulatedReadings::setRegistryEntries(std::string className,
                                           std::vector<RawValue::Dictionary> entries) {
    registry_.insert_or_assign(std::move(className), std::move(entries));
}

void SimulatedReadings::setInterfaceAddresses(std::vector<InterfaceAddress> addresses) {
    addresses_ = std::move(addresses);
}

Subscription SimulatedReadings::observePower(std::function<void()> changed) {
    const std::uint64_t id = observers_->nextID++;
    observers_->byID.emplace(id, std::move(changed));
    // Once the readings are gone the weak pointer no longer locks, and ending the subscription
    // does nothing.
    return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) {
            observers->byID.erase(id);
        }
    });
}

void SimulatedReadings::setPowerSources(std::vector<PowerSourceDescription> sources) {
    sources_ = std::move(sources);
}

void SimulatedReadings::setProcessorTicks(std::optional<ProcessorTicks> ticks) { ticks_ = ticks; }

void SimulatedReadings::setMemory(std::optional<MemoryFigures> memory) { memory_ = memory; }

// Observers are looked up when the posted work runs, so one added after this call but before that
// turn is called too.
void SimulatedReadings::sendPowerNotice() {
    loop_.post([weak = std::weak_ptr<Observers>(observers_)] {
        auto observers = weak.lock();
        if (!observers) {
            return;
        }
        // An observer may end its own or another's subscription while it is called.
        std::vector<std::uint64_t> ids;
        for (const auto &[id, call] : observers->byID) {
            ids.push_back(id);
        }
        for (const std::uint64_t id : ids) {
            // Each id is looked up again because an earlier observer may have removed it. With ids
            // 1 and 2, if 1 ends 2's subscription, 2 is skipped. One added during the round waits
            // for the next notice.
            const auto found = observers->byID.find(id);
            if (found != observers->byID.end()) {
                // The copy keeps the function alive while it runs, even if it erases its own
                // entry.
                auto call = found->second;
                call();
            }
        }
    });
}

void SimulatedReadings::changeAfter(double seconds, std::function<void(SimulatedReadings &)> change,
                                    bool notice) {
    // The readings outlive the loop's work in every test that scripts them.
    loop_.postAfter(seconds, [this, change = std::move(change), notice] {
        // The change is complete before the notice is posted, so observers read the new values.
        // Without notice, the values change silently.
        change(*this);
        if (notice) {
            sendPowerNotice();
        }
    });
}

std::size_t SimulatedReadings::observerCount() const { return observers_->byID.size(); }

} // namespace moorlane::platform::sim
