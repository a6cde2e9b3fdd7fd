/*
 * Paints a menu from a finished MenuLayout, either onto a canvas the caller owns or into a bitmap
 * of its own. Nothing is measured or placed afresh here: the layout supplies the panel and row
 * frames, and each row is painted relative to its own frame, with y up. The bitmap path only sizes
 * a canvas with room for the shadow, shifts the panel into it and runs the same painting, so both
 * results match. Rows are painted last, clipped to the panel.
 */
#include "platform/drawing/MenuDrawing.h"

#include "platform/drawing/CairoCanvas.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Transform.h"
#include "platform/input/MenuLayout.h"
#include "platform/input/Menus.h"

#include <cerrno>
#include <cmath>
#include <string>

namespace moorlane::platform {

namespace {

constexpr Color panelColor{0.97, 0.97, 0.97, 0.98};
constexpr Color edgeColor{0, 0, 0, 0.18};
constexpr Color titleColor{0.1, 0.1, 0.1, 1};
constexpr Color disabledColor{0.1, 0.1, 0.1, 0.35};
constexpr Color shortcutColor{0.1, 0.1, 0.1, 0.5};
constexpr Color separatorColor{0, 0, 0, 0.12};
// The system's accent blue, as the highlighted row of a menu shows it.
constexpr Color highlightColor{0.0, 0.48, 1.0, 1};
// The highlight stands back this far from the panel's sides.
constexpr double highlightInset = 5;

// Expects layout.menu and the row's item to exist; draw checks both before calling. `x` and
// `right` close in on the title: an image pushes `x` along, a submenu arrow pulls `right` back.
void drawRow(Canvas &canvas, const MenuLayout &layout, const MenuLayout::Row &row) {
    const MenuItem &item = *layout.menu->items[row.item];
    const Rect frame = row.frame;
    if (row.separator) {
        // Snaps the line to a whole point: a midY of 100.7 gives y = 100.5, so the fill runs from
        // 100 to 101 rather than straddling two points.
        const double y = std::floor(frame.midY()) + 0.5;
        canvas.fill(BezierPath::rect({{frame.minX() + 10, y - 0.5}, {frame.width() - 20, 1}}),
                    separatorColor);
        return;
    }
    const bool highlighted = layout.highlighted == row.item && item.enabled;
    if (highlighted) {
        canvas.fill(BezierPath::roundedRect({{frame.minX() + highlightInset, frame.minY()},
                                             {frame.width() - 2 * highlightInset, frame.height()}},
                                            4),
                    highlightColor);
    }
    const Color text = highlighted ? Color::white() : item.enabled ? titleColor : disabledColor;
    const Font font = item.smallFont ? MenuLayout::smallFont : MenuLayout::titleFont;
    // The first line's box: the title sits in the row's top rowHeight.
    const double lineTop = frame.maxY() - (MenuLayout::rowHeight - 17) / 2;
    // `top` is the upper edge; with y up, the rectangle's origin lies `height` below it.
    const auto line = [&](double x, double width, double top, double height) {
        return Rect{{x, top - height}, {width, height}};
    };
    // The mark sits in the leading inset and leaves `x` alone, so titles line up whatever the
    // state. Any state other than on or off gets the dash.
    if (item.state != MenuItemState::off) {
        canvas.drawText(item.state == MenuItemState::on ? "\xE2\x9C\x93" : "\xE2\x80\x93",
                        line(frame.minX() + 6, 14, lineTop, 18),
                        {.font = MenuLayout::titleFont, .color = text});
    }
    double x = frame.minX() + MenuLayout::leadingInset;
    if (item.image) {
        const Size size = item.image->size();
        // Centred in the row's top rowHeight, not the whole row, so a subtitle does not shift it.
        // With a rowHeight of 22, an image 16 high would start 19 below the top, leaving 3 on
        // either side.
        canvas.drawImage(*item.image,
                         {{x, frame.maxY() - (MenuLayout::rowHeight + size.height) / 2}, size},
                         item.enabled ? 1 : 0.4);
        x += size.width + 4;
    }
    double right = frame.maxX() - MenuLayout::trailingInset;
    if (item.submenu) {
        // The arrow: a small triangle pointing right.
        const double mid = frame.maxY() - MenuLayout::rowHeight / 2;
        BezierPath arrow;
        arrow.moveTo({right - 2, mid + 4.5});
        arrow.lineTo({right + 3, mid});
        arrow.lineTo({right - 2, mid - 4.5});
        arrow.close();
        canvas.fill(arrow, text);
        right -= MenuLayout::arrowWidth;
    }
    const std::string shortcut = MenuLayout::shortcutText(item);
    if (!shortcut.empty()) {
        canvas.drawText(shortcut, line(x, right - x, lineTop, 18),
                        {.font = MenuLayout::titleFont,
                         .color = highlighted ? Color::white() : shortcutColor,
                         .alignment = TextAlignment::right});
    }
    canvas.drawText(item.title, line(x, right - x, lineTop, 18),
                    {.font = font, .color = text, .truncatesEnd = true});
    if (item.subtitle) {
        canvas.drawText(*item.subtitle,
                        line(x, right - x, frame.maxY() - MenuLayout::rowHeight + 2,
                             MenuLayout::subtitleHeight),
                        {.font = MenuLayout::subtitleFont,
                         .color = highlighted ? Color::white() : shortcutColor,
                         .truncatesEnd = true});
    }
}

} // namespace

void MenuDrawing::draw(Canvas &canvas, const MenuLayout &layout) {
    if (!layout.menu) {
        return;
    }
    const BezierPath panel =
        BezierPath::roundedRect(layout.frame, MenuLayout::cornerRadius, CornerStyle::continuous);
    // The save and restore keep the shadow to this fill; otherwise the edge and every row would
    // cast one too.
    canvas.save();
    canvas.setShadow(Shadow{Color::black().withAlpha(0.3), {0, -4}, 8});
    canvas.fill(panel, panelColor);
    canvas.restore();
    // Stroked before the clip is set, which would cut off the outer half of the line.
    canvas.stroke(panel, {.width = 0.5}, edgeColor);
    canvas.save();
    canvas.clip(panel);
    for (const MenuLayout::Row &row : layout.rows) {
        if (row.item < layout.menu->items.size() && layout.menu->items[row.item]) {
            drawRow(canvas, layout, row);
        }
    }
    canvas.restore();
}

Result<Bitmap> MenuDrawing::render(const MenuLayout &layout, double scale) {
    const Rect frame = layout.frame.standardized();
    const Size size{frame.width() + 2 * shadowMargin, frame.height() + 2 * shadowMargin};
    std::optional<Bitmap> picture =
        CairoCanvas::draw(size, scale, Appearance::light, [&](Canvas &canvas) {
            // Moves the panel's lower left corner to (12, 12): for a 200 x 100 frame at (300, 500)
            // the shift is (-288, -488) on a 224 x 124 canvas.
            canvas.concat(
                Transform::translation(shadowMargin - frame.minX(), shadowMargin - frame.minY()));
            draw(canvas, layout);
        });
    // Reached when the size with margins is not finite or too large, or the scale is unusable. A
    // layout without a menu is no error: its picture is simply transparent.
    if (!picture) {
        return SystemError{EINVAL, "cannot render a menu of " + std::to_string(frame.width()) +
                                       " x " + std::to_string(frame.height()) + " points"};
    }
    return std::move(*picture);
}

} // namespace moorlane::platform
