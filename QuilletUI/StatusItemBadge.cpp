/*
 * Draws an icon tinted in the label colour with an orange dot set into its corner. image() wraps
 * draw() in a drawing callback, so the colours and the outline are worked out at drawing time, not
 * when the image is made. The layers in draw() depend on their order: glyph, tint, transparent
 * gap, dot, then the optional outline.
 */
#include "QuilletUI/StatusItemBadge.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"

namespace moorlane {

Point StatusItemBadge::dotCenter(Rect rect) {
    return {rect.maxX() - dotDiameter / 2, rect.maxY() - dotDiameter / 2};
}

void StatusItemBadge::draw(platform::Canvas *canvas, const platform::Image &base, Rect rect,
                           bool outlined, platform::Appearance appearance) {
    if (!canvas) {
        return;
    }
    const platform::Color label = platform::systemColor(platform::SystemColor::label, appearance);
    canvas->drawImage(base, rect);
    // The glyph, and only the glyph, in the label colour of the appearance drawn in.
    canvas->save();
    // Source-atop paints where pixels already exist, so the tint has to come before the dot, which
    // would otherwise take the label colour too.
    canvas->setBlendMode(platform::BlendMode::sourceAtop);
    canvas->fill(platform::BezierPath::rect(rect), label);
    canvas->restore();

    const Point center = dotCenter(rect);
    // 6 + 2 * 1.5 = 9. In an 18 by 18 rectangle at the origin the centre is (15, 15), the hole
    // spans 10.5 to 19.5 on both axes and the dot 12 to 18.
    const double gap = dotDiameter + 2 * ringWidth;
    canvas->save();
    canvas->setBlendMode(platform::BlendMode::clear);
    canvas->fill(
        platform::BezierPath::ellipse({{center.x - gap / 2, center.y - gap / 2}, {gap, gap}}),
        platform::Color::black());
    canvas->restore();

    const Rect dot{{center.x - dotDiameter / 2, center.y - dotDiameter / 2},
                   {dotDiameter, dotDiameter}};
    canvas->fill(platform::BezierPath::ellipse(dot),
                 platform::systemColor(platform::SystemColor::orange, appearance));
    if (outlined) {
        // Visible without relying on its colour.
        canvas->stroke(platform::BezierPath::ellipse({{dot.origin.x + 0.5, dot.origin.y + 0.5},
                                                      {dot.size.width - 1, dot.size.height - 1}}),
                       {.width = 1}, label);
    }
}

std::shared_ptr<const platform::Image>
StatusItemBadge::image(std::shared_ptr<const platform::Image> base, std::string label,
                       std::function<bool()> outlined) {
    const Size size = base->size();
    // The callback shares ownership of `base`, which must not be null, and an empty `outlined`
    // means no outline.
    return platform::Image::drawn(
        size,
        [base, size, outlined = std::move(outlined)](platform::Canvas &canvas,
                                                     platform::Appearance appearance) {
            draw(&canvas, *base, {{0, 0}, size}, outlined && outlined(), appearance);
        },
        std::move(label));
}

} // namespace moorlane
