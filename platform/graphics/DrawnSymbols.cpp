/*
 * Draws named symbols from vector code and keeps the finished images for reuse. A static table
 * pairs each name with a small function that draws through a Pen into a square of side 1 with y
 * pointing up, using the path helpers ahead of it. DrawnSymbols::image looks the name up, takes a
 * line width from the weight and hands Image::drawn a callback that scales the unit square to the
 * wanted point size before the function runs. The images, and the sets of names asked for and not
 * found, are shared state behind one mutex; the table is not changed once built and is read
 * without it.
 */
#include "platform/graphics/DrawnSymbols.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace moorlane::platform {

namespace {

constexpr double pi = std::numbers::pi;

// Draws in a unit square, y up, with the line width of the weight.
struct Pen {
    // A reference, so a Pen is valid no longer than the canvas handed to the drawing callback.
    // Drawings use it directly when they need a transform, a blend mode or a dash that the methods
    // below do not offer.
    Canvas &canvas;
    Color color;
    // Line width as a share of the square's side, because the canvas is already scaled when a Pen
    // is made. At regular weight it is 0.07, which comes to 1.4 points in a symbol of 20 points.
    double line;

    // Filled shapes keep the same size at every weight, since the line width plays no part here.
    // What should grow bolder with the weight has to be stroked.
    void fill(const BezierPath &path) const { canvas.fill(path, color); }
    // The scale thins or thickens one detail relative to the weight: 0.7 at regular gives 0.049.
    // Round caps reach half a line width past the end points, so end points near the edge of the
    // square need that much room.
    void stroke(const BezierPath &path, double scale = 1) const {
        canvas.stroke(path, {.width = line * scale, .cap = LineCap::round, .join = LineJoin::round},
                      color);
    }
    // Removes what the path covers from what is drawn so far (a cut-out glyph in a filled
    // shape).
    void cut(const BezierPath &path) const {
        // The blend mode belongs to the saved canvas state. Without the restore, whatever is drawn
        // next would erase instead of paint.
        canvas.save();
        canvas.setBlendMode(BlendMode::clear);
        // With the clear blend mode the path decides what is erased and the colour has no effect.
        // Everything drawn earlier under the path goes, not just the last shape, so the order of
        // fills and cuts matters.
        canvas.fill(path, color);
        canvas.restore();
    }
    // The size is in units of the square like any other length, so 0.46 means 46 percent of the
    // symbol's side and not a font size in points.
    void text(std::string_view glyph, Rect rect, double size) const {
        canvas.drawText(glyph, rect,
                        {.font = Font::system(size, FontWeight::bold),
                         .color = color,
                         .alignment = TextAlignment::center});
    }
};

// Builds a rectangle from its corner and size. Since y points up, the corner given is the lower
// left one.
Rect box(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

// Joins the points in the order given; an empty list gives an empty path. Closing adds the segment
// back to the first point and makes a proper join there, where an open line ends in two round
// caps.
BezierPath polyline(std::initializer_list<Point> points, bool closed = false) {
    BezierPath path;
    bool first = true;
    for (const Point &point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    if (closed) {
        path.close();
    }
    return path;
}

// Three overlapping ellipses with a rectangle that flattens the underside between them. With no
// lift the cloud covers y from 0.22 to 0.76; a lift of 0.14 moves that to 0.36 to 0.90 and frees
// the space below for rain or snow, while -0.08 makes room above for the sun.
BezierPath cloud(double lift) {
    BezierPath path = BezierPath::ellipse(box(0.08, 0.22 + lift, 0.42, 0.34));
    path.append(BezierPath::ellipse(box(0.28, 0.32 + lift, 0.44, 0.44)));
    path.append(BezierPath::ellipse(box(0.52, 0.22 + lift, 0.4, 0.34)));
    path.append(BezierPath::rect(box(0.29, 0.22 + lift, 0.44, 0.17)));
    return path;
}

// The six corners are given in a unit box of the bolt's own, then scaled and moved so that the
// box's lower left corner lands on x, y. For bolt(0.38, 0.02, 0.32) the height runs from 0.02 to
// 0.34, and the width from 0.38 + 0.15 * 0.32 = 0.428 to 0.652.
BezierPath bolt(double x, double y, double scale) {
    const auto at = [&](double px, double py) { return Point{x + px * scale, y + py * scale}; };
    return polyline(
        {at(0.55, 1), at(0.15, 0.45), at(0.45, 0.45), at(0.35, 0), at(0.85, 0.6), at(0.55, 0.6)},
        true);
}

void sun(const Pen &pen, Point centre, double radius) {
    pen.fill(
        BezierPath::ellipse(box(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius)));
    for (int ray = 0; ray < 8; ++ray) {
        // Steps of pi / 4, or 45 degrees, spread the eight rays evenly over the circle, starting
        // with the one that points right.
        const double angle = ray * pi / 4;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        pen.stroke(polyline({{centre.x + c * radius * 1.45, centre.y + s * radius * 1.45},
                             {centre.x + c * radius * 1.9, centre.y + s * radius * 1.9}}));
    }
}

void battery(const Pen &pen, double level, bool charging) {
    pen.stroke(BezierPath::roundedRect(box(0.06, 0.3, 0.8, 0.4), 0.1));
    pen.fill(BezierPath::roundedRect(box(0.89, 0.42, 0.06, 0.16), 0.03));
    // An empty battery gets no charge shape at all, rather than a rounded rectangle of zero width.
    if (level > 0) {
        pen.fill(BezierPath::roundedRect(box(0.12, 0.36, 0.68 * level, 0.28), 0.05));
    }
    if (charging) {
        // A larger bolt is cut out first and a smaller one filled inside it, which leaves a clear
        // rim around the bolt. Their heights are 0.22 to 0.78 and 0.27 to 0.73. In the reverse
        // order the cut would erase the bolt, and without the cut it would merge with the charge
        // of the same colour.
        pen.cut(bolt(0.3, 0.22, 0.56));
        pen.fill(bolt(0.34, 0.27, 0.46));
    }
}

// The tab is the raised left part: the top edge lies at 0.8 up to x 0.42 and slopes down to 0.7 at
// x 0.5. The plain, filled and question mark folders share this outline, so a change here shows in
// all three.
BezierPath folderOutline() {
    return polyline({{0.06, 0.16}, {0.94, 0.16}, {0.94, 0.7}, {0.5, 0.7}, {0.42, 0.8}, {0.06, 0.8}},
                    true);
}

// The rim dips between x 0.34 and 0.66 to form the tray's opening. The line comes back to its
// first point by repeating it, not by closing the path.
BezierPath tray() {
    return polyline({{0.08, 0.5},
                     {0.08, 0.18},
                     {0.92, 0.18},
                     {0.92, 0.5},
                     {0.66, 0.5},
                     {0.6, 0.38},
                     {0.4, 0.38},
                     {0.34, 0.5},
                     {0.08, 0.5}});
}

// Two strokes that meet at the tip. The tip is the middle argument, and its position relative to a
// and b decides which way the chevron points.
BezierPath chevron(Point a, Point tip, Point b) { return polyline({a, tip, b}); }

// The position is the lower left corner of the box around the triangle, and the tip lies at half
// its height on the right edge. triangleLeft takes the same box with the tip on the left edge, so
// the two can be swapped without moving anything.
BezierPath triangleRight(double x, double y, double width, double height) {
    return polyline({{x, y}, {x + width, y + height / 2}, {x, y + height}}, true);
}

BezierPath triangleLeft(double x, double y, double width, double height) {
    return polyline({{x + width, y}, {x, y + height / 2}, {x + width, y + height}}, true);
}

BezierPath warningTriangle() { return polyline({{0.5, 0.92}, {0.96, 0.1}, {0.04, 0.1}}, true); }

// An outer ring of radius 0.42, a narrower ellipse as a curved meridian, and two straight lines
// through the middle. The inner lines are drawn at 0.7 of the line width so that they don't clog
// the ring at small sizes.
void globeLines(const Pen &pen) {
    pen.stroke(BezierPath::ellipse(box(0.08, 0.08, 0.84, 0.84)));
    pen.stroke(BezierPath::ellipse(box(0.32, 0.08, 0.36, 0.84)), 0.7);
    pen.stroke(polyline({{0.08, 0.5}, {0.92, 0.5}}), 0.7);
    pen.stroke(polyline({{0.5, 0.08}, {0.5, 0.92}}), 0.7);
}

using Drawing = void (*)(const Pen &);

// A speaker pointing right: a box and its cone, over the left half.
void speaker(const Pen &p) {
    // The outline ends at x 0.46. The plus, minus and cross of the other speaker symbols start at
    // x 0.6, and the waves curve around the middle of this right edge, so moving it means moving
    // them as well.
    p.fill(polyline(
        {{0.06, 0.36}, {0.22, 0.36}, {0.46, 0.14}, {0.46, 0.86}, {0.22, 0.64}, {0.06, 0.64}},
        true));
}

// A sheet with a folded corner over the box.
void sheet(const Pen &p, Rect r, double scale = 1) {
    // The fold is taken from the width and used for both directions, so the corner is cut at 45
    // degrees whatever the sheet's height. A sheet 0.56 wide loses 0.168 on each side of its upper
    // right corner.
    const double fold = 0.3 * r.width();
    p.stroke(polyline({{r.minX(), r.minY()},
                       {r.maxX(), r.minY()},
                       {r.maxX(), r.maxY() - fold},
                       {r.maxX() - fold, r.maxY()},
                       {r.minX(), r.maxY()}},
                      true),
             scale);
}

// A line that runs along the top, turns down through a half circle and comes back along the
// bottom, with its head at the start: pointing left (backward) or, mirrored, right (forward).
void uturn(const Pen &p, bool forward) {
    // The mirroring below changes the canvas transform for everything that follows, so it is
    // enclosed in a save and a restore. Both directions take this path, which keeps the two calls
    // paired.
    p.canvas.save();
    if (forward) {
        // Flipping about x = 0 puts the drawing left of the square, and the shift by 1 brings it
        // back, so x becomes 1 - x. The arrow's tip at 0.18 lands at 0.82. The scaling has to come
        // first for this to hold.
        p.canvas.concat(Transform::scaling(-1, 1).concatenating(Transform::translation(1, 0)));
    }
    BezierPath line = polyline({{0.2, 0.66}, {0.6, 0.66}});
    // The half circle runs clockwise from the top through the right side to the bottom. Its ends
    // are 0.45 + 0.21 = 0.66 and 0.45 - 0.21 = 0.24, the heights of the two straight parts, so the
    // line continues without a step. Changing the radius or centre means changing those heights
    // too.
    line.arc({0.6, 0.45}, 0.21, pi / 2, -pi / 2, true);
    line.lineTo({0.36, 0.24});
    p.stroke(line);
    p.stroke(chevron({0.36, 0.84}, {0.18, 0.66}, {0.36, 0.48}));
    p.canvas.restore();
}

// The group pictograms: a straight bar of a width between two points, and a star.
BezierPath pictogramBar(Point a, Point b, double width) {
    // The two points must differ: a length of zero would be divided by in the next lines and leave
    // no usable coordinates.
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // This is the bar's direction turned a quarter and cut to half the width; adding and
    // subtracting it gives the four corners. From (0.16, 0.16) to (0.7, 0.7) with width 0.12 it is
    // about (-0.042, 0.042). Unlike a stroke, the bar ends flat and keeps its width at every
    // weight.
    const double nx = -(b.y - a.y) / length * width / 2;
    const double ny = (b.x - a.x) / length * width / 2;
    return polyline(
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
        true);
}

// Walks ten corners 36 degrees apart, starting at the top, with even ones on the outer radius and
// odd ones on the inner. The centre sits at 0.47 and not at 0.5, because the star reaches 0.47 up
// but about 0.38 down; this places it between 0.09 and 0.94.
BezierPath pictogramStar() {
    BezierPath path;
    for (int point = 0; point < 10; ++point) {
        const double angle = pi / 2 + point * pi / 5;
        const double radius = point % 2 == 0 ? 0.47 : 0.19;
        const Point at{0.5 + radius * std::cos(angle), 0.47 + radius * std::sin(angle)};
        if (point == 0) {
            path.moveTo(at);
        } else {
            path.lineTo(at);
        }
    }
    path.close();
    return path;
}

// The table is built on the first call, which the language makes safe across threads, and is
// constant afterwards. The keys are views of string literals and so stay valid; a view of a
// temporary string would not. Each drawing is a plain function pointer, so the lambdas can't
// capture anything and take all they need from the Pen.
const std::vector<std::pair<std::string_view, Drawing>> &drawings() {
    static const std::vector<std::pair<std::string_view, Drawing>> table = {
        // Weather.
        {"cloud.bolt.rain.fill",
         [](const Pen &p) {
             p.fill(cloud(0.14));
             // The bolt's top at 0.02 + 0.32 = 0.34 stays just under the cloud's underside at 0.22
             // + 0.14 = 0.36. Touching shapes would merge into one, as everything has the same
             // colour.
             p.fill(bolt(0.38, 0.02, 0.32));
             p.stroke(polyline({{0.24, 0.26}, {0.18, 0.1}}));
             p.stroke(polyline({{0.8, 0.26}, {0.74, 0.1}}));
         }},
        {"cloud.snow.fill",
         [](const Pen &p) {
             p.fill(cloud(0.14));
             for (const double x : {0.26, 0.5, 0.74}) {
                 p.fill(BezierPath::ellipse(box(x - 0.05, 0.1, 0.1, 0.1)));
             }
         }},
        {"cloud.rain.fill",
         [](const Pen &p) {
             p.fill(cloud(0.14));
             for (const double x : {0.3, 0.52, 0.74}) {
                 p.stroke(polyline({{x, 0.26}, {x - 0.06, 0.08}}));
             }
         }},
        {"cloud.fog.fill",
         [](const Pen &p) {
             p.fill(cloud(0.18));
             p.stroke(polyline({{0.12, 0.24}, {0.88, 0.24}}));
             p.stroke(polyline({{0.2, 0.1}, {0.8, 0.1}}));
         }},
        {"cloud.sun.fill",
         [](const Pen &p) {
             // Sun and cloud are painted in one colour, so where they overlap they form a single
             // silhouette. The cloud is lowered by 0.08, which leaves the sun's upper rays, up to
             // about 0.91, standing clear of it.
             sun(p, {0.36, 0.64}, 0.14);
             p.fill(cloud(-0.08));
         }},
        {"cloud.fill", [](const Pen &p) { p.fill(cloud(0)); }},
        {"moon.stars.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.06, 0.06, 0.66, 0.66)));
             // A second disc, shifted up and to the right, takes a bite out of the first and
             // leaves a crescent. The star has to be filled after this cut: its lower and left
             // tips lie inside the cut disc and would be erased otherwise.
             p.cut(BezierPath::ellipse(box(0.3, 0.26, 0.56, 0.56)));
             p.fill(polyline({{0.78, 0.94},
                              {0.82, 0.84},
                              {0.92, 0.8},
                              {0.82, 0.76},
                              {0.78, 0.66},
                              {0.74, 0.76},
                              {0.64, 0.8},
                              {0.74, 0.84}},
                             true));
         }},
        {"sun.max.fill",
         [](const Pen &p) {
             sun(p, {0.5, 0.5}, 0.24);
         }},
        // Power.
        {"battery.0percent", [](const Pen &p) { battery(p, 0, false); }},
        {"battery.25percent", [](const Pen &p) { battery(p, 0.25, false); }},
        {"battery.50percent", [](const Pen &p) { battery(p, 0.5, false); }},
        {"battery.75percent", [](const Pen &p) { battery(p, 0.75, false); }},
        {"battery.100percent", [](const Pen &p) { battery(p, 1, false); }},
        {"battery.100percent.bolt", [](const Pen &p) { battery(p, 1, true); }},
        {"powerplug",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.22, 0.3, 0.56, 0.36), 0.08));
             p.fill(BezierPath::rect(box(0.32, 0.66, 0.08, 0.24)));
             p.fill(BezierPath::rect(box(0.6, 0.66, 0.08, 0.24)));
             p.stroke(polyline({{0.5, 0.3}, {0.5, 0.06}}));
         }},
        // Tiles and widgets.
        {"hand.raised.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.24, 0.06, 0.52, 0.5), 0.2));
             for (int finger = 0; finger < 4; ++finger) {
                 // Four fingers 0.11 wide at steps of 0.13 leave gaps of 0.02, and the last one
                 // ends at 0.75, inside the palm's right edge at 0.76. They start at 0.4, below
                 // the palm's top at 0.56, so that fingers and palm join without a seam.
                 p.fill(BezierPath::roundedRect(box(0.25 + finger * 0.13, 0.4, 0.11, 0.52), 0.055));
             }
             p.fill(polyline({{0.26, 0.3}, {0.08, 0.5}, {0.14, 0.56}, {0.3, 0.44}}, true));
         }},
        {"timer",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.1, 0.04, 0.8, 0.8)));
             // The hand starts at (0.5, 0.44), the centre of the dial. The dial sits below the
             // middle of the square to leave room for the button on top, so the two have to move
             // together.
             p.stroke(polyline({{0.5, 0.44}, {0.66, 0.6}}));
             p.stroke(polyline({{0.4, 0.94}, {0.6, 0.94}}));
             p.stroke(polyline({{0.5, 0.94}, {0.5, 0.84}}));
         }},
        {"network", [](const Pen &p) { globeLines(p); }},
        {"tray", [](const Pen &p) { p.stroke(tray()); }},
        {"externaldrive",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.06, 0.28, 0.88, 0.44), 0.1));
             p.fill(BezierPath::ellipse(box(0.72, 0.44, 0.1, 0.1)));
         }},
        {"square.stack.3d.up",
         [](const Pen &p) {
             // The top layer is a whole rhombus, while the two under it show just their front
             // edges, as the layer above would hide the rest. Each lies 0.2 below the one before.
             p.stroke(polyline({{0.5, 0.92}, {0.9, 0.72}, {0.5, 0.52}, {0.1, 0.72}}, true));
             p.stroke(polyline({{0.1, 0.52}, {0.5, 0.32}, {0.9, 0.52}}));
             p.stroke(polyline({{0.1, 0.32}, {0.5, 0.12}, {0.9, 0.32}}));
         }},
        {"tray.full",
         [](const Pen &p) {
             p.stroke(tray());
             p.stroke(polyline({{0.24, 0.62}, {0.76, 0.62}}));
             p.stroke(polyline({{0.28, 0.76}, {0.72, 0.76}}));
         }},
        {"trash",
         [](const Pen &p) {
             p.stroke(polyline({{0.22, 0.78}, {0.28, 0.06}, {0.72, 0.06}, {0.78, 0.78}}));
             p.stroke(polyline({{0.1, 0.78}, {0.9, 0.78}}));
             p.stroke(polyline({{0.38, 0.78}, {0.4, 0.92}, {0.6, 0.92}, {0.62, 0.78}}));
             for (const double x : {0.4, 0.5, 0.6}) {
                 p.stroke(polyline({{x, 0.64}, {x, 0.2}}), 0.7);
             }
         }},
        {"trash.full",
         [](const Pen &p) {
             // The same can, lidless, with two sheets of paper standing out of it, so that a
             // full Trash reads apart from an empty one at a glance.
             p.stroke(polyline({{0.22, 0.66}, {0.28, 0.06}, {0.72, 0.06}, {0.78, 0.66}}));
             // The rim is at 0.66 here and at 0.78 on the empty can. That leaves the upper third
             // of the square to the sheets, and the ribs are shortened to match.
             p.stroke(polyline({{0.1, 0.66}, {0.9, 0.66}}));
             p.stroke(polyline({{0.3, 0.66}, {0.24, 0.9}, {0.5, 0.96}, {0.54, 0.66}}));
             p.stroke(polyline({{0.58, 0.66}, {0.66, 0.9}, {0.86, 0.82}, {0.82, 0.66}}));
             for (const double x : {0.4, 0.5, 0.6}) {
                 p.stroke(polyline({{x, 0.52}, {x, 0.2}}), 0.7);
             }
         }},
        {"folder", [](const Pen &p) { p.stroke(folderOutline()); }},
        {"doc",
         [](const Pen &p) {
             p.stroke(polyline({{0.16, 0.04}, {0.84, 0.04}, {0.84, 0.7}, {0.6, 0.96}, {0.16, 0.96}},
                               true));
             // The outline has its upper right corner cut off; this line draws the flap folded
             // inwards from the two ends of that cut.
             p.stroke(polyline({{0.6, 0.96}, {0.6, 0.7}, {0.84, 0.7}}));
         }},
        {"link",
         [](const Pen &p) {
             // Two rounded links, one through the other, along the rising diagonal.
             p.canvas.save();
             // A rotation turns about the origin, which is a corner of the square. Moving the
             // middle to the origin first and back afterwards makes the links turn in place
             // instead of swinging out of view.
             p.canvas.concat(Transform::translation(-0.5, -0.5)
                                 .concatenating(Transform::rotation(pi / 4))
                                 .concatenating(Transform::translation(0.5, 0.5)));
             // The corner radius of 0.13 is half the height of 0.26, which makes each link a
             // capsule. They overlap from x 0.42 to 0.58 before the turn.
             p.stroke(BezierPath::roundedRect(box(0.04, 0.37, 0.54, 0.26), 0.13));
             p.stroke(BezierPath::roundedRect(box(0.42, 0.37, 0.54, 0.26), 0.13));
             p.canvas.restore();
         }},
        {"globe",
         [](const Pen &p) {
             globeLines(p);
             // At this height the globe's ring is 0.358 wide to each side of the middle, from
             // about 0.142 to 0.858. The line stops at 0.16 and 0.84, so it meets the ring without
             // sticking out.
             p.stroke(polyline({{0.16, 0.72}, {0.84, 0.72}}), 0.7);
             p.stroke(polyline({{0.16, 0.28}, {0.84, 0.28}}), 0.7);
         }},
        {"questionmark.folder",
         [](const Pen &p) {
             p.stroke(folderOutline());
             p.text("?", box(0.06, 0.16, 0.88, 0.5), 0.46);
         }},
        {"questionmark.square.dashed",
         [](const Pen &p) {
             // Drawn on the canvas directly because Pen::stroke has no dash setting. The dash
             // lengths are shares of the side like the width, so the pattern grows with the symbol
             // and the number of dashes stays the same.
             p.canvas.stroke(BezierPath::roundedRect(box(0.08, 0.08, 0.84, 0.84), 0.16),
                             {.width = p.line, .dash = {0.1, 0.08}, .cap = LineCap::round},
                             p.color);
             p.text("?", box(0.08, 0.2, 0.84, 0.6), 0.56);
         }},
        {"arrow.up.forward.app",
         [](const Pen &p) {
             p.stroke(polyline({{0.5, 0.9},
                                {0.2, 0.9},
                                {0.1, 0.8},
                                {0.1, 0.2},
                                {0.2, 0.1},
                                {0.8, 0.1},
                                {0.9, 0.2},
                                {0.9, 0.5}}));
             p.stroke(polyline({{0.42, 0.58}, {0.88, 0.88}}));
             p.stroke(polyline({{0.62, 0.9}, {0.9, 0.9}, {0.9, 0.62}}));
         }},
        {"square.grid.2x2",
         [](const Pen &p) {
             // Margins and gap are equal: the squares run from 0.08 to 0.46 and from 0.54 to 0.92.
             for (const double x : {0.08, 0.54}) {
                 for (const double y : {0.08, 0.54}) {
                     p.stroke(BezierPath::roundedRect(box(x, y, 0.38, 0.38), 0.08));
                 }
             }
         }},
        // Controls and media.
        {"chevron.down",
         [](const Pen &p) {
             p.stroke(chevron({0.14, 0.66}, {0.5, 0.3}, {0.86, 0.66}), 1.3);
         }},
        {"chevron.left",
         [](const Pen &p) {
             p.stroke(chevron({0.66, 0.86}, {0.3, 0.5}, {0.66, 0.14}), 1.3);
         }},
        {"chevron.right",
         [](const Pen &p) {
             p.stroke(chevron({0.34, 0.86}, {0.7, 0.5}, {0.34, 0.14}), 1.3);
         }},
        {"xmark.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             // Pen::cut erases filled paths, so a stroked mark has to set the clear mode itself
             // and restore the canvas afterwards. In return the cross grows bolder with the
             // weight, which a cut shape of fixed size does not.
             p.canvas.save();
             p.canvas.setBlendMode(BlendMode::clear);
             p.stroke(polyline({{0.33, 0.33}, {0.67, 0.67}}), 1.2);
             p.stroke(polyline({{0.33, 0.67}, {0.67, 0.33}}), 1.2);
             p.canvas.restore();
         }},
        {"minus.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             p.canvas.save();
             p.canvas.setBlendMode(BlendMode::clear);
             p.stroke(polyline({{0.3, 0.5}, {0.7, 0.5}}), 1.2);
             p.canvas.restore();
         }},
        {"exclamationmark.triangle",
         [](const Pen &p) {
             p.stroke(warningTriangle());
             p.stroke(polyline({{0.5, 0.66}, {0.5, 0.38}}));
             p.fill(BezierPath::ellipse(box(0.46, 0.2, 0.08, 0.08)));
         }},
        {"exclamationmark.triangle.fill",
         [](const Pen &p) {
             p.fill(warningTriangle());
             // The mark is cut as shapes of fixed size, so it stays the same at every weight. It
             // has to come after the triangle's fill, which would otherwise cover it again.
             p.cut(BezierPath::roundedRect(box(0.46, 0.36, 0.08, 0.32), 0.04));
             p.cut(BezierPath::ellipse(box(0.46, 0.2, 0.08, 0.08)));
         }},
        {"play.fill", [](const Pen &p) { p.fill(triangleRight(0.2, 0.1, 0.66, 0.8)); }},
        {"pause.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.2, 0.1, 0.2, 0.8), 0.04));
             p.fill(BezierPath::roundedRect(box(0.6, 0.1, 0.2, 0.8), 0.04));
         }},
        {"playpause.fill",
         [](const Pen &p) {
             p.fill(triangleRight(0.04, 0.2, 0.44, 0.6));
             p.fill(BezierPath::rect(box(0.58, 0.2, 0.12, 0.6)));
             p.fill(BezierPath::rect(box(0.8, 0.2, 0.12, 0.6)));
         }},
        {"backward.fill",
         [](const Pen &p) {
             // The first triangle ends at x 0.5, exactly where the tip of the second begins, so
             // the pair touches in one point. forward.fill uses the same two boxes with the tips
             // turned round.
             p.fill(triangleLeft(0.04, 0.2, 0.46, 0.6));
             p.fill(triangleLeft(0.5, 0.2, 0.46, 0.6));
         }},
        {"forward.fill",
         [](const Pen &p) {
             p.fill(triangleRight(0.04, 0.2, 0.46, 0.6));
             p.fill(triangleRight(0.5, 0.2, 0.46, 0.6));
         }},
        // Editing.
        {"plus",
         [](const Pen &p) {
             p.stroke(polyline({{0.5, 0.14}, {0.5, 0.86}}), 1.2);
             p.stroke(polyline({{0.14, 0.5}, {0.86, 0.5}}), 1.2);
         }},
        {"arrow.uturn.backward", [](const Pen &p) { uturn(p, false); }},
        {"arrow.uturn.forward", [](const Pen &p) { uturn(p, true); }},
        // Actions.
        {"speaker.plus.fill",
         [](const Pen &p) {
             speaker(p);
             p.stroke(polyline({{0.6, 0.5}, {0.92, 0.5}}));
             p.stroke(polyline({{0.76, 0.34}, {0.76, 0.66}}));
         }},
        {"speaker.minus.fill",
         [](const Pen &p) {
             speaker(p);
             p.stroke(polyline({{0.6, 0.5}, {0.92, 0.5}}));
         }},
        {"speaker.slash.fill",
         [](const Pen &p) {
             speaker(p);
             p.stroke(polyline({{0.6, 0.36}, {0.88, 0.64}}));
             p.stroke(polyline({{0.6, 0.64}, {0.88, 0.36}}));
         }},
        {"speaker.wave.2.fill",
         [](const Pen &p) {
             speaker(p);
             BezierPath near;
             // Both waves are quarter circles from -45 to 45 degrees around the middle of the
             // speaker's right edge. With radii 0.2 and 0.38 they reach x 0.66 and 0.84.
             near.arc({0.46, 0.5}, 0.2, -pi / 4, pi / 4, false);
             p.stroke(near);
             BezierPath far;
             far.arc({0.46, 0.5}, 0.38, -pi / 4, pi / 4, false);
             p.stroke(far);
         }},
        {"sun.min.fill",
         [](const Pen &p) {
             sun(p, {0.5, 0.5}, 0.17);
         }},
        {"doc.on.doc",
         [](const Pen &p) {
             sheet(p, box(0.3, 0.04, 0.56, 0.7));
             sheet(p, box(0.12, 0.26, 0.56, 0.7));
         }},
        {"doc.on.clipboard",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.12, 0.04, 0.64, 0.84), 0.08));
             p.fill(BezierPath::roundedRect(box(0.3, 0.82, 0.28, 0.14), 0.05));
             sheet(p, box(0.44, 0.1, 0.46, 0.56), 0.8);
         }},
        {"hifispeaker.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.2, 0.04, 0.6, 0.92), 0.1));
             p.cut(BezierPath::ellipse(box(0.32, 0.12, 0.36, 0.36)));
             p.cut(BezierPath::ellipse(box(0.42, 0.64, 0.16, 0.16)));
         }},
        {"mic.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.36, 0.36, 0.28, 0.58), 0.14));
             BezierPath stand;
             // From pi to 0 against the clock, the arc passes through the bottom and forms a
             // cradle under the capsule. Its lowest point, 0.52 - 0.24 = 0.28, is where the stem
             // below starts. With the last argument true it would arch over the top instead.
             stand.arc({0.5, 0.52}, 0.24, pi, 0, false);
             p.stroke(stand);
             p.stroke(polyline({{0.5, 0.28}, {0.5, 0.08}}));
             p.stroke(polyline({{0.34, 0.08}, {0.66, 0.08}}));
         }},
        {"eject.fill",
         [](const Pen &p) {
             p.fill(polyline({{0.5, 0.88}, {0.9, 0.4}, {0.1, 0.4}}, true));
             p.fill(BezierPath::roundedRect(box(0.1, 0.12, 0.8, 0.14), 0.04));
         }},
        {"list.bullet.rectangle",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.04, 0.12, 0.92, 0.76), 0.12));
             for (const double y : {0.32, 0.5, 0.68}) {
                 p.fill(BezierPath::ellipse(box(0.2, y - 0.04, 0.08, 0.08)));
                 p.stroke(polyline({{0.38, y}, {0.8, y}}), 0.8);
             }
         }},
        {"magnifyingglass.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             p.canvas.save();
             p.canvas.setBlendMode(BlendMode::clear);
             p.stroke(BezierPath::ellipse(box(0.26, 0.38, 0.36, 0.36)));
             // The lens has its centre at (0.44, 0.56) and a radius of 0.18. The handle starts
             // about 0.198 from that centre, just outside the ring, and the widths of the two
             // strokes close the gap.
             p.stroke(polyline({{0.58, 0.42}, {0.74, 0.26}}), 1.3);
             p.canvas.restore();
         }},
        {"info.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             p.cut(BezierPath::roundedRect(box(0.45, 0.2, 0.1, 0.38), 0.04));
             p.cut(BezierPath::ellipse(box(0.44, 0.66, 0.12, 0.12)));
         }},
        {"checkmark.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             p.canvas.save();
             p.canvas.setBlendMode(BlendMode::clear);
             // The tick is one line of three points, so its corner gets a round join. It is erased
             // from the disc and not painted on it, as a mark in the disc's own colour would not
             // show.
             p.stroke(polyline({{0.3, 0.5}, {0.44, 0.34}, {0.71, 0.66}}), 1.2);
             p.canvas.restore();
         }},
        {"exclamationmark.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             p.cut(BezierPath::roundedRect(box(0.45, 0.38, 0.1, 0.4), 0.04));
             p.cut(BezierPath::ellipse(box(0.44, 0.2, 0.12, 0.12)));
         }},
        {"hand.raised",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.24, 0.06, 0.52, 0.5), 0.2));
             for (int finger = 0; finger < 4; ++finger) {
                 p.stroke(
                     BezierPath::roundedRect(box(0.25 + finger * 0.13, 0.4, 0.11, 0.52), 0.055),
                     0.8);
             }
             // The thumb is left open on the side of the palm, where the filled hand closes the
             // same four points.
             p.stroke(polyline({{0.26, 0.3}, {0.08, 0.5}, {0.14, 0.56}, {0.3, 0.44}}));
         }},
        {"plus.circle",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88)));
             p.stroke(polyline({{0.5, 0.3}, {0.5, 0.7}}));
             p.stroke(polyline({{0.3, 0.5}, {0.7, 0.5}}));
         }},
        {"questionmark.circle",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88)));
             p.text("?", box(0.2, 0.2, 0.6, 0.6), 0.52);
         }},
        {"xmark",
         [](const Pen &p) {
             p.stroke(polyline({{0.2, 0.2}, {0.8, 0.8}}), 1.2);
             p.stroke(polyline({{0.2, 0.8}, {0.8, 0.2}}), 1.2);
         }},
        {"chevron.up",
         [](const Pen &p) {
             p.stroke(chevron({0.14, 0.34}, {0.5, 0.7}, {0.86, 0.34}), 1.3);
         }},
        {"minus.circle",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88)));
             p.stroke(polyline({{0.3, 0.5}, {0.7, 0.5}}));
         }},
        {"cloud.sun",
         [](const Pen &p) {
             sun(p, {0.36, 0.64}, 0.14);
             p.stroke(cloud(-0.08));
         }},
        {"clock",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88)));
             // Both hands are one line through the centre at (0.5, 0.5): the long one up to 0.74
             // and the short one to the lower right. Drawn this way they share a round join in the
             // middle.
             p.stroke(polyline({{0.5, 0.74}, {0.5, 0.5}, {0.68, 0.4}}));
         }},
        {"calendar",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.1, 0.1, 0.8, 0.76), 0.1));
             // The header band ends at 0.66 + 0.2 = 0.86, level with the top of the page outline.
             // The two rings start inside the band at 0.8, blend into it and show where they rise
             // above it.
             p.fill(BezierPath::rect(box(0.1, 0.66, 0.8, 0.2)));
             for (const double x : {0.3, 0.7}) {
                 p.stroke(polyline({{x, 0.8}, {x, 0.94}}));
             }
         }},
        {"cpu",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.22, 0.22, 0.56, 0.56), 0.06));
             p.fill(BezierPath::rect(box(0.38, 0.38, 0.24, 0.24)));
             // One value serves as x for the pins above and below and as y for those at the sides,
             // which gives three pins on each side, twelve in all. The pins end at 0.22 and 0.78,
             // on the edges of the case.
             for (const double at : {0.36, 0.5, 0.64}) {
                 p.stroke(polyline({{at, 0.06}, {at, 0.22}}), 0.7);
                 p.stroke(polyline({{at, 0.78}, {at, 0.94}}), 0.7);
                 p.stroke(polyline({{0.06, at}, {0.22, at}}), 0.7);
                 p.stroke(polyline({{0.78, at}, {0.94, at}}), 0.7);
             }
         }},
        // Settings controls.
        {"chevron.up.chevron.down",
         [](const Pen &p) {
             p.stroke(chevron({0.3, 0.62}, {0.5, 0.84}, {0.7, 0.62}), 1.2);
             p.stroke(chevron({0.3, 0.38}, {0.5, 0.16}, {0.7, 0.38}), 1.2);
         }},
        {"checkmark",
         [](const Pen &p) { p.stroke(polyline({{0.16, 0.5}, {0.4, 0.24}, {0.86, 0.78}}), 1.3); }},
        {"circle.dashed",
         [](const Pen &p) {
             for (int dash = 0; dash < 8; ++dash) {
                 BezierPath arc;
                 const double from = dash * pi / 4;
                 // Eight arcs of 22.5 degrees, each followed by a gap of the same size. Drawing
                 // them one by one ensures whole dashes all the way round. The round caps eat into
                 // the gaps: an arc length of 0.165 leaves about 0.095 clear at regular weight.
                 arc.arc({0.5, 0.5}, 0.42, from, from + pi / 8, false);
                 p.stroke(arc);
             }
         }},
        // A radio choice, off and on.
        {"circle", [](const Pen &p) { p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88))); }},
        {"largecircle.fill.circle",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88)));
             p.fill(BezierPath::ellipse(box(0.28, 0.28, 0.44, 0.44)));
         }},
        {"lock",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.2, 0.08, 0.6, 0.46), 0.08));
             BezierPath shackle;
             shackle.moveTo({0.32, 0.54});
             shackle.lineTo({0.32, 0.68});
             // Clockwise from pi to 0 goes over the top. The arc starts at 0.5 - 0.18 = 0.32,
             // where the left leg ends, and finishes at 0.68 above the right one. Both legs stand
             // on the upper edge of the body, 0.08 + 0.46 = 0.54.
             shackle.arc({0.5, 0.68}, 0.18, pi, 0, true);
             shackle.lineTo({0.68, 0.54});
             p.stroke(shackle);
         }},
        {"info.circle",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88)));
             p.stroke(polyline({{0.5, 0.26}, {0.5, 0.56}}));
             p.fill(BezierPath::ellipse(box(0.45, 0.66, 0.1, 0.1)));
         }},
        {"square.and.arrow.down.fill",
         [](const Pen &p) {
             // The tray's top has a notch with its lowest point at 0.42, shaped to follow the
             // arrowhead. The arrow's tip is at 0.5, so a clear gap remains and the two do not
             // merge into one shape.
             p.fill(polyline({{0.16, 0.06}, {0.84, 0.06}, {0.84, 0.56}, {0.62, 0.56}, {0.5, 0.42},
                              {0.38, 0.56}, {0.16, 0.56}},
                             true));
             p.stroke(polyline({{0.5, 0.94}, {0.5, 0.5}}));
             p.stroke(chevron({0.36, 0.64}, {0.5, 0.5}, {0.64, 0.64}));
         }},
        // The settings pages.
        {"dock.rectangle",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.06, 0.16, 0.88, 0.68), 0.1));
             p.fill(BezierPath::roundedRect(box(0.24, 0.24, 0.52, 0.12), 0.05));
         }},
        {"menubar.dock.rectangle",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.06, 0.16, 0.88, 0.68), 0.1));
             p.fill(BezierPath::rect(box(0.06, 0.7, 0.88, 0.08)));
             p.fill(BezierPath::roundedRect(box(0.24, 0.24, 0.52, 0.12), 0.05));
         }},
        {"macwindow",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.06, 0.14, 0.88, 0.72), 0.1));
             p.stroke(polyline({{0.06, 0.7}, {0.94, 0.7}}));
         }},
        {"gearshape.fill",
         [](const Pen &p) {
             for (int tooth = 0; tooth < 8; ++tooth) {
                 const double angle = tooth * pi / 4;
                 // The teeth are thick strokes from radius 0.3 to 0.44, so they widen with the
                 // weight. They begin slightly inside the disc, whose radius is 0.32, and so leave
                 // no gap between tooth and disc.
                 p.stroke(polyline({{0.5 + 0.3 * std::cos(angle), 0.5 + 0.3 * std::sin(angle)},
                                    {0.5 + 0.44 * std::cos(angle), 0.5 + 0.44 * std::sin(angle)}}),
                          1.8);
             }
             p.fill(BezierPath::ellipse(box(0.18, 0.18, 0.64, 0.64)));
             // The hub comes last, because the disc filled before it would cover the hole.
             p.cut(BezierPath::ellipse(box(0.38, 0.38, 0.24, 0.24)));
         }},
        {"sparkles",
         [](const Pen &p) {
             p.fill(polyline({{0.4, 0.9}, {0.48, 0.58}, {0.78, 0.5}, {0.48, 0.42}, {0.4, 0.1},
                              {0.32, 0.42}, {0.04, 0.5}, {0.32, 0.58}},
                             true));
             p.fill(polyline({{0.8, 0.96}, {0.84, 0.84}, {0.96, 0.8}, {0.84, 0.76}, {0.8, 0.64},
                              {0.76, 0.76}, {0.64, 0.8}, {0.76, 0.84}},
                             true));
         }},
        {"switch.2",
         [](const Pen &p) {
             // The line stops at 0.56, just before the ring that starts at 0.58. The ring is
             // hollow, so a line drawn on through it would show inside.
             p.stroke(polyline({{0.08, 0.7}, {0.56, 0.7}}));
             p.stroke(BezierPath::ellipse(box(0.58, 0.58, 0.24, 0.24)));
             p.stroke(polyline({{0.44, 0.3}, {0.92, 0.3}}));
             p.fill(BezierPath::ellipse(box(0.18, 0.18, 0.24, 0.24)));
         }},
        {"paintbrush.pointed.fill",
         [](const Pen &p) {
             p.stroke(polyline({{0.9, 0.9}, {0.46, 0.46}}), 1.6);
             p.fill(polyline({{0.5, 0.36}, {0.36, 0.5}, {0.06, 0.06}}, true));
         }},
        {"square.stack.3d.up.fill",
         [](const Pen &p) {
             p.fill(polyline({{0.5, 0.92}, {0.92, 0.72}, {0.5, 0.52}, {0.08, 0.72}}, true));
             p.stroke(polyline({{0.08, 0.52}, {0.5, 0.32}, {0.92, 0.52}}));
             p.stroke(polyline({{0.08, 0.32}, {0.5, 0.12}, {0.92, 0.32}}));
         }},
        // An application without an icon of its own: a rounded plate.
        {"app",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.1, 0.1, 0.8, 0.8), 0.2));
         }},
        // The Docks page: its header, list, overview and tips.
        {"arrow.triangle.2.circlepath",
         [](const Pen &p) {
             BezierPath upper;
             // The arc runs against the clock from 27 to 171 degrees and ends at about (0.16,
             // 0.55). The triangle drawn next sits over that end and points down, the way the arc
             // is moving there.
             upper.arc({0.5, 0.5}, 0.34, pi * 0.15, pi * 0.95, false);
             p.stroke(upper);
             p.fill(polyline({{0.06, 0.6}, {0.3, 0.6}, {0.18, 0.4}}, true));
             BezierPath lower;
             // This is the upper half turned by 180 degrees: both angles are larger by pi, and
             // each corner of the arrowhead is 1 minus its counterpart. A change to one half has
             // to be carried over to the other in the same way.
             lower.arc({0.5, 0.5}, 0.34, pi * 1.15, pi * 1.95, false);
             p.stroke(lower);
             p.fill(polyline({{0.94, 0.4}, {0.7, 0.4}, {0.82, 0.6}}, true));
         }},
        {"minus", [](const Pen &p) { p.stroke(polyline({{0.18, 0.5}, {0.82, 0.5}}), 1.2); }},
        {"eye.slash",
         [](const Pen &p) {
             BezierPath lid;
             // Two curves form the eye, the first over the top from left to right and the second
             // back along the bottom to the starting point. eye.slash.fill builds its slightly
             // larger eye in the same way.
             lid.moveTo({0.06, 0.5});
             lid.curveTo({0.3, 0.86}, {0.7, 0.86}, {0.94, 0.5});
             lid.curveTo({0.7, 0.14}, {0.3, 0.14}, {0.06, 0.5});
             p.stroke(lid);
             p.fill(BezierPath::ellipse(box(0.38, 0.38, 0.24, 0.24)));
             p.stroke(polyline({{0.16, 0.12}, {0.84, 0.88}}));
         }},
        {"square.grid.2x2.fill",
         [](const Pen &p) {
             for (const double x : {0.1, 0.54}) {
                 for (const double y : {0.1, 0.54}) {
                     p.fill(BezierPath::roundedRect(box(x, y, 0.36, 0.36), 0.06));
                 }
             }
         }},
        {"rectangle.bottomthird.inset.filled",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.06, 0.14, 0.88, 0.72), 0.1));
             p.fill(BezierPath::roundedRect(box(0.16, 0.22, 0.68, 0.18), 0.05));
         }},
        {"circle.fill",
         [](const Pen &p) { p.fill(BezierPath::ellipse(box(0.1, 0.1, 0.8, 0.8))); }},
        {"display",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.06, 0.3, 0.88, 0.6), 0.06));
             p.stroke(polyline({{0.36, 0.1}, {0.64, 0.1}}));
             p.stroke(polyline({{0.5, 0.3}, {0.5, 0.1}}));
         }},
        {"display.trianglebadge.exclamationmark",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.06, 0.3, 0.66, 0.56), 0.06));
             p.stroke(polyline({{0.28, 0.12}, {0.5, 0.12}}));
             p.stroke(polyline({{0.39, 0.3}, {0.39, 0.12}}));
             p.fill(polyline({{0.74, 0.56}, {0.98, 0.08}, {0.5, 0.08}}, true));
             // The cuts come after both screen and triangle. The screen's right edge at x 0.72
             // runs under the triangle and through the mark, so erasing last clears that line from
             // the mark as well.
             p.cut(BezierPath::rect(box(0.715, 0.24, 0.05, 0.18)));
             p.cut(BezierPath::rect(box(0.715, 0.13, 0.05, 0.05)));
         }},
        {"hand.draw",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.3, 0.06, 0.44, 0.46), 0.16));
             for (const double x : {0.36, 0.48, 0.6}) {
                 p.stroke(polyline({{x + 0.03, 0.5}, {x + 0.03, 0.74}}));
             }
             p.stroke(polyline({{0.32, 0.3}, {0.16, 0.46}}));
             BezierPath stroke;
             stroke.moveTo({0.1, 0.86});
             stroke.curveTo({0.36, 1.0}, {0.64, 0.72}, {0.9, 0.86});
             p.stroke(stroke, 0.8);
         }},
        {"keyboard",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.04, 0.2, 0.92, 0.6), 0.08));
             for (const double y : {0.6, 0.46}) {
                 for (const double x : {0.16, 0.32, 0.48, 0.64, 0.8}) {
                     // The loop values are the centres of the keys, which are 0.08 wide and 0.16
                     // apart across, so gaps and keys are equally wide.
                     p.fill(BezierPath::rect(box(x - 0.04, y - 0.04, 0.08, 0.08)));
                 }
             }
             p.stroke(polyline({{0.28, 0.32}, {0.72, 0.32}}));
         }},
        {"cursorarrow.click",
         [](const Pen &p) {
             p.fill(polyline({{0.36, 0.64}, {0.36, 0.04}, {0.5, 0.2}, {0.62, 0.0}, {0.7, 0.06},
                              {0.58, 0.26}, {0.78, 0.26}},
                             true));
             // Four short strokes fan out around the pointer's tip at (0.36, 0.64). They start at
             // a distance from it so that they read as separate from the arrow.
             p.stroke(polyline({{0.36, 0.76}, {0.36, 0.94}}), 0.8);
             p.stroke(polyline({{0.2, 0.7}, {0.08, 0.82}}), 0.8);
             p.stroke(polyline({{0.52, 0.7}, {0.64, 0.82}}), 0.8);
             p.stroke(polyline({{0.18, 0.56}, {0.02, 0.56}}), 0.8);
         }},
        {"xmark.circle",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88)));
             p.stroke(polyline({{0.34, 0.34}, {0.66, 0.66}}));
             p.stroke(polyline({{0.34, 0.66}, {0.66, 0.34}}));
         }},
        // The item rows of the settings window: the grip, the options, a missing item, an icon
        // not yet there and a spacer that stretches.
        {"line.3.horizontal",
         [](const Pen &p) {
             for (const double y : {0.28, 0.5, 0.72}) {
                 p.stroke(polyline({{0.14, y}, {0.86, y}}));
             }
         }},
        {"slider.horizontal.3",
         [](const Pen &p) {
             // Each pair holds the row's y first and the knob's x second, the reverse of a Point.
             // The first entry is the row at height 0.7 with its knob at x 0.3.
             const std::pair<double, double> knobs[] = {{0.7, 0.3}, {0.5, 0.62}, {0.3, 0.3}};
             for (const auto &[y, x] : knobs) {
                 p.stroke(polyline({{0.1, y}, {0.9, y}}), 0.8);
                 p.fill(BezierPath::ellipse(box(x - 0.08, y - 0.08, 0.16, 0.16)));
             }
         }},
        {"questionmark.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             p.canvas.save();
             p.canvas.setBlendMode(BlendMode::clear);
             // Pen::cut takes a path, so the glyph is erased by drawing it as text while the clear
             // mode is set.
             p.text("?", box(0.2, 0.2, 0.6, 0.6), 0.52);
             p.canvas.restore();
         }},
        {"app.dashed",
         [](const Pen &p) {
             p.canvas.stroke(BezierPath::roundedRect(box(0.1, 0.1, 0.8, 0.8), 0.2),
                             {.width = p.line, .dash = {0.1, 0.08}, .cap = LineCap::round},
                             p.color);
         }},
        {"arrow.left.and.right",
         [](const Pen &p) {
             p.stroke(polyline({{0.1, 0.5}, {0.9, 0.5}}));
             p.stroke(polyline({{0.28, 0.34}, {0.1, 0.5}, {0.28, 0.66}}));
             p.stroke(polyline({{0.72, 0.34}, {0.9, 0.5}, {0.72, 0.66}}));
         }},
        // The pictograms a group tile can show ("globe" and "gearshape.fill" are drawn above).
        {"folder.fill", [](const Pen &p) { p.fill(folderOutline()); }},
        {"star.fill", [](const Pen &p) { p.fill(pictogramStar()); }},
        {"heart.fill",
         [](const Pen &p) {
             BezierPath heart;
             // The outline goes up the left side from the bottom point to the notch at (0.5, 0.72)
             // and back down the right. The right half mirrors the left, with x turned into 1 - x,
             // so control points have to be changed in pairs to keep the heart even.
             heart.moveTo({0.5, 0.12});
             heart.curveTo({0.1, 0.42}, {0.02, 0.62}, {0.12, 0.76});
             heart.curveTo({0.24, 0.92}, {0.44, 0.88}, {0.5, 0.72});
             heart.curveTo({0.56, 0.88}, {0.76, 0.92}, {0.88, 0.76});
             heart.curveTo({0.98, 0.62}, {0.9, 0.42}, {0.5, 0.12});
             heart.close();
             p.fill(heart);
         }},
        {"briefcase.fill",
         [](const Pen &p) {
             p.stroke(BezierPath::roundedRect(box(0.34, 0.66, 0.32, 0.18), 0.05));
             // The body covers the lower part of the handle, which starts at 0.66 while the body
             // reaches up to 0.70. What remains visible is an arch standing on the case.
             p.fill(BezierPath::roundedRect(box(0.06, 0.14, 0.88, 0.56), 0.08));
             p.cut(BezierPath::rect(box(0.06, 0.42, 0.88, 0.04)));
         }},
        {"hammer.fill",
         [](const Pen &p) {
             p.fill(pictogramBar({0.16, 0.1}, {0.6, 0.64}, 0.12));
             // The head crosses the handle at a right angle, and the handle ends inside it. Moving
             // one bar alone would tilt the head or open a gap.
             p.fill(pictogramBar({0.42, 0.84}, {0.86, 0.48}, 0.2));
         }},
        {"wrench.and.screwdriver.fill",
         [](const Pen &p) {
             p.fill(pictogramBar({0.16, 0.16}, {0.7, 0.7}, 0.12));
             p.fill(BezierPath::ellipse(box(0.62, 0.62, 0.3, 0.3)));
             // The hole is cut before the screwdriver is drawn, so that the cut affects the wrench
             // alone. The two tools cross in the middle of the square, where the wrench's bar also
             // bridges the small gap between the screwdriver's shaft and its grip.
             p.cut(BezierPath::ellipse(box(0.72, 0.72, 0.12, 0.12)));
             p.fill(pictogramBar({0.14, 0.86}, {0.48, 0.52}, 0.07));
             p.fill(pictogramBar({0.52, 0.48}, {0.86, 0.14}, 0.18));
         }},
        {"paintbrush.fill",
         [](const Pen &p) {
             p.fill(pictogramBar({0.92, 0.92}, {0.5, 0.5}, 0.1));
             p.fill(pictogramBar({0.54, 0.54}, {0.38, 0.38}, 0.2));
             BezierPath bristles;
             bristles.moveTo({0.46, 0.3});
             bristles.curveTo({0.36, 0.12}, {0.2, 0.06}, {0.04, 0.04});
             bristles.curveTo({0.06, 0.2}, {0.12, 0.36}, {0.3, 0.46});
             bristles.close();
             p.fill(bristles);
         }},
        {"pencil",
         [](const Pen &p) {
             p.stroke(pictogramBar({0.32, 0.32}, {0.86, 0.86}, 0.2));
             // The point starts and ends on the two lower corners of the barrel. For a bar 0.2
             // wide along the diagonal from (0.32, 0.32) these lie 0.071 to each side, at about
             // (0.25, 0.39) and (0.39, 0.25).
             p.stroke(polyline({{0.25, 0.39}, {0.12, 0.12}, {0.39, 0.25}}));
         }},
        {"book.fill",
         [](const Pen &p) {
             // The pages end at x 0.47 and begin again at 0.53. The gap of 0.06 stands for the
             // spine and keeps the two filled shapes apart.
             p.fill(polyline({{0.06, 0.2}, {0.47, 0.14}, {0.47, 0.82}, {0.06, 0.88}}, true));
             p.fill(polyline({{0.53, 0.14}, {0.94, 0.2}, {0.94, 0.88}, {0.53, 0.82}}, true));
         }},
        {"graduationcap.fill",
         [](const Pen &p) {
             p.fill(polyline({{0.5, 0.84}, {0.96, 0.62}, {0.5, 0.4}, {0.04, 0.62}}, true));
             // The upper edge of this part runs parallel to the board's lower edges, roughly 0.02
             // beneath them. That thin gap is what separates the cap from the board.
             p.fill(polyline(
                 {{0.24, 0.5}, {0.24, 0.3}, {0.5, 0.2}, {0.76, 0.3}, {0.76, 0.5}, {0.5, 0.38}},
                 true));
             p.stroke(polyline({{0.88, 0.58}, {0.88, 0.3}}), 0.8);
         }},
        {"gamecontroller.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.04, 0.24, 0.92, 0.5), 0.24));
             // Two crossed bars make the direction pad. Both are centred on (0.28, 0.495): 0.17 +
             // 0.11 across and 0.385 + 0.11 up. Erasing their overlap twice changes nothing.
             p.cut(BezierPath::rect(box(0.17, 0.46, 0.22, 0.07)));
             p.cut(BezierPath::rect(box(0.245, 0.385, 0.07, 0.22)));
             p.cut(BezierPath::ellipse(box(0.64, 0.5, 0.1, 0.1)));
             p.cut(BezierPath::ellipse(box(0.74, 0.38, 0.1, 0.1)));
         }},
        {"music.note",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.16, 0.08, 0.32, 0.24)));
             p.stroke(polyline({{0.46, 0.2}, {0.46, 0.9}}));
             p.stroke(polyline({{0.46, 0.9}, {0.78, 0.76}, {0.78, 0.56}}));
         }},
        {"film.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.08, 0.1, 0.84, 0.8), 0.06));
             for (const double y : {0.18, 0.36, 0.54, 0.72}) {
                 p.cut(BezierPath::rect(box(0.13, y, 0.08, 0.1)));
                 p.cut(BezierPath::rect(box(0.79, y, 0.08, 0.1)));
             }
         }},
        {"camera.fill",
         [](const Pen &p) {
             p.fill(polyline({{0.3, 0.74}, {0.37, 0.86}, {0.63, 0.86}, {0.7, 0.74}}, true));
             p.fill(BezierPath::roundedRect(box(0.04, 0.16, 0.92, 0.6), 0.1));
             // Fill, cut and fill again around the same centre (0.5, 0.46): the hole has a radius
             // of 0.2 and the disc put back has 0.12, which leaves a clear ring 0.08 wide. Another
             // order would lose the ring or the disc.
             p.cut(BezierPath::ellipse(box(0.3, 0.26, 0.4, 0.4)));
             p.fill(BezierPath::ellipse(box(0.38, 0.34, 0.24, 0.24)));
         }},
        {"photo.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.04, 0.14, 0.92, 0.72), 0.08));
             // Hills and sun are holes in a filled plate, so whatever lies behind the symbol shows
             // through them.
             p.cut(polyline({{0.12, 0.22}, {0.4, 0.56}, {0.56, 0.38}, {0.68, 0.5}, {0.88, 0.22}},
                            true));
             p.cut(BezierPath::ellipse(box(0.64, 0.6, 0.16, 0.16)));
         }},
        {"envelope.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.04, 0.18, 0.92, 0.64), 0.06));
             // The flap is a V-shaped band: the first three points follow its upper edge and the
             // last three return along the lower one, 0.07 beneath.
             p.cut(polyline(
                 {{0.04, 0.82}, {0.5, 0.46}, {0.96, 0.82}, {0.96, 0.75}, {0.5, 0.39}, {0.04, 0.75}},
                 true));
         }},
        {"message.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.2, 0.92, 0.7)));
             p.fill(polyline({{0.18, 0.32}, {0.06, 0.06}, {0.4, 0.24}}, true));
         }},
        {"chart.bar.fill",
         [](const Pen &p) {
             // The bars share a base at 0.1 and a width of 0.22, with gaps of 0.09 between them;
             // the height alone differs.
             p.fill(BezierPath::roundedRect(box(0.08, 0.1, 0.22, 0.36), 0.04));
             p.fill(BezierPath::roundedRect(box(0.39, 0.1, 0.22, 0.58), 0.04));
             p.fill(BezierPath::roundedRect(box(0.7, 0.1, 0.22, 0.8), 0.04));
         }},
        {"terminal.fill",
         [](const Pen &p) {
             p.fill(BezierPath::roundedRect(box(0.04, 0.12, 0.92, 0.76), 0.1));
             p.cut(polyline(
                 {{0.18, 0.68}, {0.38, 0.53}, {0.18, 0.38}, {0.18, 0.47}, {0.27, 0.53}, {0.18, 0.59}},
                 true));
             p.cut(BezierPath::rect(box(0.44, 0.36, 0.26, 0.07)));
         }},
        {"house.fill",
         [](const Pen &p) {
             p.fill(polyline({{0.5, 0.92},
                              {0.95, 0.5},
                              {0.82, 0.5},
                              {0.82, 0.08},
                              {0.18, 0.08},
                              {0.18, 0.5},
                              {0.05, 0.5}},
                             true));
             // The door starts at 0.08, exactly at the foot of the walls, so it opens downwards
             // instead of leaving a strip beneath it.
             p.cut(BezierPath::rect(box(0.41, 0.08, 0.18, 0.28)));
         }},
        {"cart.fill",
         [](const Pen &p) {
             p.stroke(polyline({{0.04, 0.86}, {0.18, 0.86}, {0.3, 0.3}, {0.84, 0.3}}));
             p.fill(polyline({{0.22, 0.74}, {0.94, 0.74}, {0.86, 0.42}, {0.28, 0.42}}, true));
             p.fill(BezierPath::ellipse(box(0.26, 0.06, 0.15, 0.15)));
             p.fill(BezierPath::ellipse(box(0.7, 0.06, 0.15, 0.15)));
         }},
        {"airplane",
         [](const Pen &p) {
             // The outline runs down the right side from the nose and back up the left. Each point
             // has a partner at 1 - x, so both need to change together.
             p.fill(polyline({{0.5, 0.97},
                              {0.56, 0.9},
                              {0.56, 0.62},
                              {0.95, 0.42},
                              {0.95, 0.34},
                              {0.56, 0.46},
                              {0.56, 0.2},
                              {0.68, 0.1},
                              {0.68, 0.04},
                              {0.5, 0.1},
                              {0.32, 0.04},
                              {0.32, 0.1},
                              {0.44, 0.2},
                              {0.44, 0.46},
                              {0.05, 0.34},
                              {0.05, 0.42},
                              {0.44, 0.62},
                              {0.44, 0.9}},
                             true));
         }},
        // The arrangement map and the dock inspector: resizing a zone, changing places, a
        // hidden dock and a menu of more commands.
        {"arrow.up.left.and.arrow.down.right",
         [](const Pen &p) {
             p.stroke(polyline({{0.14, 0.86}, {0.86, 0.14}}));
             p.stroke(polyline({{0.14, 0.56}, {0.14, 0.86}, {0.44, 0.86}}));
             p.stroke(polyline({{0.56, 0.14}, {0.86, 0.14}, {0.86, 0.44}}));
         }},
        {"arrow.left.arrow.right",
         [](const Pen &p) {
             // The lower arrow is the upper one turned by 180 degrees about the middle, which
             // keeps the pair balanced.
             p.stroke(polyline({{0.1, 0.68}, {0.86, 0.68}}));
             p.stroke(polyline({{0.26, 0.84}, {0.1, 0.68}, {0.26, 0.52}}));
             p.stroke(polyline({{0.14, 0.32}, {0.9, 0.32}}));
             p.stroke(polyline({{0.74, 0.48}, {0.9, 0.32}, {0.74, 0.16}}));
         }},
        {"eye.slash.fill",
         [](const Pen &p) {
             BezierPath lid;
             lid.moveTo({0.04, 0.5});
             lid.curveTo({0.3, 0.9}, {0.7, 0.9}, {0.96, 0.5});
             lid.curveTo({0.7, 0.1}, {0.3, 0.1}, {0.04, 0.5});
             lid.close();
             p.fill(lid);
             p.cut(BezierPath::ellipse(box(0.4, 0.4, 0.2, 0.2)));
             // A band is erased before the slash is drawn partly over it, and what stays clear of
             // the band sets the slash off from the filled eye. Without the band the slash would
             // vanish where it crosses the eye, and in the reverse order part of it would be
             // erased.
             p.cut(polyline({{0.1, 0.14}, {0.16, 0.08}, {0.9, 0.86}, {0.84, 0.92}}, true));
             p.stroke(polyline({{0.16, 0.06}, {0.9, 0.94}}), 0.8);
         }},
        {"ellipsis.circle",
         [](const Pen &p) {
             p.stroke(BezierPath::ellipse(box(0.06, 0.06, 0.88, 0.88)));
             for (const double x : {0.3, 0.5, 0.7}) {
                 p.fill(BezierPath::ellipse(box(x - 0.06, 0.44, 0.12, 0.12)));
             }
         }},
        // The tile list's "More" menu.
        {"ellipsis",
         [](const Pen &p) {
             for (const double x : {0.2, 0.5, 0.8}) {
                 p.fill(BezierPath::ellipse(box(x - 0.07, 0.43, 0.14, 0.14)));
             }
         }},
        // A reset to the default: a ring open at the top left that runs round against the
        // clock to the top, where its head points left, along the way it turns.
        {"arrow.counterclockwise",
         [](const Pen &p) {
             // The angles are 150 and 450 degrees, a turn of 300. The end is written as 5 pi / 2,
             // a full turn beyond the top, so that it is larger than the start. The arc ends at
             // (0.5, 0.47 + 0.33 = 0.8), and the chevron's tip lies at the same height a little
             // further left.
             p.stroke(BezierPath().arc({0.5, 0.47}, 0.33, pi * 5 / 6, pi * 5 / 2, false));
             p.stroke(chevron({0.6, 0.93}, {0.44, 0.8}, {0.6, 0.67}));
         }},
        {"list.bullet",
         [](const Pen &p) {
             for (const double y : {0.24, 0.5, 0.76}) {
                 p.fill(BezierPath::ellipse(box(0.08, y - 0.06, 0.12, 0.12)));
                 p.stroke(polyline({{0.34, y}, {0.92, y}}));
             }
         }},
        {"pause.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             p.cut(BezierPath::rect(box(0.36, 0.3, 0.1, 0.4)));
             p.cut(BezierPath::rect(box(0.54, 0.3, 0.1, 0.4)));
         }},
        {"pencil.circle.fill",
         [](const Pen &p) {
             p.fill(BezierPath::ellipse(box(0.04, 0.04, 0.92, 0.92)));
             p.cut(pictogramBar({0.34, 0.34}, {0.68, 0.68}, 0.12));
             // The lead is a separate triangle that leaves a thin strip of the disc, about 0.03,
             // between itself and the barrel. The strip reads as the edge where the wood ends.
             p.cut(polyline({{0.27, 0.27}, {0.36, 0.28}, {0.28, 0.36}}, true));
         }},
        {"rectangle.dashed",
         [](const Pen &p) {
             // Four corners and a dash on each side.
             p.stroke(polyline({{0.06, 0.34}, {0.06, 0.18}, {0.22, 0.18}}));
             p.stroke(polyline({{0.78, 0.18}, {0.94, 0.18}, {0.94, 0.34}}));
             p.stroke(polyline({{0.94, 0.66}, {0.94, 0.82}, {0.78, 0.82}}));
             p.stroke(polyline({{0.22, 0.82}, {0.06, 0.82}, {0.06, 0.66}}));
             p.stroke(polyline({{0.4, 0.18}, {0.6, 0.18}}));
             p.stroke(polyline({{0.4, 0.82}, {0.6, 0.82}}));
             p.stroke(polyline({{0.06, 0.45}, {0.06, 0.55}}));
             p.stroke(polyline({{0.94, 0.45}, {0.94, 0.55}}));
         }},
    };
    return table;
}

// Compares names exactly and returns the first match, so a second entry with the same name further
// down would not be reached. The null result for an unknown name is what image() uses to tell that
// there is nothing to draw.
Drawing drawingOf(std::string_view name) {
    for (const auto &[known, drawing] : drawings()) {
        if (known == name) {
            return drawing;
        }
    }
    return nullptr;
}

// Line widths, as a share of the symbol's side, per weight.
double lineWidth(FontWeight weight) {
    switch (weight) {
    case FontWeight::ultraLight:
        return 0.03;
    case FontWeight::thin:
        return 0.04;
    case FontWeight::light:
        return 0.055;
    case FontWeight::regular:
        return 0.07;
    case FontWeight::medium:
        return 0.08;
    case FontWeight::semibold:
        return 0.09;
    case FontWeight::bold:
        return 0.105;
    case FontWeight::heavy:
        return 0.12;
    case FontWeight::black:
        return 0.135;
    }
    // Reached for a value that none of the cases names; such a weight is drawn like regular.
    return 0.07;
}

} // namespace

// Gives null for an unknown name or an unusable size, so callers have to check. Repeated requests
// with the same name, size and weight return the same image. The drawing itself is in the
// callback, which keeps the choice of light or dark out of the stored key.
std::shared_ptr<const Image> DrawnSymbols::image(std::string_view name, double pointSize,
                                                 FontWeight weight) const {
    // Done before the lock is taken, since the table is constant and needs no protection.
    const Drawing drawing = drawingOf(name);
    // Held until the method returns, so that two threads asking for the same symbol cannot both
    // find the slot empty and make it twice. It also guards the two sets of names.
    const std::lock_guard lock(mutex_);
    // Recorded before any check, so names that turn out unknown and requests with a bad size count
    // as asked for too.
    asked_.emplace(name);
    if (drawing == nullptr) {
        skipped_.emplace(name);
        return nullptr;
    }
    // The finite test also stops NaN, which the comparison alone would let through, as every
    // comparison with NaN is false. Such a value would not work as part of a key either. A refused
    // size is not entered in skipped_, which holds unknown names.
    if (!std::isfinite(pointSize) || pointSize <= 0) {
        return nullptr;
    }
    // Creates an empty slot on the first request and is a reference, so the assignment below fills
    // the stored entry. The size is compared exactly: 16 and 16.5 points become two images. This
    // method removes no entries, so a size that changes continuously would add one for each value.
    auto &slot = made_[{std::string(name), pointSize, weight}];
    if (!slot) {
        const double line = lineWidth(weight);
        // The callback holds its own copies of the function pointer, size and width, and nothing
        // from this call by reference. It therefore does not depend on the lock, the name or this
        // object if it runs after the method has returned.
        slot = Image::drawn({pointSize, pointSize}, [drawing, pointSize,
                                                     line](Canvas &canvas, Appearance appearance) {
            // Symbols are drawn in the label colour; callers tint them.
            const Color color = appearance == Appearance::dark ? Color::white() : Color::black();
            canvas.save();
            // From here on the drawing's coordinates from 0 to 1 cover the whole image. Line
            // widths, dashes and font sizes are scaled along with them, which is why the drawings
            // give those as shares of the side as well.
            canvas.concat(Transform::scaling(pointSize, pointSize));
            drawing(Pen{canvas, color, line});
            canvas.restore();
        });
    }
    // Returns a second owner of the image, so the caller's copy stays valid whatever happens to
    // the slot.
    return slot;
}

// Lists the names in the order of the table. The views point to string literals and may be kept
// for as long as the program runs, and as no member state is read, no lock is needed.
std::vector<std::string_view> DrawnSymbols::names() {
    std::vector<std::string_view> all;
    for (const auto &entry : drawings()) {
        all.push_back(entry.first);
    }
    return all;
}

// Returns a copy made under the lock, so the caller can go through it while other threads keep
// asking for symbols. It is a snapshot and does not grow afterwards.
std::set<std::string> DrawnSymbols::asked() const {
    const std::lock_guard lock(mutex_);
    return asked_;
}

// Also a snapshot. Each name in it is in asked_ too, because image() enters it there first under
// the same lock.
std::set<std::string> DrawnSymbols::skipped() const {
    const std::lock_guard lock(mutex_);
    return skipped_;
}

} // namespace moorlane::platform
