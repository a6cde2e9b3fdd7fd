// User defaults in memory, for tests and simulated platforms: nothing reaches a file.
//
//     sim::SimulatedUserDefaults defaults;
//     defaults.set("localDiagnosticsEnabled", false);
//     defaults.addSuite("com.halvardsen.Moorlane.sandboxtest").set("MoorlaneOpenAtLogin", true);
//     defaults.keys();          // {"localDiagnosticsEnabled"}
//     defaults.writeCount();    // 1: sets and removals made through this store or its copies
//
// A suite handed out by suiteIfExists shares its values with the one addSuite gives, and with
// every other handle of the same suite.
#pragma once

#include "platform/system/UserDefaults.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform::sim {

class SimulatedUserDefaults final : public UserDefaults {
  public:
    SimulatedUserDefaults();
    ~SimulatedUserDefaults() override;

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void set(std::string_view key, nlohmann::json value) override;
    void remove(std::string_view key) override;
    std::unique_ptr<UserDefaults> suiteIfExists(std::string_view name) const override;

    // Makes the suite exist (empty when new) and gives a handle of it, owned by this store.
    // A name that cannot name a suite is a programming error (std::invalid_argument).
    SimulatedUserDefaults &addSuite(std::string_view name);
    // The keys stored, sorted.
    std::vector<std::string> keys() const;
    // Sets and removals made on this suite, through any of its handles.
    std::size_t writeCount() const;

  private:
    struct Domain;
    struct Registry;
    struct Handles;
    SimulatedUserDefaults(std::shared_ptr<Registry> registry, std::shared_ptr<Domain> domain);

    std::shared_ptr<Registry> registry_;
    std::shared_ptr<Domain> domain_;
    std::unique_ptr<Handles> handles_;
};

} // namespace moorlane::platform::sim
