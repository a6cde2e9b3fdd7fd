// A canvas that draws nothing and keeps every call, in order, with its exact numbers, so that
// a test reads a drawing back as data: the plate's inset, a corner radius, the offsets of a
// stack's member icons, a gradient's angle.
//
//     RecordingCanvas canvas;
//     icon->draw(canvas, Appearance::light);
//     auto fills = canvas.callsOf<RecordingCanvas::Fill>();
//     EXPECT_EQ(fills[0].path, BezierPath::roundedRect(plate, 6, CornerStyle::continuous));
//
// An image drawn into it is kept as the image (compare by pointer); its own drawing is not
// taken in.
#pragma once

#include "platform/graphics/Canvas.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace moorlane::platform {

class RecordingCanvas final : public Canvas {
  public:
    struct Save {
        friend bool operator==(const Save &, const Save &) = default;
    };
    struct Restore {
        friend bool operator==(const Restore &, const Restore &) = default;
    };
    struct Concat {
        Transform transform;
        friend bool operator==(const Concat &, const Concat &) = default;
    };
    struct Fill {
        BezierPath path;
        Color color;
        FillRule rule = FillRule::winding;
        friend bool operator==(const Fill &, const Fill &) = default;
    };
    struct Stroke {
        BezierPath path;
        StrokeStyle style;
        Color color;
        friend bool operator==(const Stroke &, const Stroke &) = default;
    };
    struct Clip {
        BezierPath path;
        FillRule rule = FillRule::winding;
        friend bool operator==(const Clip &, const Clip &) = default;
    };
    struct LinearGradient {
        BezierPath area;
        Point from;
        Point to;
        Color start;
        Color end;
        friend bool operator==(const LinearGradient &, const LinearGradient &) = default;
    };
    struct DrawImage {
        std::shared_ptr<const Image> image;
        Rect rect;
        double opacity = 1;
        friend bool operator==(const DrawImage &, const DrawImage &) = default;
    };
    struct DrawText {
        std::string text;
        Rect rect;
        TextStyle style;
        friend bool operator==(const DrawText &, const DrawText &) = default;
    };
    struct SetShadow {
        std::optional<Shadow> shadow;
        friend bool operator==(const SetShadow &, const SetShadow &) = default;
    };
    struct SetBlendMode {
        BlendMode mode = BlendMode::normal;
        friend bool operator==(const SetBlendMode &, const SetBlendMode &) = default;
    };

    using Call = std::variant<Save, Restore, Concat, Fill, Stroke, Clip, LinearGradient, DrawImage,
                              DrawText, SetShadow, SetBlendMode>;

    void save() override;
    void restore() override;
    void concat(const Transform &transform) override;
    void fill(const BezierPath &path, Color color, FillRule rule = FillRule::winding) override;
    void stroke(const BezierPath &path, const StrokeStyle &style, Color color) override;
    void clip(const BezierPath &path, FillRule rule = FillRule::winding) override;
    void linearGradient(const BezierPath &area, Point from, Point to, Color start,
                        Color end) override;
    void drawImage(const Image &image, Rect rect, double opacity = 1) override;
    void drawText(std::string_view text, Rect rect, const TextStyle &style) override;
    void setShadow(std::optional<Shadow> shadow) override;
    void setBlendMode(BlendMode mode) override;

    const std::vector<Call> &calls() const { return calls_; }
    // The calls of one kind, in order.
    template <class Kind> std::vector<Kind> callsOf() const {
        std::vector<Kind> found;
        for (const Call &call : calls_) {
            if (const Kind *kind = std::get_if<Kind>(&call)) {
                found.push_back(*kind);
            }
        }
        return found;
    }
    void clear() { calls_.clear(); }
    // Calls recorded before, as though made again.
    void append(const std::vector<Call> &calls) {
        calls_.insert(calls_.end(), calls.begin(), calls.end());
    }

  private:
    std::vector<Call> calls_;
};

} // namespace moorlane::platform
