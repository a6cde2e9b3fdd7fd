// The application's user defaults: a small store of JSON values under text keys that belongs to
// one machine and one user and survives restarts. The typed readers (MachineState) belong to the
// callers, and treat a value of the wrong type as absent.
//
//     defaults.set("lastSystemDockEdge", "left");
//     defaults.value("lastSystemDockEdge");                  // "left"
//     defaults.set("systemDockFileBookmark", UserDefaults::dataValue(bytes));
//     UserDefaults::bytesOf(*defaults.value("systemDockFileBookmark"));   // bytes
//     if (auto suite = defaults.suiteIfExists("com.halvardsen.Moorlane.sandboxtest")) ...
//
// The real defaults (LinuxUserDefaults) are the file <applicationSupport>/Moorlane/defaults.json,
// a suite the file defaults.<name>.json beside it. Another process may write the same file, so a
// read gives what is stored now. Bytes are stored as {"$data": "<Base64>"}, as JSON has no bytes.
// The simulated defaults (sim::SimulatedUserDefaults) live in memory.
//
// Main thread only.
#pragma once

#include "foundation/Bytes.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string_view>

namespace moorlane::platform {

class UserDefaults {
  public:
    virtual ~UserDefaults() = default;

    // The stored value; none when the key is missing (or the store cannot be read).
    virtual std::optional<nlohmann::json> value(std::string_view key) const = 0;
    // Stores the value (a null removes the key). A failed write leaves the stored values as
    // they were; the defaults are a best effort and report nothing.
    virtual void set(std::string_view key, nlohmann::json value) = 0;
    virtual void remove(std::string_view key) = 0;
    // Another suite of defaults, when it exists; nullptr when it does not, or when the name
    // cannot name one (empty, ".", "..", or holding "/" or a NUL).
    virtual std::unique_ptr<UserDefaults> suiteIfExists(std::string_view name) const = 0;

    // How bytes are stored: {"$data": "<Base64>"}.
    static nlohmann::json dataValue(const Bytes &bytes);
    // The bytes of a stored {"$data": "<Base64>"}; none for anything else, or for Base64 that
    // is not strictly valid.
    static std::optional<Bytes> bytesOf(const nlohmann::json &value);
    // Whether `name` can name a suite (see suiteIfExists).
    static bool isSuiteName(std::string_view name);
};

} // namespace moorlane::platform
