#include "core/coexistence/SystemDockSlideIn.h"

#include <algorithm>

namespace moorlane {

namespace {

using Target = SystemDockSlideIn::Target;

// Inside the frame grown by one point on every side, edges included, and in none of the
// target's other rectangles: a pointer resting just beyond the edge still counts.
bool isOver(const Target &target, Point pointer) {
    const Rect &frame = target.frame;
    const bool inMargin = pointer.x >= frame.minX() - 1 && pointer.x <= frame.maxX() + 1 &&
                          pointer.y >= frame.minY() - 1 && pointer.y <= frame.maxY() + 1;
    return inMargin && std::none_of(target.others.begin(), target.others.end(),
                                    [&](const Rect &other) { return other.contains(pointer); });
}

// How far inside the target's edge the pointer lies; negative beyond it.
double depth(const Target &target, Point pointer) {
    const Rect &frame = target.frame;
    switch (target.place.edge) {
    case DockEdge::bottom:
        return pointer.y - frame.minY();
    case DockEdge::top:
        return frame.maxY() - pointer.y;
    case DockEdge::left:
        return pointer.x - frame.minX();
    case DockEdge::right:
        break;
    }
    return frame.maxX() - pointer.x;
}

bool touches(const Target &target, Point pointer) {
    if (!isOver(target, pointer) || !(depth(target, pointer) <= SystemDockSlideIn::touchDepth)) {
        return false;
    }
    if (!target.exposed) {
        return true;
    }
    const double along = isHorizontal(target.place.edge) ? pointer.x : pointer.y;
    return std::any_of(target.exposed->begin(), target.exposed->end(),
                       [&](const EdgeStretch &stretch) { return stretch.contains(along); });
}

} // namespace

std::optional<DockPlace> SystemDockSlideIn::place() const {
    if (holds_.empty()) {
        return std::nullopt;
    }
    return holds_.back().place;
}

std::vector<DockPlace> SystemDockSlideIn::places() const {
    std::vector<DockPlace> result;
    result.reserve(holds_.size());
    for (const Hold &hold : holds_) {
        result.push_back(hold.place);
    }
    return result;
}

std::optional<double> SystemDockSlideIn::releaseDeadline() const {
    std::optional<double> deadline;
    for (const Hold &hold : holds_) {
        if (hold.awaySince) {
            const double at = *hold.awaySince + releaseDelay;
            if (!deadline || at < *deadline) {
                deadline = at;
            }
        }
    }
    return deadline;
}

void SystemDockSlideIn::take(const DockPlace &place) {
    const auto held = std::find_if(holds_.begin(), holds_.end(),
                                   [&](const Hold &hold) { return hold.place == place; });
    if (held != holds_.end()) {
        held->awaySince.reset();
        return;
    }
    // The macOS Dock shows on one edge of a display at a time.
    std::erase_if(holds_,
                  [&](const Hold &hold) { return hold.place.displayUUID == place.displayUUID; });
    holds_.push_back({place, std::nullopt});
}

void SystemDockSlideIn::evaluate(double now) {
    if (!pointer_) {
        return;
    }
    const Point pointer = *pointer_;
    for (Hold &hold : holds_) {
        const auto target = std::find_if(targets_.begin(), targets_.end(),
                                         [&](const Target &t) { return t.place == hold.place; });
        // Beyond the edge counts as at the edge: the pointer can sit on the outer margin.
        const bool near = target != targets_.end() && isOver(*target, pointer) &&
                          std::max(depth(*target, pointer), 0.0) <= holdDepth_;
        if (near) {
            hold.awaySince.reset();
        } else if (!hold.awaySince) {
            hold.awaySince = now;
        }
    }
    for (const Target &target : targets_) {
        if (touches(target, pointer)) {
            take(target.place);
            return;
        }
    }
}

bool SystemDockSlideIn::setTargets(std::vector<Target> targets, double now) {
    const std::vector<DockPlace> before = places();
    targets_ = std::move(targets);
    std::erase_if(holds_, [&](const Hold &hold) {
        return std::none_of(targets_.begin(), targets_.end(),
                            [&](const Target &t) { return t.place == hold.place; });
    });
    evaluate(now);
    return places() != before;
}

bool SystemDockSlideIn::pointerMoved(Point pointer, double now) {
    const std::vector<DockPlace> before = places();
    pointer_ = pointer;
    evaluate(now);
    return places() != before;
}

bool SystemDockSlideIn::arrived(const DockPlace &place, double /*now*/) {
    const bool isTarget = std::any_of(targets_.begin(), targets_.end(),
                                      [&](const Target &t) { return t.place == place; });
    if (!isTarget) {
        return false;
    }
    const std::vector<DockPlace> before = places();
    take(place);
    return places() != before;
}

bool SystemDockSlideIn::follow(const SystemDockLocator::Location &location,
                               std::vector<Target> targets, std::span<const DockPlace> foretold,
                               double now) {
    const std::vector<DockPlace> before = places();
    setTargets(std::move(targets), now);

    // The locator reports the slide-in display as taken only during its grace after a move.
    if (location.slidesInOn && location.edges.contains(*location.slidesInOn)) {
        const std::string &display = *location.slidesInOn;
        const auto onDisplay = [&](const DockPlace &place) { return place.displayUUID == display; };
        const auto isTarget = [&](const DockPlace &place) {
            return std::any_of(targets_.begin(), targets_.end(),
                               [&](const Target &t) { return t.place == place; });
        };
        std::optional<DockPlace> mark;
        for (auto hold = holds_.rbegin(); hold != holds_.rend() && !mark; ++hold) {
            if (onDisplay(hold->place)) {
                mark = hold->place;
            }
        }
        for (auto place = foretold.rbegin(); place != foretold.rend() && !mark; ++place) {
            if (onDisplay(*place) && isTarget(*place)) {
                mark = *place;
            }
        }
        for (auto target = targets_.begin(); target != targets_.end() && !mark; ++target) {
            if (onDisplay(target->place)) {
                mark = target->place;
            }
        }
        if (mark) {
            arrived(*mark, now);
        }
    }
    return places() != before;
}

bool SystemDockSlideIn::expire(double now) {
    const std::vector<DockPlace> before = places();
    std::erase_if(holds_, [&](const Hold &hold) {
        return hold.awaySince && *hold.awaySince + releaseDelay <= now;
    });
    return places() != before;
}

} // namespace moorlane
