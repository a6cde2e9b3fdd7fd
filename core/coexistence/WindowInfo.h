// One window of the window server's list of on-screen windows, as the full-screen detector and
// the window-overlap rule read it.
//
//     const WindowInfo window{.layer = 0, .bounds = {{0, 0}, {1920, 1080}}, .alpha = 1,
//                             .ownerPID = 4242};
//
// `bounds` are in window-server coordinates (global points, origin top left, y down). The values
// come from another process: any of them may be out of range or not a number, and every rule
// that reads them gives a defined answer for such a window.
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>

namespace moorlane {

struct WindowInfo {
    // The window-server layer; 0 is the layer of ordinary application windows.
    std::int64_t layer = 0;
    Rect bounds{};
    // 0 for an invisible window.
    double alpha = 1;
    std::int32_t ownerPID = 0;

    bool operator==(const WindowInfo &) const = default;
};

} // namespace moorlane
