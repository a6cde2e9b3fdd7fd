// The built-in display's brightness through its private display services, read and written in
// process: a pair of functions from a display ID to a level (0 ... 1) and back.
//
//     auto source = BuiltInBrightnessSource::displayServices(
//         [] { return AppEnvironment::current().facts.sandboxed(); }, load);
//     if (auto level = source.get(displayID)) source.set(displayID, *level + 0.0625f);
//
// The live source opens the framework on first use and finds nothing on Linux, where no such
// library exists, so it never reads a level there. Main thread.
#pragma once

#include "foundation/Path.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace moorlane {

namespace platform {
class Plugin;
} // namespace platform

struct BuiltInBrightnessSource {
    using Load = std::function<std::shared_ptr<platform::Plugin>(const Path &framework)>;

    static constexpr const char *frameworkPath =
        "/System/Library/PrivateFrameworks/DisplayServices.framework/DisplayServices";

    std::function<std::optional<float>(std::uint32_t displayID)> get;
    std::function<bool(std::uint32_t displayID, float level)> set;

    // Gives nothing while `sandboxed` answers true; otherwise opens the framework through `load`
    // once, and reads and writes through its two functions (nothing unless both exist; a status
    // of 0 is success).
    static BuiltInBrightnessSource displayServices(std::function<bool()> sandboxed, Load load);
    // The installed platform's plug-in loader.
    static Load loadThroughPlatform();
};

} // namespace moorlane
