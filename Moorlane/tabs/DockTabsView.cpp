#include "Moorlane/tabs/DockTabsView.h"

#include "Moorlane/tiles/TabCopy.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"

namespace moorlane {

platform::SystemColor DockTabsView::systemColor(TabColor color) {
    using platform::SystemColor;
    switch (color) {
    case TabColor::red:
        return SystemColor::red;
    case TabColor::orange:
        return SystemColor::orange;
    case TabColor::yellow:
        return SystemColor::yellow;
    case TabColor::green:
        return SystemColor::green;
    case TabColor::mint:
        return SystemColor::mint;
    case TabColor::teal:
        return SystemColor::teal;
    case TabColor::cyan:
        return SystemColor::cyan;
    case TabColor::blue:
        return SystemColor::blue;
    case TabColor::indigo:
        return SystemColor::indigo;
    case TabColor::purple:
        return SystemColor::purple;
    case TabColor::pink:
        return SystemColor::pink;
    case TabColor::brown:
        return SystemColor::brown;
    case TabColor::gray:
        return SystemColor::gray;
    }
    return SystemColor::gray;
}

std::shared_ptr<const platform::Image> DockTabsView::dot(TabColor color, bool ring,
                                                         double diameter) {
    const platform::SystemColor fill = systemColor(color);
    return platform::Image::drawn(
        {diameter, diameter},
        [fill, ring, diameter](platform::Canvas &canvas, platform::Appearance appearance) {
            // Half a point in, so that the ring's stroke stays inside the image.
            const platform::BezierPath oval =
                platform::BezierPath::ellipse(Rect{{0, 0}, {diameter, diameter}}.insetBy(0.5, 0.5));
            canvas.fill(oval, platform::systemColor(fill, appearance));
            if (ring) {
                canvas.stroke(oval, {.width = 1}, platform::Color::white().withAlpha(0.9));
            }
        },
        TabCopy::colorName(color));
}

} // namespace moorlane
