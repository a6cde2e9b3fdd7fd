// Whether other applications' windows overlap a dock, and how opaque the dock then is: a dock
// that fades when overlapped drops to 0.35 unless the user is working with it or the system asks
// for reduced transparency or increased contrast.
//
//     const bool overlapped = WindowOverlap::intersects(dockFrame, windows, {ownPID});
//     bar.setOpacity(WindowOverlap::opacity(fadeWhenOverlapped, overlapped, hovering,
//                                           reduceTransparency, increaseContrast));
//
// Rectangles are in window-server coordinates (origin top left, y down).
#pragma once

#include "core/coexistence/WindowInfo.h"
#include "foundation/Geometry.h"

#include <cstdint>
#include <set>
#include <span>

namespace moorlane {

struct WindowOverlap {
    WindowOverlap() = delete;

    static constexpr double fadedOpacity = 0.35;

    // Some visible layer-0 window of another process shares an area (not just an edge) with the
    // dock; windows and docks with rectangles that are not finite or have no area never count.
    static bool intersects(const Rect &dock, std::span<const WindowInfo> windows,
                           const std::set<std::int32_t> &ignoring);
    static double opacity(bool enabled, bool overlapping, bool interacting, bool reduceTransparency,
                          bool increaseContrast);
};

} // namespace moorlane
