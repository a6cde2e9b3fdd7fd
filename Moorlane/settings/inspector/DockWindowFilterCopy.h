// Why a dock's running-app filters cannot work now, as the inspector shows it. It stands in
// until the windows pages bring it: the reason is always none.
//
//     DockWindowFilterCopy::reason(settings, dock, environment, connected);   // none
//
// Main thread.
#pragma once

#include "core/environment/RuntimeEnvironment.h"
#include "core/model/DockConfig.h"

#include <optional>
#include <string>

namespace moorlane {

class DockSettings;

struct DockWindowFilterCopy {
    DockWindowFilterCopy() = delete;

    static std::optional<std::string> reason(const DockSettings &settings, const DockConfig &dock,
                                             const RuntimeEnvironment &environment, bool connected);
};

} // namespace moorlane
