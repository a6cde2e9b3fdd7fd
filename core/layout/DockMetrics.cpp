/*
 * Derives a bar's lengths from its icon size and factors. Spacing, padding, separators and small
 * spacers go through `scaled`, and `thickness` and `cornerRadius` build on those results, so a
 * change to the rounding there reaches all of them.
 */
#include "core/layout/DockMetrics.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

DockMetrics::DockMetrics(double iconSize, double edgeMargin, double spacingFactor, double roundness,
                         std::int64_t rows, std::optional<std::int64_t> columns,
                         bool firstRowInside)
    : iconSize(iconSize), edgeMargin(edgeMargin), spacingFactor(spacingFactor),
      roundness(roundness), columns(columns), firstRowInside(firstRowInside) {
    setRows(rows);
}

void DockMetrics::setRows(std::int64_t rows) {
    // Clamping comes before the narrowing cast, so a 64-bit count outside the range of int cannot
    // wrap into a wrong row count.
    rows_ = static_cast<int>(std::clamp<std::int64_t>(rows, 1, 4));
}

double DockMetrics::scaled(double factor, double floor) const {
    const double units = iconSize / layoutScale;
    // The floor applies in layout units, before scaling back: icon size 96 at scale 2 gives 48
    // units, 7.44 rounds to 7, and the padding is 14.
    return std::max(std::round(units * factor), floor) * layoutScale;
}

double DockMetrics::spacing() const { return scaled(spacingFactor, 1); }
double DockMetrics::padding() const { return scaled(0.155, 6); }
double DockMetrics::separatorLength() const { return scaled(0.25, 9); }
double DockMetrics::smallSpacerLength() const { return scaled(0.5, 8); }

double DockMetrics::thickness() const {
    return rows_ * iconSize + (rows_ - 1) * spacing() + 2 * padding();
}

double DockMetrics::cornerRadius() const {
    return std::min(0.5, roundness) * (iconSize + 2 * padding());
}

double DockMetrics::length(TileSlot slot) const {
    switch (slot) {
    case TileSlot::icon:
        return iconSize * iconLengthFactor;
    case TileSlot::separator:
        return separatorLength();
    case TileSlot::largeSpacer:
        return iconSize;
    case TileSlot::smallSpacer:
    case TileSlot::flexibleSpacer:
        return smallSpacerLength();
    }
    return iconSize;
}

} // namespace moorlane
