/*
 * Decides whether a window covers the dock, stopping at the first that counts, and picks the
 * opacity from that answer and the caller's flags.
 */
#include "core/coexistence/WindowOverlap.h"

#include <cmath>

namespace moorlane {

namespace {

bool isFiniteNonEmpty(const Rect &rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
           std::isfinite(rect.size.width) && std::isfinite(rect.size.height) && rect.width() > 0 &&
           rect.height() > 0;
}

} // namespace

bool WindowOverlap::intersects(const Rect &dock, std::span<const WindowInfo> windows,
                               const std::set<std::int32_t> &ignoring) {
    if (!isFiniteNonEmpty(dock)) {
        return false;
    }
    for (const WindowInfo &window : windows) {
        // Written as !(alpha > 0) so that a NaN alpha is skipped too; the next test drops an
        // infinite one. An owner of 0 stands for one that could not be read, so it is skipped
        // rather than taken for another application.
        if (window.layer != 0 || !(window.alpha > 0) || !std::isfinite(window.alpha) ||
            window.ownerPID <= 0 || ignoring.contains(window.ownerPID) ||
            !isFiniteNonEmpty(window.bounds)) {
            continue;
        }
        // A common area of positive width and height, as the half-open rule gives.
        if (dock.intersects(window.bounds)) {
            return true;
        }
    }
    return false;
}

double WindowOverlap::opacity(bool enabled, bool overlapping, bool interacting,
                              bool reduceTransparency, bool increaseContrast) {
    if (!enabled || !overlapping || interacting || reduceTransparency || increaseContrast) {
        return 1.0;
    }
    return fadedOpacity;
}

} // namespace moorlane
