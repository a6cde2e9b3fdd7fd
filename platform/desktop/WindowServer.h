// The window server: the raw list of every window on the desktop, the
// bounds of the displays and the levels windows sit at.
//
//     auto list = windowServer.windowList(WindowServer::includingWindow, number);
//     for (const RawValue &entry : *list->array())
//         entry.find(windowKeys::ownerPID)->integer() ...
//
// Only the raw list is offered: entries are dictionaries keyed by the
// windowKeys names, and each caller parses them by its own rules (a value of
// a wrong kind is the caller's to refuse). Bounds are in list space: global
// points, origin at the top left of the first display, y down. Safe on any
// thread; a list may take a while.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/RawValue.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace moorlane::platform {

namespace windowKeys {
inline constexpr std::string_view layer = "kCGWindowLayer";
inline constexpr std::string_view ownerPID = "kCGWindowOwnerPID";
inline constexpr std::string_view number = "kCGWindowNumber";
// A dictionary of "X", "Y", "Width" and "Height".
inline constexpr std::string_view bounds = "kCGWindowBounds";
inline constexpr std::string_view isOnscreen = "kCGWindowIsOnscreen";
inline constexpr std::string_view alpha = "kCGWindowAlpha";
inline constexpr std::string_view ownerName = "kCGWindowOwnerName";
// What its title bar says; left out for a window without a title.
inline constexpr std::string_view name = "kCGWindowName";
} // namespace windowKeys

class WindowServer {
  public:
    virtual ~WindowServer() = default;

    // Options of windowList, combined by "|"; 0 lists every window.
    static constexpr unsigned onScreenOnly = 1;
    // Leaves out the desktop's own elements (its picture, its icons).
    static constexpr unsigned excludingDesktopElements = 16;
    // Only the window named by the second argument.
    static constexpr unsigned includingWindow = 8;

    // An array of window dictionaries, front to back; nothing when the server refused.
    virtual std::optional<RawValue> windowList(unsigned options, std::uint32_t window = 0) = 0;
    // Nothing for a display the server does not know.
    virtual std::optional<Rect> displayBounds(std::uint32_t displayID) const = 0;
    // 0 when there is no display.
    virtual std::uint32_t mainDisplayID() const = 0;
    // The level of the system dock's windows.
    virtual std::int64_t dockWindowLevel() const = 0;
};

} // namespace moorlane::platform
