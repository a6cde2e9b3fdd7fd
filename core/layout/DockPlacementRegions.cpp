/*
 * Turns the stored fields of a finished placement into the rectangles its windows and pointer
 * regions use. The bar extended to the display edge is the common building block: the expanded
 * window, the copy without a tab strip and the pointer regions start from it whenever a strip is
 * present. Results are returned by value, so the placement stays as it was.
 */
#include "core/layout/DockPlacement.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

Rect DockPlacement::restingBarWindowFrame(DockEdge edge) const {
    const double margin = metrics.edgeMargin;
    const Rect bar = barFrame.standardized();
    switch (edge) {
    case DockEdge::bottom:
        // With y up, reaching the bottom edge means lowering the origin as well as adding the
        // height; at the top edge the added height alone reaches it.
        return {{bar.origin.x, bar.origin.y - margin}, {bar.size.width, bar.size.height + margin}};
    case DockEdge::top:
        return {bar.origin, {bar.size.width, bar.size.height + margin}};
    case DockEdge::left:
        return {{bar.origin.x - margin, bar.origin.y}, {bar.size.width + margin, bar.size.height}};
    case DockEdge::right:
        return {bar.origin, {bar.size.width + margin, bar.size.height}};
    }
    return bar;
}

Rect DockPlacement::expandedWindowFrame(DockEdge edge) const {
    const double lower = growthAtLowerEnd.value_or(growth);
    const double upper = growthAtUpperEnd.value_or(growth);
    // With a strip, growth is applied to the bar's own window, since windowFrame already includes
    // the strip's room and would grow that too. For example, a width of 400 with 10 at the lower
    // end and 30 at the upper becomes 440, starting 10 earlier.
    const Rect base = (tabStripFrame ? restingBarWindowFrame(edge) : windowFrame).standardized();
    const double x = base.origin.x;
    const double y = base.origin.y;
    const double w = base.size.width;
    const double h = base.size.height;
    Rect expanded = base;
    switch (edge) {
    case DockEdge::bottom:
        expanded = {{x - lower, y}, {w + lower + upper, h + extraDepth}};
        break;
    case DockEdge::top:
        expanded = {{x - lower, y - extraDepth}, {w + lower + upper, h + extraDepth}};
        break;
    case DockEdge::left:
        expanded = {{x, y - lower}, {w + extraDepth, h + lower + upper}};
        break;
    case DockEdge::right:
        expanded = {{x - extraDepth, y - lower}, {w + extraDepth, h + lower + upper}};
        break;
    }
    // The strip sits beside the bar; the window as reserved keeps it inside.
    return tabStripFrame ? expanded.unionWith(windowFrame) : expanded;
}

DockPlacement DockPlacement::reservingNoTabStrip(DockEdge edge) const {
    DockPlacement copy = *this;
    if (tabStripFrame) {
        copy.windowFrame = restingBarWindowFrame(edge);
    }
    copy.tabStripFrame = std::nullopt;
    return copy;
}

std::vector<Rect> DockPlacement::restingPointerRegions(DockEdge edge) const {
    if (!tabStripFrame) {
        return {windowFrame};
    }
    // Two rectangles instead of windowFrame, so room that neither the bar nor the strip covers
    // catches no pointer.
    return {restingBarWindowFrame(edge), *tabStripFrame};
}

DockGeometry::Footprint DockPlacement::footprint(DockEdge edge) const {
    if (isFloating) {
        return {edge, 0};
    }
    // Taken from the resting window: margin and strip room count, magnification depth does not.
    return {edge, isHorizontal(edge) ? windowFrame.height() : windowFrame.width()};
}

Rect DockPlacement::parkedWindowFrame(Rect visibleFrame, DockEdge edge, double extra) {
    const Rect frame = visibleFrame.standardized();
    double thickness = triggerThickness;
    if (std::isfinite(extra) && extra >= 0) {
        thickness += extra;
    }
    const double half = (isHorizontal(edge) ? frame.height() : frame.width()) / 2;
    // The floor of 1 keeps the strip from vanishing on an empty frame. A frame 6 deep with 3 extra
    // gives min(5, 3) = 3.
    thickness = std::min(thickness, std::max(half, 1.0));
    switch (edge) {
    case DockEdge::bottom:
        return {frame.origin, {frame.size.width, thickness}};
    case DockEdge::top:
        return {{frame.minX(), frame.maxY() - thickness}, {frame.size.width, thickness}};
    case DockEdge::left:
        return {frame.origin, {thickness, frame.size.height}};
    case DockEdge::right:
        return {{frame.maxX() - thickness, frame.minY()}, {thickness, frame.size.height}};
    }
    return {frame.origin, {frame.size.width, thickness}};
}

} // namespace moorlane
