/*
 * Computes where a bar's tiles lie along its axis, how long the bar is and where it sits on
 * screen. Lengths flow one way: the metrics are condensed into RowLengths, from which both the
 * content length and the rectangles of a row are summed, and the fitting of the icon size repeats
 * that sum for one candidate after another. The entry points that take slots branch to DockGrid
 * for bars of several rows. The remaining functions work on screen frames, with y up, and hold no
 * state.
 */
#include "core/layout/DockGeometry.h"

#include "core/layout/DockGrid.h"

#include <algorithm>
#include <cmath>

namespace moorlane::DockGeometry {

namespace internal {

double steppedDown(double start, double floor, const std::function<bool(double)> &tooLarge) {
    double value = start;
    // Written as a negation so that a NaN start is returned at once instead of entering the
    // search.
    if (!(value > floor) || !tooLarge(value)) {
        return value;
    }
    constexpr double wholeStepsExact = 4503599627370496.0; // 2^52
    // Also turns an infinite start into a finite one. The tests are repeated because the lowered
    // value may already be acceptable.
    if (value > wholeStepsExact) {
        value = wholeStepsExact;
        if (!(value > floor) || !tooLarge(value)) {
            return value;
        }
    }
    // The loop stops after the first step k at which the value is no longer above the floor or
    // no longer too large; that holds for every later step too, so widen the steps until it
    // holds, then halve between the last step at which it did not and the first at which it did.
    auto stops = [&](double steps) {
        // The floor is compared first, so tooLarge is never asked about a candidate at or below
        // it, and a finite floor ends the doubling.
        const double candidate = value - steps;
        return !(candidate > floor) || !tooLarge(candidate);
    };
    // Invariant: the search goes on at `running` and ends at `stopping`. From 50 with a floor of
    // 16 and everything above 40 too large, doubling reaches 16 steps (34), then halving tries 12
    // (38), 10 (40) and 9 (41), which leaves 10 steps and the result 40.
    double running = 0;
    double stopping = 1;
    while (!stops(stopping)) {
        running = stopping;
        stopping *= 2;
    }
    while (stopping - running > 1) {
        const double middle = std::floor((running + stopping) / 2);
        if (stops(middle)) {
            stopping = middle;
        } else {
            running = middle;
        }
    }
    // A start that is not a whole number of steps above the floor can end less than one step below
    // it, just as the plain loop would.
    return value - stopping;
}

// A snapshot: later changes to the metrics do not reach it, so a new icon size needs a new
// RowLengths.
RowLengths::RowLengths(const DockMetrics &metrics)
    : iconSize(metrics.iconSize), iconLengthFactor(metrics.iconLengthFactor),
      spacing(metrics.spacing()), padding(metrics.padding()), separator(metrics.separatorLength()),
      smallSpacer(metrics.smallSpacerLength()) {}

double RowLengths::length(TileSlot slot) const {
    switch (slot) {
    case TileSlot::icon:
        return iconSize * iconLengthFactor;
    case TileSlot::separator:
        return separator;
    case TileSlot::largeSpacer:
        return iconSize;
    case TileSlot::smallSpacer:
    case TileSlot::flexibleSpacer:
        return smallSpacer;
    }
    return iconSize;
}

double rowContentLength(std::span<const TileSlot> slots, const RowLengths &lengths) {
    // Must come before the sum below, where size() - 1 would wrap around to a huge unsigned number
    // for an empty list.
    if (slots.empty()) {
        return lengths.iconSize + 2 * lengths.padding;
    }
    double sum = 0;
    for (const TileSlot slot : slots) {
        sum += lengths.length(slot);
    }
    // One space fewer than there are slots: three icons 48 long with spacing 4 and padding 7 give
    // 144 + 8 + 14 = 166.
    return sum + static_cast<double>(slots.size() - 1) * lengths.spacing + 2 * lengths.padding;
}

void layoutRow(std::span<const TileSlot> slots, const RowLengths &lengths,
               std::span<const double> scales, double offset, std::optional<double> flexible,
               std::vector<AxisRect> &out) {
    out.clear();
    out.reserve(slots.size());
    const double flexibleLength = flexible.value_or(lengths.smallSpacer);
    // Starts on the same padding that rowContentLength counts at each end.
    double position = offset + lengths.padding;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        AxisRect rect{.start = position,
                      .length = 0,
                      .depth = lengths.padding,
                      .thickness = lengths.iconSize};
        switch (slots[i]) {
        case TileSlot::icon: {
            // A scales list made for an older slot list may be short; the rest stay unscaled.
            const double scale = i < scales.size() ? scales[i] : 1.0;
            // The depth stays at the padding, so a scaled icon grows away from the screen edge;
            // its length follows its thickness.
            rect.thickness = scale * lengths.iconSize;
            rect.length = lengths.iconLengthFactor * rect.thickness;
            break;
        }
        case TileSlot::separator:
            rect.length = lengths.separator;
            break;
        case TileSlot::smallSpacer:
            rect.length = lengths.smallSpacer;
            break;
        case TileSlot::largeSpacer:
            rect.length = lengths.iconSize;
            break;
        case TileSlot::flexibleSpacer:
            rect.length = flexibleLength;
            break;
        }
        out.push_back(rect);
        // Advances by the length actually given, so a scaled icon or a stretched spacer pushes the
        // slots after it along instead of overlapping them.
        position += rect.length + lengths.spacing;
    }
}

} // namespace internal

double contentLength(std::span<const TileSlot> slots, const DockMetrics &metrics) {
    if (metrics.isGrid()) {
        return DockGrid::contentLength(slots, metrics);
    }
    return internal::rowContentLength(slots, internal::RowLengths(metrics));
}

std::optional<double> flexibleLength(std::span<const TileSlot> slots, const DockMetrics &metrics,
                                     double barLength) {
    const auto flexible = std::count(slots.begin(), slots.end(), TileSlot::flexibleSpacer);
    if (flexible == 0 || metrics.isGrid()) {
        return std::nullopt;
    }
    // The content length already counts each flexible spacer as a small one, so only the excess is
    // shared out. With content 300, a bar of 360, two flexible spacers and small spacers of 12,
    // each gets 12 + 60 / 2 = 42, which fills the bar exactly.
    const double spare = std::max(barLength - contentLength(slots, metrics), 0.0);
    return metrics.smallSpacerLength() + spare / static_cast<double>(flexible);
}

std::vector<AxisRect> layout(std::span<const TileSlot> slots, const DockMetrics &metrics,
                             std::span<const double> scales, double offset,
                             std::optional<double> flexibleLength) {
    if (metrics.isGrid()) {
        return DockGrid::layout(slots, metrics, offset);
    }
    std::vector<AxisRect> rects;
    internal::layoutRow(slots, internal::RowLengths(metrics), scales, offset, flexibleLength,
                        rects);
    return rects;
}

double length(std::span<const AxisRect> rects, const DockMetrics &metrics) {
    if (rects.empty()) {
        return metrics.iconSize + 2 * metrics.padding();
    }
    // Measures from the first rectangle to the last, so the rectangles must be those of one row in
    // slot order, scaled or not; DockGrid calls it row by row.
    return (rects.back().end() - rects.front().start) + 2 * metrics.padding();
}

double fittedIconSize(double desired, std::span<const TileSlot> slots, double available,
                      const DockMetrics &templateMetrics) {
    double size = std::floor(desired);
    // A NaN size fails this comparison as well and takes the minimum.
    if (!(size > minimumIconSize)) {
        return minimumIconSize;
    }
    // Whole-point steps stop being exact beyond 2^52; no display comes anywhere near this.
    size = std::min(size, 4503599627370496.0);
    // A copy that the search alters, so the caller's template keeps its own icon size.
    DockMetrics metrics = templateMetrics;
    // The content grows with the icon size; 16 is the answer whether or not it fits.
    return internal::steppedDown(size, minimumIconSize, [&](double candidate) {
        // Set before the length is taken, since contentLength reads the size from these metrics.
        // The negated comparison counts a NaN length as too large, which sends the search down to
        // the minimum.
        metrics.iconSize = candidate;
        return !(contentLength(slots, metrics) <= available);
    });
}

Rect barFrame(Rect visibleFrame, DockEdge edge, DockAlignment alignment, double length,
              const DockMetrics &metrics, double inset) {
    const double thickness = metrics.thickness();
    const bool horizontal = isHorizontal(edge);
    // From here on one axis is handled for all edges: x on the bottom and top, y on the sides,
    // where hi is the upper end.
    const double lo = horizontal ? visibleFrame.minX() : visibleFrame.minY();
    const double hi = horizontal ? visibleFrame.maxX() : visibleFrame.maxY();

    double position = lo;
    switch (alignment) {
    case DockAlignment::start:
        // The start of a side edge is its top.
        position = horizontal ? lo + inset : hi - inset - length;
        break;
    case DockAlignment::end:
        position = horizontal ? hi - inset - length : lo + inset;
        break;
    case DockAlignment::center:
        position = lo + ((hi - lo) - length) * 0.5;
        break;
    }
    // The inner maximum settles bars longer than the frame: a length of 1200 between 0 and 1000
    // starts at 0 and runs over the far end. Rounding comes last, so a centred bar of 301 in the
    // same frame starts at 350, not 349.5.
    position = std::round(std::min(std::max(position, lo), std::max(lo, hi - length)));

    switch (edge) {
    case DockEdge::bottom:
        return {{position, visibleFrame.minY() + metrics.edgeMargin}, {length, thickness}};
    case DockEdge::top:
        return {{position, visibleFrame.maxY() - metrics.edgeMargin - thickness},
                {length, thickness}};
    case DockEdge::left:
        return {{visibleFrame.minX() + metrics.edgeMargin, position}, {thickness, length}};
    case DockEdge::right:
        return {{visibleFrame.maxX() - metrics.edgeMargin - thickness, position},
                {thickness, length}};
    }
    return {{position, visibleFrame.minY() + metrics.edgeMargin}, {length, thickness}};
}

double availableLength(Rect visibleFrame, DockEdge edge, double inset) {
    const double extent = isHorizontal(edge) ? visibleFrame.width() : visibleFrame.height();
    return extent - 2 * inset;
}

Rect barArea(Rect frame, Rect visibleFrame) {
    // The visible frame may stick out by up to a point on each side, which lets small rounding
    // differences through.
    const bool usable = std::isfinite(visibleFrame.minX()) && std::isfinite(visibleFrame.maxX()) &&
                        std::isfinite(visibleFrame.minY()) && std::isfinite(visibleFrame.maxY()) &&
                        visibleFrame.width() > 0 && visibleFrame.height() > 0 &&
                        frame.insetBy(-1, -1).contains(visibleFrame);
    if (!usable) {
        return frame;
    }
    const Rect standard = frame.standardized();
    // Only the top comes from the visible frame; space reserved at the bottom or sides stays in
    // the area. A frame 900 high whose visible part runs from 70 to 875 gives 0 to 875. The
    // minimum keeps a visible frame that sticks out from raising the top.
    return {
        standard.origin,
        {standard.size.width, std::min(visibleFrame.maxY(), standard.maxY()) - standard.minY()}};
}

Rect clearArea(Rect visibleFrame, std::span<const Footprint> footprints) {
    double covered[4] = {0, 0, 0, 0};
    for (const Footprint &footprint : footprints) {
        if (!std::isfinite(footprint.depth)) {
            continue;
        }
        // Footprints on one edge overlap rather than add up, so the deepest counts. The index
        // relies on DockEdge's values lying between 0 and 3.
        double &depth = covered[static_cast<int>(footprint.edge)];
        depth = std::max(depth, std::max(footprint.depth, 0.0));
    }
    const double bottom = covered[static_cast<int>(DockEdge::bottom)];
    const double top = covered[static_cast<int>(DockEdge::top)];
    const double left = covered[static_cast<int>(DockEdge::left)];
    const double right = covered[static_cast<int>(DockEdge::right)];
    const double width = visibleFrame.width();
    const double height = visibleFrame.height();
    // Coverage wider than the frame gives an empty size, with the origin held at the far side
    // rather than beyond it.
    return {{visibleFrame.minX() + std::min(width, left),
             visibleFrame.minY() + std::min(height, bottom)},
            {std::max(width - left - right, 0.0), std::max(height - bottom - top, 0.0)}};
}

std::optional<DockEdge> systemDockEdge(Rect frame, Rect visibleFrame) {
    // Differences up to a point are ignored. The order decides when several sides fall short:
    // bottom, then left, then right.
    if (visibleFrame.minY() - frame.minY() > 1) {
        return DockEdge::bottom;
    }
    if (visibleFrame.minX() - frame.minX() > 1) {
        return DockEdge::left;
    }
    if (frame.maxX() - visibleFrame.maxX() > 1) {
        return DockEdge::right;
    }
    return std::nullopt;
}

// On a left edge in a view 400 high, y 393 gives axis 7, the start that viewRect turns into the
// top of a tile at y 393.
AxisPoint axisPoint(Point point, DockEdge edge, Size viewSize) {
    switch (edge) {
    case DockEdge::bottom:
        return {point.x, point.y};
    case DockEdge::top:
        return {point.x, viewSize.height - point.y};
    case DockEdge::left:
        return {viewSize.height - point.y, point.x};
    case DockEdge::right:
        return {viewSize.height - point.y, viewSize.width - point.x};
    }
    return {point.x, point.y};
}

} // namespace moorlane::DockGeometry
