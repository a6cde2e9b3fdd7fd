// The brightness of the built-in display through the system's display services library, loaded
// on first use. That library exists only on macOS: on Linux its fixed path is never there, so
// no brightness is ever read. A sandboxed process never loads it.
//
//     auto source = BuiltInBrightnessSource::displayServices(
//         [] { return sandboxed; }, [&](const Path &path) { return plugins.load(path); });
//     std::optional<float> now = source.get(displayID);
//     bool changed = source.set(displayID, 0.5f);
//
// The library is loaded at most once per source, on the first call that the sandbox does not
// refuse; a failed load is kept and never tried again. One thread at a time.
#pragma once

#include "foundation/Path.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace moorlane::platform {
class Plugin;
}

namespace moorlane {

struct BuiltInBrightnessSource {
    static constexpr const char *libraryPath =
        "/System/Library/PrivateFrameworks/DisplayServices.framework/DisplayServices";
    // int (uint32_t display, float *brightness), 0 for success.
    static constexpr const char *getName = "DisplayServicesGetBrightness";
    // int (uint32_t display, float brightness), 0 for success.
    static constexpr const char *setName = "DisplayServicesSetBrightness";

    std::function<std::optional<float>(std::uint32_t display)> get;
    std::function<bool(std::uint32_t display, float brightness)> set;

    // `sandboxed` is asked on every call; `load` opens a library by its path (nothing: it
    // cannot be loaded).
    static BuiltInBrightnessSource
    displayServices(std::function<bool()> sandboxed,
                    std::function<std::shared_ptr<platform::Plugin>(const Path &)> load);
};

} // namespace moorlane
