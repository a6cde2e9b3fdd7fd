#include "platform/ui/TreePainter.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TintedSymbol.h"
#include "platform/graphics/Transform.h"
#include "platform/graphics/UprightCanvas.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/Node.h"
#include "platform/ui/NodeDrawing.h"
#include "platform/windows/Controls.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::ui {

namespace {
namespace native {

using platform::BezierPath;
using platform::Color;
using platform::SystemColor;

bool finiteRect(const Rect &r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

std::optional<double> numberIn(const Props &props, std::string_view key) {
    const auto found = props.find(key);
    const auto *d = found == props.end() ? nullptr : std::get_if<double>(&found->second);
    return d && std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
}

std::string textIn(const Props &props, std::string_view key) {
    const auto found = props.find(key);
    const auto *s = found == props.end() ? nullptr : std::get_if<std::string>(&found->second);
    return s ? *s : std::string();
}

bool flagIn(const Props &props, std::string_view key) {
    const auto found = props.find(key);
    const auto *b = found == props.end() ? nullptr : std::get_if<bool>(&found->second);
    return b && *b;
}

// A colour from props named prefix + Red, Green, Blue and Alpha, when all are there and finite.
std::optional<Color> colorIn(const Props &props, const std::string &prefix) {
    const char *names[] = {"Red", "Green", "Blue", "Alpha"};
    double parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto part = numberIn(props, prefix + names[i]);
        if (!part) {
            return std::nullopt;
        }
        parts[i] = std::clamp(*part, 0.0, 1.0);
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

Color faded(Color color, double alpha) { return color.withAlpha(color.alpha * alpha); }

// The outline of a shape by the names paints and clip shapes give it.
BezierPath outline(std::string_view shape, Rect r, double radius, bool continuous) {
    const double half = std::min(r.width(), r.height()) / 2;
    if (shape == "circle") {
        return BezierPath::ellipse({{r.midX() - half, r.midY() - half}, {2 * half, 2 * half}});
    }
    if (shape == "capsule") {
        return BezierPath::roundedRect(r, half);
    }
    if ((shape == "roundedRect" || shape == "roundedRectangle") && radius > 0) {
        return BezierPath::roundedRect(r, std::min(radius, half),
                                       continuous ? platform::CornerStyle::continuous
                                                  : platform::CornerStyle::circular);
    }
    return BezierPath::rect(r);
}

std::optional<platform::EffectView::Material> materialNamed(std::string_view name) {
    using Material = platform::EffectView::Material;
    static constexpr std::pair<std::string_view, Material> known[] = {
        {"menu", Material::menu},
        {"popover", Material::popover},
        {"hudWindow", Material::hudWindow},
        {"sidebar", Material::sidebar},
        {"windowBackground", Material::windowBackground},
        {"toolTip", Material::toolTip},
        {"glass", Material::glass},
    };
    for (const auto &[known_name, material] : known) {
        if (known_name == name) {
            return material;
        }
    }
    return std::nullopt;
}

// Where a pop-up draws its bezel, its text and its chevrons: a picker's first cell (its title
// lies before it), a pull-down's content.
Rect popUpBox(const Node &node) {
    return node.kind == Kind::picker && !node.placedCells.empty() ? node.placedCells.front()
                                                                  : node.placedContent;
}

// The middle of a pop-up's chevrons: 14 points in from the end, as the pages draw them.
Point chevronsAt(const Rect &box) { return {box.maxX() - 14, box.midY()}; }

// The font a control's own text is set in; its size is not checked.
platform::Font controlFont(const Node &node) {
    platform::Font font = node.resolvedFont;
    font.size *= node.placedFontScale;
    return font;
}

// The one line of a control's own text in the room given, centred on the room's height: a
// large font reaches above and below a low room.
Rect controlLine(const Rect &room, double lineHeight) {
    return {{room.minX(), room.midY() - lineHeight / 2}, {room.width(), lineHeight}};
}

// What a subtree can change on the canvas: a box in the coordinates its node is drawn in, the
// node and everything below it. A painting through a small clip leaves out the subtrees whose
// box misses the clip, which must give the same pixels as painting them, so the box errs on the
// large side: every rectangle the drawing uses, grown by what reaches past it.
struct Reach {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // A rectangle that is not finite: Cairo's drawing of it is not bounded by its numbers.
    bool unbounded = false;
    // Alerts, sheets and popovers are collected on the walk and drawn after it: a subtree with
    // one below its node is walked whatever its box.
    bool holdsModal = false;
    // The node and those measured below it, in the order they are measured: a node's first
    // child comes next, its next sibling this far on.
    std::size_t nodes = 1;

    void add(const Rect &r, double margin) {
        if (!finiteRect(r) || !std::isfinite(margin)) {
            unbounded = true;
            return;
        }
        minX = std::min(minX, r.minX() - margin);
        minY = std::min(minY, r.minY() - margin);
        maxX = std::max(maxX, r.maxX() + margin);
        maxY = std::max(maxY, r.maxY() + margin);
    }
    void add(const Reach &inner) {
        unbounded = unbounded || inner.unbounded;
        holdsModal = holdsModal || inner.holdsModal;
        minX = std::min(minX, inner.minX);
        minY = std::min(minY, inner.minY);
        maxX = std::max(maxX, inner.maxX);
        maxY = std::max(maxY, inner.maxY);
    }
    bool meets(const Rect &visible) const {
        return unbounded || holdsModal ||
               !(maxX <= visible.minX() || minX >= visible.maxX() || maxY <= visible.minY() ||
                 minY >= visible.maxY());
    }
};

// Room past every rectangle a node draws in: the focus ring (TreePainter::focusRingOutset),
// marks a little outside their boxes (a slider's knob and a check box, at most 8.5 above and
// below a low one; a divider on a frame 0 high; a disclosure's triangle) and the pixel an
// antialiased edge shares with the clip's; generously.
constexpr double reachSlack = 12;

// How far a shadow or a stroke given by the props can fall outside the frame they paint.
double paintedReach(const Props &props) {
    const auto size = [&](std::string_view key) {
        return std::abs(numberIn(props, key).value_or(0));
    };
    // The blur of three box passes reaches three radii (CairoCanvas::paintShadow).
    return 3 * size("shadowRadius") + size("shadowX") + size("shadowY") + 2 +
           std::max(size("strokeWidth"), size("lineWidth"));
}

// Measures the subtree into `reaches` from its end, the node first and its children after it in
// their written order, as NativePainter::node draws them; the node's reach is that first entry.
void measure(const Node &node, const platform::Fonts *fonts, std::vector<Reach> &reaches) {
    const std::size_t at = reaches.size();
    reaches.emplace_back();
    if (!finiteRect(node.placedFrame)) {
        // Drawn as nothing, with all below it.
        return;
    }
    Reach own;
    const auto add = [&own](const Rect &r, double room) { own.add(r, reachSlack + room); };
    add(node.placedFrame, 0);
    add(node.placedContent, 0);
    for (const Rect &cell : node.placedCells) {
        add(cell, 0);
    }
    for (const TextLine &line : node.placedLines) {
        // Set clipped to its frame; one that is not finite is left out.
        if (finiteRect(line.frame)) {
            add(line.frame, 0);
        }
    }
    for (const Modifier &m : node.modifiers) {
        if (m.kind == ModifierKind::background) {
            add(layerOf(node, m),
                std::abs(numberIn(m.props, "outset").value_or(0)) + paintedReach(m.props));
        }
    }
    // A control's own text, drawn only with fonts and in a font of some size.
    const auto addControlLine = [&](const Rect &room) {
        const platform::Font font = controlFont(node);
        if (fonts && font.size > 0 && std::isfinite(font.size)) {
            add(controlLine(room, fonts->lineHeight(font)), 0);
        }
    };
    switch (node.kind) {
    case Kind::shape:
        add(node.placedContent, paintedReach(node.props));
        break;
    case Kind::image:
        // A picture or a symbol in the content, a file's icon in the frame.
        add(node.placedContent, platform::Canvas::drawingRoom(node.placedContent));
        add(node.placedFrame, platform::Canvas::drawingRoom(node.placedFrame));
        break;
    case Kind::label:
        if (!node.placedCells.empty()) {
            add(node.placedCells.front(), platform::Canvas::drawingRoom(node.placedCells.front()));
        }
        break;
    case Kind::button:
        add(node.placedContent, platform::Canvas::drawingRoom(node.placedContent));
        break;
    case Kind::picker:
    case Kind::menu: {
        const Rect box = popUpBox(node);
        const Point chevrons = chevronsAt(box);
        add(box, platform::Canvas::drawingRoom(box));
        addControlLine(box);
        add({{chevrons.x - 3, chevrons.y - 4.5}, {6, 9}}, 0);
        break;
    }
    case Kind::textField:
        addControlLine(node.placedContent);
        break;
    default:
        break;
    }
    switch (node.kind) {
    case Kind::picker:
    case Kind::menu:
    case Kind::textField:
    case Kind::slider:
        // Their entries are not drawn.
        reaches[at] = own;
        return;
    default:
        break;
    }
    Reach below;
    for (const Node &child : node.children) {
        const std::size_t first = reaches.size();
        measure(child, fonts, reaches);
        below.add(reaches[first]);
        below.holdsModal = below.holdsModal || isModal(child.kind);
    }
    if (isScrollArea(node.kind) && !below.unbounded) {
        // The content is drawn clipped to the area's frame, wherever it is scrolled to.
        const bool modal = below.holdsModal;
        below = {};
        below.holdsModal = modal;
        below.add(drawnInside(node.kind) ? node.placedContent : node.placedFrame, 1);
    }
    own.add(below);
    own.nodes = reaches.size() - at;
    reaches[at] = own;
}

// What a node is drawn with: the ink of the texts and symbols inside it, and the opacity of it.
struct PaintContext {
    std::optional<Color> ink;
    double alpha = 1;
    // Inside a selected list row, whose white the named shades of its texts give way to.
    bool onSelection = false;
};

class NativePainter {
  public:
    NativePainter(platform::Canvas &canvas, const platform::Symbols *symbols,
                  const TreePainter::FileIcon &fileIcon, const platform::Fonts *fonts,
                  const TreePainter::ScrollOffsets &scrolled, const std::string &ring)
        : canvas_(canvas), upright_(canvas), symbols_(symbols), fileIcon_(fileIcon), fonts_(fonts),
          scrolled_(scrolled), ring_(ring) {}

    // The clip's bounds: subtrees whose reach (measured from `root`) misses them are left out.
    void cullTo(const Node &root);
    // The node `at` its index among the reaches measured, if any.
    void node(const Node &node, PaintContext context, std::size_t at = 0);
    // With their indices among the reaches.
    std::vector<std::pair<const Node *, std::size_t>> modals;

  private:
    Color inkOf(const Node &node, const PaintContext &context) const;
    void paint(const Node &node, const Props &props, Rect frame, double alpha);
    void lines(const Node &node, Color color);
    void symbol(const Node &node, std::string_view name, Rect rect, Color color);
    void picture(const platform::Image &image, Rect frame, double alpha);
    void image(const Node &node, const PaintContext &context);
    void bezel(const Node &node, Rect frame, double alpha);
    void button(const Node &node, double alpha);
    void controlText(const Node &node, std::string_view text, Rect room, Color color);
    void popUp(const Node &node, const PaintContext &context);
    void field(const Node &node, const PaintContext &context);
    void slider(const Node &node, const PaintContext &context);
    void toggle(const Node &node, const PaintContext &context);
    void divider(const Node &node, double alpha);
    void progress(const Node &node, double alpha);
    void card(const Node &section, double alpha);
    void focusRing(const Node &node);

    platform::Canvas &canvas_;
    platform::UprightCanvas upright_;
    const platform::Symbols *symbols_;
    const TreePainter::FileIcon &fileIcon_;
    const platform::Fonts *fonts_;
    const TreePainter::ScrollOffsets &scrolled_;
    const std::string &ring_;
    // What the canvas's clip leaves, in the coordinates being drawn in; none: all may show.
    std::optional<Rect> visible_;
    std::vector<Reach> reaches_;
    // Where each child of the nodes being drawn starts among the reaches: a stack, each node's
    // children above its parent's.
    std::vector<std::size_t> starts_;
};

void NativePainter::cullTo(const Node &root) {
    visible_ = canvas_.clipBounds();
    if (visible_) {
        reaches_.clear();
        measure(root, fonts_, reaches_);
    }
}

// The keyboard focus ring: the accent colour around the control, outside its frame.
void NativePainter::focusRing(const Node &node) {
    if (ring_.empty() || node.identity != ring_) {
        return;
    }
    const Rect frame = node.kind == Kind::picker && !node.placedCells.empty()
                           ? node.placedCells.front()
                           : node.placedFrame;
    platform::StrokeStyle style;
    style.width = TreePainter::focusRingWidth;
    canvas_.stroke(BezierPath::roundedRect(
                       frame.insetBy(-TreePainter::focusRingGap, -TreePainter::focusRingGap), 6,
                       platform::CornerStyle::continuous),
                   style,
                   platform::systemColor(SystemColor::controlAccent, node.scheme).withAlpha(0.6));
}

Color NativePainter::inkOf(const Node &node, const PaintContext &context) const {
    Color color = context.ink.value_or(platform::systemColor(
        node.enabled ? SystemColor::label : SystemColor::tertiaryLabel, node.scheme));
    if (context.ink && !node.enabled) {
        color = faded(color, 0.5);
    }
    return faded(color, context.alpha);
}

// A background or a shape: its material, named or given fill or gradient, inner stroke and
// shadow, and the drop highlight's outline while it shows.
void NativePainter::paint(const Node &node, const Props &props, Rect frame, double alpha) {
    const std::string shape = textIn(props, "shape");
    const double radius = std::max(0.0, numberIn(props, "cornerRadius").value_or(0));
    alpha *= std::clamp(numberIn(props, "opacity").value_or(1), 0.0, 1.0);
    if (alpha <= 0 || frame.isEmpty()) {
        return;
    }
    const bool continuous = !flagIn(props, "circularCorners");
    const BezierPath path = outline(shape, frame, radius, continuous);
    const platform::Appearance scheme = node.scheme;

    if (textIn(props, "overlay") == "dropHighlight") {
        const double width = std::max(0.0, numberIn(props, "lineWidth").value_or(2));
        const Rect inner = frame.insetBy(width / 2, width / 2);
        if (width > 0 && !inner.isEmpty()) {
            canvas_.stroke(BezierPath::roundedRect(inner, std::max(0.0, radius - width / 2),
                                                   platform::CornerStyle::continuous),
                           {.width = width},
                           faded(platform::systemColor(SystemColor::controlAccent, scheme), alpha));
        }
        return;
    }

    canvas_.save();
    if (const auto shadow = colorIn(props, "shadow")) {
        canvas_.setShadow(platform::Shadow{
            faded(*shadow, alpha),
            // Shadows are offset on the unflipped canvas: down the page is y below 0.
            {numberIn(props, "shadowX").value_or(0), -numberIn(props, "shadowY").value_or(0)},
            std::max(0.0, numberIn(props, "shadowRadius").value_or(0))});
    }
    if (const auto material = materialNamed(textIn(props, "material"))) {
        canvas_.fill(path, faded(platform::EffectView::fill(*material, scheme), alpha));
    }
    const auto stops = numberIn(props, "gradientStops");
    const std::string named = textIn(props, "fill");
    if (stops && *stops >= 1 && *stops <= 64) {
        // The first and the last stop, along the angle as CSS counts it (0 up, 90 to the right,
        // 180 down), through the middle of the frame; y runs down here.
        const int last = static_cast<int>(*stops) - 1;
        const auto first = colorIn(props, "gradient0");
        const auto end = colorIn(props, "gradient" + std::to_string(last));
        const double angle =
            numberIn(props, "gradientAngle").value_or(180) * std::numbers::pi / 180;
        if (first && end) {
            const double dx = std::sin(angle);
            const double dy = -std::cos(angle);
            // Half the length of the gradient line, which reaches the corners.
            const double reach = (std::abs(frame.width() * dx) + std::abs(frame.height() * dy)) / 2;
            const double from = numberIn(props, "gradient0Location").value_or(0);
            const double to =
                numberIn(props, "gradient" + std::to_string(last) + "Location").value_or(1);
            const auto at = [&](double location) {
                const double along = (location * 2 - 1) * reach;
                return Point{frame.midX() + dx * along, frame.midY() + dy * along};
            };
            canvas_.linearGradient(path, at(from), at(to), faded(*first, alpha),
                                   faded(*end, alpha));
        }
    } else if (const auto fill = colorIn(props, "fill")) {
        canvas_.fill(path, faded(*fill, alpha));
    } else if (named == "accent") {
        canvas_.fill(path, faded(platform::systemColor(SystemColor::controlAccent, scheme), alpha));
    } else if (named == "primary" || named == "secondary") {
        canvas_.fill(path,
                     faded(platform::systemColor(named == "primary" ? SystemColor::label
                                                                    : SystemColor::secondaryLabel,
                                                 scheme),
                           alpha));
    }
    canvas_.setShadow(std::nullopt);
    if (const auto stroke = colorIn(props, "stroke")) {
        const double width = numberIn(props, "strokeWidth").value_or(1);
        // Inside the edge: the line's middle runs half its width in.
        const double in = std::min(width / 2, std::min(frame.width(), frame.height()) / 2);
        const Rect inner = frame.insetBy(in, in);
        if (width > 0 && !inner.isEmpty()) {
            platform::StrokeStyle style{.width = width};
            const int dashes = static_cast<int>(numberIn(props, "dashCount").value_or(0));
            for (int i = 0; i < dashes && dashes <= 64; ++i) {
                style.dash.push_back(
                    std::max(0.0, numberIn(props, "dash" + std::to_string(i)).value_or(0)));
            }
            style.dashPhase = numberIn(props, "dashPhase").value_or(0);
            const std::string cap = textIn(props, "lineCap");
            style.cap = cap == "round"    ? platform::LineCap::round
                        : cap == "square" ? platform::LineCap::square
                                          : platform::LineCap::butt;
            const std::string join = textIn(props, "lineJoin");
            style.join = join == "round"   ? platform::LineJoin::round
                         : join == "bevel" ? platform::LineJoin::bevel
                                           : platform::LineJoin::miter;
            canvas_.stroke(outline(shape, inner, std::max(0.0, radius - in), continuous), style,
                           faded(*stroke, alpha));
        }
    }
    canvas_.restore();
}

void NativePainter::lines(const Node &node, Color color) {
    platform::Font font = node.resolvedFont;
    font.size *= node.placedFontScale;
    font.monospacedDigits = font.monospacedDigits || node.monospacedDigits;
    if (!(font.size > 0) || !std::isfinite(font.size)) {
        return;
    }
    for (const TextLine &line : node.placedLines) {
        if (!finiteRect(line.frame) || line.text.empty()) {
            continue;
        }
        // The layout measured and shortened each line already; it is drawn where it was put.
        upright_.drawText(line.text, line.frame, {.font = font, .color = color});
    }
}

void NativePainter::symbol(const Node &node, std::string_view name, Rect rect, Color color) {
    if (!symbols_ || name.empty()) {
        return;
    }
    const double side = std::min(rect.width(), rect.height());
    const Rect square{{rect.midX() - side / 2, rect.midY() - side / 2}, {side, side}};
    platform::drawTintedSymbol(upright_, *symbols_, name, square, color, node.resolvedFont.weight);
}

void NativePainter::picture(const platform::Image &image, Rect frame, double alpha) {
    const double side = std::min(frame.width(), frame.height());
    if (!(side > 0)) {
        return;
    }
    upright_.drawImage(image, {{frame.midX() - side / 2, frame.midY() - side / 2}, {side, side}},
                       alpha);
}

void NativePainter::image(const Node &node, const PaintContext &context) {
    if (node.picture) {
        picture(*node.picture, node.placedContent, context.alpha);
        return;
    }
    const std::string file = textIn(node.props, "file");
    if (!file.empty()) {
        // The file's own icon, stretched over the square its frame gives it.
        if (fileIcon_) {
            if (const auto icon = fileIcon_(file)) {
                picture(*icon, node.placedFrame, context.alpha * (node.enabled ? 1 : 0.5));
            }
        }
        return;
    }
    symbol(node, textIn(node.props, "symbol"), node.placedContent, inkOf(node, context));
}

// The kit's push button bezel over the frame, at the node's opacity.
void NativePainter::bezel(const Node &node, Rect frame, double alpha) {
    if (frame.isEmpty() || alpha <= 0) {
        return;
    }
    if (alpha >= 1) {
        platform::drawButtonBezel(canvas_, frame, node.scheme, false);
        return;
    }
    const Size size = frame.size;
    const platform::Appearance scheme = node.scheme;
    const auto drawn =
        platform::Image::drawn(size, [size, scheme](platform::Canvas &inner, platform::Appearance) {
            platform::drawButtonBezel(inner, {{0, 0}, size}, scheme, false);
        });
    canvas_.drawImage(*drawn, frame, alpha);
}

void NativePainter::button(const Node &node, double alpha) {
    const std::string style = textIn(node.props, "style");
    if (style.empty() || style == "bordered") {
        bezel(node, node.placedContent, alpha);
    }
}

// One line of a control's own text in the room given, centred on its height and cut short with
// "…", in the font the layout measured the control with.
void NativePainter::controlText(const Node &node, std::string_view text, Rect room, Color color) {
    const platform::Font font = controlFont(node);
    if (!fonts_ || text.empty() || !(room.width() > 0) || !(font.size > 0) ||
        !std::isfinite(font.size)) {
        return;
    }
    upright_.drawText(text, controlLine(room, fonts_->lineHeight(font)),
                      {.font = font, .color = color, .truncatesEnd = true});
}

// A picker's title and its closed pop-up showing the chosen option (the first while none is
// chosen), or a pull-down showing its own title: the bezel, the text after the padding the
// layout kept, and the pair of chevrons in the room kept for them at the end.
void NativePainter::popUp(const Node &node, const PaintContext &context) {
    const Color ink = inkOf(node, context);
    std::string shown = node.kind == Kind::menu ? node.text() : std::string();
    const Rect box = popUpBox(node);
    if (node.kind == Kind::picker) {
        lines(node, ink);
        const std::string chosen = textIn(node.props, "selection");
        const Node *option = nullptr;
        for (const Node &entry : node.children) {
            if (entry.kind != Kind::text) {
                continue;
            }
            if (textIn(entry.props, "tag") == chosen) {
                option = &entry;
                break;
            }
            option = option ? option : &entry;
        }
        shown = option ? option->text() : std::string();
    }
    if (!finiteRect(box) || box.isEmpty()) {
        return;
    }
    if (node.isBareMenu()) {
        controlText(node, shown, box, ink);
        return;
    }
    bezel(node, box, context.alpha * (node.enabled ? 1 : 0.55));
    const double padding = LayoutEngine::buttonPaddingX;
    const double arrows = LayoutEngine::popUpArrows;
    controlText(node, shown,
                {{box.minX() + padding, box.minY()},
                 {std::max(0.0, box.width() - 2 * padding - arrows), box.height()}},
                ink);
    const auto [cx, cy] = chevronsAt(box);
    const platform::StrokeStyle style{
        .width = 1.4, .cap = platform::LineCap::round, .join = platform::LineJoin::round};
    canvas_.stroke(
        BezierPath().moveTo({cx - 3, cy - 1.5}).lineTo({cx, cy - 4.5}).lineTo({cx + 3, cy - 1.5}),
        style, ink);
    canvas_.stroke(
        BezierPath().moveTo({cx - 3, cy + 1.5}).lineTo({cx, cy + 4.5}).lineTo({cx + 3, cy + 1.5}),
        style, ink);
}

// A text field's box with its text, or its placeholder dimmed while it is empty.
void NativePainter::field(const Node &node, const PaintContext &context) {
    const Rect box = node.placedContent;
    if (box.isEmpty()) {
        return;
    }
    const double alpha = context.alpha * (node.enabled ? 1 : 0.55);
    const BezierPath outline = BezierPath::roundedRect(box.insetBy(0.5, 0.5), 4);
    canvas_.fill(outline,
                 faded(platform::systemColor(SystemColor::controlBackground, node.scheme), alpha));
    canvas_.stroke(outline, {.width = 1},
                   faded(platform::systemColor(SystemColor::separator, node.scheme), alpha));
    const Value value = node.handlers && node.handlers->get ? node.handlers->get() : Value{};
    const auto *typed = std::get_if<std::string>(&value);
    const bool empty = !typed || typed->empty();
    const std::string shown = empty ? textIn(node.props, "placeholder") : *typed;
    const Color ink =
        empty ? faded(platform::systemColor(SystemColor::tertiaryLabel, node.scheme), context.alpha)
              : inkOf(node, context);
    controlText(node, shown,
                {{box.minX() + 6, box.minY()}, {std::max(0.0, box.width() - 12), box.height()}},
                ink);
}

// A slider's track, filled in the accent colour up to its value, and its knob there.
void NativePainter::slider(const Node &node, const PaintContext &context) {
    const Rect box = node.placedContent;
    constexpr double knob = 16;
    if (box.isEmpty() || box.width() < knob) {
        return;
    }
    const double low = numberIn(node.props, "minimum").value_or(0);
    const double high = numberIn(node.props, "maximum").value_or(1);
    const Value value = node.handlers && node.handlers->get ? node.handlers->get() : Value{};
    const auto *current = std::get_if<double>(&value);
    double fraction = 0;
    if (current && std::isfinite(*current) && high > low) {
        fraction = std::clamp((*current - low) / (high - low), 0.0, 1.0);
    }
    const double alpha = context.alpha * (node.enabled ? 1 : 0.55);
    const double left = box.minX() + knob / 2;
    const double x = left + fraction * (box.width() - knob);
    const double y = box.midY();
    const Rect track{{box.minX() + 2, y - 2}, {box.width() - 4, 4}};
    canvas_.fill(BezierPath::roundedRect(track, 2),
                 faded(platform::systemColor(SystemColor::separator, node.scheme), alpha));
    canvas_.fill(BezierPath::roundedRect({track.origin, {x - track.minX(), 4}}, 2),
                 faded(platform::systemColor(SystemColor::controlAccent, node.scheme), alpha));
    const BezierPath circle =
        BezierPath::ellipse({{x - knob / 2 + 0.5, y - knob / 2 + 0.5}, {knob - 1, knob - 1}});
    canvas_.fill(circle, faded(Color::white(), alpha));
    canvas_.stroke(circle, {.width = 1}, faded(Color{0, 0, 0, 0.25}, alpha));
}

void NativePainter::toggle(const Node &node, const PaintContext &context) {
    bool on = flagIn(node.props, "isOn");
    if (node.handlers && node.handlers->get) {
        const Value value = node.handlers->get();
        on = std::holds_alternative<bool>(value) && std::get<bool>(value);
    }
    const Rect content = node.placedContent;
    constexpr double side = platform::PushButton::checkBoxSide;
    const Rect box{{content.minX(), content.midY() - side / 2}, {side, side}};
    const bool enabled = node.enabled;
    const platform::Appearance scheme = node.scheme;
    // The kit's check box draws y up: in a picture of its own, turned upright.
    const auto drawn = platform::Image::drawn(
        {side, side}, [on, enabled, scheme](platform::Canvas &inner, platform::Appearance) {
            platform::drawCheckBox(inner, {{0, 0}, {side, side}}, on, enabled, scheme);
        });
    upright_.drawImage(*drawn, box, context.alpha);
    lines(node, inkOf(node, context));
}

void NativePainter::divider(const Node &node, double alpha) {
    const Rect frame = node.placedFrame;
    const Color color = faded(platform::systemColor(SystemColor::separator, node.scheme), alpha);
    // A line one point thick across the longer side, in the middle of the shorter.
    if (frame.width() >= frame.height()) {
        canvas_.fill(BezierPath::rect({{frame.minX(), frame.midY() - 0.5}, {frame.width(), 1}}),
                     color);
    } else {
        canvas_.fill(BezierPath::rect({{frame.midX() - 0.5, frame.minY()}, {1, frame.height()}}),
                     color);
    }
}

void NativePainter::progress(const Node &node, double alpha) {
    // An indeterminate spinner: twelve spokes, fading round the circle.
    const Rect frame = node.placedContent;
    const double radius = std::min(frame.width(), frame.height()) / 2;
    if (!(radius > 2)) {
        return;
    }
    const Color ink = platform::systemColor(SystemColor::secondaryLabel, node.scheme);
    const Point centre{frame.midX(), frame.midY()};
    for (int spoke = 0; spoke < 12; ++spoke) {
        const double turn = spoke * std::numbers::pi / 6;
        const double dx = std::sin(turn);
        const double dy = -std::cos(turn);
        canvas_.stroke(BezierPath()
                           .moveTo({centre.x + dx * radius * 0.45, centre.y + dy * radius * 0.45})
                           .lineTo({centre.x + dx * radius * 0.9, centre.y + dy * radius * 0.9}),
                       {.width = std::max(1.0, radius / 6), .cap = platform::LineCap::round},
                       faded(ink, alpha * (1 - spoke / 14.0)));
    }
}

// A section's rows on one rounded card, a separator between two rows, inset as the rows are.
void NativePainter::card(const Node &section, double alpha) {
    if (section.placedCells.empty()) {
        return;
    }
    const bool dark = section.scheme == platform::Appearance::dark;
    Color fill = dark ? Color{1, 1, 1, 0.05} : Color{1, 1, 1, 0.75};
    Color edge = dark ? Color{1, 1, 1, 0.1} : Color{0, 0, 0, 0.08};
    if (section.contrastIncreased) {
        fill = Color::white().withAlpha(dark ? 0.055 : 1.0);
        const Color label = platform::systemColor(SystemColor::label, section.scheme);
        edge = label.withAlpha(label.alpha * 0.55);
    }
    const Color rule = dark ? Color{1, 1, 1, 0.1} : Color{0, 0, 0, 0.08};
    const Rect &first = section.placedCells.front();
    const Rect &last = section.placedCells.back();
    const Rect whole{first.origin, {first.width(), last.maxY() - first.minY()}};
    if (whole.isEmpty()) {
        return;
    }
    const BezierPath plate = BezierPath::roundedRect(whole, FormMetrics::cardRadius);
    canvas_.fill(plate, faded(fill, alpha));
    canvas_.stroke(BezierPath::roundedRect(whole.insetBy(0.5, 0.5), FormMetrics::cardRadius - 0.5),
                   {.width = 1}, faded(edge, alpha));
    for (std::size_t i = 1; i < section.placedCells.size(); ++i) {
        const Rect &cell = section.placedCells[i];
        canvas_.fill(
            BezierPath::rect({{cell.minX() + FormMetrics::rowInsetX, cell.minY()},
                              {std::max(0.0, cell.width() - 2 * FormMetrics::rowInsetX), 1}}),
            faded(rule, alpha));
    }
}

void NativePainter::node(const Node &node, PaintContext context, std::size_t at) {
    if (!finiteRect(node.placedFrame)) {
        return;
    }
    const bool culls = visible_ && at < reaches_.size();
    if (culls && !reaches_[at].meets(*visible_)) {
        return;
    }
    for (const Modifier &m : node.modifiers) {
        if (m.kind == ModifierKind::opacity) {
            context.alpha *= std::clamp(numberIn(m.props, "value").value_or(1), 0.0, 1.0);
        }
    }
    if (context.alpha <= 0) {
        return;
    }
    // The innermost foreground is the node's own; a destructive button is red unless it is
    // given another colour.
    bool ownInk = false;
    for (const Modifier &m : node.modifiers) {
        if (m.kind != ModifierKind::foreground) {
            continue;
        }
        const std::string shade = textIn(m.props, "shade");
        if (!shade.empty()) {
            if (!context.onSelection) {
                context.ink =
                    platform::systemColor(shade == "secondary" ? SystemColor::secondaryLabel
                                          : shade == "accent"  ? SystemColor::controlAccent
                                                               : SystemColor::label,
                                          node.scheme);
            }
            ownInk = true;
            break;
        }
        if (const auto red = numberIn(m.props, "red")) {
            context.ink = Color{std::clamp(*red, 0.0, 1.0),
                                std::clamp(numberIn(m.props, "green").value_or(0), 0.0, 1.0),
                                std::clamp(numberIn(m.props, "blue").value_or(0), 0.0, 1.0),
                                std::clamp(numberIn(m.props, "alpha").value_or(1), 0.0, 1.0)};
            ownInk = true;
            break;
        }
    }
    if (node.kind == Kind::button && flagIn(node.props, "destructive") && !ownInk) {
        context.ink = platform::systemColor(SystemColor::red, node.scheme);
    }
    if (node.kind == Kind::link && !ownInk) {
        context.ink = platform::systemColor(SystemColor::controlAccent, node.scheme);
    }

    canvas_.save();
    std::optional<Rect> outside;
    // A clip shape holds the node's backgrounds and subtree; a scroll area its content.
    for (const Modifier &m : node.modifiers) {
        if (m.kind == ModifierKind::clipShape) {
            const Rect layer = layerOf(node, m);
            canvas_.clip(outline(textIn(m.props, "shape"), layer,
                                 numberIn(m.props, "cornerRadius").value_or(0), true));
        }
    }
    // The outermost background lies lowest.
    for (auto m = node.modifiers.rbegin(); m != node.modifiers.rend(); ++m) {
        if (m->kind != ModifierKind::background) {
            continue;
        }
        const double outset = numberIn(m->props, "outset").value_or(0);
        const Rect layer = layerOf(node, *m);
        paint(node, m->props,
              {{layer.origin.x - outset, layer.origin.y - outset},
               {std::max(0.0, layer.width() + 2 * outset),
                std::max(0.0, layer.height() + 2 * outset)}},
              context.alpha);
    }
    const Rect frame = drawnInside(node.kind) ? node.placedContent : node.placedFrame;
    if (isScrollArea(node.kind)) {
        if (node.kind == Kind::list && drawsContentBackground(node)) {
            canvas_.fill(BezierPath::rect(frame),
                         faded(platform::systemColor(SystemColor::controlBackground, node.scheme),
                               context.alpha));
        }
        canvas_.clip(BezierPath::rect(frame));
        if (const auto offset = scrolled_.find(node.identity); offset != scrolled_.end()) {
            canvas_.concat(platform::Transform::translation(-offset->second.x, -offset->second.y));
        }
        if (culls) {
            // The content's own coordinates, as its reaches are measured.
            outside = visible_;
            visible_ = canvas_.clipBounds();
        }
    }
    if (isModal(node.kind) && node.kind != Kind::popover) {
        canvas_.fill(BezierPath::rect(frame), Color{0, 0, 0, 0.2 * context.alpha});
    }
    if (node.kind == Kind::listRow && flagIn(node.props, "selected")) {
        canvas_.fill(
            BezierPath::rect(frame),
            faded(platform::systemColor(SystemColor::selectedContentBackground, node.scheme),
                  context.alpha));
        context.ink = Color::white();
        context.onSelection = true;
    }

    switch (node.kind) {
    case Kind::text:
    case Kind::link:
        lines(node, inkOf(node, context));
        break;
    case Kind::image:
        image(node, context);
        break;
    case Kind::label:
        if (!node.placedCells.empty()) {
            symbol(node, textIn(node.props, "symbol"), node.placedCells.front(),
                   inkOf(node, context));
        }
        lines(node, inkOf(node, context));
        break;
    case Kind::button:
        button(node, context.alpha);
        break;
    case Kind::toggle:
        toggle(node, context);
        break;
    case Kind::divider:
        divider(node, context.alpha);
        break;
    case Kind::progress:
        progress(node, context.alpha);
        break;
    case Kind::section:
        card(node, context.alpha);
        break;
    case Kind::shape:
        // A shape fills what its innermost frame gives it, inside its padding and outer frames.
        paint(node, node.props, node.placedContent, context.alpha);
        break;
    case Kind::disclosure: {
        // The triangle, pointing down while expanded, then the title.
        const bool open = flagIn(node.props, "expanded");
        if (!node.placedCells.empty()) {
            const Rect row = node.placedCells.front();
            const Point at{row.minX() + 3, row.midY() - 5};
            BezierPath triangle;
            if (open) {
                triangle.moveTo({at.x + 1, at.y + 3})
                    .lineTo({at.x + 9, at.y + 3})
                    .lineTo({at.x + 5, at.y + 8});
            } else {
                triangle.moveTo({at.x + 3, at.y + 1})
                    .lineTo({at.x + 8, at.y + 5})
                    .lineTo({at.x + 3, at.y + 9});
            }
            canvas_.fill(triangle.close(), inkOf(node, context));
        }
        lines(node, inkOf(node, context));
        break;
    }
    case Kind::picker:
    case Kind::menu:
    case Kind::textField:
    case Kind::slider:
        if (node.kind == Kind::textField) {
            field(node, context);
        } else if (node.kind == Kind::slider) {
            slider(node, context);
        } else {
            popUp(node, context);
        }
        // Their entries show only once the control opens: they are no boxes of their own.
        canvas_.restore();
        focusRing(node);
        return;
    default:
        break;
    }
    const std::size_t base = starts_.size();
    if (culls) {
        std::size_t start = at + 1;
        for (std::size_t i = 0; i < node.children.size() && start < reaches_.size(); ++i) {
            starts_.push_back(start);
            start += reaches_[start].nodes;
        }
    }
    const bool indexed = starts_.size() - base == node.children.size();
    for (const std::size_t index : drawingOrder(node)) {
        const Node &child = node.children[index];
        // Past the reaches measured (none, or a tree that changed): nothing is left out.
        const std::size_t start = indexed ? starts_[base + index] : reaches_.size();
        if (isModal(child.kind)) {
            modals.emplace_back(&child, start);
        } else {
            this->node(child, context, start);
        }
    }
    starts_.resize(base);
    if (outside) {
        visible_ = outside;
    }
    canvas_.restore();
    focusRing(node);
}

} // namespace native
} // namespace

void TreePainter::paint(platform::Canvas &canvas, const Node &root,
                        const ScrollOffsets &scrolled) const {
    native::NativePainter painter(canvas, symbols_, fileIcon_, fonts_, scrolled, focusRing);
    painter.cullTo(root);
    painter.node(root, {});
    // Over everything else, in the order they were met; a modal inside one comes after it.
    for (std::size_t i = 0; i < painter.modals.size(); ++i) {
        const auto [modal, at] = painter.modals[i];
        painter.node(*modal, {}, at);
    }
}

} // namespace moorlane::ui
