// A region of a view that reports the pointer entering, moving in and leaving it, following the
// pointer as the window server routes it: only while the area's window is the one that takes
// the pointer there (so a transparent part of a window tracks nothing).
//
//     view->addTrackingArea({.rect = {}, .options = TrackingArea::barOptions});   // 1667
//     void mouseEntered(const Event &event) override { hovered_ = true; }
//
// Rectangles are in the view's bounds coordinates.
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>

namespace moorlane::platform {

struct TrackingArea {
    using Id = std::uint64_t;

    // mouseEntered and mouseExited.
    static constexpr unsigned enteredAndExited = 0x1;
    // mouseMoved while the pointer is inside.
    static constexpr unsigned moved = 0x2;
    // Also while the application is inactive; without it the area reports only while the
    // application is active.
    static constexpr unsigned activeAlways = 0x80;
    // The rectangle is ignored: the area is the view's visible rectangle, whatever its size.
    static constexpr unsigned inVisibleRect = 0x200;
    // Also while a mouse button is held; without it the area is silent during a drag and
    // catches up at the first move after it.
    static constexpr unsigned enabledDuringMouseDrag = 0x400;
    // What the dock bar uses: 1667.
    static constexpr unsigned barOptions =
        enteredAndExited | moved | activeAlways | inVisibleRect | enabledDuringMouseDrag;

    Rect rect{};
    unsigned options = 0;
    // Given by View::addTrackingArea; 0 until then.
    Id id = 0;

    bool operator==(const TrackingArea &) const = default;
};

} // namespace moorlane::platform
