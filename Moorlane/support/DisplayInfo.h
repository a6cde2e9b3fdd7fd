// One connected display as the application module knows it: the stable identifier by which the
// settings, the docks and every map by display name it, its name for people, the screen it is,
// and the device identity by which it is recognised when it comes back.
//
//     for (const DisplayInfo &display : Displays::all())
//         if (display.uuid == dock.displayUUID) ... display.screen.visibleFrame
#pragma once

#include "core/settings/DisplayDeviceIdentity.h"
#include "platform/desktop/Screens.h"

#include <cstdint>
#include <optional>
#include <string>

namespace moorlane {

struct DisplayInfo {
    // The display key of the settings (DisplayIdentity::names).
    std::string uuid{};
    // The screen's name, cleaned and clipped to TextHygiene::maxNameBytes.
    std::string name{};
    // The screen as the window system reported it when the displays were read.
    platform::ScreenRecord screen{};
    std::uint32_t displayID = 0;
    // Present for every display read from the system.
    std::optional<DisplayDeviceIdentity> identity{};

    bool operator==(const DisplayInfo &) const = default;
};

} // namespace moorlane
