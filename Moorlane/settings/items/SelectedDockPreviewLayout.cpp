/*
 * Places one dock in display points through DockPlacement::compute, fits the bar into a canvas,
 * and answers where a dragged tile would land. make first fills in the edge, origin, scale and bar
 * size, because axisPoint needs them to turn the pointer into a cursor; DockGeometry::arrangement
 * then places the tiles around that cursor and canvasRect carries them back to the canvas. The
 * drop queries read the rectangles make stored, so they answer for the same magnified tiles that
 * are drawn. Positions handed out are indices into the snapshot's entries, with keptIndices
 * translating from the arranged rectangles.
 */
#include "Moorlane/settings/items/SelectedDockPreviewLayout.h"

#include "Moorlane/manager/SettingsModel.h"
#include "core/layout/DockGrid.h"
#include "core/layout/DockPlacement.h"
#include "core/layout/DropTarget.h"
#include "core/layout/Magnification.h"
#include "core/settings/DockSettings.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// Guards divisors: NaN, infinity, zero and negative values all fail.
bool usable(double value) { return std::isfinite(value) && value > 0; }

// The corner radius of the placed bar in display points: the bar's thickness with its padding,
// rounded as the bar rounds it.
double barCornerRadius(const DockMetrics &metrics) {
    // The scale is a divisor below, so an unusable one gives square corners instead of a NaN
    // radius.
    if (!usable(metrics.layoutScale) || !std::isfinite(metrics.iconSize)) {
        return 0;
    }
    // With icon size 48, layout scale 1 and roundness 0.25, 7.44 rounds to a padding of 7, the
    // thickness is 48 + 14 = 62 and the radius 15.5. At icon size 32 the rounded 5 is raised to
    // the minimum of 6.
    const double n = std::round(0.155 * metrics.iconSize / metrics.layoutScale);
    const double pad = std::max(6.0, n);
    const double thickness = metrics.iconSize + 2 * metrics.layoutScale * pad;
    // Half the thickness is the cap, since a larger radius would make opposite corners overlap.
    return std::min(thickness / 2, metrics.roundness * thickness);
}

} // namespace

// Undoes the scaling of canvasRect. For a bottom dock with a 600 by 80 bar, scale 0.5 and origin
// (90, 75), the point (190, 105) becomes u = 200, v = 60, so axis 200 and depth 20. Nothing is
// clamped: a point outside the bar gives an axis or depth below zero or past the bar's size.
std::optional<SelectedDockPreviewLayout::AxisPoint>
SelectedDockPreviewLayout::axisPoint(Point point) const {
    if (!usable(scale)) {
        return std::nullopt;
    }
    const double u = (point.x - origin.x) / scale;
    const double v = (point.y - origin.y) / scale;
    const double w = viewSize.width;
    const double h = viewSize.height;
    // Depth grows away from the screen edge, so bottom and right, where that runs against canvas
    // coordinates, subtract from the bar's size.
    switch (edge) {
    case DockEdge::bottom:
        return AxisPoint{u, h - v};
    case DockEdge::top:
        return AxisPoint{u, v};
    case DockEdge::left:
        return AxisPoint{v, u};
    case DockEdge::right:
        return AxisPoint{v, w - u};
    }
    // Reached only by an edge value that none of the cases names.
    return std::nullopt;
}

// Must stay the inverse of axisPoint, or drops would miss the drawn tiles. In the same 600 by 80
// bar, start 200, depth 10 and a 48 by 48 tile give a top of 80 - 10 - 48 = 22, drawn at (190, 86)
// with size 24 by 24.
Rect SelectedDockPreviewLayout::canvasRect(const AxisRect &r) const {
    const double w = viewSize.width;
    const double h = viewSize.height;
    Rect inBar;
    switch (edge) {
    case DockEdge::bottom:
        inBar = {{r.start, h - r.depth - r.thickness}, {r.length, r.thickness}};
        break;
    case DockEdge::top:
        inBar = {{r.start, r.depth}, {r.length, r.thickness}};
        break;
    case DockEdge::left:
        inBar = {{r.depth, r.start}, {r.thickness, r.length}};
        break;
    case DockEdge::right:
        inBar = {{w - r.depth - r.thickness, r.start}, {r.thickness, r.length}};
        break;
    }
    return {{inBar.origin.x * scale + origin.x, inBar.origin.y * scale + origin.y},
            {inBar.size.width * scale, inBar.size.height * scale}};
}

SelectedDockPreviewLayout
SelectedDockPreviewLayout::make(const DockSettings &settings,
                                const std::vector<DisplaySnapshot> &displays,
                                const MapDockSnapshot &snapshot, const DockConfig &dock,
                                Size canvas, std::optional<Point> pointer) {
    // slots and pinned run parallel to the snapshot's entries, so an index into either is also an
    // entry index; keptIndices relies on this.
    const EffectiveDockAppearance appearance = settings.effectiveAppearance(dock.id);
    std::vector<TileSlot> slots;
    std::vector<bool> pinned;
    slots.reserve(snapshot.entries.size());
    pinned.reserve(snapshot.entries.size());
    for (const MapDockEntry &entry : snapshot.entries) {
        slots.push_back(entry.slot);
        pinned.push_back(entry.isPinned);
    }

    const auto display =
        std::find_if(displays.begin(), displays.end(), [&dock](const DisplaySnapshot &candidate) {
            return candidate.uuid == dock.displayUUID;
        });
    // These defaults stay when no display matches the dock's UUID, and the camera housing then
    // stays empty. A connected display without a visible frame uses its full frame.
    Rect screenFrame{{0, 0}, standInScreen};
    Rect visibleFrame = screenFrame;
    std::optional<DisplayCameraHousing> housing;
    if (display != displays.end()) {
        screenFrame = display->frame;
        visibleFrame = display->visibleFrame.value_or(display->frame);
        housing = display->cameraHousing;
    }
    const Rect area = DockPlacement::area(
        screenFrame, visibleFrame, dock, settings, [](const Uuid &) { return 0.0; }, housing);
    const DockMetrics templateMetrics(
        appearance.iconSize, appearance.edgeMargin, appearance.spacing, appearance.roundness,
        dock.rows.value_or(1), dock.columns,
        dock.edge == DockEdge::bottom || dock.edge == DockEdge::right);
    const DockAlignment alignment = DockPlacement::alignment(dock, settings, housing);
    // Without magnification no magnified size is passed. The placement's own metrics are used from
    // here on, not templateMetrics.
    const DockPlacement placement = DockPlacement::compute(
        area, dock.edge, alignment, slots, pinned, templateMetrics,
        appearance.magnification ? std::optional<double>(appearance.magnifiedSize) : std::nullopt,
        std::nullopt, dock.floating, dock.zone);

    const bool horizontal = isHorizontal(dock.edge);
    const double w = placement.barFrame.width();
    const double h = placement.barFrame.height();
    // growth is reserved at both ends of the bar and extraDepth on both sides across it, so the
    // bar can stay centred while its tiles magnify.
    const double spanX = horizontal ? w + 2 * placement.growth : w + 2 * placement.extraDepth;
    const double spanY = horizontal ? h + 2 * placement.extraDepth : h + 2 * placement.growth;
    // The floors of 1 keep both ratios positive and their divisors nonzero when the canvas is
    // smaller than its margins or the bar is empty.
    const double fitX = std::max(1.0, canvas.width - marginX) / std::max(1.0, spanX);
    const double fitY = std::max(1.0, canvas.height - marginY) / std::max(1.0, spanY);

    // One scale serves both axes, so tiles keep their proportions. In a 480 by 190 canvas, a 600
    // by 80 bar with growth 50 and extra depth 40 gives 448 / 700 = 0.64 and 170 / 160 = 1.0625;
    // 0.64 wins and the origin's x is (480 - 384) / 2 = 48.
    const double scale = std::min({fitX, fitY, maxScale});
    const Point origin{(canvas.width - w * scale) / 2, (canvas.height - h * scale) / 2};
    SelectedDockPreviewLayout layout{.bar = {origin, {w * scale, h * scale}},
                                     .tiles = {},
                                     .cornerRadius = 0,
                                     .metrics = placement.metrics,
                                     .rects = {},
                                     .keptIndices = placement.keptIndices,
                                     .edge = dock.edge,
                                     .origin = origin,
                                     .scale = scale,
                                     .viewSize = {w, h},
                                     .dropBounds = {{0, 0}, canvas}};

    // Stays empty without a pointer, which makes the arrangement below run with progress 0.
    std::optional<AxisPoint> cursor;
    if (pointer) {
        cursor = layout.axisPoint(*pointer);
    }
    std::vector<TileSlot> kept;
    kept.reserve(placement.keptIndices.size());
    for (const std::int64_t index : placement.keptIndices) {
        if (index >= 0 && static_cast<std::size_t>(index) < slots.size()) {
            kept.push_back(slots[static_cast<std::size_t>(index)]);
        }
    }
    // Progress is either 0 or 1, so the preview shows no stage in between. The origin of 0 keeps
    // the rectangles relative to the bar, as canvasRect expects.
    const DockArrangement arranged = DockGeometry::arrangement(
        kept, placement.metrics,
        {.cursor = cursor ? std::optional<double>(cursor->axis) : std::nullopt,
         .magnifiedSize = placement.magnifiedSize.value_or(placement.metrics.iconSize),
         .progress = cursor ? 1.0 : 0.0,
         .origin = 0,
         .barLength = horizontal ? w : h,
         .effectWidthFactor = 2,
         .cursorDepth = cursor ? std::optional<double>(cursor->depth) : std::nullopt,
         .availableLength = std::nullopt});
    layout.rects = arranged.rects;

    // Rectangles and keptIndices pair up by position, and the shorter list sets the count so that
    // neither is read past its end.
    const std::size_t pairs = std::min(layout.keptIndices.size(), layout.rects.size());
    layout.tiles.reserve(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::int64_t id = layout.keptIndices[i];
        if (id < 0 || static_cast<std::size_t>(id) >= snapshot.entries.size()) {
            continue;
        }
        layout.tiles.push_back({.id = id,
                                .entry = snapshot.entries[static_cast<std::size_t>(id)],
                                .rect = layout.canvasRect(layout.rects[i])});
    }
    layout.cornerRadius = barCornerRadius(placement.metrics) * layout.scale;
    return layout;
}

SelectedDockPreviewLayout SelectedDockPreviewLayout::make(const SettingsModel &model,
                                                          const DockConfig &dock, Size canvas,
                                                          std::optional<Point> pointer) {
    return make(model.settings(), model.state().displays(), model.state().mapSnapshot(dock.id),
                dock, canvas, pointer);
}

// The search yields k, a place among the arranged tiles, which is then translated. With
// keptIndices {0, 2, 3}, k = 1 returns 2 and k = 3, past the last tile, returns 3 + 1 = 4. An
// unusable scale leaves k at 0.
std::int64_t SelectedDockPreviewLayout::insertionIndex(Point point) const {
    if (rects.empty()) {
        return 0;
    }
    const std::optional<AxisPoint> at = axisPoint(point);
    std::int64_t k = 0;
    if (at) {
        // With several rows the axis alone can't tell which row is meant, so the grid search gets
        // the depth too.
        k = metrics.rows() > 1 || metrics.keepsGrid
                ? DockGrid::insertionIndex(at->axis, at->depth, rects, metrics)
                : DockGeometry::insertionIndex(at->axis, rects);
    }
    if (k >= 0 && static_cast<std::size_t>(k) < keptIndices.size()) {
        return keptIndices[static_cast<std::size_t>(k)];
    }
    return keptIndices.empty() ? 0 : keptIndices.back() + 1;
}

std::int64_t SelectedDockPreviewLayout::reorderIndex(Point point,
                                                     std::optional<std::int64_t> moving) const {
    // Only the middle half along the bar counts as a hit: a tile from x = 100 with width 40 takes
    // points from 110 to 130. Its outer quarters fall through to insertionIndex.
    const bool horizontal = isHorizontal(edge);
    const auto hit = std::find_if(tiles.begin(), tiles.end(), [&](const Tile &tile) {
        if (tile.entry.slot != TileSlot::icon || !tile.rect.contains(point)) {
            return false;
        }
        return horizontal ? std::abs(point.x - tile.rect.midX()) <= 0.25 * tile.rect.width()
                          : std::abs(point.y - tile.rect.midY()) <= 0.25 * tile.rect.height();
    });
    if (hit == tiles.end() || !moving || *moving == hit->id) {
        return insertionIndex(point);
    }
    // The position counts the moving tile as still in the list. Moving 4 onto 1 gives 1, before
    // the hit; moving 1 onto 4 gives 5, after it, which becomes place 4 once the tile has left its
    // old place.
    return *moving > hit->id ? hit->id : hit->id + 1;
}

std::optional<Rect> SelectedDockPreviewLayout::insertionMarker(std::int64_t index) const {
    if (tiles.empty()) {
        return std::nullopt;
    }
    // An index whose entry has no tile marks the next tile shown. With tile ids 0, 2 and 3, index
    // 1 marks the leading edge of tile 2, and index 4 finds none and marks the trailing edge of
    // tile 3.
    const auto found = std::find_if(tiles.begin(), tiles.end(),
                                    [index](const Tile &tile) { return tile.id >= index; });
    const Tile &tile = found == tiles.end() ? tiles.back() : *found;
    const bool after = tile.id < index;
    if (isHorizontal(edge)) {
        const double x = after ? tile.rect.maxX() : tile.rect.minX();
        // Shifting by 1 centres the 2 point line on the tile's edge.
        return Rect{{x - 1, tile.rect.minY()}, {2, std::max(12.0, tile.rect.height())}};
    }
    const double y = after ? tile.rect.maxY() : tile.rect.minY();
    return Rect{{tile.rect.minX(), y - 1}, {std::max(12.0, tile.rect.width()), 2}};
}

} // namespace moorlane
