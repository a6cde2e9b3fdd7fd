/*
 * Measuring and placing both go through arrange(), so the reported size and the final positions
 * agree for the same width. It walks the children once with a running x and y, opens a row when
 * the next child would cross the width, and leaves each row's width behind for the centring that
 * placing adds.
 */
#include "Moorlane/settings/docks/FlowRow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace moorlane {

FlowRow::Arrangement FlowRow::arrange(double width, const ui::Subviews &subviews) const {
    const double lineGap = lineSpacing_.value_or(spacing_);
    Arrangement result;
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        Size size = subviews.sizeThatFits(i, {});
        if (std::isfinite(width) && size.width > width) {
            // A long text wraps within the row's width.
            size = subviews.sizeThatFits(i, {.width = width});
        }
        // With width 100 and spacing 14, children 40, 40 and 30 wide give a first row of 94; the
        // third would end at 138, so it starts the second row.
        result.sizes.push_back(size);
        // The first child of a row never breaks it, however wide it is.
        if (x > 0 && x + size.width > width) {
            y += rowHeight + lineGap;
            result.rowWidths.push_back(0);
            rowHeight = 0;
            x = 0;
        }
        result.origins.push_back({x, y});
        result.rowOf.push_back(result.rowWidths.size() - 1);
        result.rowWidths.back() = x + size.width;
        result.width = std::max(result.width, x + size.width);
        rowHeight = std::max(rowHeight, size.height);
        // The gap is added only here, after the widths are recorded, so no row counts a trailing
        // gap.
        x += size.width + spacing_;
    }
    result.height = y + rowHeight;
    return result;
}

Size FlowRow::sizeThatFits(const ui::Proposal &proposal, const ui::Subviews &subviews) const {
    const Arrangement arrangement =
        arrange(proposal.width.value_or(std::numeric_limits<double>::infinity()), subviews);
    return {arrangement.width, arrangement.height};
}

void FlowRow::placeSubviews(Rect bounds, const ui::Subviews &subviews) const {
    const Arrangement arrangement = arrange(bounds.size.width, subviews);
    for (std::size_t i = 0; i < arrangement.origins.size(); ++i) {
        double offset = 0;
        if (alignment_ == RowAlignment::center) {
            // A row 94 wide in 100 shifts by 3; a row wider than the bounds stays at the leading
            // edge.
            offset = std::max(
                0.0, (bounds.size.width - arrangement.rowWidths[arrangement.rowOf[i]]) * 0.5);
        }
        subviews.place(i, Rect{{bounds.origin.x + arrangement.origins[i].x + offset,
                                bounds.origin.y + arrangement.origins[i].y},
                               arrangement.sizes[i]});
    }
}

} // namespace moorlane
