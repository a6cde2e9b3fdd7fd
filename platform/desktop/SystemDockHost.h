// The system dock as another program: its preference domain
// "com.apple.dock", its process and its restart.
//
//     if (auto domain = systemDock.domain())
//         if (const RawValue *edge = domain->find("orientation")) ...
//     systemDock.setValue("autohide", RawValue(true));
//     systemDock.synchronize();
//     systemDock.restart();              // takes effect once it runs again, with a new pid
//
// The domain is read afresh at every question; its key list is the keys of
// the dictionary. A written value shows only after the dock restarted.
//
// home() is the folder the dock keeps its own files under (its preference
// file in Library/Preferences); nothing when it keeps them nowhere we can see.
#pragma once

#include "foundation/Path.h"
#include "foundation/RawValue.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace moorlane::platform {

class SystemDockHost {
  public:
    virtual ~SystemDockHost() = default;

    // The "com.apple.dock" dictionary; nothing when it cannot be read.
    virtual std::optional<RawValue> domain() const = 0;
    // Writes (nothing: removes) one key of the domain; false when refused.
    virtual bool setValue(std::string_view key, std::optional<RawValue> value) = 0;
    // Makes the written values durable; false when refused.
    virtual bool synchronize() = 0;
    // The dock's process; nothing while it does not run.
    virtual std::optional<std::int32_t> processID() const = 0;
    // Ends the dock's process, which the system starts again; false when it does not run.
    virtual bool restart() = 0;
    virtual std::optional<Path> home() const { return std::nullopt; }
};

} // namespace moorlane::platform
