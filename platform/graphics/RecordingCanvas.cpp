/*
 * Each drawing call becomes one record holding its arguments, appended to a single list, so the
 * list's order is the order of drawing. No graphics state is kept or applied: a fill after a
 * transform or a clip holds the path just as it was passed, and a reader must work out the effect
 * from the records before it.
 */
#include "platform/graphics/RecordingCanvas.h"

#include "platform/graphics/Image.h"

namespace moorlane::platform {

void RecordingCanvas::save() { calls_.emplace_back(Save{}); }

// Not matched against a save, so an unbalanced restore is recorded like the rest.
void RecordingCanvas::restore() { calls_.emplace_back(Restore{}); }

void RecordingCanvas::concat(const Transform &transform) { calls_.emplace_back(Concat{transform}); }

void RecordingCanvas::fill(const BezierPath &path, Color color, FillRule rule) {
    calls_.emplace_back(Fill{path, color, rule});
}

void RecordingCanvas::stroke(const BezierPath &path, const StrokeStyle &style, Color color) {
    calls_.emplace_back(Stroke{path, style, color});
}

void RecordingCanvas::clip(const BezierPath &path, FillRule rule) {
    calls_.emplace_back(Clip{path, rule});
}

void RecordingCanvas::linearGradient(const BezierPath &area, Point from, Point to, Color start,
                                     Color end) {
    calls_.emplace_back(LinearGradient{area, from, to, start, end});
}

void RecordingCanvas::drawImage(const Image &image, Rect rect, double opacity) {
    // Images live only in shared pointers (Image's factories), so this keeps the drawn one alive
    // for as long as the record that names it.
    calls_.emplace_back(DrawImage{image.shared_from_this(), rect, opacity});
}

// The view's characters may be gone after the call, so the record owns a copy.
void RecordingCanvas::drawText(std::string_view text, Rect rect, const TextStyle &style) {
    calls_.emplace_back(DrawText{std::string(text), rect, style});
}

// An empty shadow is recorded too.
void RecordingCanvas::setShadow(std::optional<Shadow> shadow) {
    calls_.emplace_back(SetShadow{shadow});
}

void RecordingCanvas::setBlendMode(BlendMode mode) { calls_.emplace_back(SetBlendMode{mode}); }

} // namespace moorlane::platform
