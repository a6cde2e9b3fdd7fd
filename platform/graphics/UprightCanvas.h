// A canvas for a flipped view (y down), passing every call to the canvas it wraps but turning
// text and images over within their rectangles, so that they come out upright: the canvas draws
// both for y up.
//
//     void ListView::draw(Canvas &canvas) {   // isFlipped() answers true
//         UprightCanvas upright(canvas);
//         upright.drawText("Report.pdf", row, style);   // reads top to bottom, not mirrored
//     }
//
// The wrapped canvas must outlive it. Main thread, as the canvas.
#pragma once

#include "platform/graphics/Canvas.h"

namespace moorlane::platform {

class UprightCanvas final : public Canvas {
  public:
    explicit UprightCanvas(Canvas &canvas) : canvas_(canvas) {}

    void save() override { canvas_.save(); }
    void restore() override { canvas_.restore(); }
    void concat(const Transform &transform) override { canvas_.concat(transform); }
    void fill(const BezierPath &path, Color color, FillRule rule) override {
        canvas_.fill(path, color, rule);
    }
    void stroke(const BezierPath &path, const StrokeStyle &style, Color color) override {
        canvas_.stroke(path, style, color);
    }
    void clip(const BezierPath &path, FillRule rule) override { canvas_.clip(path, rule); }
    void linearGradient(const BezierPath &area, Point from, Point to, Color start,
                        Color end) override {
        canvas_.linearGradient(area, from, to, start, end);
    }
    void drawImage(const Image &image, Rect rect, double opacity) override;
    void drawText(std::string_view text, Rect rect, const TextStyle &style) override;
    void setShadow(std::optional<Shadow> shadow) override { canvas_.setShadow(shadow); }
    void setBlendMode(BlendMode mode) override { canvas_.setBlendMode(mode); }
    // Turning a text or an image over within its rectangle keeps it inside that rectangle.
    std::optional<Rect> clipBounds() const override { return canvas_.clipBounds(); }

  private:
    // Mirrors y within the rectangle for the one call.
    void turned(Rect rect, const auto &draw);

    Canvas &canvas_;
};

} // namespace moorlane::platform
