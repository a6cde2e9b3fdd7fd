/*
 * Computes a panel's frame and cells from the hovered tile, the bar and the screen. compute()
 * thinks in directions relative to the dock, along its edge and away from it: it measures the room
 * in both, counts the cells that fit, sizes the panel around the cells in use and only then places
 * it. The switches on the edge and the horizontal flag map these directions to x and y.
 */
#include "core/windows/WindowPreviewLayout.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// How many items of `extent` fit in `room` with the panel's padding on both ends and the spacing
// between them; 0 when the room is not a number.
std::int64_t previewFitting(double room, double extent) {
    // n items need n extents, n - 1 spacings and two paddings, so one spacing is added to the room
    // before dividing. With room 1000 and extent 200 this is floor(986 / 210) = 4; four items take
    // 854 points, five would take 1064.
    const double fitting =
        std::floor((room - 2 * WindowPreviewLayout::padding + WindowPreviewLayout::spacing) /
                   (extent + WindowPreviewLayout::spacing));
    // Written as a negation so that NaN, which fails every comparison, also ends here and never
    // reaches the integer conversion.
    if (!(fitting >= 1)) {
        return 0;
    }
    // The cap only has to exceed every count the caller takes from it.
    return fitting > 1e6 ? 1000000 : static_cast<std::int64_t>(fitting);
}

// Raised to the area's minimum, then lowered so that `extent` ends within it; a panel larger
// than the area starts at its minimum.
double previewClamped(double value, double minimum, double maximum, double extent) {
    if (minimum > maximum - extent) {
        return minimum;
    }
    return std::min(std::max(value, minimum), maximum - extent);
}

} // namespace

Size WindowPreviewLayout::cellSize(double thumbnailWidth) {
    return {std::round(thumbnailWidth), std::round(thumbnailWidth * aspect) + titleHeight};
}

std::optional<WindowPreviewLayout> WindowPreviewLayout::compute(const Request &request) {
    if (request.windowCount <= 0 || !std::isfinite(request.thumbnailWidth) ||
        request.thumbnailWidth <= 0) {
        return std::nullopt;
    }
    const Rect area = request.screen.insetBy(screenInset, screenInset);
    if (area.width() <= 0 || area.height() <= 0) {
        return std::nullopt;
    }
    const Size cell = cellSize(request.thumbnailWidth);
    const double cw = cell.width;
    const double ch = cell.height;

    // anchor is the panel's side nearest the dock, measured from whichever of bar and tile reaches
    // farther in, so that neither is covered; depth is the room from there to the far side of the
    // area.
    double anchor = 0;
    double depth = 0;
    switch (request.edge) {
    case DockEdge::bottom:
        anchor = std::max(request.bar.maxY(), request.tile.maxY()) + gap;
        depth = area.maxY() - anchor;
        break;
    case DockEdge::top:
        anchor = std::min(request.bar.minY(), request.tile.minY()) - gap;
        depth = anchor - area.minY();
        break;
    case DockEdge::left:
        anchor = std::max(request.bar.maxX(), request.tile.maxX()) + gap;
        depth = area.maxX() - anchor;
        break;
    case DockEdge::right:
        anchor = std::min(request.bar.minX(), request.tile.minX()) - gap;
        depth = anchor - area.minX();
        break;
    }

    // The media bar costs height on every edge: on a side dock it shortens the lines, on a bottom
    // or top dock it takes from the depth.
    const double media = request.mediaBar ? mediaBarHeight + spacing : 0;
    const bool horizontal = isHorizontal(request.edge);
    const double along = horizontal ? cw : ch;
    const double away = horizontal ? ch : cw;
    const double length = horizontal ? area.width() : area.height() - media;
    const double cellDepth = horizontal ? depth - media : depth;

    const std::int64_t perLine = previewFitting(length, along);
    const std::int64_t lines = std::min(previewFitting(cellDepth, away), maxLines);
    if (perLine < 1 || lines < 1) {
        return std::nullopt;
    }
    const std::int64_t capacity = std::min(perLine * lines, maxWindows);

    WindowPreviewLayout layout;
    std::int64_t cellCount = request.windowCount;
    if (request.windowCount <= capacity) {
        layout.shownWindows = request.windowCount;
    } else {
        // One cell is given up to stand for the rest: 15 windows with a capacity of 12 show 11 and
        // an overflow of 4. With a capacity of 1 no window is shown and the single cell stands for
        // them all.
        layout.shownWindows = capacity - 1;
        layout.overflow = request.windowCount - layout.shownWindows;
        cellCount = capacity;
    }

    const std::int64_t usedAlong = std::min(cellCount, perLine);
    // Rounds up: 5 cells at 4 per line make 2 lines.
    const std::int64_t lineCount = (cellCount + perLine - 1) / perLine;
    const std::int64_t columns = horizontal ? usedAlong : lineCount;
    const std::int64_t rows = horizontal ? lineCount : usedAlong;
    const double gridWidth = static_cast<double>(columns) * cw +
                             static_cast<double>(columns - 1) * spacing + 2 * padding;
    double height =
        static_cast<double>(rows) * ch + static_cast<double>(rows - 1) * spacing + 2 * padding;
    double width = gridWidth;
    if (request.mediaBar) {
        height += media;
        width = std::max(gridWidth, std::min(area.width(), mediaBarMinWidth));
    }
    // The media bar may have widened the panel after the cells were counted, so on a side dock a
    // grid that fitted can now exceed the depth.
    const bool fits = horizontal ? height <= depth && width <= area.width()
                                 : height <= area.height() && width <= depth;
    if (!fits) {
        return std::nullopt;
    }

    Point origin;
    switch (request.edge) {
    case DockEdge::bottom:
    case DockEdge::top:
        origin.y = request.edge == DockEdge::bottom ? anchor : anchor - height;
        origin.x = previewClamped(request.tile.midX() - width / 2, area.minX(), area.maxX(), width);
        break;
    case DockEdge::left:
    case DockEdge::right:
        origin.x = request.edge == DockEdge::left ? anchor : anchor - width;
        origin.y =
            previewClamped(request.tile.midY() - height / 2, area.minY(), area.maxY(), height);
        break;
    }

    layout.cells.reserve(static_cast<std::size_t>(cellCount));
    for (std::int64_t i = 0; i < cellCount; ++i) {
        const std::int64_t line = i / perLine;
        const std::int64_t place = i % perLine;
        // Two rows of 146 in a panel 326 high start at y 168 and 12. A media bar adds 44 to the
        // height, so the lowest row then starts at 56, clear of the bar that ends at 46.
        const auto column = static_cast<double>(horizontal ? place : line);
        const auto row = static_cast<double>(horizontal ? line : place);
        // Row 0 is the top row; a grid narrower than a widened panel sits in its middle.
        layout.cells.push_back({{column * (cw + spacing) + (width - gridWidth) / 2 + padding,
                                 height - padding - (row + 1) * ch - row * spacing},
                                {cw, ch}});
    }
    if (request.mediaBar) {
        layout.mediaBar = Rect{{padding, padding}, {width - 2 * padding, mediaBarHeight}};
    }
    layout.panelFrame = {{std::round(origin.x), std::round(origin.y)}, {width, height}};
    return layout;
}

} // namespace moorlane
