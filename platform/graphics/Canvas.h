// Where images, tiles, badges and panels are drawn: in points, with y up unless the caller
// flips it with concat. Two kinds stand behind it: RecordingCanvas, which keeps every call
// with its exact numbers so that tests assert geometry as data, and the Cairo canvas of the
// drawing library, which paints into pixels at a backing scale (y up from a flip of its own,
// text laid out by Pango).
//
//     canvas.save();
//     canvas.clip(BezierPath::roundedRect(bounds, 6, CornerStyle::continuous));
//     canvas.linearGradient(BezierPath::rect(bounds), {0, 0}, {0, 32}, top, bottom);
//     canvas.drawImage(*memberIcon, Rect{{4, 4}, {12, 12}});
//     canvas.drawText("A", bounds, {.font = Font::system(15, FontWeight::semibold),
//                                   .color = Color::white(), .alignment = TextAlignment::center});
//     canvas.restore();
//
// State (transform, clip, shadow, blend mode) is kept by save() and brought back by the
// matching restore(); a restore without a save changes nothing.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Transform.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace moorlane::platform {

class Image;

enum class FillRule { winding, evenOdd };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
    double width = 1;
    // Lengths of dashes and gaps in turn; empty: a solid line.
    std::vector<double> dash{};
    double dashPhase = 0;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;

    friend bool operator==(const StrokeStyle &, const StrokeStyle &) = default;
};

enum class TextAlignment { left, center, right };

struct TextStyle {
    Font font{};
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::left;
    // A text wider than its rectangle ends in "…".
    bool truncatesEnd = false;
    // A text wider than its rectangle keeps its start and end, with "…" in the middle (one line).
    bool truncatesMiddle = false;
    // The text breaks into lines by words to fit the rectangle's width.
    bool wraps = false;
    // With wraps: at most so many lines (0: as many as the rectangle holds), the last one that
    // shows ending in "…" when more text follows.
    int maximumLines = 0;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

struct Shadow {
    Color color = Color::black().withAlpha(1.0 / 3);
    Size offset{0, -3};
    double blurRadius = 3;

    friend bool operator==(const Shadow &, const Shadow &) = default;
};

// How what is drawn next combines with what is there: normal covers it; sourceAtop draws only
// where something is; clear erases; destinationIn keeps what is there only where the new
// drawing covers; color takes hue and saturation from the new drawing and luminosity from
// what is there.
enum class BlendMode { normal, sourceAtop, clear, destinationIn, color };

class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    // Applies the transform before the current one to everything drawn from now on.
    virtual void concat(const Transform &transform) = 0;

    virtual void fill(const BezierPath &path, Color color, FillRule rule = FillRule::winding) = 0;
    virtual void stroke(const BezierPath &path, const StrokeStyle &style, Color color) = 0;
    // Narrows the area drawn into to the inside of the path as well.
    virtual void clip(const BezierPath &path, FillRule rule = FillRule::winding) = 0;
    // Fills the area with colours running from `start` at `from` to `end` at `to`.
    virtual void linearGradient(const BezierPath &area, Point from, Point to, Color start,
                                Color end) = 0;
    // The image scaled to fill the rectangle, at the opacity.
    virtual void drawImage(const Image &image, Rect rect, double opacity = 1) = 0;
    // One line, or lines when wrapping, set from the top of the rectangle.
    virtual void drawText(std::string_view text, Rect rect, const TextStyle &style) = 0;

    // Applies to what is drawn from now on; nothing turns it off.
    virtual void setShadow(std::optional<Shadow> shadow) = 0;
    virtual void setBlendMode(BlendMode mode) = 0;

    // A box in user space holding every pixel that what is drawn next can change, for callers
    // to leave out what lies wholly outside it; none: anything may show (a canvas that keeps
    // every call, or a shadow or blend mode that reaches past what is drawn).
    virtual std::optional<Rect> clipBounds() const { return std::nullopt; }

    // How far past its rectangle a drawn image's drawing may reach (strokes and ink beyond its
    // bounds): a canvas that paints draws it clipped to the rectangle grown by this much.
    static double drawingRoom(Rect rect) {
        return std::max(2.0, 0.25 * std::max(rect.width(), rect.height()));
    }
};

} // namespace moorlane::platform
