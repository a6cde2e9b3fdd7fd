/*
 * Mirrors y about the middle of the rectangle around one forwarded call, then restores the wrapped
 * canvas's state.
 */
#include "platform/graphics/UprightCanvas.h"

namespace moorlane::platform {

void UprightCanvas::turned(Rect rect, const auto &draw) {
    const Rect r = rect.standardized();
    canvas_.save();
    // y becomes minY + maxY - y: in a rectangle from 10 to 30, 12 maps to 28.
    canvas_.concat(
        Transform::scaling(1, -1).concatenating(Transform::translation(0, r.minY() + r.maxY())));
    draw(r);
    canvas_.restore();
}

void UprightCanvas::drawImage(const Image &image, Rect rect, double opacity) {
    turned(rect, [&](Rect r) { canvas_.drawImage(image, r, opacity); });
}

void UprightCanvas::drawText(std::string_view text, Rect rect, const TextStyle &style) {
    turned(rect, [&](Rect r) { canvas_.drawText(text, r, style); });
}

} // namespace moorlane::platform
