#include "core/coexistence/FullScreenDetector.h"

#include <cmath>
#include <vector>

namespace moorlane {

namespace {

// How far below the display's top a full-screen window may start when a companion fills the gap,
// and the companion's own limits.
constexpr double maximumGap = 220;
constexpr double companionMaximumTop = 60;
constexpr double companionMaximumHeight = 160;

bool isCandidate(const WindowInfo &window, const Rect &display,
                 const std::set<std::int32_t> &applicationPIDs,
                 const std::set<std::int32_t> &ignoring, std::int64_t popUpMenuLevel) {
    // The extent first: it rules out most windows of a list without a lookup.
    if (!(std::abs(window.bounds.minX() - display.minX()) < 1) ||
        !(std::abs(window.bounds.width() - display.width()) < 1)) {
        return false;
    }
    // Above the ordinary layer only the applications' own panels count; a negative layer, or
    // one above pop-up menus, never does.
    const bool layerCounts =
        window.layer == 0 || (window.layer > 0 && window.layer <= popUpMenuLevel &&
                              applicationPIDs.contains(window.ownerPID));
    return layerCounts && !ignoring.contains(window.ownerPID);
}

// A thin window of the same process at the display's top whose span holds W's top: with it, W
// is full screen although it starts below the top.
bool hasCompanion(const WindowInfo &w, const Rect &display,
                  const std::vector<const WindowInfo *> &candidates) {
    for (const WindowInfo *c : candidates) {
        if (c->layer != 0 || c->ownerPID != w.ownerPID) {
            continue;
        }
        if (c->alpha == w.alpha && c->bounds == w.bounds) {
            continue; // W itself
        }
        const double top = c->bounds.minY() - display.minY();
        const double height = c->bounds.height();
        if (top >= 1 && top <= companionMaximumTop && c->bounds.minY() - 1 < w.bounds.minY() &&
            w.bounds.minY() < c->bounds.maxY() + 1 && height <= companionMaximumHeight &&
            height < 0.5 * w.bounds.height()) {
            return true;
        }
    }
    return false;
}

std::optional<std::int32_t> ownerAmong(const Rect &display, std::span<const WindowInfo> windows,
                                       const std::set<std::int32_t> &applicationPIDs,
                                       const std::set<std::int32_t> &ignoring,
                                       std::int64_t popUpMenuLevel,
                                       std::vector<const WindowInfo *> &candidates) {
    candidates.clear();
    for (const WindowInfo &window : windows) {
        if (isCandidate(window, display, applicationPIDs, ignoring, popUpMenuLevel)) {
            candidates.push_back(&window);
        }
    }
    for (const WindowInfo *w : candidates) {
        if (!(w->alpha > 0) || !(std::abs(w->bounds.maxY() - display.maxY()) < 1)) {
            continue;
        }
        const double gap = w->bounds.minY() - display.minY();
        if (!(gap > -1)) {
            continue;
        }
        if (gap < 1) {
            return w->ownerPID; // covers the display
        }
        if (w->layer == 0 && gap <= maximumGap && hasCompanion(*w, display, candidates)) {
            return w->ownerPID;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int32_t>
FullScreenDetector::fullScreenOwner(const Rect &displayBounds, std::span<const WindowInfo> windows,
                                    const std::set<std::int32_t> &applicationPIDs,
                                    const std::set<std::int32_t> &ignoring,
                                    std::int64_t popUpMenuLevel) {
    std::vector<const WindowInfo *> candidates;
    return ownerAmong(displayBounds, windows, applicationPIDs, ignoring, popUpMenuLevel,
                      candidates);
}

bool FullScreenDetector::isFullScreen(const Rect &displayBounds,
                                      std::span<const WindowInfo> windows,
                                      const std::set<std::int32_t> &applicationPIDs,
                                      const std::set<std::int32_t> &ignoring,
                                      std::int64_t popUpMenuLevel) {
    return fullScreenOwner(displayBounds, windows, applicationPIDs, ignoring, popUpMenuLevel)
        .has_value();
}

std::set<std::string> FullScreenDetector::fullScreenDisplays(
    const std::map<std::string, Rect> &displayBounds, std::span<const WindowInfo> windows,
    const std::set<std::int32_t> &applicationPIDs, const std::set<std::int32_t> &ignoring,
    std::int64_t popUpMenuLevel) {
    std::set<std::string> displays;
    std::vector<const WindowInfo *> candidates; // reused across the displays
    for (const auto &[uuid, bounds] : displayBounds) {
        if (ownerAmong(bounds, windows, applicationPIDs, ignoring, popUpMenuLevel, candidates)) {
            displays.insert(uuid);
        }
    }
    return displays;
}

} // namespace moorlane
