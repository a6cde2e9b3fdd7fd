#include "core/layout/MapDockLayout.h"

#include "core/layout/DockGeometry.h"
#include "core/settings/DockSettings.h"

#include <algorithm>

namespace moorlane {

namespace {

// A miniature smaller than this factor is left as it is.
constexpr double enlargementThreshold = 1.0001;

Rect scaledAbout(const Rect &rect, Point anchor, double k) {
    return {{anchor.x + (rect.origin.x - anchor.x) * k, anchor.y + (rect.origin.y - anchor.y) * k},
            {rect.size.width * k, rect.size.height * k}};
}

DockPlacement placed(Rect screenFrame, Rect visibleFrame, const DockConfig &config,
                     const DockSettings &settings, std::span<const TileSlot> slots,
                     const std::optional<std::vector<bool>> &pinned,
                     const std::optional<DisplayCameraHousing> &cameraHousing) {
    const Rect area = DockPlacement::area(
        screenFrame, visibleFrame, config, settings, [](const Uuid &) { return 0.0; },
        cameraHousing);
    const EffectiveDockAppearance appearance = settings.effectiveAppearance(config.id);
    const DockMetrics templateMetrics(
        appearance.iconSize, appearance.edgeMargin, appearance.spacing, appearance.roundness,
        config.rows.value_or(1), config.columns,
        config.edge == DockEdge::bottom || config.edge == DockEdge::right);
    const DockAlignment alignment = DockPlacement::alignment(config, settings, cameraHousing);
    return DockPlacement::compute(
        area, config.edge, alignment, slots, pinned.value_or(std::vector<bool>(slots.size(), true)),
        templateMetrics, std::nullopt, std::nullopt, config.floating, config.zone);
}

} // namespace

MapDockLayout::MapDockLayout(const ArrangementMap &map, DockPlacement placementValue, DockEdge edge,
                             std::span<const TileSlot> slots, std::optional<Rect> bounds)
    : placement(std::move(placementValue)) {
    std::vector<TileSlot> kept;
    kept.reserve(placement.keptIndices.size());
    for (const std::int64_t index : placement.keptIndices) {
        if (index >= 0 && static_cast<std::uint64_t>(index) < slots.size()) {
            kept.push_back(slots[static_cast<std::size_t>(index)]);
        }
    }

    const bool horizontal = isHorizontal(edge);
    const Rect barFrame = placement.barFrame.standardized();
    const double barLength = horizontal ? barFrame.width() : barFrame.height();
    const DockMetrics &metrics = placement.metrics;
    std::optional<double> flexible;
    if (metrics.rows() < 2 && !metrics.keepsGrid) {
        flexible = DockGeometry::flexibleLength(kept, metrics, barLength);
    }
    const std::vector<AxisRect> rects = DockGeometry::layout(kept, metrics, {}, 0, flexible);

    bar = map.rect(barFrame);
    tiles.reserve(rects.size());
    double biggest = 0;
    for (const AxisRect &rect : rects) {
        const Rect onScreen =
            rect.viewRect(edge, barFrame.size).offsetBy(barFrame.origin.x, barFrame.origin.y);
        const Rect drawn = map.rect(onScreen);
        biggest = std::max(biggest, std::min(drawn.width(), drawn.height()));
        tiles.push_back(drawn);
    }

    double k = biggest > 0 ? std::max(1.0, minimumDrawnIcon / biggest) : 1.0;
    if (bounds && k > 1) {
        const double barAlong = horizontal ? bar.width() : bar.height();
        const double barAcross = horizontal ? bar.height() : bar.width();
        const double boundsAlong = horizontal ? bounds->width() : bounds->height();
        const double boundsAcross = horizontal ? bounds->height() : bounds->width();
        if (barAlong > 0) {
            k = std::min(k, boundsAlong / barAlong);
        }
        if (barAcross > 0) {
            k = std::min(k, std::max(1.0, boundsAcross / 3 / barAcross));
        }
        k = std::max(k, 1.0);
    }
    if (!(k > enlargementThreshold)) {
        return;
    }

    // Scaled about the middle of the bar's display-side edge, so it stays against the edge.
    Point anchor;
    switch (edge) {
    case DockEdge::bottom:
        anchor = {bar.midX(), bar.maxY()};
        break;
    case DockEdge::top:
        anchor = {bar.midX(), bar.minY()};
        break;
    case DockEdge::left:
        anchor = {bar.minX(), bar.midY()};
        break;
    case DockEdge::right:
        anchor = {bar.maxX(), bar.midY()};
        break;
    }
    bar = scaledAbout(bar, anchor, k);
    for (Rect &tile : tiles) {
        tile = scaledAbout(tile, anchor, k);
    }
    if (!bounds) {
        return;
    }
    // Back along the edge into the display tile.
    double dx = 0;
    double dy = 0;
    if (horizontal) {
        dx =
            std::min(0.0, bounds->maxX() - bar.maxX()) + std::max(0.0, bounds->minX() - bar.minX());
    } else {
        dy =
            std::min(0.0, bounds->maxY() - bar.maxY()) + std::max(0.0, bounds->minY() - bar.minY());
    }
    bar = bar.offsetBy(dx, dy);
    for (Rect &tile : tiles) {
        tile = tile.offsetBy(dx, dy);
    }
}

MapDockLayout::MapDockLayout(const ArrangementMap &map, Rect screenFrame, Rect visibleFrame,
                             const DockConfig &config, const DockSettings &settings,
                             std::span<const TileSlot> slots,
                             const std::optional<std::vector<bool>> &pinned,
                             const std::optional<DisplayCameraHousing> &cameraHousing)
    : MapDockLayout(
          map, placed(screenFrame, visibleFrame, config, settings, slots, pinned, cameraHousing),
          config.edge, slots, map.rect(screenFrame)) {}

} // namespace moorlane
