// The system dock as another program: its preference domain
// "com.apple.dock".
//
//     if (auto domain = systemDock.domain())
//         if (const RawValue *edge = domain->find("orientation")) ...
//
// The domain is read afresh at every question; its key list is the keys of
// the dictionary.
#pragma once

#include "core/foundation/RawValue.h"

#include <optional>

namespace moorlane::platform {

class SystemDockHost {
  public:
    virtual ~SystemDockHost() = default;

    // The "com.apple.dock" dictionary; nothing when it cannot be read.
    virtual std::optional<RawValue> domain() const = 0;
};

} // namespace moorlane::platform
