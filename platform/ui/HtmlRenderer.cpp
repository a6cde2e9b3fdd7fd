#include "platform/ui/HtmlRenderer.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/Symbols.h"
#include "platform/ui/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace moorlane::ui {

namespace {

// Builds one page; keeps the names of the numbers it left out.
class PageWriter {
  public:
    PageWriter(const platform::Symbols &symbols, std::string &out,
               std::vector<std::string> &leftOut)
        : symbols_(symbols), out_(out), leftOut_(leftOut) {}

    void node(const Node &node, Point parent);

  private:
    // "name:valuepx;" when the value is finite; otherwise nothing, and the omission noted.
    void length(const Node &node, const char *name, double value, const char *unit = "px");
    bool finite(const Node &node, const char *what, double value);
    void number(double value);
    void box(const Node &node, Rect frame, Point parent);
    void lines(const Node &node);
    void symbol(const Node &node, Rect frame);
    void attributes(const Node &node);
    void card(const Node &section);
    void rgba(platform::Color color);

    const platform::Symbols &symbols_;
    std::string &out_;
    std::vector<std::string> &leftOut_;
};

std::string textOf(const Modifier &m, std::string_view key) {
    const auto found = m.props.find(key);
    const auto *s = found == m.props.end() ? nullptr : std::get_if<std::string>(&found->second);
    return s ? *s : std::string();
}

std::optional<double> numberOf(const Modifier &m, std::string_view key) {
    const auto found = m.props.find(key);
    const auto *d = found == m.props.end() ? nullptr : std::get_if<double>(&found->second);
    return d ? std::optional<double>(*d) : std::nullopt;
}

void PageWriter::number(double value) {
    char buffer[32];
    // Rounded to a millionth: frames are exact, and the bytes stay the same across runs.
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string text = buffer;
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    out_ += text == "-0" ? "0" : text;
}

bool PageWriter::finite(const Node &node, const char *what, double value) {
    if (std::isfinite(value)) {
        return true;
    }
    leftOut_.push_back(node.identity + " " + what);
    return false;
}

void PageWriter::length(const Node &node, const char *name, double value, const char *unit) {
    if (!finite(node, name, value)) {
        return;
    }
    out_ += name;
    out_ += ':';
    number(value);
    out_ += unit;
    out_ += ';';
}

void PageWriter::box(const Node &node, Rect frame, Point parent) {
    out_ += " style=\"position:absolute;";
    length(node, "left", frame.origin.x - parent.x);
    length(node, "top", frame.origin.y - parent.y);
    length(node, "width", frame.size.width);
    length(node, "height", frame.size.height);
    for (const Modifier &m : node.modifiers) {
        if (m.kind == ModifierKind::opacity) {
            if (const auto value = numberOf(m, "value")) {
                length(node, "opacity", *value, "");
            }
        } else if (m.kind == ModifierKind::foreground && numberOf(m, "red")) {
            const double parts[] = {
                numberOf(m, "red").value_or(0) * 255, numberOf(m, "green").value_or(0) * 255,
                numberOf(m, "blue").value_or(0) * 255, numberOf(m, "alpha").value_or(1)};
            bool usable = true;
            for (const double part : parts) {
                usable = finite(node, "color", part) && usable;
            }
            if (usable) {
                out_ += "color:rgba(";
                for (int i = 0; i < 4; ++i) {
                    number(parts[i]);
                    out_ += i < 3 ? "," : ");";
                }
            }
        } else if (m.kind == ModifierKind::background) {
            const auto radius = numberOf(m, "cornerRadius");
            if (textOf(m, "shape") == "capsule") {
                length(node, "border-radius", frame.size.height / 2);
            } else if (radius) {
                length(node, "border-radius", *radius);
            }
        }
    }
    if (node.kind == Kind::form) {
        // The one thing the browser moves: the laid-out content, clipped and scrolled.
        out_ += "overflow-x:hidden;overflow-y:auto;";
    }
    out_ += '"';
}

void PageWriter::rgba(platform::Color c) {
    out_ += "rgba(";
    number(std::round(c.red * 255));
    out_ += ',';
    number(std::round(c.green * 255));
    out_ += ',';
    number(std::round(c.blue * 255));
    out_ += ',';
    number(c.alpha);
    out_ += ')';
}

// A section's rows on one rounded card, a separator between two rows, inset as the rows are.
void PageWriter::card(const Node &section) {
    if (section.placedCells.empty()) {
        return;
    }
    const bool dark = section.scheme == platform::Appearance::dark;
    const platform::Color fill =
        dark ? platform::Color{1, 1, 1, 0.05} : platform::Color{1, 1, 1, 0.75};
    const platform::Color edge =
        dark ? platform::Color{1, 1, 1, 0.1} : platform::Color{0, 0, 0, 0.08};
    const platform::Color rule =
        dark ? platform::Color{1, 1, 1, 0.1} : platform::Color{0, 0, 0, 0.08};
    const Point origin = section.placedFrame.origin;
    const Rect &first = section.placedCells.front();
    const Rect &last = section.placedCells.back();
    out_ += "<div class=\"ml-card\" aria-hidden=\"true\" style=\"position:absolute;";
    length(section, "left", first.origin.x - origin.x);
    length(section, "top", first.origin.y - origin.y);
    length(section, "width", first.size.width);
    length(section, "height", last.origin.y + last.size.height - first.origin.y);
    length(section, "border-radius", FormMetrics::cardRadius);
    out_ += "background:";
    rgba(fill);
    out_ += ";box-shadow:inset 0 0 0 1px ";
    rgba(edge);
    out_ += ";\"></div>";
    for (std::size_t i = 1; i < section.placedCells.size(); ++i) {
        const Rect &cell = section.placedCells[i];
        out_ += "<div class=\"ml-separator\" aria-hidden=\"true\" style=\"position:absolute;";
        length(section, "left", cell.origin.x - origin.x + FormMetrics::rowInsetX);
        length(section, "top", cell.origin.y - origin.y);
        length(section, "width", std::max(0.0, cell.size.width - 2 * FormMetrics::rowInsetX));
        out_ += "height:1px;background:";
        rgba(rule);
        out_ += ";\"></div>";
    }
}

void PageWriter::attributes(const Node &node) {
    out_ += " data-node=\"" + HtmlRenderer::escape(node.identity) + "\"";
    out_ += " data-kind=\"";
    out_ += kindName(node.kind);
    out_ += '"';
    for (const Modifier &m : node.modifiers) {
        if (m.kind == ModifierKind::anchor) {
            out_ += " data-anchor=\"" + HtmlRenderer::escape(textOf(m, "name")) + "\"";
        } else if (m.kind == ModifierKind::help) {
            out_ += " title=\"" + HtmlRenderer::escape(textOf(m, "text")) + "\"";
        }
    }
    if (const auto label = node.accessibility("label")) {
        out_ += " aria-label=\"" + HtmlRenderer::escape(*label) + "\"";
    }
    if (const auto value = node.accessibility("value")) {
        out_ += " aria-valuetext=\"" + HtmlRenderer::escape(*value) + "\"";
    }
    if (const auto hint = node.accessibility("hint")) {
        out_ += " aria-description=\"" + HtmlRenderer::escape(*hint) + "\"";
    }
    if (node.accessibility("heading") == "true") {
        out_ += " role=\"heading\"";
    }
    if (node.accessibility("hidden") == "true") {
        out_ += " aria-hidden=\"true\"";
    }
    if (!node.enabled) {
        out_ += " aria-disabled=\"true\"";
    }
}

void PageWriter::lines(const Node &node) {
    const platform::Font &font = node.resolvedFont;
    const bool bold = platform::pinnedFace(font.weight) == platform::PinnedFace::bold;
    for (const TextLine &line : node.placedLines) {
        out_ += "<span class=\"ml-line\" style=\"position:absolute;";
        length(node, "left", line.frame.origin.x - node.placedFrame.origin.x);
        length(node, "top", line.frame.origin.y - node.placedFrame.origin.y);
        length(node, "width", line.frame.size.width);
        length(node, "height", line.frame.size.height);
        length(node, "line-height", line.frame.size.height);
        out_ += "white-space:pre;overflow:hidden;font-family:'DejaVu Sans';font-weight:";
        out_ += bold ? "700;" : "400;";
        length(node, "font-size", font.size);
        out_ += "\">" + HtmlRenderer::escape(line.text) + "</span>";
    }
}

// A path's outline in SVG's words, through the transform in force.
std::string svgPath(const platform::BezierPath &path, const platform::Transform &t) {
    std::string d;
    char buffer[96];
    const auto at = [&t](Point p) {
        return Point{t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
    };
    const auto put = [&](char op, std::initializer_list<Point> points) {
        d += op;
        for (const Point p : points) {
            const Point q = at(p);
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
                return;
            }
            std::snprintf(buffer, sizeof buffer, "%.3f %.3f ", q.x, q.y);
            d += buffer;
        }
    };
    for (const auto &segment : path.segments()) {
        if (const auto *move = std::get_if<platform::BezierPath::MoveTo>(&segment)) {
            put('M', {move->to});
        } else if (const auto *line = std::get_if<platform::BezierPath::LineTo>(&segment)) {
            put('L', {line->to});
        } else if (const auto *curve = std::get_if<platform::BezierPath::CurveTo>(&segment)) {
            put('C', {curve->control1, curve->control2, curve->to});
        } else {
            d += 'Z';
        }
    }
    return d;
}

std::string svgColor(platform::Color c) {
    char buffer[80];
    const auto part = [](double v) {
        return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) : 0;
    };
    std::snprintf(buffer, sizeof buffer, "rgba(%d,%d,%d,%.3f)", part(c.red), part(c.green),
                  part(c.blue), std::isfinite(c.alpha) ? std::clamp(c.alpha, 0.0, 1.0) : 0.0);
    return buffer;
}

void PageWriter::symbol(const Node &node, Rect frame) {
    const Value *nameValue = node.prop("symbol");
    const std::string name = nameValue ? std::get<std::string>(*nameValue) : std::string();
    const double side = std::min(frame.size.width, frame.size.height);
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" data-symbol=\"" +
            HtmlRenderer::escape(name) + "\"";
    if (finite(node, "symbol size", side)) {
        out_ += " width=\"";
        number(side);
        out_ += "\" height=\"";
        number(side);
        out_ += "\" viewBox=\"0 0 ";
        number(side);
        out_ += ' ';
        number(side);
        out_ += '"';
    }
    out_ += '>';
    const auto image = std::isfinite(side) && side > 0
                           ? symbols_.image(name, side, node.resolvedFont.weight)
                           : nullptr;
    if (!image) {
        // An unknown symbol: an empty square, so the gap shows.
        out_ += "<rect x=\"0.5\" y=\"0.5\" width=\"";
        number(std::max(0.0, side - 1));
        out_ += "\" height=\"";
        number(std::max(0.0, side - 1));
        out_ += "\" fill=\"none\" stroke=\"currentColor\"/></svg>";
        return;
    }
    platform::RecordingCanvas canvas;
    image->draw(canvas, node.scheme);
    const Size drawn = image->size();
    // Drawings run y up; the SVG runs y down.
    platform::Transform current =
        drawn.width > 0 && drawn.height > 0
            ? platform::Transform::scaling(side / drawn.width, -side / drawn.height)
                  .concatenating(platform::Transform::translation(0, side))
            : platform::Transform{};
    std::vector<platform::Transform> saved;
    for (const auto &call : canvas.calls()) {
        if (std::holds_alternative<platform::RecordingCanvas::Save>(call)) {
            saved.push_back(current);
        } else if (std::holds_alternative<platform::RecordingCanvas::Restore>(call)) {
            if (!saved.empty()) {
                current = saved.back();
                saved.pop_back();
            }
        } else if (const auto *concat = std::get_if<platform::RecordingCanvas::Concat>(&call)) {
            current = concat->transform.concatenating(current);
        } else if (const auto *fill = std::get_if<platform::RecordingCanvas::Fill>(&call)) {
            out_ += "<path d=\"" + svgPath(fill->path, current) + "\" fill=\"" +
                    svgColor(fill->color) + "\"" +
                    (fill->rule == platform::FillRule::evenOdd ? " fill-rule=\"evenodd\"" : "") +
                    "/>";
        } else if (const auto *stroke = std::get_if<platform::RecordingCanvas::Stroke>(&call)) {
            char width[32];
            std::snprintf(width, sizeof width, "%.3f",
                          std::isfinite(stroke->style.width) ? stroke->style.width : 1.0);
            out_ += "<path d=\"" + svgPath(stroke->path, current) + "\" fill=\"none\" stroke=\"" +
                    svgColor(stroke->color) + "\" stroke-width=\"" + width + "\"/>";
        }
    }
    out_ += "</svg>";
}

void PageWriter::node(const Node &node, Point parent) {
    const Rect frame = node.placedFrame;
    const char *tag = "div";
    switch (node.kind) {
    case Kind::button:
        tag = "button";
        break;
    case Kind::progress:
        tag = "progress";
        break;
    case Kind::textField:
        tag = "input";
        break;
    default:
        break;
    }
    out_ += '<';
    out_ += tag;
    attributes(node);
    box(node, frame, parent);
    if (node.kind == Kind::button) {
        out_ += " type=\"button\"";
    }
    if (node.kind == Kind::link) {
        out_ += " role=\"link\"";
    } else if (node.kind == Kind::form) {
        out_ += " role=\"form\" data-scroll=\"vertical\"";
    } else if (node.kind == Kind::section) {
        out_ += " role=\"group\"";
    }
    if (!node.enabled && (node.kind == Kind::button || node.kind == Kind::textField)) {
        out_ += " disabled";
    }
    if (node.kind == Kind::textField) {
        const Value *placeholder = node.prop("placeholder");
        if (const auto *s = placeholder ? std::get_if<std::string>(placeholder) : nullptr) {
            out_ += " placeholder=\"" + HtmlRenderer::escape(*s) + "\"";
        }
        if (node.handlers && node.handlers->get) {
            const Value value = node.handlers->get();
            if (const auto *s = std::get_if<std::string>(&value)) {
                out_ += " value=\"" + HtmlRenderer::escape(*s) + "\"";
            }
        }
        out_ += '>';
        return;
    }
    out_ += '>';
    switch (node.kind) {
    case Kind::text:
    case Kind::link:
        lines(node);
        break;
    case Kind::image:
        symbol(node, frame);
        break;
    case Kind::section:
        card(node);
        break;
    case Kind::toggle: {
        bool on = false;
        if (node.handlers && node.handlers->get) {
            const Value value = node.handlers->get();
            on = std::holds_alternative<bool>(value) && std::get<bool>(value);
        }
        out_ += "<input type=\"checkbox\" role=\"switch\" style=\"position:absolute;left:0;"
                "top:0;width:14px;height:14px;margin:0;\"";
        out_ += on ? " checked" : "";
        out_ += node.enabled ? "" : " disabled";
        out_ += " aria-label=\"" + HtmlRenderer::escape(node.text()) + "\">";
        out_ += "<span class=\"ml-line\" style=\"position:absolute;left:20px;top:0;"
                "white-space:pre;font-family:'DejaVu Sans';";
        length(node, "font-size", node.resolvedFont.size);
        out_ += "\">" + HtmlRenderer::escape(node.text()) + "</span>";
        break;
    }
    default:
        break;
    }
    for (const Node &child : node.children) {
        this->node(child, frame.origin);
    }
    out_ += "</";
    out_ += tag;
    out_ += '>';
}

} // namespace

std::string HtmlRenderer::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // The line and paragraph separators (E2 80 A8, E2 80 A9) end a line in a script.
            if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
                out += text[i + 2] == '\xA8' ? "&#x2028;" : "&#x2029;";
                i += 2;
            } else {
                out += c;
            }
        }
    }
    return out;
}

HtmlRenderer::Result HtmlRenderer::render(const Node &root) const {
    Result result;
    result.html.reserve(4096);
    PageWriter writer(symbols_, result.html, result.leftOut);
    writer.node(root, root.placedFrame.origin);
    return result;
}

} // namespace moorlane::ui
