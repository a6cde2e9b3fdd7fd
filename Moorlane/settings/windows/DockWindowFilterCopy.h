// Why a dock's running-app window filters cannot act now, for the dock inspector: a dock that
// mirrors the macOS Dock, running apps turned off for the tab it shows, a display that is not
// connected, or window metadata out of reach here. None: the filters work.
//
//     DockWindowFilterCopy::reason(settings, dock, environment, connected);
//
// Texts are looked up in the text bundle each time. Main thread.
#pragma once

#include "core/environment/RuntimeEnvironment.h"
#include "core/model/DockConfig.h"

#include <optional>
#include <string>

namespace moorlane {

class DockSettings;

struct DockWindowFilterCopy {
    DockWindowFilterCopy() = delete;

    // The first reason that applies, in the order above.
    static std::optional<std::string> reason(const DockSettings &settings, const DockConfig &dock,
                                             const RuntimeEnvironment &environment, bool connected);
};

} // namespace moorlane
