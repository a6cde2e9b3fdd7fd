#include "platform/graphics/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace moorlane::platform {

namespace {

// The cubic that best follows a quarter circle puts its handles this fraction of the radius
// along the tangents.
constexpr double quarterCircle = 0.5522847498307936;
// How far continuous corners reach into the sides, in radii, and where their handles end,
// as a fraction of that reach measured from the corner.
constexpr double continuousReach = 1.528;
constexpr double continuousHandle = 0.25;
constexpr double fullTurn = 2 * std::numbers::pi;

using Segments = std::vector<BezierPath::Segment>;

void addRect(Segments &out, const Rect &given) {
    const Rect r = given.standardized();
    out.emplace_back(BezierPath::MoveTo{{r.minX(), r.minY()}});
    out.emplace_back(BezierPath::LineTo{{r.maxX(), r.minY()}});
    out.emplace_back(BezierPath::LineTo{{r.maxX(), r.maxY()}});
    out.emplace_back(BezierPath::LineTo{{r.minX(), r.maxY()}});
    out.emplace_back(BezierPath::Close{});
}

// NaN and negative corner sizes count as none.
double heldCorner(double corner, double side) {
    return corner > 0 ? std::min(corner, side / 2) : 0;
}

void addRoundedRect(Segments &out, const BezierPath::RoundedRectShape &shape) {
    const Rect r = shape.rect.standardized();
    const double cornerWidth = heldCorner(shape.cornerWidth, r.width());
    const double cornerHeight = heldCorner(shape.cornerHeight, r.height());
    if (cornerWidth <= 0 || cornerHeight <= 0) {
        addRect(out, r);
        return;
    }
    // ex, ey: where each corner's curve meets the sides; qx, qy: its handles' ends, from the
    // corner.
    double ex = cornerWidth;
    double ey = cornerHeight;
    double qx = ex * (1 - quarterCircle);
    double qy = ey * (1 - quarterCircle);
    if (shape.style == CornerStyle::continuous) {
        ex = std::min(cornerWidth * continuousReach, r.width() / 2);
        ey = std::min(cornerHeight * continuousReach, r.height() / 2);
        qx = ex * continuousHandle;
        qy = ey * continuousHandle;
    }
    const double x0 = r.minX();
    const double x1 = r.maxX();
    const double y0 = r.minY();
    const double y1 = r.maxY();
    using C = BezierPath::CurveTo;
    out.emplace_back(BezierPath::MoveTo{{x0 + ex, y0}});
    out.emplace_back(BezierPath::LineTo{{x1 - ex, y0}});
    out.emplace_back(C{{x1 - qx, y0}, {x1, y0 + qy}, {x1, y0 + ey}});
    out.emplace_back(BezierPath::LineTo{{x1, y1 - ey}});
    out.emplace_back(C{{x1, y1 - qy}, {x1 - qx, y1}, {x1 - ex, y1}});
    out.emplace_back(BezierPath::LineTo{{x0 + ex, y1}});
    out.emplace_back(C{{x0 + qx, y1}, {x0, y1 - qy}, {x0, y1 - ey}});
    out.emplace_back(BezierPath::LineTo{{x0, y0 + ey}});
    out.emplace_back(C{{x0, y0 + qy}, {x0 + qx, y0}, {x0 + ex, y0}});
    out.emplace_back(BezierPath::Close{});
}

void addEllipse(Segments &out, const Rect &given) {
    const Rect r = given.standardized();
    const double cx = r.midX();
    const double cy = r.midY();
    const double kx = r.width() / 2 * quarterCircle;
    const double ky = r.height() / 2 * quarterCircle;
    using C = BezierPath::CurveTo;
    out.emplace_back(BezierPath::MoveTo{{r.maxX(), cy}});
    out.emplace_back(C{{r.maxX(), cy + ky}, {cx + kx, r.maxY()}, {cx, r.maxY()}});
    out.emplace_back(C{{cx - kx, r.maxY()}, {r.minX(), cy + ky}, {r.minX(), cy}});
    out.emplace_back(C{{r.minX(), cy - ky}, {cx - kx, r.minY()}, {cx, r.minY()}});
    out.emplace_back(C{{cx + kx, r.minY()}, {r.maxX(), cy - ky}, {r.maxX(), cy}});
    out.emplace_back(BezierPath::Close{});
}

// The signed sweep from the start to the end angle: never backwards, and ending where asked.
// Beyond a full turn only the last part of a turn is added to one turn: further turns trace the
// same circle again and would only cost segments (a huge angle would never end).
double sweepOf(const BezierPath::ArcShape &arc) {
    const double difference = arc.endAngle - arc.startAngle;
    const double forward = arc.clockwise ? -difference : difference;
    double sweep;
    if (forward < 0) {
        const double rest = std::fmod(-forward, fullTurn);
        sweep = rest == 0 ? fullTurn : fullTurn - rest;
    } else if (forward > fullTurn) {
        sweep = fullTurn + std::fmod(forward, fullTurn);
    } else {
        sweep = forward;
    }
    return arc.clockwise ? -sweep : sweep;
}

void addArc(Segments &out, const BezierPath::ArcShape &arc, bool continues) {
    if (!std::isfinite(arc.startAngle) || !std::isfinite(arc.endAngle)) {
        return;
    }
    const auto at = [&arc](double angle) {
        return Point{arc.center.x + arc.radius * std::cos(angle),
                     arc.center.y + arc.radius * std::sin(angle)};
    };
    const Point start = at(arc.startAngle);
    if (continues) {
        out.emplace_back(BezierPath::LineTo{start});
    } else {
        out.emplace_back(BezierPath::MoveTo{start});
    }
    const double sweep = sweepOf(arc);
    // Pieces of at most a quarter turn keep the cubic within a hair of the circle.
    const int pieces = static_cast<int>(std::ceil(std::abs(sweep) / (fullTurn / 4) - 1e-12));
    double angle = arc.startAngle;
    for (int i = 0; i < pieces; ++i) {
        const double step = sweep / pieces;
        const double next = angle + step;
        const double handle = 4.0 / 3.0 * std::tan(step / 4) * arc.radius;
        const Point from = at(angle);
        const Point to = at(next);
        out.emplace_back(BezierPath::CurveTo{
            {from.x - handle * std::sin(angle), from.y + handle * std::cos(angle)},
            {to.x + handle * std::sin(next), to.y - handle * std::cos(next)},
            to});
        angle = next;
    }
}

} // namespace

BezierPath BezierPath::rect(const Rect &rect) {
    BezierPath path;
    path.elements_.emplace_back(RectShape{rect});
    return path;
}

BezierPath BezierPath::roundedRect(const Rect &rect, double radius, CornerStyle style) {
    BezierPath path;
    path.elements_.emplace_back(RoundedRectShape{rect, radius, radius, style});
    return path;
}

BezierPath BezierPath::roundedRect(const Rect &rect, double cornerWidth, double cornerHeight) {
    BezierPath path;
    path.elements_.emplace_back(
        RoundedRectShape{rect, cornerWidth, cornerHeight, CornerStyle::circular});
    return path;
}

BezierPath BezierPath::ellipse(const Rect &rect) {
    BezierPath path;
    path.elements_.emplace_back(EllipseShape{rect});
    return path;
}

BezierPath BezierPath::unionOfRects(const std::vector<Rect> &rects) {
    BezierPath path;
    for (const Rect &rect : rects) {
        path.elements_.emplace_back(RectShape{rect});
    }
    return path;
}

BezierPath &BezierPath::moveTo(Point to) {
    elements_.emplace_back(MoveTo{to});
    return *this;
}

BezierPath &BezierPath::lineTo(Point to) {
    elements_.emplace_back(LineTo{to});
    return *this;
}

BezierPath &BezierPath::curveTo(Point control1, Point control2, Point to) {
    elements_.emplace_back(CurveTo{control1, control2, to});
    return *this;
}

BezierPath &BezierPath::close() {
    elements_.emplace_back(Close{});
    return *this;
}

BezierPath &BezierPath::arc(Point center, double radius, double startAngle, double endAngle,
                            bool clockwise) {
    elements_.emplace_back(ArcShape{center, radius, startAngle, endAngle, clockwise});
    return *this;
}

BezierPath &BezierPath::append(const BezierPath &other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    return *this;
}

std::vector<BezierPath::Segment> BezierPath::segments() const {
    Segments out;
    out.reserve(elements_.size() * 4);
    for (const Element &element : elements_) {
        // An arc continues the subpath when anything came before it: after a close the current
        // point is where that subpath began.
        const bool continues = !out.empty();
        std::visit(
            [&](const auto &e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, RectShape>) {
                    addRect(out, e.rect);
                } else if constexpr (std::is_same_v<E, RoundedRectShape>) {
                    addRoundedRect(out, e);
                } else if constexpr (std::is_same_v<E, EllipseShape>) {
                    addEllipse(out, e.rect);
                } else if constexpr (std::is_same_v<E, ArcShape>) {
                    addArc(out, e, continues);
                } else {
                    out.emplace_back(e);
                }
            },
            element);
    }
    return out;
}

} // namespace moorlane::platform
