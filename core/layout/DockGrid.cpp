/*
 * Splits a bar's slots into rows and lays out, magnifies and hit-tests them. rowRanges is the
 * shared basis: layout, magnification and insertion all call it with the same metrics, so they
 * agree on which slots form a row, and rectangles stay in slot order whatever the depth of their
 * rows. Magnification first bends the depths of all rows around the pointer, then scales each row
 * along the axis by the thickness it gained. Pointer queries take laid-out rectangles, not the
 * metrics' resting positions.
 */
#include "core/layout/DockGrid.h"

#include "core/layout/DockGeometry.h"
#include "core/layout/Magnification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace moorlane::DockGrid {

namespace {

// The range must lie within the list, as those from rowRanges do for the count they were made
// from.
std::span<const TileSlot> slotsOf(std::span<const TileSlot> slots, IndexRange range) {
    return slots.subspan(static_cast<std::size_t>(range.lower),
                         static_cast<std::size_t>(range.size()));
}

std::span<const AxisRect> rectsOf(std::span<const AxisRect> rects, IndexRange range) {
    return rects.subspan(static_cast<std::size_t>(range.lower),
                         static_cast<std::size_t>(range.size()));
}

// Row i lies i row pitches from the screen edge, or counted from the far side of the bar when
// the first row lies inside.
double rowDepth(std::size_t index, const DockMetrics &metrics, double pitch, double padding) {
    const double i = static_cast<double>(index);
    // With three rows and the first inside, row 0 lies two pitches in and row 2 at the edge.
    const double fromEdge = metrics.firstRowInside ? (metrics.rows() - 1) - i : i;
    return fromEdge * pitch + padding;
}

// The lengths of grid tiles: icons are one icon size long whatever `iconLengthFactor` says.
double gridLength(TileSlot slot, const DockGeometry::internal::RowLengths &lengths) {
    return slot == TileSlot::icon ? lengths.iconSize : lengths.length(slot);
}

// The sine step of the rows' depth curve: -1 before, 1 after, a quarter wave in between.
double step(double u) {
    if (u <= -1) {
        return -1;
    }
    if (u > 1) {
        return 1;
    }
    return std::sin(u * std::numbers::pi / 2);
}

} // namespace

int clampedRows(std::int64_t rows) {
    // Clamped while still 64 bits wide, so that a huge value cannot wrap around in the conversion
    // to int.
    return static_cast<int>(std::clamp<std::int64_t>(rows, 1, maxRows));
}

int clampedColumns(std::int64_t columns) {
    return static_cast<int>(std::clamp<std::int64_t>(columns, 1, maxColumns));
}

std::vector<IndexRange> rowRanges(std::int64_t count, std::int64_t rows,
                                  std::optional<std::int64_t> columns) {
    if (count <= 0) {
        // One empty row rather than none: contentLength then yields the length of an empty bar,
        // and insertionIndex can take the front range.
        return {IndexRange{0, 0}};
    }
    const std::int64_t r = clampedRows(rows);
    // Rounds up without adding to the count first, which could overflow near the largest integer.
    const std::int64_t per = count / r + (count % r != 0 ? 1 : 0);
    // Columns can only lengthen rows, never add any: 10 slots in 3 rows give 4, 4 and 2, while 6
    // columns give 6 and 4. A column count below 2, or a single row, leaves the even split.
    const std::int64_t perRow = (r < 2 || !columns || *columns < 2)
                                    ? std::max<std::int64_t>(per, 1)
                                    : std::max<std::int64_t>(per, clampedColumns(*columns));
    std::vector<IndexRange> ranges;
    for (std::int64_t lower = 0; lower < count;) {
        // Compared as a remainder so that a count near the largest integer cannot overflow.
        const std::int64_t upper = perRow >= count - lower ? count : lower + perRow;
        ranges.push_back({lower, upper});
        lower = upper;
    }
    return ranges;
}

std::int64_t row(double depth, const DockMetrics &metrics, std::int64_t rowCount) {
    if (!std::isfinite(depth) || rowCount < 2) {
        return 0;
    }
    const double spacing = metrics.spacing();
    // Each row's band reaches half a space beyond its icons. With icons of 48, spacing 4 and
    // padding 7, depth 57 is the first of row 1: (57 - 7 + 2) / 52 = 1. Rows count from the screen
    // edge here, whatever firstRowInside says.
    const double found =
        std::floor((depth - metrics.padding() + spacing / 2) / (metrics.iconSize + spacing));
    if (!(found > 0)) {
        return 0;
    }
    // Compared as a double before the conversion, because a very large depth would not fit the
    // integer.
    if (found >= static_cast<double>(rowCount - 1)) {
        return rowCount - 1;
    }
    return static_cast<std::int64_t>(found);
}

double contentLength(std::span<const TileSlot> slots, const DockMetrics &metrics) {
    const DockGeometry::internal::RowLengths lengths(metrics);
    double longest = 0;
    for (const IndexRange range :
         rowRanges(static_cast<std::int64_t>(slots.size()), metrics.rows(), metrics.columns)) {
        longest = std::max(
            longest, DockGeometry::internal::rowContentLength(slotsOf(slots, range), lengths));
    }
    return longest;
}

std::vector<AxisRect> layout(std::span<const TileSlot> slots, const DockMetrics &metrics,
                             double offset) {
    const DockGeometry::internal::RowLengths lengths(metrics);
    const double pitch = metrics.rowPitch();
    const auto ranges =
        rowRanges(static_cast<std::int64_t>(slots.size()), metrics.rows(), metrics.columns);
    std::vector<AxisRect> rects;
    rects.reserve(slots.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const double depth = rowDepth(i, metrics, pitch, lengths.padding);
        // Every row starts afresh at the same position, so shorter rows are aligned at the start.
        double position = offset + lengths.padding;
        for (const TileSlot slot : slotsOf(slots, ranges[i])) {
            const double length = gridLength(slot, lengths);
            rects.push_back({position, length, depth, lengths.iconSize});
            position += length + lengths.spacing;
        }
    }
    return rects;
}

DockArrangement arrangement(std::span<const TileSlot> slots, const DockMetrics &metrics,
                            std::optional<double> cursor, std::optional<double> cursorDepth,
                            double magnifiedSize, double progress, double origin,
                            double effectWidthFactor) {
    const double iconSize = metrics.iconSize;
    const double padding = metrics.padding();
    const double content = contentLength(slots, metrics);
    // Without a pointer depth the middle of the row nearest the edge stands in.
    const double pointerDepth = cursorDepth.value_or(iconSize * 0.5 + padding);
    if (!cursor || !std::isfinite(*cursor) || magnifiedSize <= iconSize || progress <= 0 ||
        iconSize <= 0 || slots.empty() || !std::isfinite(pointerDepth)) {
        return {layout(slots, metrics, origin), origin, content};
    }
    const double depth = std::max(pointerDepth, 0.0);
    const double half = iconSize * 0.5;
    // Half the growth, because the sine step runs from -1 to 1: an icon centred on the focus has
    // its near side moved by -1 swing and its far side by +1.
    const double swing = (magnifiedSize - iconSize) * 0.5;
    const double p = std::min(progress, 1.0);

    // The focus depth: the unmagnified depth that the depth curve moves under the pointer. The
    // curve uses full magnification here; progress scales only the displacement below.
    double lo = 0;
    // The bracket holds the answer: the curve gives 0 at depth 0 and at least the pointer's depth
    // at hi, and it rises in between. Forty halvings shrink it far below a point.
    double hi = std::max(metrics.thickness(), depth);
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (depth > mid - swing * step(-mid / half)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const double focus = (lo + hi) / 2;
    // Subtracting the step at depth 0 pins the screen edge: moved(0) is 0 for any focus and
    // progress.
    const double atEdge = step(-focus / half);
    auto moved = [&](double d) { return d + swing * p * (step((d - focus) / half) - atEdge); };

    // A copy for the lengths of single rows; ranges, depths and pitch still need the row count in
    // `metrics`.
    DockMetrics oneRow = metrics;
    oneRow.setRows(1);
    oneRow.keepsGrid = false;
    const DockGeometry::internal::RowLengths lengths(oneRow);
    const double pitch = metrics.rowPitch();

    std::vector<AxisRect> rects(slots.size());
    double barStart = origin;
    double barEnd = origin + content;
    std::vector<AxisRect> base;
    std::vector<AxisRect> scaled;
    std::vector<double> factors;
    const auto ranges =
        rowRanges(static_cast<std::int64_t>(slots.size()), metrics.rows(), metrics.columns);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::span<const TileSlot> row = slotsOf(slots, ranges[i]);
        const double near = rowDepth(i, metrics, pitch, padding);
        const double nearMoved = moved(near);
        // The thickness is the distance between the row's two moved sides. With icons of 48, a
        // magnified size of 96 and full progress, a row centred on the focus gets 48 + 24 × 2 =
        // 96; one wholly beyond the wave has both sides moved alike and keeps 48.
        const double size = moved(near + iconSize) - nearMoved;

        // Laid out at offset 0 and compared there with the cursor, which therefore counts from the
        // start of the resting bar; origin is added only when the row is placed.
        DockGeometry::internal::layoutRow(row, lengths, {}, 0, std::nullopt, base);
        double start = origin;
        double length = DockGeometry::internal::rowContentLength(row, lengths);
        const std::vector<AxisRect> *laid = &base;
        if (size > iconSize && !row.empty()) {
            DockGeometry::internal::curveScales(
                row, base, DockGeometry::internal::amplitude(size - iconSize, effectWidthFactor),
                effectWidthFactor * iconSize, *cursor, factors);
            DockGeometry::internal::layoutRow(row, lengths, factors, 0, std::nullopt, scaled);
            const double anchor = std::min(std::max(*cursor, 0.0), length);
            // Shifts the row so that the scaled position of the anchor lands where the anchor
            // rested: with origin 20, anchor 100 and a mapped position of 130, the row starts at
            // -10 and 130 falls on 120. A cursor beyond the row holds the nearer end.
            start = origin + anchor - DockGeometry::mapped(anchor, base, scaled);
            length = DockGeometry::length(scaled, oneRow);
            laid = &scaled;
        }
        for (std::size_t j = 0; j < row.size(); ++j) {
            const AxisRect &rect = (*laid)[j];
            // Replaces the depth from layoutRow, which knows only the first row's, by the row's
            // moved near side; icons of different thickness thus share one line.
            rects[static_cast<std::size_t>(ranges[i].lower) + j] = {rect.start + start, rect.length,
                                                                    nearMoved, rect.thickness};
        }
        // The background spans the widest reach of all rows and never shrinks below the resting
        // bar.
        barStart = std::min(barStart, start);
        barEnd = std::max(barEnd, start + length);
    }
    return {std::move(rects), barStart, barEnd - barStart};
}

std::optional<std::int64_t> hitIndex(double axis, double depth, std::span<const AxisRect> rects,
                                     double spacing) {
    const double half = spacing / 2;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const AxisRect &rect = rects[i];
        // Boxes grow by half a space and exclude their upper limit, so neighbours meet without
        // overlapping: with spacing 4, a tile ending at 55 and the next starting at 59, axis 57
        // hits the second.
        if (rect.start - half <= axis && axis < rect.end() + half && rect.depth - half <= depth &&
            depth < rect.depth + rect.thickness + half) {
            return static_cast<std::int64_t>(i);
        }
    }
    return std::nullopt;
}

std::int64_t insertionIndex(double axis, double depth, std::span<const AxisRect> rects,
                            const DockMetrics &metrics) {
    auto ranges =
        rowRanges(static_cast<std::int64_t>(rects.size()), metrics.rows(), metrics.columns);
    auto firstDepth = [&](IndexRange range) {
        return range.empty() ? 0.0 : rects[static_cast<std::size_t>(range.lower)].depth;
    };
    // Walking outward needs the rows by depth, and with the first row inside they come deepest
    // first. The ranges keep their slot indices through the sort.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [&](IndexRange a, IndexRange b) { return firstDepth(a) < firstDepth(b); });

    // A point between two rows belongs to the nearer one, split at the middle of the space
    // between them; a point beyond the last row belongs to the last row.
    IndexRange current = ranges.front();
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        double far = metrics.padding();
        if (!current.empty()) {
            // The farthest side of the row, not that of its first tile, because magnified icons
            // differ in thickness.
            far = -std::numeric_limits<double>::infinity();
            for (const AxisRect &rect : rectsOf(rects, current)) {
                far = std::max(far, rect.depth + rect.thickness);
            }
        }
        const double near = ranges[i].empty() ? far : firstDepth(ranges[i]);
        if ((far + near) / 2 > depth) {
            break;
        }
        current = ranges[i];
    }
    // The index found within the row becomes one in the whole list.
    return current.lower + DockGeometry::insertionIndex(axis, rectsOf(rects, current));
}

DropTarget dropTarget(double axis, double depth, std::span<const AxisRect> rects,
                      std::span<const TileSlot> slots, const DockMetrics &metrics) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const AxisRect &rect = rects[i];
        // Uses the bare rectangle, unlike hitIndex, so a point in the space between tiles goes
        // straight to a gap.
        if (rect.start <= axis && axis < rect.end() && rect.depth <= depth &&
            depth < rect.depth + rect.thickness) {
            // A rectangle without a slot (the lists came from different slot lists) is never
            // a tile to drop onto.
            if (i < slots.size() && slots[i] == TileSlot::icon &&
                std::abs(axis - rect.center()) <= rect.length * 0.25) {
                return DropTarget::tile(static_cast<std::int64_t>(i));
            }
            // The point lies in this tile but cannot drop onto it: it is a spacer or separator, or
            // the axis is outside the middle half. An icon from 100 to 148 accepts 112 to 136.
            break;
        }
    }
    // Limited to the slot count, which the index could exceed when there are more rectangles than
    // slots.
    return DropTarget::gap(std::min(insertionIndex(axis, depth, rects, metrics),
                                    static_cast<std::int64_t>(slots.size())));
}

} // namespace moorlane::DockGrid
