#include "platform/graphics/TintedSymbol.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"

#include <algorithm>

namespace moorlane::platform {

void drawTintedSymbol(Canvas &canvas, const Symbols &symbols, std::string_view name, Rect rect,
                      Color color, FontWeight weight) {
    if (name.empty() || !(rect.width() > 0) || !(rect.height() > 0)) {
        return;
    }
    const auto symbol = symbols.image(name, rect.height(), weight);
    if (!symbol) {
        return;
    }
    const Size size = symbol->size();
    if (!(size.width > 0) || !(size.height > 0)) {
        return;
    }
    const double scale = std::min(rect.width() / size.width, rect.height() / size.height);
    const Size drawn{size.width * scale, size.height * scale};
    // The symbol draws in the label colour; painting the colour over what it covers, inside its
    // own picture, recolours it without touching what lies below. The alpha goes to the opacity
    // of the whole, so a half-transparent colour does not blend with the label colour.
    const Color opaque = color.withAlpha(1);
    const auto tinted = Image::drawn(size, [symbol, opaque, size](Canvas &inner, Appearance) {
        inner.drawImage(*symbol, {{0, 0}, size});
        inner.setBlendMode(BlendMode::sourceAtop);
        inner.fill(BezierPath::rect({{0, 0}, size}), opaque);
    });
    canvas.drawImage(*tinted,
                     {{rect.midX() - drawn.width / 2, rect.midY() - drawn.height / 2}, drawn},
                     color.alpha);
}

} // namespace moorlane::platform
