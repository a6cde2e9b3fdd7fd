// An outline to fill, stroke or clip with, in points. The shapes callers build it from (a
// rectangle, a rounded rectangle, an ellipse, an arc) are kept as they were given, so that
// tests read a plate's inset or a corner radius back as the numbers the caller passed; a
// backend walks segments(), the same outline in moves, lines, cubic curves and closes.
//
//     auto plate = BezierPath::roundedRect(bounds.insetBy(2, 2), 6, CornerStyle::continuous);
//     auto tick = BezierPath().moveTo({3, 8}).lineTo({6, 5}).lineTo({12, 12});
//     auto ring = BezierPath().arc({8, 8}, 6, 0, 2 * std::numbers::pi, false);
//
// Shapes are added as closed subpaths running counter-clockwise (y up), so that rectangles
// added one after another fill as their union under the winding rule. Angles are radians,
// counted counter-clockwise from the positive x axis.
#pragma once

#include "foundation/Geometry.h"

#include <variant>
#include <vector>

namespace moorlane::platform {

enum class CornerStyle {
    // Quarter circles.
    circular,
    // Corners whose curvature grows smoothly out of the straight sides; they reach about 1.53
    // times the radius into each side.
    continuous,
};

class BezierPath {
  public:
    struct MoveTo {
        Point to;
        friend bool operator==(const MoveTo &, const MoveTo &) = default;
    };
    struct LineTo {
        Point to;
        friend bool operator==(const LineTo &, const LineTo &) = default;
    };
    struct CurveTo {
        Point control1;
        Point control2;
        Point to;
        friend bool operator==(const CurveTo &, const CurveTo &) = default;
    };
    struct Close {
        friend bool operator==(const Close &, const Close &) = default;
    };
    struct RectShape {
        Rect rect;
        friend bool operator==(const RectShape &, const RectShape &) = default;
    };
    // Corner sizes as given; the outline holds each to half the rectangle's side.
    struct RoundedRectShape {
        Rect rect;
        double cornerWidth = 0;
        double cornerHeight = 0;
        CornerStyle style = CornerStyle::circular;
        friend bool operator==(const RoundedRectShape &, const RoundedRectShape &) = default;
    };
    struct EllipseShape {
        Rect rect;
        friend bool operator==(const EllipseShape &, const EllipseShape &) = default;
    };
    // Joined by a line to the point before it, if any, as an arc continues a subpath.
    struct ArcShape {
        Point center;
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        bool clockwise = false;
        friend bool operator==(const ArcShape &, const ArcShape &) = default;
    };

    using Element = std::variant<MoveTo, LineTo, CurveTo, Close, RectShape, RoundedRectShape,
                                 EllipseShape, ArcShape>;
    using Segment = std::variant<MoveTo, LineTo, CurveTo, Close>;

    static BezierPath rect(const Rect &rect);
    static BezierPath roundedRect(const Rect &rect, double radius,
                                  CornerStyle style = CornerStyle::circular);
    static BezierPath roundedRect(const Rect &rect, double cornerWidth, double cornerHeight);
    static BezierPath ellipse(const Rect &rect);
    // The rectangles as one outline that fills their union.
    static BezierPath unionOfRects(const std::vector<Rect> &rects);

    BezierPath &moveTo(Point to);
    BezierPath &lineTo(Point to);
    BezierPath &curveTo(Point control1, Point control2, Point to);
    BezierPath &close();
    // From startAngle to endAngle, clockwise or not; an end before the start (after it, when
    // clockwise) is taken a full turn further, so the arc never runs backwards. Angles that are
    // not finite add nothing.
    BezierPath &arc(Point center, double radius, double startAngle, double endAngle,
                    bool clockwise);
    // Adds the other path's elements after this one's.
    BezierPath &append(const BezierPath &other);

    const std::vector<Element> &elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }

    // The outline in plain segments, shapes expanded (quarter circles and ellipses as the usual
    // cubic approximations).
    std::vector<Segment> segments() const;

    friend bool operator==(const BezierPath &, const BezierPath &) = default;

  private:
    std::vector<Element> elements_;
};

} // namespace moorlane::platform
