// Whether a display shows a full-screen window, and whose it is, read from the window server's
// list of on-screen windows (front to back, without desktop elements). A window counts when it
// spans the display's width and reaches its bottom, and either covers it to the top or leaves
// room only for a thin companion window of the same process above it (a title bar or a tool bar
// that stays out of the full-screen window).
//
//     const auto owner = FullScreenDetector::fullScreenOwner(
//         displayBounds, windows, regularApplicationPIDs, {ownPID}, popUpMenuLevel);
//
// `popUpMenuLevel` is the window level the window system reports for the pop-up-menu level key
// (101); windows of a layer between 1 and it count only for the given application processes.
// Rectangles are in window-server coordinates (origin top left, y down); a window whose measures
// are not numbers never counts.
#pragma once

#include "core/coexistence/WindowInfo.h"
#include "foundation/Geometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace moorlane {

struct FullScreenDetector {
    FullScreenDetector() = delete;

    // The owner of the first window that passes, in list order.
    static std::optional<std::int32_t>
    fullScreenOwner(const Rect &displayBounds, std::span<const WindowInfo> windows,
                    const std::set<std::int32_t> &applicationPIDs,
                    const std::set<std::int32_t> &ignoring, std::int64_t popUpMenuLevel);
    static bool isFullScreen(const Rect &displayBounds, std::span<const WindowInfo> windows,
                             const std::set<std::int32_t> &applicationPIDs,
                             const std::set<std::int32_t> &ignoring, std::int64_t popUpMenuLevel);
    // The UUIDs of the displays, given with their bounds, that have a full-screen owner.
    static std::set<std::string>
    fullScreenDisplays(const std::map<std::string, Rect> &displayBounds,
                       std::span<const WindowInfo> windows,
                       const std::set<std::int32_t> &applicationPIDs,
                       const std::set<std::int32_t> &ignoring, std::int64_t popUpMenuLevel);
};

} // namespace moorlane
