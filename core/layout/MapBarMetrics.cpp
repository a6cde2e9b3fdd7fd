#include "core/layout/MapBarMetrics.h"

#include "foundation/Unicode.h"

#include <algorithm>

namespace moorlane {

namespace {

double sideOf(const Rect &tile) { return std::min(tile.width(), tile.height()); }

constexpr DockEdge mapEdgeOrder[] = {DockEdge::bottom, DockEdge::top, DockEdge::left,
                                     DockEdge::right};

} // namespace

double MapBarMetrics::thickness(const Rect &tile) const {
    const double side = sideOf(tile);
    if (!(side > 0)) {
        return 0;
    }
    return std::min(std::clamp(0.17 * side, 10.0, 16.0), side / 4);
}

double MapBarMetrics::menuBar(const Rect &tile) const {
    const double side = sideOf(tile);
    return std::min(side > 0 ? side / 8 : 0.0, menuBarHeight);
}

double MapBarMetrics::marginFor(DockEdge edge, const Rect &tile, bool isMain) const {
    const double side = sideOf(tile);
    const double gap = std::min(margin, side > 0 ? side / 8 : 0.0);
    return gap + (edge == DockEdge::top && isMain ? menuBar(tile) : 0.0);
}

double MapBarMetrics::depth(DockEdge edge, const Rect &tile, bool isMain) const {
    return marginFor(edge, tile, isMain) + thickness(tile);
}

std::pair<DockEdge, DockEdge> MapBarMetrics::ends(DockEdge edge) {
    if (isHorizontal(edge)) {
        return {DockEdge::left, DockEdge::right};
    }
    return {DockEdge::top, DockEdge::bottom};
}

MapBarMetrics::Span MapBarMetrics::span(DockEdge edge, const Rect &tile, bool isMain,
                                        const std::set<DockEdge> &blocked) const {
    const bool horizontal = isHorizontal(edge);
    const double start = horizontal ? tile.minX() : tile.minY();
    const double length = horizontal ? tile.width() : tile.height();
    const double side = sideOf(tile);
    const double endGap = std::min(endInset, side > 0 ? side / 6 : 0.0);
    const auto [startEdge, endEdge] = ends(edge);

    // The top end of a side bar on the main display clears the menu bar.
    double startInset = endGap + (!horizontal && isMain ? menuBar(tile) : 0.0);
    if (blocked.contains(startEdge)) {
        startInset = std::max(startInset, depth(startEdge, tile, isMain) + cornerGap);
    }
    double endInsetHere = endGap;
    if (blocked.contains(endEdge)) {
        endInsetHere = std::max(endInsetHere, depth(endEdge, tile, isMain) + cornerGap);
    }
    const double usable = length - startInset - endInsetHere;
    return {start + startInset, usable > 0 ? usable : 0};
}

std::optional<Rect> MapBarMetrics::addTargetRect(const Rect &tile, DockEdge edge,
                                                 bool isMain) const {
    const auto [startEdge, endEdge] = ends(edge);
    // Both ends count as blocked whether or not docks are there, so a target never reaches
    // into a corner.
    const Span room = span(edge, tile, isMain, {startEdge, endEdge});
    if (!(sideOf(tile) > 0)) {
        return std::nullopt;
    }
    const double t = thickness(tile);
    if (t < 6 || room.length < 1.6 * t) {
        return std::nullopt;
    }
    const double full = isHorizontal(edge) ? tile.width() : tile.height();
    const double length = std::min(room.length, std::max(0.42 * full, 3 * t));
    const double start = room.lower + (room.length - length) / 2;
    const double m = marginFor(edge, tile, isMain);
    switch (edge) {
    case DockEdge::bottom:
        return Rect{{start, tile.maxY() - m - t}, {length, t}};
    case DockEdge::top:
        return Rect{{start, tile.minY() + m}, {length, t}};
    case DockEdge::left:
        return Rect{{tile.minX() + m, start}, {t, length}};
    case DockEdge::right:
        return Rect{{tile.maxX() - m - t, start}, {t, length}};
    }
    return std::nullopt;
}

std::vector<MapAddTarget> MapBarMetrics::addTargets(std::string_view displayID, const Rect &tile,
                                                    bool isMain, std::span<const MapBar> bars,
                                                    double clearance) const {
    std::set<DockEdge> held;
    for (const MapBar &bar : bars) {
        if (bar.occupiesEdge && unicode::textEquals(bar.slot.displayID, displayID)) {
            held.insert(bar.slot.edge);
        }
    }
    std::vector<MapAddTarget> accepted;
    for (const DockEdge edge : mapEdgeOrder) {
        if (held.contains(edge)) {
            continue;
        }
        const std::optional<Rect> target = addTargetRect(tile, edge, isMain);
        if (!target) {
            continue;
        }
        const Rect grown = target->insetBy(-clearance, -clearance);
        // A bar of a neighbouring display drawn close by blocks the target too.
        const bool blockedByBar = std::any_of(bars.begin(), bars.end(), [&](const MapBar &bar) {
            return bar.occupiesEdge && grown.intersects(bar.rect);
        });
        const bool blockedByTarget =
            std::any_of(accepted.begin(), accepted.end(),
                        [&](const MapAddTarget &other) { return grown.intersects(other.rect); });
        if (blockedByBar || blockedByTarget) {
            continue;
        }
        accepted.push_back({MapSlot{std::string(displayID), edge}, *target});
    }
    return accepted;
}

} // namespace moorlane
