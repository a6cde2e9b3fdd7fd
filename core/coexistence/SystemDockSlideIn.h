// Which places (display and edge) a slid-in macOS Dock takes right now. An auto-hiding macOS
// Dock slides in over an edge when the pointer touches it; a dock on the same edge steps aside
// while it is in and comes back once the pointer has stayed away for `releaseDelay`. The caller
// feeds the candidate places, the pointer and the monotonic time; every change answers whether
// the taken places changed.
//
//     SystemDockSlideIn slideIn(SystemDockSlideIn::releaseDepth);
//     slideIn.setTargets({{.place = {"D1", DockEdge::bottom}, .frame = frame}}, now);
//     slideIn.pointerMoved({500, frame.minY() + 1}, now);   // true: D1 bottom is taken
//     slideIn.pointerMoved({500, frame.minY() + 400}, now); // false: away since now
//     slideIn.releaseDeadline();                            // now + 1
//     slideIn.expire(now + 1);                              // true: released
//
// Frames and the pointer are in the screen space (origin bottom left, y up).
#pragma once

#include "core/coexistence/DockPlace.h"
#include "core/coexistence/EdgeStretch.h"
#include "core/coexistence/SystemDockLocator.h"
#include "foundation/Geometry.h"

#include <optional>
#include <span>
#include <vector>

namespace moorlane {

class SystemDockSlideIn {
  public:
    // A pointer this close to an edge, or beyond it, touches it.
    static constexpr double touchDepth = 2;
    // The hold depth of the slide-in watcher: within it a taken place stays taken.
    static constexpr double releaseDepth = 160;
    // Seconds a place stays taken after the pointer left the hold depth.
    static constexpr double releaseDelay = 1;

    // One place where the macOS Dock may slide in.
    struct Target {
        DockPlace place;
        // The display's frame; the macOS Dock slides in along place.edge of it.
        Rect frame{};
        // Where along the edge a touch counts; absent: everywhere, empty: nowhere.
        std::optional<std::vector<EdgeStretch>> exposed{};
        // Where the pointer never counts for this target (the other displays that meet its
        // frame grown by a point).
        std::vector<Rect> others{};

        bool operator==(const Target &) const = default;
    };

    // One taken place.
    struct Hold {
        DockPlace place;
        // When the pointer was first seen beyond the hold depth; absent while it is near.
        std::optional<double> awaySince{};

        bool operator==(const Hold &) const = default;
    };

    explicit SystemDockSlideIn(double holdDepth) : holdDepth_(holdDepth) {}

    double holdDepth() const { return holdDepth_; }
    const std::vector<Target> &targets() const { return targets_; }
    // The place of the last hold.
    std::optional<DockPlace> place() const;
    // The places of all holds, in the order they were taken.
    std::vector<DockPlace> places() const;
    // The earliest moment a hold that is away may be released.
    std::optional<double> releaseDeadline() const;

    // Every operation below answers whether places() changed.

    // Replaces the targets and drops the holds whose place is no longer one of them.
    bool setTargets(std::vector<Target> targets, double now);
    bool pointerMoved(Point pointer, double now);
    // Takes the place when a target has exactly it.
    bool arrived(const DockPlace &place, double now);
    // Sets the targets and, while the locator reports the slide-in display as taken (its grace
    // after a move), marks the macOS Dock as arrived there: preferring a place already held on
    // that display, then the last `foretold` place that is a target, then the first target.
    bool follow(const SystemDockLocator::Location &location, std::vector<Target> targets,
                std::span<const DockPlace> foretold, double now);
    // Drops the holds that have been away for releaseDelay by `now`.
    bool expire(double now);

    bool operator==(const SystemDockSlideIn &) const = default;

  private:
    void evaluate(double now);
    void take(const DockPlace &place);

    double holdDepth_;
    std::vector<Hold> holds_;
    std::vector<Target> targets_;
    std::optional<Point> pointer_;
};

} // namespace moorlane
