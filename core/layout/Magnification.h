// Magnification of a dock bar: icons near the pointer grow along a sine curve and the bar makes
// room for them, keeping the content under the pointer where it was. A bar of fixed length with
// flexible spacers keeps its length instead, its spacers giving up the room. `arrangement` is
// the one call a bar view makes on every animation frame; the measures at the end let the
// placement reserve room for the growth before any pointer is there.
//
//     const DockArrangement bar = DockGeometry::arrangement(
//         slots, metrics,
//         {.cursor = pointerAxis, .magnifiedSize = 96, .progress = progress,
//          .availableLength = viewLength});
//     for (const AxisRect &rect : bar.rects) { ... }
//
// The cursor is an axis coordinate on the unmagnified bar, measured from its start (as laid out
// at offset 0). Progress runs from 0 (no magnification) to 1 (full); above 1 acts as 1.
#pragma once

#include "core/layout/AxisRect.h"
#include "core/layout/DockMetrics.h"
#include "core/model/TileSlot.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace moorlane::DockGeometry {

// Half-width of the magnification curve, in icon sizes.
inline constexpr double effectWidthFactor = 2;
// Points added to every growth estimate and kept free when flexible spacers absorb growth.
inline constexpr double magnificationReserve = 4;

struct ArrangementRequest {
    // Absent while no pointer is over the bar (and while one of its own tiles is dragged).
    std::optional<double> cursor = std::nullopt;
    // The size an icon centred under the pointer reaches at full magnification.
    double magnifiedSize = 0;
    double progress = 0;
    // Where the unmagnified bar starts in the caller's view.
    double origin = 0;
    // The fixed length of a bar that stretches; used only when it holds a flexible spacer.
    std::optional<double> barLength = std::nullopt;
    double effectWidthFactor = DockGeometry::effectWidthFactor;
    // The pointer's depth; multi-row bars only.
    std::optional<double> cursorDepth = std::nullopt;
    // The view's length along the axis, to keep a magnified bar inside it.
    std::optional<double> availableLength = std::nullopt;
};

// The rectangles of a bar, magnified or not. A cursor that is not a finite number counts as
// absent.
DockArrangement arrangement(std::span<const TileSlot> slots, const DockMetrics &metrics,
                            const ArrangementRequest &request);

// One scale factor per slot, all 1 without a cursor, without growth or without progress.
std::vector<double> scales(std::span<const TileSlot> slots, const DockMetrics &metrics,
                           std::optional<double> cursor, double magnifiedSize, double progress,
                           double effectWidthFactor);

// The curve applied to a given unmagnified layout: one factor per pair of slot and rectangle,
// as many as the shorter list.
std::vector<double> scales(std::span<const TileSlot> slots, std::span<const AxisRect> base,
                           const DockMetrics &metrics, double cursor, double magnifiedSize,
                           double progress, double effectWidthFactor);

// Where axis coordinate `x` of the unmagnified layout `base` lies in the magnified layout
// `scaled`. Only as many rectangles as the shorter list has are compared.
double mapped(double x, std::span<const AxisRect> base, std::span<const AxisRect> scaled);

// The factor by which the bar's length grows per point of icon growth, limited by the number
// of icons that can grow. `base` plays no part; the overload exists for callers holding one.
double magnificationSpread(std::span<const TileSlot> slots, const DockMetrics &metrics,
                           double effectWidthFactor);
double magnificationSpread(std::span<const TileSlot> slots, std::span<const AxisRect> base,
                           const DockMetrics &metrics, double effectWidthFactor);

// The most the bar's length can grow at `magnifiedSize`, with the reserve.
double maxMagnificationGrowth(std::span<const TileSlot> slots, const DockMetrics &metrics,
                              double magnifiedSize, double effectWidthFactor);

// The largest magnified size whose growth the flexible spacers of a bar of `barLength` can
// take while keeping the reserve; the icon size when there is nothing to take it.
double flexibleMagnificationLimit(std::span<const TileSlot> slots, const DockMetrics &metrics,
                                  double barLength);

// A bar of fixed length whose flexible spacers give up the room that grown icons take. The
// tile under the pointer is the one that grows most; when the spacers reach a small spacer's
// length the rectangles run past `barLength`, which the result keeps.
DockArrangement flexibleArrangement(std::span<const TileSlot> slots, const DockMetrics &metrics,
                                    double barLength, std::optional<double> pointer,
                                    double magnifiedSize, double progress, double origin,
                                    double effectWidthFactor);

struct FlexibleFocus {
    // The unmagnified position whose magnified image lies under the pointer.
    double focus = 0;
    // From an unmagnified position to its place when the bar is magnified around it.
    std::function<double(double)> image;
};

// The focus search of `flexibleArrangement` at the standard effect width, with the pointer
// taken as it is. `image` holds its own copy of everything it needs.
FlexibleFocus flexibleFocus(std::span<const TileSlot> slots, const DockMetrics &metrics,
                            double barLength, double pointer, double magnifiedSize,
                            double progress);

namespace internal {

// The curve's amplitude for an icon growth of `growth` points at the centre of the curve.
double amplitude(double growth, double effectWidthFactor);

// The curve's factors for `base` at `cursor` into `out`, one per pair of slot and rectangle;
// all 1 where the curve does not apply (no positive finite amplitude or effect width, or a
// cursor that is not finite).
void curveScales(std::span<const TileSlot> slots, std::span<const AxisRect> base, double amplitude,
                 double effectWidth, double cursor, std::vector<double> &out);

} // namespace internal

} // namespace moorlane::DockGeometry
