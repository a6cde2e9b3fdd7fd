/*
 * Stores defaults as JSON values in domains, each with its own mutex and write counter. A store is
 * a thin handle on one domain plus a registry of named suites, and handles made from it share that
 * registry, so a suite added through one is found through the others. The domain of a store made
 * by the default constructor is not in the registry, so no suite name leads to it.
 */
#include "platform/sim/SimulatedUserDefaults.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <stdexcept>

namespace moorlane::platform::sim {

// The values and the counter change under the same lock, so a reader never sees one without the
// other. The transparent comparator allows lookups by string_view without building a string.
struct SimulatedUserDefaults::Domain {
    mutable std::mutex mutex;
    std::map<std::string, nlohmann::json, std::less<>> values;
    std::size_t writes = 0;
};

struct SimulatedUserDefaults::Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Domain>, std::less<>> suites;
};

// The handles addSuite gave, owned by the store that was asked (the registry holding them would
// keep itself alive).
struct SimulatedUserDefaults::Handles {
    std::map<std::string, std::unique_ptr<SimulatedUserDefaults>, std::less<>> suites;
};

SimulatedUserDefaults::SimulatedUserDefaults()
    : registry_(std::make_shared<Registry>()), domain_(std::make_shared<Domain>()),
      handles_(std::make_unique<Handles>()) {}

// Makes a handle on an existing domain. Both pointers are shared, so the handle stays usable after
// the store that made it is gone.
SimulatedUserDefaults::SimulatedUserDefaults(std::shared_ptr<Registry> registry,
                                             std::shared_ptr<Domain> domain)
    : registry_(std::move(registry)), domain_(std::move(domain)),
      handles_(std::make_unique<Handles>()) {}

SimulatedUserDefaults::~SimulatedUserDefaults() = default;

std::optional<nlohmann::json> SimulatedUserDefaults::value(std::string_view key) const {
    const std::lock_guard lock(domain_->mutex);
    const auto found = domain_->values.find(key);
    if (found == domain_->values.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SimulatedUserDefaults::set(std::string_view key, nlohmann::json value) {
    // Null is never stored; setting it removes the key. This must happen before locking, because
    // remove() takes the same mutex, which is not recursive.
    if (value.is_null()) {
        remove(key);
        return;
    }
    const std::lock_guard lock(domain_->mutex);
    domain_->values.insert_or_assign(std::string(key), std::move(value));
    ++domain_->writes;
}

void SimulatedUserDefaults::remove(std::string_view key) {
    const std::lock_guard lock(domain_->mutex);
    if (const auto found = domain_->values.find(key); found != domain_->values.end()) {
        domain_->values.erase(found);
    }
    // Counted even when the key was absent: set, remove and remove again on one key make 3 writes.
    ++domain_->writes;
}

std::unique_ptr<UserDefaults> SimulatedUserDefaults::suiteIfExists(std::string_view name) const {
    // An impossible name is simply not found here, whereas addSuite() throws for it.
    if (!isSuiteName(name)) {
        return nullptr;
    }
    const std::lock_guard lock(registry_->mutex);
    const auto found = registry_->suites.find(name);
    if (found == registry_->suites.end()) {
        return nullptr;
    }
    // Every call builds a new handle owned by the caller, on the same domain. The constructor is
    // private, so make_unique could not reach it.
    return std::unique_ptr<UserDefaults>(new SimulatedUserDefaults(registry_, found->second));
}

SimulatedUserDefaults &SimulatedUserDefaults::addSuite(std::string_view name) {
    if (!isSuiteName(name)) {
        throw std::invalid_argument("not a name of user defaults: " + std::string(name));
    }
    std::shared_ptr<Domain> domain;
    {
        const std::lock_guard lock(registry_->mutex);
        auto &known = registry_->suites[std::string(name)];
        // An existing suite keeps its values; only a new name gets an empty domain.
        if (!known) {
            known = std::make_shared<Domain>();
        }
        domain = known;
    }
    // Main thread only, like every store of defaults.
    auto &handle = handles_->suites[std::string(name)];
    // Asking again returns the same handle, so the reference holds for as long as this store
    // lives.
    if (!handle) {
        handle.reset(new SimulatedUserDefaults(registry_, std::move(domain)));
    }
    return *handle;
}

std::vector<std::string> SimulatedUserDefaults::keys() const {
    const std::lock_guard lock(domain_->mutex);
    std::vector<std::string> keys;
    for (const auto &[key, value] : domain_->values) {
        keys.push_back(key);
    }
    return keys;
}

std::size_t SimulatedUserDefaults::writeCount() const {
    const std::lock_guard lock(domain_->mutex);
    return domain_->writes;
}

} // namespace moorlane::platform::sim
