// The window server's raw list of windows read as WindowInfo values, by the rules every reader of
// the list shares: an entry needs an integer layer and bounds that make a rectangle, or it is left
// out; an alpha that is not a number counts as opaque and an owner that is not a 32-bit process
// identifier as 0.
//
//     const auto windows = WindowList::windows(*windowServer.windowList(options));
//     if (auto bounds = WindowList::bounds(entry)) ...
//
// Entries come from other processes: any member may be missing or of another kind, and nothing
// here fails on one.
#pragma once

#include "core/coexistence/WindowInfo.h"
#include "foundation/Geometry.h"
#include "foundation/RawValue.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace moorlane {

struct WindowList {
    WindowList() = delete;

    // The "kCGWindowBounds" dictionary of an entry as a rectangle: "X", "Y", "Width" and
    // "Height", each a number; nothing otherwise.
    static std::optional<Rect> bounds(const RawValue &entry);
    // One entry; nothing when its layer or bounds are missing or malformed.
    static std::optional<WindowInfo> window(const RawValue &entry);
    // Every entry of the list that reads, in the list's order; nothing for a list that is not an
    // array.
    static std::vector<WindowInfo> windows(const RawValue &list);
    // Whether the list (of on-screen windows) holds an ordinary window (layer 0) of the process
    // that is at least 100 by 100 points; an entry without a readable owner does not count.
    // Nothing for a list that is not an array.
    static std::optional<bool> hasOnScreenWindow(const RawValue &list, std::int32_t pid);
};

} // namespace moorlane
