// Where the update checker keeps its switches and the few values that outlive a run: the
// application's user defaults, or memory alone (test runs, which must not touch the user's
// update settings).
//
//     StandardUpdatePreferences prefs([] { return MachineState::persists(); });
//     prefs.set(true, "updateChecksAutomatic");
//     prefs.set(std::nullopt, "updateKnownBuild");          // removes it
//
// A value of another type than its reader expects is the reader's business (it counts as
// absent); the stores keep JSON values as they are. Main thread only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

namespace platform {
class UserDefaults;
} // namespace platform

class UpdatePreferences {
  public:
    virtual ~UpdatePreferences() = default;
    virtual std::optional<nlohmann::json> value(std::string_view key) const = 0;
    // None (or a JSON null) removes the key.
    virtual void set(std::optional<nlohmann::json> value, std::string_view key) = 0;
};

// The user defaults while `persists()` holds (asked at every access), else a memory of its own;
// the two are never merged.
class StandardUpdatePreferences final : public UpdatePreferences {
  public:
    // `defaults` gives the store to use while persisting; by default the platform's.
    explicit StandardUpdatePreferences(std::function<bool()> persists,
                                       std::function<platform::UserDefaults *()> defaults = {});
    ~StandardUpdatePreferences() override;

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void set(std::optional<nlohmann::json> value, std::string_view key) override;

  private:
    platform::UserDefaults *defaults() const;

    std::map<std::string, nlohmann::json, std::less<>> memory_;
    std::function<bool()> persists_;
    std::function<platform::UserDefaults *()> defaults_;
};

class MemoryUpdatePreferences final : public UpdatePreferences {
  public:
    MemoryUpdatePreferences();
    ~MemoryUpdatePreferences() override;

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void set(std::optional<nlohmann::json> value, std::string_view key) override;

    std::map<std::string, nlohmann::json, std::less<>> values;
};

} // namespace moorlane
