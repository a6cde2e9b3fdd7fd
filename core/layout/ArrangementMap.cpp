/*
 * Fits display frames into a canvas once, in the constructor, and answers later queries from the
 * scale, origin and bounds fixed there. rect and zone convert in opposite directions through those
 * three values, both flipping y. Point queries compare against map rectangles, so tolerances and
 * slacks are map distances, not screen points. displayIndex is the search shared by display and
 * dropSlot, and hit falls back to display once no bar or free add target matches. neighbour works
 * only on the bars passed to it and does not depend on the fit.
 */
#include "core/layout/ArrangementMap.h"

#include "foundation/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace moorlane {

bool operator==(const MapScreen &a, const MapScreen &b) {
    return unicode::textEquals(a.id, b.id) && a.frame == b.frame;
}

// A defaulted comparison would compare the ID bytes; hit relies on this one to match a bar's slot
// with an add target's even when the UUID text is spelled differently.
bool operator==(const MapSlot &a, const MapSlot &b) {
    return a.edge == b.edge && unicode::textEquals(a.displayID, b.displayID);
}

// The edge decides only when neither ID sorts before the other, so equivalent spellings of one
// UUID count as the same display here too.
bool operator<(const MapSlot &a, const MapSlot &b) {
    if (unicode::textLess(a.displayID, b.displayID)) {
        return true;
    }
    if (unicode::textLess(b.displayID, a.displayID)) {
        return false;
    }
    return a.edge < b.edge;
}

bool operator==(const MapHit::Display &a, const MapHit::Display &b) {
    return unicode::textEquals(a.id, b.id);
}

namespace {

// One infinite or NaN edge would spread through the union into the scale and origin and misplace
// all the other displays.
bool isDrawable(const Rect &frame) {
    return std::isfinite(frame.minX()) && std::isfinite(frame.maxX()) &&
           std::isfinite(frame.minY()) && std::isfinite(frame.maxY()) && !frame.isEmpty();
}

} // namespace

ArrangementMap::ArrangementMap(std::span<const MapScreen> screens, Size canvas, double padding,
                               double maxScale) {
    for (const MapScreen &screen : screens) {
        if (isDrawable(screen.frame)) {
            screens_.push_back(screen);
        }
    }
    // Without a kept screen there is no first frame to read below and no size to divide by;
    // bounds_ keeps its default.
    if (screens_.empty()) {
        scale_ = maxScale;
        origin_ = {canvas.width / 2, canvas.height / 2};
        return;
    }
    bounds_ = screens_.front().frame.standardized();
    for (const MapScreen &screen : screens_) {
        bounds_ = bounds_.unionWith(screen.frame);
    }
    // The tighter axis decides. A 400 × 300 canvas with padding 16 and bounds of 2000 × 1000 gives
    // min(368 / 2000, 268 / 1000) = 0.184, and then an origin of (16, 58). The floor of 1 keeps
    // the scale positive when the padding uses up the canvas.
    const double fit = std::min(std::max(1.0, canvas.width - 2 * padding) / bounds_.width(),
                                std::max(1.0, canvas.height - 2 * padding) / bounds_.height());
    scale_ = std::min(maxScale, fit);
    // Centred in the whole canvas: the padding only limits the scale.
    origin_ = {(canvas.width - bounds_.width() * scale_) / 2,
               (canvas.height - bounds_.height() * scale_) / 2};
}

Rect ArrangementMap::rect(const Rect &screenFrame) const {
    return {{(screenFrame.minX() - bounds_.minX()) * scale_ + origin_.x,
             (bounds_.maxY() - screenFrame.maxY()) * scale_ + origin_.y},
            {screenFrame.width() * scale_, screenFrame.height() * scale_}};
}

// Screens dropped by the constructor are not found here either.
std::optional<Rect> ArrangementMap::rect(std::string_view screenID) const {
    for (const MapScreen &screen : screens_) {
        if (unicode::textEquals(screen.id, screenID)) {
            return rect(screen.frame);
        }
    }
    return std::nullopt;
}

DockZone ArrangementMap::zone(const Rect &mapRect, const Rect &displayFrame) const {
    const Rect &f = displayFrame;
    // The negated comparisons also send NaN to the fallback, which `<= 0` would let through to the
    // divisions.
    if (!(scale_ > 0) || !(f.width() > 0) || !(f.height() > 0)) {
        return DockZone(Rect{{0.25, 0.25}, {0.5, 0.5}});
    }
    // Map y grows downward, so the zone's bottom comes from the map rectangle's maximum y.
    const double x =
        ((mapRect.minX() - origin_.x) / scale_ + bounds_.minX() - f.minX()) / f.width();
    // With scale 0.1, origin (0, 0) and one 1000 × 800 display at (0, 0), a map rectangle ending
    // at y 80 gives (800 - 80 / 0.1 - 0) / 800 = 0, the bottom of the display.
    const double y =
        (bounds_.maxY() - (mapRect.maxY() - origin_.y) / scale_ - f.minY()) / f.height();
    return DockZone(Rect{
        {x, y}, {mapRect.width() / scale_ / f.width(), mapRect.height() / scale_ / f.height()}});
}

double ArrangementMap::distance(Point point, const Rect &rect) {
    const double dx = std::max({0.0, rect.minX() - point.x, point.x - rect.maxX()});
    const double dy = std::max({0.0, rect.minY() - point.y, point.y - rect.maxY()});
    return std::sqrt(dx * dx + dy * dy);
}

// The distances are signed: a point 5 below the rectangle has -5 for the bottom, so the edge it
// lies beyond wins. The strict comparison leaves ties to the order of the array.
DockEdge ArrangementMap::nearestEdge(Point point, const Rect &rect) {
    const std::pair<DockEdge, double> distances[] = {
        {DockEdge::bottom, rect.maxY() - point.y},
        {DockEdge::top, point.y - rect.minY()},
        {DockEdge::left, point.x - rect.minX()},
        {DockEdge::right, rect.maxX() - point.x},
    };
    auto nearest = distances[0];
    for (const auto &candidate : distances) {
        if (candidate.second < nearest.second) {
            nearest = candidate;
        }
    }
    return nearest.first;
}

std::optional<std::size_t> ArrangementMap::displayIndex(Point point, double tolerance) const {
    std::optional<std::size_t> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < screens_.size(); ++i) {
        const double d = distance(point, rect(screens_[i].frame));
        if (d == 0) {
            return i;
        }
        // A point at infinite distance is refused even when the tolerance is infinite. The loop
        // goes on after a near match because a later screen may contain the point.
        if (std::isfinite(d) && d <= tolerance && d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    return nearest;
}

std::optional<std::string> ArrangementMap::display(Point point, double tolerance) const {
    if (const auto index = displayIndex(point, tolerance)) {
        return screens_[*index].id;
    }
    return std::nullopt;
}

std::optional<MapSlot> ArrangementMap::dropSlot(Point point, double tolerance) const {
    const auto index = displayIndex(point, tolerance);
    if (!index) {
        return std::nullopt;
    }
    // Working from the index keeps the edge with the screen that was found; a lookup by ID would
    // return the first of two screens sharing one.
    const MapScreen &screen = screens_[*index];
    return MapSlot{screen.id, nearestEdge(point, rect(screen.frame))};
}

MapHit ArrangementMap::hit(Point point, std::span<const MapBar> bars,
                           std::span<const MapAddTarget> addTargets, double barSlack,
                           double targetSlack, double minimumBarTarget) const {
    // Bars later in the list are drawn on top.
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        // Exact hits are settled before any bar is grown, so the enlarged area of one bar cannot
        // take a point inside another.
        if (bar->rect.contains(point)) {
            return MapHit::bar(bar->id);
        }
    }
    // Thin bars are at least `minimumBarTarget` thick to the pointer; among the grown bars that
    // hold the point the nearest wins, the topmost on a tie.
    const MapBar *chosen = nullptr;
    double chosenDistance = std::numeric_limits<double>::infinity();
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        // A 60 × 6 bar with slack 3 and minimum 16 gets padX = max(3, -22) = 3 and padY = max(3,
        // 5) = 5, making it 16 high to the pointer.
        const double padX = std::max(barSlack, (minimumBarTarget - bar->rect.width()) / 2);
        const double padY = std::max(barSlack, (minimumBarTarget - bar->rect.height()) / 2);
        if (!bar->rect.insetBy(-padX, -padY).contains(point)) {
            continue;
        }
        // Measured to the bar as drawn, not as grown, so that overlapping grown areas are split by
        // real closeness.
        const double d = distance(point, bar->rect);
        if (chosen == nullptr ? std::isfinite(d) : d < chosenDistance) {
            chosen = &*bar;
            chosenDistance = d;
        }
    }
    if (chosen != nullptr) {
        return MapHit::bar(chosen->id);
    }

    const MapAddTarget *target = nullptr;
    for (const MapAddTarget &candidate : addTargets) {
        if (candidate.rect.contains(point)) {
            target = &candidate;
            break;
        }
    }
    // Slack counts only when no target contains the point itself; in both passes the first in the
    // list wins.
    if (target == nullptr) {
        for (const MapAddTarget &candidate : addTargets) {
            if (candidate.rect.insetBy(-targetSlack, -targetSlack).contains(point)) {
                target = &candidate;
                break;
            }
        }
    }
    if (target != nullptr) {
        // A target whose edge is held is not replaced by another one nearby: the point falls
        // through to the display.
        const bool held = std::any_of(bars.begin(), bars.end(), [&](const MapBar &bar) {
            return bar.occupiesEdge && bar.slot == target->slot;
        });
        if (!held) {
            return MapHit::freeEdge(target->slot);
        }
    }

    if (std::optional<std::string> id = display(point, 0)) {
        return MapHit::display(std::move(*id));
    }
    return MapHit::nothing();
}

std::optional<Uuid> ArrangementMap::neighbour(const Uuid &current, MapDirection direction,
                                              std::span<const MapBar> bars) {
    if (bars.empty()) {
        return std::nullopt;
    }
    const auto from = std::find_if(bars.begin(), bars.end(),
                                   [&](const MapBar &bar) { return bar.id == current; });
    if (from == bars.end()) {
        return bars.front().id;
    }
    const Point c{from->rect.midX(), from->rect.midY()};
    std::optional<Uuid> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const MapBar &bar : bars) {
        if (bar.id == current) {
            continue;
        }
        const double dx = bar.rect.midX() - c.x;
        const double dy = bar.rect.midY() - c.y;
        double forward = 0;
        double lateral = 0;
        // Forward is positive towards the pressed arrow; down is +dy because map y grows downward.
        switch (direction) {
        case MapDirection::right:
            forward = dx;
            lateral = dy;
            break;
        case MapDirection::left:
            forward = -dx;
            lateral = dy;
            break;
        case MapDirection::down:
            forward = dy;
            lateral = dx;
            break;
        case MapDirection::up:
            forward = -dy;
            lateral = dx;
            break;
        }
        // Leaves out bars level with the current one or mostly to its side. Going right, a bar at
        // dx 10, dy 30 fails since 10 < 15; one at dx 20, dy 30 passes and scores 80, but loses to
        // a bar straight ahead at dx 70.
        if (!(forward > 0.5 && forward >= std::fabs(lateral) / 2)) {
            continue;
        }
        const double score = forward + 2 * std::fabs(lateral);
        if (!best || score < bestScore) {
            best = bar.id;
            bestScore = score;
        }
    }
    // Empty when no bar lies in that direction; there is no wrapping round. On equal scores the
    // earlier bar stays.
    return best;
}

} // namespace moorlane
