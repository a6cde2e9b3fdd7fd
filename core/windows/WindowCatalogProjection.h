// The rules that turn the catalogue's two window readings into statements about where windows
// are: Accessibility records (titles, states, tokens) and window-list records (numbers, bounds,
// the on-screen flag) share no identifier, so they are matched by owning process and frame.
//
//     auto located = WindowCatalogProjection::join(ax, cg, stamp, displays, now);
//     auto state = WindowCatalogProjection::state(evidence, stamp, now);   // current, outdated...
//     if (WindowCatalogProjection::matches(*evidence, filter)) ...
//     WindowCatalogProjection::runningApp(app, cg, status, stamp, displays, filter, now);
//
// Pure functions without a clock of their own. A rectangle whose coordinates or extent are not
// finite, or whose width or height is not positive, is unusable and every rule ignores it. A
// reading is fresh when its age, now minus its capture time, is from 0 to 2 seconds inclusive
// (both finite); two frames agree when x, y, width and height each differ by at most 2 points.
#pragma once

#include "core/windows/CatalogQuery.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace moorlane {

// Whether a dock with a spatial filter shows a running application.
enum class RunningAppFilterDecision {
    // A window is proven to pass the filter, or the filter is not spatial.
    include,
    // The reading is complete and every record of the application is fresh and proven to fail.
    exclude,
    // Neither can be proven: the dock shows it anyway.
    fallbackUnknown
};

struct WindowCatalogProjection {
    WindowCatalogProjection() = delete;

    static constexpr double freshnessLimit = 2.0;
    static constexpr double frameTolerance = 2.0;

    // The display holding the largest part of the rectangle; nothing when the rectangle is
    // unusable, no display intersects it, or two displays share the largest area exactly.
    static std::optional<std::string> display(const Rect &rect,
                                              const std::vector<CatalogDisplay> &displays);

    // Evidence for every fresh Accessibility window that matches exactly one fresh window-list
    // record of its process, where that record in turn matches no other Accessibility window.
    // Look-alike windows stacked at one place therefore get none.
    static std::unordered_map<WindowActionToken, WindowLocationEvidence>
    join(const std::vector<AXWindowRecord> &ax, const std::vector<CGWindowRecord> &cg,
         const CatalogStamp &stamp, const std::vector<CatalogDisplay> &displays, double now);

    // unknown without evidence, for another safety generation, displays or desktops, or for
    // times that cannot be judged; outdated when a reading is older than 2 seconds.
    static WindowLocationState state(const std::optional<WindowLocationEvidence> &evidence,
                                     const CatalogStamp &stamp, double now);

    // Whether the evidence proves the filter's display and on-screen conditions; times and
    // stamps play no part (state judges them).
    static bool matches(const WindowLocationEvidence &evidence, const WindowSpatialFilter &filter);

    // Whether a dock with the filter shows the application, from its window-list records.
    static RunningAppFilterDecision runningApp(const ProcessInstanceID &process,
                                               const std::vector<CGWindowRecord> &cg,
                                               CatalogSourceStatus status,
                                               const CatalogStamp &stamp,
                                               const std::vector<CatalogDisplay> &displays,
                                               const WindowSpatialFilter &filter, double now);

    // Whether a reading captured at `capturedAt` is fresh at `now`.
    static bool isFresh(double capturedAt, double now);
    // Finite coordinates and extent, width and height above 0.
    static bool isUsable(const Rect &rect);
};

} // namespace moorlane
