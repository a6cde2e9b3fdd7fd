#include "core/layout/StackPanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

constexpr double rowPitch = StackPanelGeometry::fanIcon + StackPanelGeometry::fanRowGap;
constexpr double halfIcon = StackPanelGeometry::fanIcon / 2;

Rect usable(const Rect &visible) {
    return visible.insetBy(StackPanelGeometry::margin, StackPanelGeometry::margin);
}

double clampedLabelWidth(double room) {
    return std::min(std::max(room, StackPanelGeometry::fanMinimumLabelWidth),
                    StackPanelGeometry::fanLabelWidth);
}

} // namespace

double StackPanelGeometry::bend(double t) {
    const double held = std::min(t, fanRadius);
    return fanRadius - std::sqrt(fanRadius * fanRadius - held * held);
}

StackPanelGeometry::Placement StackPanelGeometry::panel(const Rect &anchor, DockEdge edge,
                                                        Size content, const Rect &visible,
                                                        double cornerRadius) {
    const Rect v = usable(visible);
    const double contentWidth = std::max(content.width, 0.0);
    const double contentHeight = std::max(content.height, 0.0);
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    switch (edge) {
    case DockEdge::bottom:
        height = std::min(std::max(v.maxY() - (anchor.maxY() + gap), 0.0), contentHeight);
        y = anchor.maxY() + gap;
        break;
    case DockEdge::top:
        height = std::min(std::max((anchor.minY() - gap) - v.minY(), 0.0), contentHeight);
        y = anchor.minY() - gap - height;
        break;
    case DockEdge::left:
        width = std::min(std::max(v.maxX() - (anchor.maxX() + gap), 0.0), contentWidth);
        x = anchor.maxX() + gap;
        break;
    case DockEdge::right:
        width = std::min(std::max((anchor.minX() - gap) - v.minX(), 0.0), contentWidth);
        x = anchor.minX() - gap - width;
        break;
    }
    if (isHorizontal(edge)) {
        width = std::min(v.width(), contentWidth);
        // Centred on the tile; a panel wider than the room starts at its minimum.
        x = std::min(v.maxX() - width, std::max(v.minX(), anchor.midX() - width / 2));
    } else {
        height = std::min(v.height(), contentHeight);
        y = std::min(v.maxY() - height, std::max(v.minY(), anchor.midY() - height / 2));
    }
    Placement placement;
    placement.frame = {{std::round(x), std::round(y)}, {std::round(width), std::round(height)}};

    const Rect &frame = placement.frame;
    const double length = isHorizontal(edge) ? frame.width() : frame.height();
    const double centre =
        isHorizontal(edge) ? anchor.midX() - frame.minX() : anchor.midY() - frame.minY();
    // The notch follows the tile but stays clear of the rounded corners.
    const double clearance = cornerRadius + 10;
    placement.notch = length > 2 * clearance
                          ? std::min(std::max(clearance, centre), length - clearance)
                          : length / 2;
    return placement;
}

std::int64_t StackPanelGeometry::fanCapacity(const Rect &anchor, DockEdge edge,
                                             const Rect &visible) {
    const Rect v = usable(visible);
    double room = 0;
    switch (edge) {
    case DockEdge::bottom:
        room = v.maxY() - (anchor.maxY() + gap);
        break;
    case DockEdge::top:
        room = (anchor.minY() - gap) - v.minY();
        break;
    case DockEdge::left:
    case DockEdge::right:
        // Side fans start centred on the tile and grow toward the side with more room.
        room =
            std::max(v.maxY() - (anchor.midY() - halfIcon), (anchor.midY() + halfIcon) - v.minY());
        break;
    }
    const double rows = std::trunc(room / rowPitch);
    // Written so that a room that is not a number gives no rows.
    if (!(rows >= 1)) {
        return 0;
    }
    if (rows >= static_cast<double>(fanMaximumRows)) {
        return fanMaximumRows;
    }
    return static_cast<std::int64_t>(rows);
}

StackPanelGeometry::Fan StackPanelGeometry::fan(const Rect &anchor, DockEdge edge,
                                                std::int64_t count, const Rect &visible) {
    Fan fan;
    if (count < 1) {
        return fan;
    }
    const Rect v = usable(visible);
    const auto rowCount = static_cast<std::size_t>(count);
    const double lastBend = bend(static_cast<double>(count - 1) * rowPitch);

    // Row i's icon centre is origin + bendSign * bend(i) across the rows and origin + stepSign
    // * i * pitch along them.
    Point origin;
    double bendSign = 1;
    double step = rowPitch;
    double labelRoom = 0;
    if (isHorizontal(edge)) {
        origin.x = anchor.midX();
        origin.y = edge == DockEdge::bottom ? anchor.maxY() + gap + rowPitch / 2
                                            : anchor.minY() - gap - rowPitch / 2;
        step = edge == DockEdge::bottom ? rowPitch : -rowPitch;
        const double leftRoom = anchor.midX() - halfIcon - fanLabelGap - v.minX();
        const double rightRoom = v.maxX() - (anchor.midX() + halfIcon + fanLabelGap);
        const bool mayBendRight = lastBend <= v.maxX() - (anchor.midX() + halfIcon);
        const bool mayBendLeft = lastBend <= (anchor.midX() - halfIcon) - v.minX();
        const bool labelsRight = rightRoom >= fanMinimumLabelWidth && mayBendLeft &&
                                 (leftRoom < fanMinimumLabelWidth || !mayBendRight);
        fan.labelsOnLeft = !labelsRight;
        bendSign = labelsRight ? -1 : 1;
        labelRoom = labelsRight ? rightRoom : leftRoom;
    } else {
        const bool left = edge == DockEdge::left;
        fan.labelsOnLeft = !left;
        bendSign = left ? 1 : -1;
        origin.x = left ? anchor.maxX() + gap + halfIcon : anchor.minX() - gap - halfIcon;
        origin.y = anchor.midY();
        const bool upward = v.maxY() - anchor.midY() >= anchor.midY() - v.minY();
        step = upward ? rowPitch : -rowPitch;
        const double farthestReach = gap + fanIcon + lastBend + fanLabelGap;
        labelRoom = left ? v.maxX() - (anchor.maxX() + farthestReach)
                         : (anchor.minX() - farthestReach) - v.minX();
    }
    const double labelWidth = clampedLabelWidth(labelRoom);

    fan.rows.reserve(rowCount);
    fan.icons.reserve(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i) {
        const double along = static_cast<double>(i) * rowPitch;
        const double x = origin.x + bendSign * bend(along);
        const double y = origin.y + step * static_cast<double>(i);
        // Icons stay inside the usable area even where rows then overlap.
        const double iconLeft = std::min(v.maxX() - fanIcon, std::max(v.minX(), x - halfIcon));
        const double iconBottom = std::min(v.maxY() - fanIcon, std::max(v.minY(), y - halfIcon));
        const Rect icon{{iconLeft, iconBottom}, {fanIcon, fanIcon}};
        double rowLeft = icon.minX();
        double rowRight = icon.maxX();
        if (fan.labelsOnLeft) {
            rowLeft = std::max(v.minX(), icon.minX() - fanLabelGap - labelWidth);
        } else {
            rowRight = std::min(icon.maxX() + fanLabelGap + labelWidth, v.maxX());
        }
        const Rect row{{rowLeft, iconBottom}, {rowRight - rowLeft, fanIcon}};
        fan.icons.push_back(icon.integral());
        fan.rows.push_back(row.integral());
        fan.frame = i == 0 ? fan.rows.back() : fan.frame.unionWith(fan.rows.back());
    }
    return fan;
}

} // namespace moorlane
