/*
 * Works out where a dock bar, its window and its tab strip go on a display. `area` cuts the room
 * down for side docks and the camera housing, and `compute` fits a bar into the room it is given:
 * it drops slots, shrinks icons, positions the frames and then limits magnification. Those steps
 * build on one another, so their order matters. Bars with a zone are then scaled by `fitted`, and
 * floating ones are moved by `floated`. `moveFloating` turns a drag into the stored fractions that
 * a later placement reads.
 */
#include "core/layout/DockPlacement.h"

#include "core/layout/DockGrid.h"
#include "core/layout/Magnification.h"
#include "core/settings/DockSettings.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// Gap between a start- or end-aligned bar and the end of its frame. `lengthReserve` is twice this,
// so a bar of the full available length keeps the gap at both ends: in a frame of 1000 it is 976
// long and runs from 12 to 988.
constexpr double endInset = 12;
constexpr double lengthReserve = 24;
constexpr double magnificationClearance = 5;
constexpr double floatingFitSlack = 0.001;
// The standard effect width's curve cannot grow a bar by more than this many icon growths.
constexpr double standardSpreadLimit = 2.613125929752753;

bool hasFlexibleSpacer(const DockLayout &layout) {
    return std::any_of(layout.items.begin(), layout.items.end(), [](const DockItem &item) {
        return item.kind == DockItemKind::spacer && item.spacerSize == SpacerSize::flexible;
    });
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

// The depth a docked side dock takes from the width of a bottom or top dock's work frame.
double sideDockDepth(const DockConfig &side, const DockSettings &settings, double tabDepth,
                     double areaWidth) {
    const EffectiveDockAppearance appearance = settings.effectiveAppearance(side.id);
    const double spacingFactor = appearance.spacing;
    const double rows = !side.rows || *side.rows < 2
                            ? 1
                            : static_cast<double>(std::min<std::int64_t>(*side.rows, 4));
    // Repeats the formula of `DockMetrics::thickness` at layout scale 1, so the two have to change
    // together. Icon size 48 with spacing factor 0.1 gives 48 + 14 = 62 for one row and 96 + 5 +
    // 14 = 115 for two.
    auto thickness = [&](double icon) {
        return icon * rows + (rows - 1) * std::max(std::round(icon * spacingFactor), 1.0) +
               2 * std::max(std::round(icon * 0.155), 6.0);
    };
    // A single row keeps its set icon size here, and the result is capped at a third of the width
    // instead.
    if (rows == 1) {
        return std::min(areaWidth / 3,
                        thickness(appearance.iconSize) + appearance.edgeMargin + tabDepth + 4);
    }
    // Several rows shrink their icons first, with the margin held to a tenth of the width as
    // `compute` does. The predicate is true while a size is still too deep.
    const double margin = std::max(0.0, std::min(0.1 * areaWidth, appearance.edgeMargin));
    const double icon =
        DockGeometry::internal::steppedDown(appearance.iconSize, 16, [&](double size) {
            return thickness(size) + margin + tabDepth > 0.4 * areaWidth;
        });
    // Icons stop shrinking at 16, so the depth can still exceed the 40 percent aimed at; this cap
    // keeps it within the area.
    return std::min(areaWidth, thickness(icon) + margin + tabDepth + 4);
}

// Lets the placement code treat horizontal and vertical bars alike. In these rectangles y grows
// upwards: a bottom bar sits at minY and a top bar at maxY.
struct Axis {
    bool horizontal;
    double along(const Rect &rect) const { return horizontal ? rect.width() : rect.height(); }
    double across(const Rect &rect) const { return horizontal ? rect.height() : rect.width(); }
    double minAlong(const Rect &rect) const { return horizontal ? rect.minX() : rect.minY(); }
    double maxAlong(const Rect &rect) const { return horizontal ? rect.maxX() : rect.maxY(); }
};

// A position along the axis kept inside [lo, hi] for an extent of `length`, at lo when it is
// longer than the frame.
double clampedAlong(double position, double lo, double hi, double length) {
    return std::min(std::max(position, lo), std::max(lo, hi - length));
}

DockMetrics withIconSize(DockMetrics metrics, double iconSize) {
    metrics.iconSize = iconSize;
    return metrics;
}

// Maps the point `from` onto `to` and scales all distances from it. With `from` 50, `to` 60 and
// scale 0.5, an origin at 10 lands at 60 - 20 = 40.
Rect scaledAbout(const Rect &rect, Point from, Point to, double scale) {
    return {{to.x + (rect.origin.x - from.x) * scale, to.y + (rect.origin.y - from.y) * scale},
            {rect.size.width * scale, rect.size.height * scale}};
}

} // namespace

Rect DockPlacement::area(Rect screenFrame, Rect visibleFrame, const DockConfig &config,
                         const DockSettings &settings,
                         const std::function<double(const Uuid &)> &tabStripDepth,
                         const std::optional<DisplayCameraHousing> &cameraHousing) {
    Rect work = DockGeometry::barArea(screenFrame, visibleFrame).standardized();
    // Side docks and floating bars get the whole bar area; what follows concerns docked bottom and
    // top bars.
    if (!isHorizontal(config.edge) || config.isFloating()) {
        return work;
    }

    const bool flexible = hasFlexibleSpacer(settings.layout(config.id));
    const double width = work.width();
    double left = 0;
    double right = 0;
    // The docks on the same display, read where they are kept rather than copied out: every
    // bar's area is worked out at each layout of the map.
    for (const DockConfig &other : settings.docks) {
        if (!unicode::textEquals(other.displayUUID, config.displayUUID) || other.id == config.id ||
            !other.enabled || isHorizontal(other.edge) || other.isFloating()) {
            continue;
        }
        // A side dock takes room when at least one of the two bars has a flexible spacer. Two bars
        // without one may share the corner, and the area stays as wide as it was.
        if (!flexible && !hasFlexibleSpacer(settings.layout(other.id))) {
            continue;
        }
        // Without a callback, or with a depth that is negative or not finite, the side dock counts
        // as having no tab strip.
        const double tabDepth =
            tabStripDepth ? std::max(finiteOrZero(tabStripDepth(other.id)), 0.0) : 0.0;
        const double depth = sideDockDepth(other, settings, tabDepth, width);
        (other.edge == DockEdge::left ? left : right) += depth;
    }
    // Side docks deeper than the area together leave it empty at its left side rather than
    // turning it inside out.
    work.origin.x += std::min(width, left);
    // With a width of 1000 and a left dock 70 deep, the origin moves by 70 and 930 remain. The
    // width stops at zero when both sides together ask for more.
    work.size.width = std::max(width - left - right, 0.0);

    // Applied last, so the housing is weighed against the area that the side docks have left.
    if (config.edge == DockEdge::top && cameraHousing) {
        work = cameraHousing->applying(work, settings.cameraHousingMode, config.alignment);
    }
    return work;
}

DockAlignment DockPlacement::alignment(const DockConfig &config, const DockSettings &settings,
                                       const std::optional<DisplayCameraHousing> &cameraHousing) {
    // In show mode a docked top bar on a display with a camera housing is centred whatever its
    // setting says. Floating bars and other edges keep the configured alignment.
    if (config.edge == DockEdge::top && !config.isFloating() && cameraHousing &&
        settings.cameraHousingMode == CameraHousingMode::show) {
        return DockAlignment::center;
    }
    return config.alignment;
}

// `slots` and `pinned` share their indexes, and the result's `keptIndices` point back into them.
// `templateMetrics` holds the wanted sizes; the metrics in the result hold those that fit.
DockPlacement
DockPlacement::compute(Rect visibleFrame, DockEdge edge, DockAlignment alignment,
                       std::span<const TileSlot> slots, const std::vector<bool> &pinned,
                       const DockMetrics &templateMetrics, std::optional<double> magnifiedSize,
                       std::optional<DockGeometry::TabStripMetrics> tabStrip,
                       std::optional<DockFloat> floating, std::optional<DockZone> zone) {
    const Axis axis{isHorizontal(edge)};
    Rect frame = visibleFrame.standardized();

    // Both sizes must be finite and positive. Otherwise depth and length become zero, and the sums
    // below need no further check for a strip.
    const bool tabWanted = tabStrip && std::isfinite(tabStrip->depth) && tabStrip->depth > 0 &&
                           std::isfinite(tabStrip->length) && tabStrip->length > 0;
    const double tabDepth = tabWanted ? tabStrip->depth : 0;
    const double tabLength = tabWanted ? tabStrip->length : 0;

    // A zone becomes the frame, made large enough for the smallest bar; the zone as drawn is
    // kept, and the finished placement is scaled down into it.
    std::optional<Rect> zoneFrame;
    double depthShare = maxDepthShare;
    if (zone) {
        zoneFrame = zone->frame(frame);
        // The zone has to hold the bar at the minimum icon size, without a margin because zoned
        // bars have none. `lengthReserve` is added since it is subtracted again for `available`.
        DockMetrics smallest = withIconSize(templateMetrics, DockGeometry::minimumIconSize);
        smallest.edgeMargin = 0;
        const double minimumLength =
            std::max(DockGeometry::contentLength(slots, smallest) + lengthReserve, tabLength);
        const double minimumDepth = smallest.thickness() + tabDepth;
        Rect enlarged = *zoneFrame;
        // These references write into `enlarged`, which keeps the zone's origin and grows to the
        // right or upwards. The overhang is harmless because `fitted` maps the result into
        // `zoneFrame`.
        double &alongSize = axis.horizontal ? enlarged.size.width : enlarged.size.height;
        double &acrossSize = axis.horizontal ? enlarged.size.height : enlarged.size.width;
        alongSize = std::max(alongSize, minimumLength);
        acrossSize = std::max(acrossSize, minimumDepth);
        frame = enlarged;
        depthShare = 1.0;
    }
    const bool floats = zone.has_value() || floating.has_value();
    const double margin = floats ? 0 : templateMetrics.edgeMargin;

    const double across = axis.across(frame);
    const double along = axis.along(frame);
    const double available = std::max(0.0, along - lengthReserve);

    // Slots that do not fit even at the smallest icon size go, last unpinned first.
    std::vector<std::int64_t> kept(slots.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        kept[i] = static_cast<std::int64_t>(i);
    }
    // Runs parallel to `kept`: whatever is erased from one must be erased from the other at the
    // same position.
    std::vector<TileSlot> keptSlots(slots.begin(), slots.end());
    {
        DockMetrics smallest = withIconSize(templateMetrics, DockGeometry::minimumIconSize);
        smallest.edgeMargin = margin;
        // Measured anew after each removal, since in a grid the remaining slots are divided into
        // rows again.
        while (DockGeometry::contentLength(keptSlots, smallest) > available) {
            std::size_t position = kept.size();
            // Walks back from the end to the last unpinned slot. `pinned` is looked up by original
            // index, because positions shift with removals. With pins {true, false, false, true},
            // index 2 goes first and then 1. A slot beyond the end of `pinned` counts as pinned.
            while (position > 0) {
                const auto index = static_cast<std::size_t>(kept[position - 1]);
                if (index < pinned.size() && !pinned[index]) {
                    break;
                }
                --position;
            }
            // Pinned slots alone remain. They stay even if too long, and the bar is cut to the
            // frame's length further down.
            if (position == 0) {
                break;
            }
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(position - 1));
            keptSlots.erase(keptSlots.begin() + static_cast<std::ptrdiff_t>(position - 1));
        }
    }

    // Counted after slots were dropped, as fewer slots may need fewer rows, and unused rows would
    // make the bar too thick.
    const auto rows = static_cast<std::int64_t>(
        DockGrid::rowRanges(static_cast<std::int64_t>(keptSlots.size()), templateMetrics.rows(),
                            templateMetrics.columns)
            .size());
    // Taken from the template rather than from `rows`: four slots with two rows and five columns
    // fill a single row, yet the bar must still be laid out as a grid.
    const bool gridMode = templateMetrics.rows() >= 2 || templateMetrics.keepsGrid;
    // At most a tenth of the frame's depth and never negative: in a frame 30 deep, a margin of 4
    // becomes 3.
    const double clampedMargin = std::max(0.0, std::min(0.1 * across, margin));

    DockMetrics metrics = templateMetrics;
    metrics.edgeMargin = clampedMargin;
    metrics.setRows(rows);
    metrics.keepsGrid = gridMode;
    auto sized = [&metrics](double iconSize) { return withIconSize(metrics, iconSize); };

    double iconSize = DockGeometry::internal::steppedDown(
        std::floor(templateMetrics.iconSize), DockGeometry::minimumIconSize, [&](double size) {
            return DockGeometry::contentLength(keptSlots, sized(size)) > available;
        });
    // An icon size that is not a number counts as too small, like one below the minimum.
    if (!(iconSize >= DockGeometry::minimumIconSize)) {
        // The condition is a negated >= because NaN fails every ordered comparison; a plain <
        // would let it through to the sizes below.
        iconSize = DockGeometry::minimumIconSize;
    }
    // The second pass starts from the size that the length allowed, so it can shrink the icons
    // further but not undo the first. The depth counted is bar, margin and tab strip together.
    iconSize = DockGeometry::internal::steppedDown(
        iconSize, DockGeometry::minimumIconSize, [&](double size) {
            return sized(size).thickness() + clampedMargin + tabDepth > depthShare * across;
        });
    metrics.iconSize = iconSize;

    double contentLength = DockGeometry::contentLength(keptSlots, metrics);
    // Flexible spacers stretch in a single-row bar alone. Such a bar fills the available length
    // even when its content is shorter.
    const bool stretches =
        !gridMode && rows < 2 &&
        std::find(keptSlots.begin(), keptSlots.end(), TileSlot::flexibleSpacer) != keptSlots.end();
    if (stretches) {
        contentLength = std::max(contentLength, available);
    }
    // Caps a bar whose pinned slots are still too long, while a frame without length counts as 1.
    const double barLength = std::min(std::max(along, 1.0), contentLength);
    const double barDepth = metrics.thickness();

    const double lo = axis.minAlong(frame);
    const double hi = axis.maxAlong(frame);
    double position = lo;
    switch (alignment) {
    case DockAlignment::start:
        // The start of a side edge is its top.
        position = axis.horizontal ? lo + endInset : hi - endInset - barLength;
        break;
    case DockAlignment::center:
        position = lo + (along - barLength) / 2;
        break;
    case DockAlignment::end:
        position = axis.horizontal ? hi - endInset - barLength : lo + endInset;
        break;
    }
    // Rounded so the bar starts on a whole coordinate: a bar 401 long centred in 0 to 1000 starts
    // at 300 rather than 299.5.
    position = std::round(clampedAlong(position, lo, hi, barLength));

    Rect bar;
    Rect window;
    // The window includes the margin and reaches the frame's edge, while the bar stands off from
    // it. At the bottom, with margin 4 and depth 62, the bar spans 4 to 66 and the window 0 to 66.
    switch (edge) {
    case DockEdge::bottom:
        bar = {{position, frame.minY() + clampedMargin}, {barLength, barDepth}};
        window = {{position, frame.minY()}, {barLength, barDepth + clampedMargin}};
        break;
    case DockEdge::top:
        bar = {{position, frame.maxY() - clampedMargin - barDepth}, {barLength, barDepth}};
        window = {bar.origin, {barLength, barDepth + clampedMargin}};
        break;
    case DockEdge::left:
        bar = {{frame.minX() + clampedMargin, position}, {barDepth, barLength}};
        window = {{frame.minX(), position}, {barDepth + clampedMargin, barLength}};
        break;
    case DockEdge::right:
        bar = {{frame.maxX() - clampedMargin - barDepth, position}, {barDepth, barLength}};
        window = {bar.origin, {barDepth + clampedMargin, barLength}};
        break;
    }

    // `kept` is moved from here and must not be read afterwards; `keptSlots` still serves the
    // magnification below.
    DockPlacement placement{
        .keptIndices = std::move(kept), .metrics = metrics, .barFrame = bar, .windowFrame = window};

    if (tabWanted) {
        const double stripLength = std::min(std::max(along, 0.0), tabLength);
        // The strip gets what bar and margin leave of the depth, and is left out if that is
        // nothing. This can happen when icons at their minimum size already fill the frame.
        const double stripDepth =
            std::min(std::max(across - clampedMargin - barDepth, 0.0), tabDepth);
        if (stripLength > 0 && stripDepth > 0) {
            // Centred on the bar, then kept inside the frame, so beside a bar near a corner the
            // strip may sit off centre. It lies on the side away from the edge.
            const double middle = (axis.minAlong(bar) + axis.maxAlong(bar)) / 2;
            const double stripStart =
                clampedAlong(std::round(middle - stripLength / 2), lo, hi, stripLength);
            Rect strip;
            switch (edge) {
            case DockEdge::bottom:
                strip = {{stripStart, bar.maxY()}, {stripLength, stripDepth}};
                break;
            case DockEdge::top:
                strip = {{stripStart, bar.minY() - stripDepth}, {stripLength, stripDepth}};
                break;
            case DockEdge::left:
                strip = {{bar.maxX(), stripStart}, {stripDepth, stripLength}};
                break;
            case DockEdge::right:
                strip = {{bar.minX() - stripDepth, stripStart}, {stripDepth, stripLength}};
                break;
            }
            placement.tabStripFrame = strip;
            placement.windowFrame = placement.windowFrame.unionWith(strip);
        }
    }

    if (magnifiedSize && *magnifiedSize > iconSize) {
        // Bounds the grown depth, margin included, to 80 percent of the frame, or all of it in a
        // zone. With 500 across, icon 48, margin 4 and bar depth 62 the limit is 400 + 48 - 66 =
        // 382: icons grow by 334, and 334 + 66 is 400.
        const double depthLimit = across * (zone ? 1.0 : 0.8) + iconSize - clampedMargin - barDepth;
        // A stretched bar already fills its length, so tiles grow within it: `extraDepth` is set,
        // but no `growth`.
        if (stretches) {
            const double limited = std::floor(
                std::min({*magnifiedSize,
                          DockGeometry::flexibleMagnificationLimit(keptSlots, metrics, barLength),
                          depthLimit}));
            if (limited > iconSize) {
                placement.magnifiedSize = limited;
                placement.extraDepth = limited - iconSize;
            }
        } else if (const double spread = DockGeometry::magnificationSpread(keptSlots, metrics, 2);
                   spread > 0) {
            // `spread` is how far the bar lengthens per unit of icon growth. A bar of 400 in a
            // frame of 1000 with a spread of 2.5 and icon size 48 allows 595 / 2.5 + 48 = 286.
            double limited = std::floor(std::min(
                {*magnifiedSize, (along - barLength - magnificationClearance) / spread + iconSize,
                 depthLimit}));
            // A floating bar can lie anywhere, so its whole reach, tab strip included, has to fit
            // the frame's length. Sizes are tried until it does.
            if (floating && !zone) {
                const auto icons = static_cast<double>(
                    std::count(keptSlots.begin(), keptSlots.end(), TileSlot::icon));
                limited = DockGeometry::internal::steppedDown(limited, iconSize, [&](double size) {
                    DockPlacement trial = placement;
                    // The trial needs both growth values before its expanded frame is taken. Two
                    // icons count twice the icon growth, while three or more are held to the
                    // standard limit. `floatingFitSlack` keeps tiny rounding differences from
                    // rejecting a size that fits.
                    trial.growth =
                        icons == 0
                            ? 0
                            : std::ceil((size - iconSize) * std::min(standardSpreadLimit, icons)) +
                                  DockGeometry::magnificationReserve;
                    trial.extraDepth = size - iconSize;
                    const Rect reach = trial.expandedWindowFrame(edge).unionWith(trial.windowFrame);
                    return axis.along(reach) > along + floatingFitSlack;
                });
            }
            // If the limits leave no room above the resting size, the magnification fields stay as
            // they were and the bar does not grow.
            if (limited > iconSize) {
                placement.magnifiedSize = limited;
                placement.growth =
                    std::ceil((limited - iconSize) * spread) + DockGeometry::magnificationReserve;
                placement.extraDepth = limited - iconSize;
                // A docked bar grows at either end no further than the frame. A bar from 12 to 412
                // in 0 to 1000 with a growth of 130 gets 12 at the lower end and 130 at the upper.
                // Floating bars skip this, as their position is not final yet.
                if (!floats) {
                    placement.growthAtLowerEnd =
                        std::min(std::max(axis.minAlong(bar) - lo, 0.0), placement.growth);
                    placement.growthAtUpperEnd =
                        std::min(std::max(hi - axis.maxAlong(bar), 0.0), placement.growth);
                }
            }
        }
    }

    // Scaling comes first, because `floated` then needs the final size to keep the bar inside the
    // zone as drawn. The early return keeps the position from being applied a second time to the
    // enlarged frame.
    if (zoneFrame) {
        placement = fitted(placement, *zoneFrame, edge);
        if (floating) {
            placement = floated(placement, *floating, *zoneFrame, edge);
        }
        return placement;
    }
    if (floating) {
        return floated(placement, *floating, frame, edge);
    }
    return placement;
}

// Scales by the full reach, magnified window included, so a grown bar stays in the target too. It
// never enlarges: a reach of 400 by 100 in a target of 200 by 80 gives min(1, 0.5, 0.8) = 0.5.
// `tiny` prevents a division by zero for empty rectangles.
DockPlacement DockPlacement::fitted(const DockPlacement &placement, Rect target, DockEdge edge) {
    const Rect reach = placement.expandedWindowFrame(edge).unionWith(placement.windowFrame);
    constexpr double tiny = 1e-6;
    const double scale =
        std::min({1.0, std::max(target.width(), tiny) / std::max(reach.width(), tiny),
                  std::max(target.height(), tiny) / std::max(reach.height(), tiny)});
    const Point from{reach.midX(), reach.midY()};
    const Point to{target.midX(), target.midY()};

    DockPlacement result = placement;
    result.metrics.iconSize *= scale;
    // Must change together with the icon size. Icon 48 at scale 1 becomes 24 at 0.5, still 48
    // layout units, so a spacing of 5 becomes exactly 2.5 instead of being rounded anew.
    result.metrics.layoutScale *= scale;
    result.metrics.edgeMargin *= scale;
    if (result.magnifiedSize) {
        *result.magnifiedSize *= scale;
    }
    result.growth *= scale;
    result.extraDepth *= scale;
    if (result.growthAtLowerEnd) {
        *result.growthAtLowerEnd *= scale;
    }
    if (result.growthAtUpperEnd) {
        *result.growthAtUpperEnd *= scale;
    }
    result.barFrame = scaledAbout(placement.barFrame, from, to, scale);
    result.windowFrame = scaledAbout(placement.windowFrame, from, to, scale);
    if (placement.tabStripFrame) {
        result.tabStripFrame = scaledAbout(*placement.tabStripFrame, from, to, scale);
    }
    result.isFloating = true;
    return result;
}

// Puts the bar's middle at the stored fractions of the frame, then pushes it back until the
// magnified reach lies inside. Sizes and growth are left alone; only the frames move.
DockPlacement DockPlacement::floated(const DockPlacement &placement, const DockFloat &floating,
                                     Rect frame, DockEdge edge) {
    const Rect reach = placement.expandedWindowFrame(edge).unionWith(placement.windowFrame);
    auto shift = [](double reachMin, double reachMax, double frameMin, double frameMax,
                    double fraction, double barMiddle) {
        // A reach longer than the frame cannot satisfy both ends, so it is aligned with the lower
        // one. Past this point, the two corrections below cannot conflict.
        if (reachMax - reachMin > frameMax - frameMin) {
            return frameMin - reachMin;
        }
        // In a frame from 0 to 1000 with fraction 1, a bar with its middle at 300 and a reach of
        // 100 to 500 would move by 700. The reach would end at 1200, so the move is cut to 500.
        double delta = std::round(frameMin + fraction * (frameMax - frameMin) - barMiddle);
        if (reachMin + delta < frameMin) {
            delta = frameMin - reachMin;
        }
        if (reachMax + delta > frameMax) {
            delta = frameMax - reachMax;
        }
        return delta;
    };
    const double dx = shift(reach.minX(), reach.maxX(), frame.minX(), frame.maxX(), floating.x(),
                            placement.barFrame.midX());
    const double dy = shift(reach.minY(), reach.maxY(), frame.minY(), frame.maxY(), floating.y(),
                            placement.barFrame.midY());
    DockPlacement result = placement;
    result.barFrame = placement.barFrame.offsetBy(dx, dy);
    result.windowFrame = placement.windowFrame.offsetBy(dx, dy);
    if (placement.tabStripFrame) {
        result.tabStripFrame = placement.tabStripFrame->offsetBy(dx, dy);
    }
    result.isFloating = true;
    return result;
}

// Stores a drag by (dx, dy) in `config`; `barFrame` is the bar before the drag. With a zone, the
// work frame needs a width and height other than zero, since the distances are divided by them.
void DockPlacement::moveFloating(DockConfig &config, Rect barFrame, double dx, double dy,
                                 Rect workFrame) {
    Rect reference = workFrame;
    if (config.zone) {
        const Rect &current = config.zone->rect();
        // The zone is kept in fractions of the work frame and stops at its borders. With x 0.2,
        // width 0.5 and a frame 1000 wide, a drag of 400 would give 0.6 and is held at 0.5.
        const double x =
            std::min(1 - current.width(), std::max(0.0, current.minX() + dx / workFrame.width()));
        const double y =
            std::min(1 - current.height(), std::max(0.0, current.minY() + dy / workFrame.height()));
        config.zone = DockZone(Rect{{x, y}, {current.width(), current.height()}});
        // The zone moves first, and the bar's position is then expressed within the moved zone,
        // the same frame that `compute` hands to `floated`.
        reference = config.zone->frame(workFrame);
    }
    config.floating =
        DockFloat::position(Point{barFrame.midX() + dx, barFrame.midY() + dy}, reference);
}

} // namespace moorlane
