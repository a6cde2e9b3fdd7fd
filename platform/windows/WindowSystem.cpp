/*
 * Answers how opaque a window is at a point from one replaceable probe, or from the frame's size
 * while none is installed.
 */
#include "platform/windows/WindowSystem.h"

#include <utility>

namespace moorlane::platform {

namespace {

WindowSystem::AlphaProbe &installedProbe() {
    static WindowSystem::AlphaProbe probe;
    return probe;
}

} // namespace

double WindowSystem::alphaAt(const Window &window, Point inWindow) {
    if (const auto &probe = installedProbe()) {
        return probe(window, inWindow);
    }
    const Rect frame = window.frame().standardized();
    // The far edges are outside: at width 100, x 99.5 counts and x 100 gives 0.
    return inWindow.x >= 0 && inWindow.y >= 0 && inWindow.x < frame.width() &&
                   inWindow.y < frame.height()
               ? 1
               : 0;
}

WindowSystem::AlphaProbe WindowSystem::setAlphaProbe(AlphaProbe probe) {
    return std::exchange(installedProbe(), std::move(probe));
}

} // namespace moorlane::platform
