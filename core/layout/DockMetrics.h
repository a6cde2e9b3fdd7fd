// The size parameters of one dock bar and the lengths derived from them. Lengths that scale with
// the icon size are rounded (halves away from zero) in layout units, icon size divided by
// `layoutScale`, so a bar drawn at twice the scale has exactly twice the lengths.
//
//     DockMetrics metrics(48, /*edgeMargin=*/4, /*spacingFactor=*/0.1, /*roundness=*/0.3,
//                         /*rows=*/1, std::nullopt, /*firstRowInside=*/false);
//     metrics.spacing();     // 5
//     metrics.padding();     // 7
//     metrics.thickness();   // 62
#pragma once

#include "core/model/TileSlot.h"

#include <cstdint>
#include <optional>

namespace moorlane {

class DockMetrics {
  public:
    // `rows` is kept within 1 to 4.
    DockMetrics(double iconSize, double edgeMargin, double spacingFactor, double roundness,
                std::int64_t rows, std::optional<std::int64_t> columns, bool firstRowInside);

    double iconSize;
    double layoutScale = 1;
    double edgeMargin;
    double spacingFactor;
    // Corner rounding as a fraction of a single-row bar's thickness; above 0.5 acts as 0.5.
    double roundness;
    // Tiles per row of a multi-row bar; the grid clamps it where it divides the rows.
    std::optional<std::int64_t> columns;
    bool firstRowInside;
    // Length of an icon tile along the axis in icon sizes; a bar of one tile per window
    // sets it larger.
    double iconLengthFactor = 1;
    bool keepsGrid = false;

    int rows() const { return rows_; }
    void setRows(std::int64_t rows);

    double spacing() const;
    double padding() const;
    double separatorLength() const;
    double smallSpacerLength() const;
    double rowPitch() const { return iconSize + spacing(); }
    double thickness() const;
    double cornerRadius() const;
    bool isGrid() const { return rows_ > 1 || keepsGrid; }

    // The unmagnified length of one slot along the axis.
    double length(TileSlot slot) const;

    friend bool operator==(const DockMetrics &, const DockMetrics &) = default;

  private:
    // max(round(u × factor), floor) in layout units u, scaled back to points.
    double scaled(double factor, double floor) const;

    int rows_ = 1;
};

} // namespace moorlane
