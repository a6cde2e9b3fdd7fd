/*
 * Works out where a bar's tiles lie while it is magnified around the pointer, and how much room
 * that growth can need. A sine curve turns each icon's distance from the pointer into a scale
 * factor, and the row is laid out again with those factors. A bar without flexible spacers then
 * grows around the pointer; one with them keeps its length while the spacers shrink, which takes a
 * search for the point to magnify around. Growth limits come from the same curve, so a change to
 * its shape must be carried into them.
 */
#include "core/layout/Magnification.h"

#include "core/layout/DockGeometry.h"
#include "core/layout/DockGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace moorlane::DockGeometry {

namespace internal {

// An icon of size s centred on the cursor has its ends at s/2 either way, which the curve moves by
// amplitude * sin(pi / (4 * factor)) in opposite directions; dividing the growth by twice that
// sine inverts this. With factor 1 and growth 32 the amplitude is about 22.6.
double amplitude(double growth, double effectWidthFactor) {
    // Makes an icon of one icon size centred under the cursor grow by exactly `growth`.
    return growth / (2 * std::sin(std::numbers::pi / (4 * effectWidthFactor)));
}

// Treats magnification as a displacement of points along the bar: an icon's factor is how much
// further its end moves than its start, relative to its length. The result is as long as the
// shorter input list, and `base` must be in the cursor's coordinates.
void curveScales(std::span<const TileSlot> slots, std::span<const AxisRect> base, double amplitude,
                 double effectWidth, double cursor, std::vector<double> &out) {
    const std::size_t count = std::min(slots.size(), base.size());
    out.assign(count, 1.0);
    // The comparisons are negated so that NaN also ends here, leaving all factors at 1.
    if (!(effectWidth > 0) || !(amplitude > 0) || !std::isfinite(amplitude) ||
        !std::isfinite(cursor)) {
        return;
    }
    auto displacement = [&](double distance) {
        // Clamping holds the displacement at plus or minus the amplitude beyond the effect width,
        // so icons can gain at most twice the amplitude in total.
        const double clamped = std::clamp(distance, -effectWidth, effectWidth);
        return amplitude * std::sin(std::numbers::pi / 2 * clamped / effectWidth);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const AxisRect &rect = base[i];
        // Spacers keep factor 1, and an empty rectangle is left out because its length is the
        // divisor below.
        if (slots[i] != TileSlot::icon || !(rect.length > 0)) {
            continue;
        }
        const double fromStart = rect.start - cursor;
        const double fromEnd = rect.end() - cursor;
        // Beyond the effect width both ends are displaced alike and the factor is exactly 1;
        // skipping them keeps a long bar's frame cost to the tiles near the pointer.
        if (fromStart >= effectWidth || fromEnd <= -effectWidth) {
            continue;
        }
        // With icon size and effect width 64 and amplitude 22.6, a centred icon has its ends moved
        // by -16 and 16, so its factor is 1 + 32 / 64 = 1.5.
        out[i] = 1 + (displacement(fromEnd) - displacement(fromStart)) / rect.length;
    }
}

} // namespace internal

namespace {

bool hasFlexibleSpacer(std::span<const TileSlot> slots) {
    return std::find(slots.begin(), slots.end(), TileSlot::flexibleSpacer) != slots.end();
}

void shift(std::vector<AxisRect> &rects, double by) {
    for (AxisRect &rect : rects) {
        rect.start += by;
    }
}

// A magnified bar that runs past the view's end is pushed back, never so far that it starts
// before 0; one that starts before 0 is moved to 0.
void keepInView(DockArrangement &bar, std::optional<double> availableLength) {
    if (!availableLength || !std::isfinite(*availableLength) || !(*availableLength > 0)) {
        return;
    }
    // Negative when the bar's end passes the view's end. In a view of 500, a bar of 490 starting
    // at 20 gives -10 and moves to 10; a bar of 520 starting at 5 moves back only to 0 and still
    // runs over.
    const double over = *availableLength - bar.barStart - bar.barLength;
    double by = 0;
    if (over < 0) {
        by = std::max(over, -bar.barStart);
    } else if (bar.barStart < 0) {
        by = -bar.barStart;
    }
    if (by != 0) {
        // The rectangles already include the bar's start, so both have to move by the same amount.
        bar.barStart += by;
        shift(bar.rects, by);
    }
}

// The layout of `DockGeometry::layout` into a buffer that keeps its capacity between calls.
void layoutInto(std::span<const TileSlot> slots, const DockMetrics &metrics,
                const internal::RowLengths &lengths, std::span<const double> scales,
                std::optional<double> flexible, std::vector<AxisRect> &out) {
    if (metrics.isGrid()) {
        out = DockGrid::layout(slots, metrics, 0);
    } else {
        internal::layoutRow(slots, lengths, scales, 0, flexible, out);
    }
}

// Where position x of the bar lands when the bar is magnified around x and its flexible spacers
// give up the icons' growth. Keeps its buffers, so the focus search allocates once.
class FlexibleImage {
  public:
    // Slots, metrics and base rectangles are borrowed, so they must outlive this object. `count`
    // is a divisor in each call and must not be 0.
    FlexibleImage(std::span<const TileSlot> slots, const DockMetrics &metrics,
                  std::span<const AxisRect> base, double flex, double count, double magnifiedSize,
                  double progress, double effectWidthFactor)
        : slots_(slots), metrics_(metrics), lengths_(metrics), base_(base), flex_(flex),
          count_(count), amplitude_(internal::amplitude(
                             (magnifiedSize - metrics.iconSize) * progress, effectWidthFactor)),
          effectWidth_(effectWidthFactor * metrics.iconSize) {}

    // Each call overwrites the shared buffers, so one object must not be used from two threads at
    // once.
    double operator()(double x) {
        internal::curveScales(slots_, base_, amplitude_, effectWidth_, x, scales_);
        double growth = 0;
        for (std::size_t i = 0; i < scales_.size(); ++i) {
            if (slots_[i] == TileSlot::icon) {
                growth += (scales_[i] - 1) * lengths_.iconSize;
            }
        }
        // The spacers share the icons' growth equally: at 100 each, two spacers and a growth of 60
        // leave 70. They stop at the small spacer's length, and growth beyond that makes the row
        // longer.
        const double flexible = std::max(lengths_.smallSpacer, flex_ - growth / count_);
        layoutInto(slots_, metrics_, lengths_, scales_, flexible, scaled_);
        return mapped(x, base_, scaled_);
    }

    // The rectangles of the last call.
    const std::vector<AxisRect> &scaled() const { return scaled_; }

  private:
    std::span<const TileSlot> slots_;
    const DockMetrics &metrics_;
    internal::RowLengths lengths_;
    std::span<const AxisRect> base_;
    double flex_;
    double count_;
    double amplitude_;
    double effectWidth_;
    std::vector<double> scales_;
    std::vector<AxisRect> scaled_;
};

// Finds the x in 0 to barLength whose image is `target`, relying on the image not falling as x
// rises. A target outside the reachable range converges on the nearer end. Forty halvings narrow a
// bar of 2000 to about 2e-9. The image is not evaluated at the returned value, so its buffers
// belong to the last midpoint tried.
double bisectFocus(FlexibleImage &image, double target, double barLength) {
    double lo = 0;
    double hi = barLength;
    for (int step = 0; step < 40; ++step) {
        const double mid = (lo + hi) / 2;
        if (image(mid) < target) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) / 2;
}

std::int64_t countOf(std::span<const TileSlot> slots, TileSlot kind) {
    return std::count(slots.begin(), slots.end(), kind);
}

} // namespace

// Picks one of three paths: a grid, a row with flexible spacers and a given length, or a plain
// row. The cursor is measured from the start of the resting bar, while the returned rectangles
// include the origin.
DockArrangement arrangement(std::span<const TileSlot> slots, const DockMetrics &metrics,
                            const ArrangementRequest &request) {
    std::optional<double> cursor = request.cursor;
    // A cursor that is not finite counts as no pointer, which yields the bar at rest.
    if (cursor && !std::isfinite(*cursor)) {
        cursor.reset();
    }
    const double iconSize = metrics.iconSize;
    const double magnifiedSize = request.magnifiedSize;
    const double progress = request.progress;

    if (metrics.isGrid()) {
        DockArrangement bar =
            DockGrid::arrangement(slots, metrics, cursor, request.cursorDepth, magnifiedSize,
                                  progress, request.origin, request.effectWidthFactor);
        // Only a magnified bar is pushed into view; at rest it stays where the origin puts it.
        if (cursor && progress > 0 && magnifiedSize > iconSize) {
            keepInView(bar, request.availableLength);
        }
        return bar;
    }
    if (request.barLength && hasFlexibleSpacer(slots)) {
        return flexibleArrangement(slots, metrics, *request.barLength, cursor, magnifiedSize,
                                   progress, request.origin, request.effectWidthFactor);
    }

    const internal::RowLengths lengths(metrics);
    std::vector<AxisRect> base;
    // Laid out from 0 so that it shares the cursor's coordinates; the origin is added at the end.
    internal::layoutRow(slots, lengths, {}, 0, std::nullopt, base);
    const double content = internal::rowContentLength(slots, lengths);

    if (!cursor || magnifiedSize <= iconSize || progress <= 0 || slots.empty()) {
        shift(base, request.origin);
        return {std::move(base), request.origin, content};
    }

    std::vector<double> factors;
    internal::curveScales(slots, base,
                          internal::amplitude((magnifiedSize - iconSize) * std::min(progress, 1.0),
                                              request.effectWidthFactor),
                          request.effectWidthFactor * iconSize, *cursor, factors);
    DockArrangement bar;
    internal::layoutRow(slots, lengths, factors, 0, std::nullopt, bar.rects);
    bar.barLength = length(bar.rects, metrics);

    // The content point under the pointer stays put and the bar grows on both sides of it;
    // with the pointer beyond an end, that end stays put.
    const double anchor = std::min(std::max(*cursor, 0.0), content);
    // With origin 100 and an anchor of 200 that maps to 230, the bar starts at 70, and the anchor
    // lands on 70 + 230 = 300, the same place as at rest.
    bar.barStart = request.origin + anchor - mapped(anchor, base, bar.rects);
    shift(bar.rects, bar.barStart);

    // Has to come last: it may give up the fixed anchor to keep the bar visible.
    keepInView(bar, request.availableLength);
    return bar;
}

std::vector<double> scales(std::span<const TileSlot> slots, const DockMetrics &metrics,
                           std::optional<double> cursor, double magnifiedSize, double progress,
                           double effectWidthFactor) {
    if (!cursor || magnifiedSize <= metrics.iconSize || progress <= 0) {
        return std::vector<double>(slots.size(), 1.0);
    }
    const std::vector<AxisRect> base = layout(slots, metrics);
    std::vector<double> factors;
    internal::curveScales(
        slots, base,
        internal::amplitude((magnifiedSize - metrics.iconSize) * std::min(progress, 1.0),
                            effectWidthFactor),
        effectWidthFactor * metrics.iconSize, *cursor, factors);
    return factors;
}

std::vector<double> scales(std::span<const TileSlot> slots, std::span<const AxisRect> base,
                           const DockMetrics &metrics, double cursor, double magnifiedSize,
                           double progress, double effectWidthFactor) {
    // No early return is needed here: progress clamped to 0 gives no usable amplitude, and the
    // curve then leaves the factors at 1.
    std::vector<double> factors;
    internal::curveScales(
        slots, base,
        internal::amplitude((magnifiedSize - metrics.iconSize) * std::clamp(progress, 0.0, 1.0),
                            effectWidthFactor),
        effectWidthFactor * metrics.iconSize, cursor, factors);
    return factors;
}

// Carries a point from one layout to the other piece by piece: inside a tile it keeps its relative
// position, in a gap its distance to the next tile's start, and beyond either end its distance to
// that end. A tile from 100 to 164 that becomes 110 to 206 takes 132 to 158.
double mapped(double x, std::span<const AxisRect> base, std::span<const AxisRect> scaled) {
    // Layouts of different slot lists are compared only as far as both go.
    const std::size_t count = std::min(base.size(), scaled.size());
    if (count == 0) {
        return x;
    }
    if (x <= base[0].start) {
        return scaled[0].start - (base[0].start - x);
    }
    if (x >= base[count - 1].end()) {
        return x - base[count - 1].end() + scaled[count - 1].end();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const AxisRect &from = base[i];
        if (x <= from.end()) {
            const AxisRect &to = scaled[i];
            if (x < from.start) {
                return to.start - (from.start - x);
            }
            // A tile without length maps to its new start, avoiding 0 / 0.
            const double t = from.length == 0 ? 0 : (x - from.start) / from.length;
            return to.start + t * to.length;
        }
    }
    // Reached when x is NaN, for which the comparisons above are all false.
    return x;
}

// The total growth of all icons as a multiple of one icon's growth. It is twice the amplitude
// divided by that growth, and no more than the number of icons, since none grows by more than the
// full amount. Factor 2 gives about 2.61, but 2 for a bar with two icons. At factors up to 0.5 the
// result is 0, which callers read as no magnification.
double magnificationSpread(std::span<const TileSlot> slots, const DockMetrics &,
                           double effectWidthFactor) {
    const std::int64_t icons = countOf(slots, TileSlot::icon);
    if (icons == 0 || effectWidthFactor <= 0.5) {
        return 0;
    }
    return std::min(1 / std::sin(std::numbers::pi / (4 * effectWidthFactor)),
                    static_cast<double>(icons));
}

double magnificationSpread(std::span<const TileSlot> slots, std::span<const AxisRect>,
                           const DockMetrics &metrics, double effectWidthFactor) {
    return magnificationSpread(slots, metrics, effectWidthFactor);
}

double maxMagnificationGrowth(std::span<const TileSlot> slots, const DockMetrics &metrics,
                              double magnifiedSize, double effectWidthFactor) {
    const double spread = magnificationSpread(slots, metrics, effectWidthFactor);
    if (magnifiedSize > metrics.iconSize && spread > 0) {
        // Rounded up before the reserve is added, so the room is never less than the computed
        // growth: 32 points at a spread of 2.61 need 84 plus the reserve.
        return std::ceil((magnifiedSize - metrics.iconSize) * spread) + magnificationReserve;
    }
    return 0;
}

// The reverse of the growth calculation: the largest icon size whose growth the flexible spacers
// can absorb. The plain icon size as a result means there is no room to magnify.
double flexibleMagnificationLimit(std::span<const TileSlot> slots, const DockMetrics &metrics,
                                  double barLength) {
    const std::optional<double> flexible = flexibleLength(slots, metrics, barLength);
    if (!flexible) {
        return metrics.iconSize;
    }
    const double spread = magnificationSpread(slots, metrics, effectWidthFactor);
    if (!(spread > 0)) {
        return metrics.iconSize;
    }
    const double count = static_cast<double>(countOf(slots, TileSlot::flexibleSpacer));
    // What the spacers can give up before reaching the small spacer's length; two of 120 with a
    // small length of 20 yield 200, less the reserve.
    const double room = (*flexible - metrics.smallSpacerLength()) * count - magnificationReserve;
    return metrics.iconSize + std::max(room, 0.0) / spread;
}

DockArrangement flexibleArrangement(std::span<const TileSlot> slots, const DockMetrics &metrics,
                                    double barLength, std::optional<double> pointer,
                                    double magnifiedSize, double progress, double origin,
                                    double effectWidthFactor) {
    const double flex =
        flexibleLength(slots, metrics, barLength).value_or(metrics.smallSpacerLength());
    const std::int64_t count = countOf(slots, TileSlot::flexibleSpacer);
    std::vector<AxisRect> base = layout(slots, metrics, {}, 0, flex);

    // The check for no spacers also protects the division by their count.
    if (!pointer || count == 0 || magnifiedSize <= metrics.iconSize || progress <= 0) {
        shift(base, origin);
        return {std::move(base), origin, barLength};
    }

    FlexibleImage image(slots, metrics, base, flex, static_cast<double>(count), magnifiedSize,
                        std::min(progress, 1.0), effectWidthFactor);
    const double target = std::min(std::max(*pointer, 0.0), barLength);
    // Magnifying around the pointer itself would let the content under it drift as the spacers
    // shrink, so the search finds the focus whose image falls on the pointer.
    const double focus = bisectFocus(image, target, barLength);
    // Run again for the focus itself, because the buffers still hold the search's last midpoint.
    image(focus);
    std::vector<AxisRect> rects = image.scaled();
    shift(rects, origin);
    return {std::move(rects), origin, barLength};
}

FlexibleFocus flexibleFocus(std::span<const TileSlot> slots, const DockMetrics &metrics,
                            double barLength, double pointer, double magnifiedSize,
                            double progress) {
    // The image outlives this call and may be called from any thread: it owns copies of what
    // it reads and makes its buffers per call.
    struct Owned {
        std::vector<TileSlot> slots;
        DockMetrics metrics;
        std::vector<AxisRect> base;
        double flex;
        double count;
        double magnifiedSize;
        double progress;

        FlexibleImage image() const {
            return FlexibleImage(slots, metrics, base, flex, count, magnifiedSize, progress,
                                 effectWidthFactor);
        }
    };
    const double flex =
        flexibleLength(slots, metrics, barLength).value_or(metrics.smallSpacerLength());
    // The values are matched to the fields by position, and the last four are all doubles, so a
    // swapped pair would still compile. At least one spacer is counted because the image divides
    // by it.
    auto owned = std::make_shared<const Owned>(Owned{
        {slots.begin(), slots.end()},
        metrics,
        layout(slots, metrics, {}, 0, flex),
        flex,
        static_cast<double>(std::max<std::int64_t>(countOf(slots, TileSlot::flexibleSpacer), 1)),
        magnifiedSize,
        std::clamp(progress, 0.0, 1.0),
    });
    FlexibleImage image = owned->image();
    const double focus = bisectFocus(image, pointer, barLength);
    // The captured pointer keeps the copied data alive for as long as any copy of the function
    // exists; copies share that constant data.
    return {focus, [owned](double x) { return owned->image()(x); }};
}

} // namespace moorlane::DockGeometry
