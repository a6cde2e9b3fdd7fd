// One connected display as the macOS Dock watch sees it (`SystemDockWatch::Screen`), with both
// of its rectangles: `frame` in the screen space (origin bottom left, y up: its bottom edge is at
// minY) and `bounds` in the global display space (origin top left, y down).
//
//     const SystemDockScreen screen{.uuid = "D1", .frame = {{0, 0}, {1920, 1080}},
//                                   .bounds = {{0, 0}, {1920, 1080}}, .isMain = true};
//
// It stands apart from the watch because the scene resolution, which the watch uses, takes it
// too.
#pragma once

#include "foundation/Geometry.h"
#include "core/model/DockOptions.h"

#include <optional>
#include <string>

namespace moorlane {

struct SystemDockScreen {
    std::string uuid;
    Rect frame{};
    Rect bounds{};
    // The edge at which the display's usable area leaves room for the macOS Dock.
    std::optional<DockEdge> reservedEdge{};
    bool isMain = false;
    // A full-screen window shows on it.
    bool isFullScreen = false;

    bool operator==(const SystemDockScreen &) const = default;
};

} // namespace moorlane
