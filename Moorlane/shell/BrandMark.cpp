/*
 * Computes the glyph's measurements from a box size and paints them on a canvas, then wraps the
 * result as the status item's image. Geometry does all the arithmetic in y-down coordinates; draw
 * places and flips it, strokes the outline through a clip that leaves gaps around the two bars,
 * and fills the bars last. The menu bar path goes through the same drawing with hinting on, after
 * scaling the canvas so that one unit is one device pixel.
 */
#include "Moorlane/shell/BrandMark.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/updates/MoorlaneUpdateTexts.h"
#include "QuilletUI/StatusItemBadge.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Transform.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// Halves away from zero.
double rounded(double value) { return std::round(value); }
double notBelowZero(double value) { return std::max(0.0, value); }

// Keeps a radius between zero and half the shorter side, so that small or empty rectangles still
// give a valid rounded shape.
double cornerRadius(Rect rect, double wanted) {
    const double half = std::min(rect.size.width, rect.size.height) / 2;
    return notBelowZero(std::min(half, wanted));
}

// Moves each edge outward, so the size changes by twice the amount. Negative values shrink the
// rectangle, which draw uses for the outline.
Rect grown(Rect rect, double dx, double dy) {
    return {{rect.origin.x - dx, rect.origin.y - dy},
            {rect.size.width + 2 * dx, rect.size.height + 2 * dy}};
}

void fillBar(platform::Canvas &canvas, Rect bar, double radius, platform::Color top,
             platform::Color bottom) {
    // The bar's shape is set as a clip and must be undone again, or the next bar would be cut off
    // by this one.
    canvas.save();
    canvas.clip(platform::BezierPath::roundedRect(bar, cornerRadius(bar, radius)));
    // Glyph space runs downward: the bar's top edge is its smaller y.
    canvas.linearGradient(platform::BezierPath::rect(bar), {bar.midX(), bar.origin.y},
                          {bar.midX(), bar.origin.y + bar.size.height}, top, bottom);
    canvas.restore();
}

} // namespace

BrandMark::Geometry::Geometry(double box, Style style, bool hinted) {
    double o = 0;
    double b = 0;
    double u = 0;
    double t = 0;
    double w = 0;
    double l = 0;
    double h = 0;
    // Small hinted boxes use fixed line and bar thicknesses. A box of 12 gives b 11, u 8, t 3, w 5
    // and h 3: the frame is 11 by 8 at x 1, the bottom bar 5 by 2 at (4, 7), the side bar 2 by 3
    // at (0, 2), and the glyph 12 by 9.
    if (hinted && box < compactBelow) {
        compact = true;
        lineWidth = 1;
        frameRadius = 1.5;
        gap = std::max(1.0, rounded(style.gap * box));
        const double r = 2;
        barRadius = 0.6;
        b = box - 1;
        u = rounded(0.76 * b);
        t = rounded(0.24 * b);
        w = rounded(0.46 * b);
        h = rounded(0.4 * u);
        frame = {{1, 0}, {b, u}};
        bottomBar = {{t + 1, u - 1}, {w, r}};
        sideBar = {{0, u - t - h}, {r, h}};
        width = b + 1;
        height = u + 1;
        return;
    }
    if (hinted) {
        lineWidth = std::max(1.0, rounded(style.line * box));
        o = std::max(1.0, rounded(std::max(0.05, style.overhang) * box));
        b = notBelowZero(rounded((box - o) * 0.94));
        u = notBelowZero(rounded(0.76 * b));
        frameRadius = std::max(1.5, rounded(0.15 * box));
        gap = std::max(1.0, rounded(style.gap * box));
        t = notBelowZero(rounded(0.28 * b));
        w = notBelowZero(rounded(0.46 * b));
        l = notBelowZero(rounded(0.28 * u));
        h = notBelowZero(rounded(0.46 * u));
    } else {
        lineWidth = std::max(1.0, style.line * box);
        o = std::max(1.0, style.overhang * box);
        b = (box - o) * 0.94;
        // A box smaller than the overhang makes b negative; then all frame and bar lengths stay
        // zero.
        if (b >= 0) {
            u = 0.76 * b;
            t = 0.24 * b;
            w = 0.46 * b;
            l = 0.24 * u;
            h = 0.46 * u;
        } else {
            b = 0;
        }
        frameRadius = 0.15 * box;
        gap = std::max(1.0, style.gap * box);
    }
    // A bar is the line plus the overhang on both sides, so it sits centred on the frame's line.
    // For the box of 36, r is 7: the bottom bar covers y 19 to 26 around the line at 21 to 24.
    const double r = lineWidth + 2 * o;
    frame = {{o, 0}, {b, u}};
    bottomBar = {{o + t, u - lineWidth - o}, {w, r}};
    sideBar = {{0, u - l - h}, {r, h}};
    // Thick bars get fully round ends, thin ones only a slight rounding: 7 gives 3.5, while 3
    // gives 0.9.
    barRadius = r >= 6 ? r / 2 : std::max(0.3 * r, 0.5);
    width = o + b;
    height = o + u;
}

Rect BrandMark::draw(platform::Canvas &canvas, Rect rect, Style style, bool hinted,
                     const Paint &paint) {
    const Geometry g(std::min(rect.size.width, rect.size.height), style, hinted);
    double x = rect.midX() - g.width / 2;
    double top = rect.midY() + g.height / 2;
    // Whole-unit geometry stays sharp only when its origin is whole too. A 17 by 13 glyph in an 18
    // by 18 box would start at x 0.5 and top 15.5; rounding makes that 1 and 16.
    if (hinted) {
        x = rounded(x);
        top = rounded(top);
    }
    canvas.save();
    // Glyph coordinates run downward from the glyph's top-left corner.
    canvas.concat(platform::Transform{1, 0, 0, -1, x, top});

    // An area well beyond the glyph, into which the grown bars are added as holes. Under the
    // even-odd rule a point inside both the area and one hole is left out, so the holes must not
    // overlap each other.
    platform::BezierPath cutOut =
        platform::BezierPath::rect({{-g.width, -g.height}, {3 * g.width, 3 * g.height}});
    if (g.compact) {
        cutOut.append(platform::BezierPath::rect(grown(g.bottomBar, g.gap, 0)));
        cutOut.append(platform::BezierPath::rect(grown(g.sideBar, 0, g.gap)));
    } else {
        for (const Rect &bar : {g.bottomBar, g.sideBar}) {
            const Rect around = grown(bar, g.gap, g.gap);
            cutOut.append(platform::BezierPath::roundedRect(
                around, cornerRadius(around, g.gap + g.barRadius)));
        }
    }
    // A second save confines the clip to the outline; the bars lie inside the holes and would
    // vanish if it still applied.
    canvas.save();
    canvas.clip(cutOut, platform::FillRule::evenOdd);
    // A stroke is centred on its path, so the path is moved in by half the line to keep the outer
    // edge on the frame. The radius shrinks by the same amount.
    const double inset = g.lineWidth / 2;
    const Rect outline = grown(g.frame, -inset, -inset);
    canvas.stroke(
        platform::BezierPath::roundedRect(outline, cornerRadius(outline, g.frameRadius - inset)),
        {.width = g.lineWidth}, paint.outline);
    canvas.restore();

    fillBar(canvas, g.bottomBar, g.barRadius, paint.bottomBarTop, paint.bottomBarBottom);
    fillBar(canvas, g.sideBar, g.barRadius, paint.sideBarTop, paint.sideBarBottom);
    canvas.restore();
    // Back in the canvas's y-up space the origin is the lower left corner, hence the height is
    // subtracted from the top.
    return {{x, top - g.height}, {g.width, g.height}};
}

bool BrandMark::drawMenuBar(platform::Canvas *canvas, Rect rect, double deviceScale) {
    if (!canvas) {
        return false;
    }
    // The floor keeps the division below from dividing by zero.
    const double scale = std::max(0.01, deviceScale);
    canvas->save();
    // An 18 point square at scale 2 is drawn as a 36 unit box, shrunk by half, so hinting rounds
    // to device pixels and not to points.
    canvas->concat(platform::Transform{1 / scale, 0, 0, 1 / scale, rect.origin.x, rect.origin.y});
    draw(*canvas, {{0, 0}, {rounded(rect.size.width * scale), rounded(rect.size.height * scale)}},
         Style::menuBar(), true, Paint::black());
    canvas->restore();
    return true;
}

std::shared_ptr<const platform::Image>
BrandMark::menuBarTemplate(const std::string &accessibilityDescription) {
    // An image is drawn in points; the pixels per point are the rasterizer's.
    return platform::Image::drawn(
        menuBarSize,
        [](platform::Canvas &canvas, platform::Appearance) {
            drawMenuBar(&canvas, {{0, 0}, menuBarSize}, 1);
        },
        accessibilityDescription);
}

std::string StatusItemIcon::label(const std::optional<std::string> &pendingVersion) {
    if (!pendingVersion) {
        return "Moorlane";
    }
    return fillUpdateText(moorlaneUpdateTexts().availableTitle, {*pendingVersion});
}

std::shared_ptr<const platform::Image>
StatusItemIcon::image(const std::optional<std::string> &pendingVersion,
                      std::function<bool()> outlined) {
    // The same text describes the plain glyph and the badged image, so both read alike to
    // assistive tools.
    const std::string text = label(pendingVersion);
    auto base = BrandMark::menuBarTemplate(text);
    if (!pendingVersion) {
        return base;
    }
    return StatusItemBadge::image(std::move(base), text, std::move(outlined));
}

} // namespace moorlane
