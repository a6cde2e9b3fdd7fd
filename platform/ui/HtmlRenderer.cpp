/*
 * Turns a node tree that has already been laid out into HTML, appending to one string as it walks
 * the tree depth first. A node's element is placed by the difference between its frame and its
 * parent's, so the frames must be final before render runs. The opening tag, attributes and style
 * come first, then the node's own drawing, then its children in drawing order, while a list of
 * boxes records the byte range each node took. Modals met on the way are queued and written after
 * the root, so they lie on top. Lengths that are not finite are left out and noted by node
 * identity. Drawings made of plain fills and strokes become SVG paths; other pictures become PNG
 * data URIs from a cache shared by the whole process.
 */
#include "platform/ui/HtmlRenderer.h"

#include "foundation/Base64.h"
#include "foundation/Fnv1a.h"
#include "foundation/ImageCodec.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Node.h"
#include "platform/ui/NodeDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace moorlane::ui {

namespace {

// A bitmap's PNG as a data URI, kept while its image lives: the page is written again on every
// change, and the same icon should not be encoded each time. Empty when it cannot be made.
std::string pngDataURI(const platform::Image &image, int pixels, platform::Appearance scheme) {
    // Kept by the image, and by the pixels of a bitmap: a page built again makes new images of
    // the same icons, whose encoding took much of each render.
    struct Encoded {
        // Weak, so the cache does not keep an image alive. It also serves as the image's identity:
        // two weak pointers to one object share a control block.
        std::weak_ptr<const platform::Image> image;
        int pixels = 0;
        platform::Appearance scheme = platform::Appearance::light;
        std::string uri;
        // Hash of the source bitmap's premultiplied bytes, or 0 for an image without a bitmap. It
        // only narrows the search; equality is settled by comparing the bitmaps themselves.
        std::uint64_t digest = 0;
        // A copy of the source pixels. An entry that has one stays useful after its image dies,
        // since a new image with the same pixels can take over its URI.
        std::optional<platform::Bitmap> bitmap;
    };
    // Held for the whole call, rasterizing and encoding included. Threads asking at the same time
    // wait for each other, and a second one asking for the same icon finds it already encoded.
    static std::mutex guard;
    static std::vector<Encoded> encoded;
    const std::lock_guard<std::mutex> held(guard);
    // Empty when no shared_ptr owns the image. Such an image cannot match in the first search, and
    // its URI is not stored at the end.
    const std::weak_ptr<const platform::Image> weak = image.weak_from_this();
    // A dead image without a bitmap can match neither search below, so its entry is dropped.
    // Entries with pixels stay until they are pushed out by age.
    std::erase_if(encoded,
                  [](const Encoded &entry) { return entry.image.expired() && !entry.bitmap; });
    for (const Encoded &entry : encoded) {
        // Neither pointer ordering before the other means that both share a control block, so this
        // is the very same image. The expired test keeps two empty pointers, which would also
        // compare as equal, from matching.
        if (!entry.image.owner_before(weak) && !weak.owner_before(entry.image) &&
            !entry.image.expired() && entry.pixels == pixels && entry.scheme == scheme) {
            return entry.uri;
        }
    }
    const platform::Bitmap *source = image.bitmap();
    const std::uint64_t digest = source ? fnv1a64(source->rgbaPremultiplied) : 0;
    // Second search, by content. The digest and the size reject most entries cheaply, and the full
    // comparison comes last because it is the costly part and the one that rules out a hash
    // collision.
    for (Encoded &entry : encoded) {
        if (source && entry.bitmap && entry.digest == digest && entry.pixels == pixels &&
            entry.scheme == scheme && *entry.bitmap == *source) {
            // The entry now follows the new image, so the next call for it is answered by the
            // first search without hashing its pixels.
            entry.image = weak;
            return entry.uri;
        }
    }
    const std::optional<platform::Bitmap> raster = image.rasterize(pixels, scheme);
    // The encoder is given a single side length, so only a square raster can go on. A failure
    // returns an empty string and is not cached, which means the next call tries again.
    if (!raster || !raster->isWellFormed() || raster->width != raster->height) {
        return {};
    }
    // PNG holds straight alpha.
    std::vector<std::uint8_t> straight = raster->rgbaPremultiplied;
    for (std::size_t at = 0; at + 3 < straight.size(); at += 4) {
        const unsigned alpha = straight[at + 3];
        // Undoes the premultiplication with rounding: a channel of 64 at alpha 128 becomes (64 *
        // 255 + 64) / 128 = 128. Alpha 0 is skipped because it would divide by zero, and 255
        // because nothing would change. A channel larger than its alpha is capped at 255 by the
        // min below.
        for (std::size_t channel = 0; channel < 3 && alpha != 0 && alpha != 255; ++channel) {
            straight[at + channel] = static_cast<std::uint8_t>(
                std::min(255U, (straight[at + channel] * 255U + alpha / 2) / alpha));
        }
    }
    constexpr std::size_t maxPngBytes = 16 * 1024 * 1024;
    const PngWrite png = ImageCodec::encodePng(straight, raster->width, maxPngBytes);
    if (png.outcome != PngWriteOutcome::written) {
        return {};
    }
    std::string uri = "data:image/png;base64," + Base64::encode(png.png);
    if (!weak.expired()) {
        // A handful of icons at a time; the oldest goes first.
        constexpr std::size_t kept = 64;
        // A hit does not move its entry, so the front is the entry stored longest ago, not the one
        // used least recently.
        if (encoded.size() >= kept) {
            encoded.erase(encoded.begin());
        }
        encoded.push_back({weak, pixels, scheme, uri, digest,
                           source ? std::optional<platform::Bitmap>(*source) : std::nullopt});
    }
    return uri;
}

// Whether the drawing is only outlines filled and stroked in the normal blend, which SVG paths
// show as they are.
bool asPaths(const platform::RecordingCanvas &canvas) {
    using C = platform::RecordingCanvas;
    // The accepted calls are the ones PageWriter::drawing can replay, plus a normal blend mode and
    // a shadow being cleared, which change nothing there. Any other call sends the drawing to the
    // PNG route. A kind of call accepted here must also be replayed there, or it would silently
    // vanish from the page.
    for (const C::Call &call : canvas.calls()) {
        if (const auto *mode = std::get_if<C::SetBlendMode>(&call)) {
            if (mode->mode != platform::BlendMode::normal) {
                return false;
            }
        } else if (const auto *shadow = std::get_if<C::SetShadow>(&call)) {
            if (shadow->shadow) {
                return false;
            }
        } else if (!std::holds_alternative<C::Save>(call) &&
                   !std::holds_alternative<C::Restore>(call) &&
                   !std::holds_alternative<C::Concat>(call) &&
                   !std::holds_alternative<C::Fill>(call) &&
                   !std::holds_alternative<C::Stroke>(call)) {
            return false;
        }
    }
    return true;
}

// Builds one page; keeps the names of the numbers it left out.
class PageWriter {
  public:
    // The writer keeps references to all five arguments, so they must outlive it. The offsets
    // stored in the boxes count bytes of `out`, so nothing may be inserted ahead of text that has
    // already been recorded.
    PageWriter(const platform::Symbols &symbols, const HtmlRenderer::FileIcon &fileIcon,
               std::string &out, std::vector<std::string> &leftOut,
               std::vector<HtmlRenderer::Box> &boxes)
        : symbols_(symbols), fileIcon_(fileIcon), out_(out), leftOut_(leftOut), boxes_(boxes) {}

    // The node's box and, inside it, its children's, each recorded where it lies in the page.
    void node(const Node &node, Point parent);

  private:
    // Does the writing for node(), which opens the box record before this call and completes it
    // afterwards.
    void nodeBox(const Node &node, Point parent);
    // "name:valuepx;" when the value is finite; otherwise nothing, and the omission noted.
    void length(const Node &node, const char *name, double value, const char *unit = "px");
    // Tests a value and, when it is NaN or infinite, adds the node's identity and `what` to the
    // left-out list. Callers with several values call it before `&&`, so that each bad one is
    // noted rather than just the first.
    bool finite(const Node &node, const char *what, double value);
    // Writes the digits with no check of its own. The caller has to know that the value is finite,
    // or "nan" or "inf" would land in the markup.
    void number(double value);
    // ` width="s" height="s" viewBox="0 0 s s"` of a square drawing.
    void squareSize(double side);
    // Writes the whole style attribute. It may switch on tinted_ and onSelection_ for the node's
    // subtree; nodeBox puts both back when the node is done.
    void box(const Node &node, Rect frame, Point parent);
    void controlFont(const Node &node);
    void lines(const Node &node);
    void symbol(const Node &node, Rect frame);
    // A drawing as SVG elements in a square of `side` points, in its own colours unless tinted.
    void drawing(const platform::Image &image, double side, platform::Appearance scheme,
                 bool tinted);
    // An image node's picture: a bitmap as a PNG, a drawing as SVG, in the square of its frame.
    void picture(const Node &node, const platform::Image &image, Rect frame);
    // Writes the attributes that do not depend on geometry: kind, accessibility, focus and
    // gestures. Roles that follow from the node's kind are added later by nodeBox.
    void attributes(const Node &node);
    // ` name="value"`, the value escaped.
    void attribute(const char *name, std::string_view value);
    void card(const Node &section);
    void rgba(platform::Color color);
    // A colour from props named prefix + Red, Green, Blue and Alpha, when all are there and
    // finite.
    std::optional<platform::Color> colorIn(const Node &node, const Props &props,
                                           const std::string &prefix);
    // Appends CSS declarations to a style attribute that is already open. The frame is needed only
    // to work out a capsule's radius.
    void paint(const Node &node, const Props &props, Rect frame);
    // A paint's fill: the colour it gives, else the named one ("accent", "primary",
    // "secondary") in the node's scheme, at the paint's opacity.
    std::optional<platform::Color> fillIn(const Node &node, const Props &props);
    // A shape node as inline SVG in its box (at `frame`): its outline filled over what its
    // innermost frame gives it, its stroke inside the edge with the dashes, caps and joins it
    // names, and its shadow.
    void shapeSvg(const Node &node, Rect frame);
    // The location is a fraction of the gradient line: paint writes 0.25 as 25%, while shapeSvg
    // writes it unchanged as an SVG offset.
    struct Stop {
        platform::Color color;
        double location = 0;
    };
    // A paint's gradient stops and angle, when there are some and all are usable.
    std::optional<std::pair<std::vector<Stop>, double>> gradientIn(const Node &node,
                                                                   const Props &props);
    // Backgrounds set inside the node's padding or frames, each a box of its own behind the
    // content.
    void innerBackgrounds(const Node &node, Rect frame);
    void control(const Node &node);
    void entries(const Node &node);
    void options(const Node &node, const std::string &label,
                 const std::vector<std::string> &titles);
    void disclosure(const Node &node);

  public:
    // Alerts and sheets met inside the tree, drawn over it once it is written.
    std::vector<const Node *> modals;

  private:
    // The origin of the box being written, which its lines and parts are placed from.
    Point box_{};
    // Names the page's gradients and masks apart.
    int gradients_ = 0;
    // Counted per writer, so rendering the same tree again gives the same ids.
    int masks_ = 0;
    // Whether a foreground colour is in force here: symbols then take it as CSS's currentColor.
    bool tinted_ = false;
    // Whether a selected row lies around this node: its texts and symbols stay white.
    bool onSelection_ = false;
    const platform::Symbols &symbols_;
    const HtmlRenderer::FileIcon &fileIcon_;
    std::string &out_;
    std::vector<std::string> &leftOut_;
    std::vector<HtmlRenderer::Box> &boxes_;
};

// The axis a scroll area scrolls along; nothing for any other node.
const char *scrollAxis(const Node &node) {
    if (!isScrollArea(node.kind)) {
        return nullptr;
    }
    return scrollsSideways(node) ? "horizontal" : "vertical";
}

// A property that is missing or not a boolean counts as false.
bool isFlagged(const Node &node, std::string_view key) {
    const Value *value = node.prop(key);
    const auto *flag = value ? std::get_if<bool>(value) : nullptr;
    return flag && *flag;
}

// How far a background reaches past its frame on every side; 0 when it is not given or not
// finite.
double outsetOf(const Props &props) {
    const auto found = props.find("outset");
    const auto *d = found == props.end() ? nullptr : std::get_if<double>(&found->second);
    return d && std::isfinite(*d) ? *d : 0.0;
}

// A text as a JSON string; control characters escaped, the rest as it is (UTF-8).
std::string jsonString(const std::string &text) {
    std::string out = "\"";
    // Works byte by byte, so UTF-8 sequences pass through whole. The cast below matters where char
    // is signed: a byte of 0x80 or more would be negative there and be taken for a control
    // character.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool isSelected(const Node &node) {
    const Value *selected = node.prop("selected");
    return selected && std::holds_alternative<bool>(*selected) && std::get<bool>(*selected);
}

// What a control's own element is called to a screen reader: its accessibility label, else its
// title. A row names its switch or pop-up with the label alone when the title is the row's text.
std::string spokenName(const Node &node) {
    // The title wins whenever it is not empty; the label is asked for only when there is no title.
    // With neither, the name is an empty string.
    const std::string title = node.text();
    return title.empty() ? node.accessibility("label").value_or(std::string()) : title;
}

// A missing key and a value that is not a string both give an empty string, so callers test for
// emptiness, as box does for a named shade.
std::string textOf(const Modifier &m, std::string_view key) {
    const auto found = m.props.find(key);
    const auto *s = found == m.props.end() ? nullptr : std::get_if<std::string>(&found->second);
    return s ? *s : std::string();
}

// A value of any type but double counts as missing.
std::optional<double> numberOf(const Modifier &m, std::string_view key) {
    const auto found = m.props.find(key);
    const auto *d = found == m.props.end() ? nullptr : std::get_if<double>(&found->second);
    return d ? std::optional<double>(*d) : std::nullopt;
}

// Rounded to a millionth: frames are exact, and the bytes stay the same across runs. The
// digits are written into `buffer`; their count is returned.
std::size_t formatNumber(double value, char (&buffer)[32]) {
    // Six decimals are written first and then trimmed: 12.500000 becomes 12.5 and 3.000000 becomes
    // 3. Because the decimal point is there at first, trimming stops at it and 100.000000 keeps
    // the zeros of 100.
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::size_t length = std::strlen(buffer);
    while (length > 0 && buffer[length - 1] == '0') {
        --length;
    }
    if (length > 0 && buffer[length - 1] == '.') {
        --length;
    }
    // A tiny negative value such as -0.0000001 prints as -0.000000 and is trimmed to "-0". It is
    // written as "0", so that rounding noise around zero does not change the page's bytes.
    if (length == 2 && buffer[0] == '-' && buffer[1] == '0') {
        buffer[0] = '0';
        length = 1;
    }
    return length;
}

std::string svgNumber(double value) {
    char buffer[32];
    const std::size_t length = formatNumber(value, buffer);
    return {buffer, length};
}

void PageWriter::number(double value) {
    char buffer[32];
    out_.append(buffer, formatNumber(value, buffer));
}

// Escaping covers both kinds of quote, so a value cannot end its attribute early. The name goes in
// as it is and must be a plain literal.
void PageWriter::attribute(const char *name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    HtmlRenderer::appendEscaped(out_, value);
    out_ += '"';
}

void PageWriter::squareSize(double side) {
    const std::string s = svgNumber(side);
    out_ += " width=\"" + s + "\" height=\"" + s + "\" viewBox=\"0 0 " + s + ' ' + s + '"';
}

bool PageWriter::finite(const Node &node, const char *what, double value) {
    if (std::isfinite(value)) {
        return true;
    }
    // Gives an entry such as "<identity> left". The caller then omits the value and the rest of
    // the page is still written.
    leftOut_.push_back(node.identity + " " + what);
    return false;
}

// Writes either the whole declaration or nothing. When it is left out, the browser's default for
// that property applies.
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
    // The attribute opened here stays open until the end of the method, so everything in between
    // may append CSS declarations only. Positions are relative to the parent: a frame at (112, 58)
    // inside a parent at (100, 50) gives left:12px and top:8px.
    out_ += " style=\"position:absolute;";
    length(node, "left", frame.origin.x - parent.x);
    length(node, "top", frame.origin.y - parent.y);
    length(node, "width", frame.size.width);
    length(node, "height", frame.size.height);
    // Before the modifiers, so that a colour or a background set on the node wins.
    if (node.kind == Kind::button && isFlagged(node, "destructive")) {
        // Set wherever a colour is put in force here, so that symbols in this subtree are written
        // with currentColor and follow it.
        tinted_ = true;
        out_ += "color:";
        rgba(platform::systemColor(platform::SystemColor::red, node.scheme));
        out_ += ';';
    }
    if (node.kind == Kind::list && drawsContentBackground(node)) {
        out_ += "background:";
        rgba(platform::systemColor(platform::SystemColor::controlBackground, node.scheme));
        out_ += ';';
    }
    // Declarations go out in modifier order. Where two modifiers set the same property, CSS lets
    // the later one win.
    for (const Modifier &m : node.modifiers) {
        if (m.kind == ModifierKind::opacity) {
            if (const auto value = numberOf(m, "value")) {
                // Opacity has no unit, hence the empty string in place of the default "px".
                length(node, "opacity", *value, "");
            }
        } else if (m.kind == ModifierKind::foreground && !textOf(m, "shade").empty()) {
            // A named shade, as the native window inks it; a selection keeps its own white.
            if (!onSelection_) {
                // Any shade other than "secondary" and "accent" is inked as the primary label
                // colour.
                const std::string shade = textOf(m, "shade");
                tinted_ = true;
                out_ += "color:";
                rgba(platform::systemColor(
                    shade == "secondary" ? platform::SystemColor::secondaryLabel
                    : shade == "accent"  ? platform::SystemColor::controlAccent
                                         : platform::SystemColor::label,
                    node.scheme));
                out_ += ';';
            }
        } else if (m.kind == ModifierKind::foreground && numberOf(m, "red")) {
            // Having a red component is what selects this branch; a missing green or blue counts
            // as 0 and a missing alpha as 1. Colour channels are scaled to CSS's 0 to 255, so 0.5
            // becomes 127.5, while alpha stays between 0 and 1.
            const double parts[] = {
                numberOf(m, "red").value_or(0) * 255, numberOf(m, "green").value_or(0) * 255,
                numberOf(m, "blue").value_or(0) * 255, numberOf(m, "alpha").value_or(1)};
            bool usable = true;
            for (const double part : parts) {
                // finite() stands before `&&` so that it runs for each part. One bad part drops
                // the whole colour.
                usable = finite(node, "color", part) && usable;
            }
            if (usable) {
                tinted_ = true;
                out_ += "color:rgba(";
                for (int i = 0; i < 4; ++i) {
                    number(parts[i]);
                    out_ += i < 3 ? "," : ");";
                }
            }
        } else if (m.kind == ModifierKind::background && layerOf(node, m) == frame &&
                   outsetOf(m.props) == 0) {
            // Only a background that covers exactly the node's frame can be the element's own.
            // innerBackgrounds draws the others and tests for the opposite, so the two conditions
            // must change together, or a background would be drawn twice or not at all.
            paint(node, m.props, frame);
        }
    }
    // Comes after the modifiers, so this dimming replaces a background colour they may have set. A
    // popover leaves what lies around it undimmed.
    if (isModal(node.kind) && node.kind != Kind::popover) {
        out_ += "background:rgba(0,0,0,0.2);";
    }
    // A second pass, for the modifiers that affect clipping and the focus outline rather than
    // colour.
    for (const Modifier &m : node.modifiers) {
        if (m.kind == ModifierKind::focusable) {
            out_ += "outline:none;";
        }
        if (m.kind != ModifierKind::clipShape) {
            continue;
        }
        // The subtree's boxes are inside this one, so the path clips them all.
        const std::string shape = textOf(m, "shape");
        const auto radius = m.props.find("cornerRadius");
        // When a corner radius is given it must be a double, because std::get throws on any other
        // type.
        const double corner = radius == m.props.end() ? 0 : std::get<double>(radius->second);
        if (shape == "circle") {
            out_ += "clip-path:circle(closest-side);";
        } else if (shape == "capsule") {
            out_ += "clip-path:inset(0 round ";
            // Half the shorter side gives fully round ends: a frame of 100 by 30 gets a radius of
            // 15px.
            number(std::min(frame.size.width, frame.size.height) / 2);
            out_ += "px);";
        } else if (shape == "roundedRectangle" && corner > 0) {
            out_ += "clip-path:inset(0 round ";
            // The radius is held to half the shorter side: 20 on a frame of 100 by 30 becomes 15.
            number(std::min(corner, std::min(frame.size.width, frame.size.height) / 2));
            out_ += "px);";
        } else {
            // Any other shape, including a rounded rectangle without a radius, clips to the plain
            // box.
            out_ += "overflow:hidden;";
        }
    }
    if (const char *axis = scrollAxis(node)) {
        // The one thing the browser moves: the laid-out content, clipped and scrolled.
        out_ += std::string_view(axis) == "horizontal" ? "overflow-x:auto;overflow-y:hidden;"
                                                       : "overflow-x:hidden;overflow-y:auto;";
    }
    // Written after the modifiers, so white also wins over a shade set on the row itself.
    // onSelection_ keeps the nodes inside the row from writing their own named shades.
    if (node.kind == Kind::listRow && isSelected(node)) {
        onSelection_ = true;
        out_ += "background:";
        // The selection colour the native window fills a selected row with.
        rgba(platform::systemColor(platform::SystemColor::selectedContentBackground, node.scheme));
        out_ += ";color:#fff;";
    }
    // A field's text too, which the browser would otherwise set at its own size.
    if (node.kind == Kind::menu || node.kind == Kind::textField) {
        controlFont(node);
    }
    out_ += '"';
}

// A native control's text in the font the layout measured it with, so that it fits the room
// kept for it.
void PageWriter::controlFont(const Node &node) {
    // Any weight is reduced to one of two faces, regular or bold, the same choice lines() makes
    // for text.
    const bool bold = platform::pinnedFace(node.resolvedFont.weight) == platform::PinnedFace::bold;
    out_ += bold ? "font-weight:700;" : "font-weight:400;";
    length(node, "font-size", node.resolvedFont.size * node.placedFontScale);
}

std::optional<platform::Color> PageWriter::colorIn(const Node &node, const Props &props,
                                                   const std::string &prefix) {
    const char *names[] = {"Red", "Green", "Blue", "Alpha"};
    double parts[4] = {};
    bool usable = true;
    // The prefix and a component make the key: "fill" reads fillRed, fillGreen, fillBlue and
    // fillAlpha. A missing component just means that no such colour was given and is not noted,
    // while one that is not finite is noted and discards the colour.
    for (int i = 0; i < 4; ++i) {
        const auto found = props.find(prefix + names[i]);
        const auto *d = found == props.end() ? nullptr : std::get_if<double>(&found->second);
        if (!d) {
            return std::nullopt;
        }
        parts[i] = *d;
        usable = finite(node, (prefix + " color").c_str(), *d) && usable;
    }
    if (!usable) {
        return std::nullopt;
    }
    return platform::Color{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<platform::Color> PageWriter::fillIn(const Node &node, const Props &props) {
    // A colour given by components wins over a name. The name is looked up under the plain "fill"
    // key; an unknown one gives no fill at all.
    std::optional<platform::Color> fill = colorIn(node, props, "fill");
    if (!fill) {
        const auto named = props.find("fill");
        const auto *name =
            named == props.end() ? nullptr : std::get_if<std::string>(&named->second);
        if (!name) {
            return std::nullopt;
        }
        if (*name == "accent") {
            fill = platform::systemColor(platform::SystemColor::controlAccent, node.scheme);
        } else if (*name == "primary" || *name == "secondary") {
            fill = platform::systemColor(*name == "primary" ? platform::SystemColor::label
                                                            : platform::SystemColor::secondaryLabel,
                                         node.scheme);
        } else {
            return std::nullopt;
        }
    }
    // Multiplies the colour's own alpha: 0.5 at opacity 0.5 ends up as 0.25. The clamp means that
    // opacity can fade a colour but not strengthen it.
    const auto opacity = props.find("opacity");
    if (const auto *d = opacity == props.end() ? nullptr : std::get_if<double>(&opacity->second);
        d && std::isfinite(*d)) {
        fill->alpha *= std::clamp(*d, 0.0, 1.0);
    }
    return fill;
}

// A shape's corners, fill or gradient, inner stroke and shadow.
void PageWriter::paint(const Node &node, const Props &props, Rect frame) {
    const auto shape = props.find("shape");
    const auto *shapeName =
        shape == props.end() ? nullptr : std::get_if<std::string>(&shape->second);
    // This helper hides the member function of the same name, which is why the digits below are
    // written through this->number.
    const auto number = [&props](const char *key) -> std::optional<double> {
        const auto found = props.find(key);
        const auto *d = found == props.end() ? nullptr : std::get_if<double>(&found->second);
        return d ? std::optional<double>(*d) : std::nullopt;
    };
    if (shapeName && *shapeName == "capsule") {
        length(node, "border-radius", std::min(frame.size.width, frame.size.height) / 2);
    } else if (shapeName && *shapeName == "circle") {
        out_ += "border-radius:50%;";
    } else if (const auto radius = number("cornerRadius")) {
        length(node, "border-radius", *radius);
    }
    // A usable gradient takes precedence over a plain fill. With neither, no background is
    // written.
    if (const auto gradient = gradientIn(node, props)) {
        out_ += "background:linear-gradient(";
        this->number(gradient->second);
        out_ += "deg";
        for (const Stop &stop : gradient->first) {
            out_ += ',';
            rgba(stop.color);
            out_ += ' ';
            this->number(stop.location * 100);
            out_ += '%';
        }
        out_ += ");";
    } else if (const auto fill = fillIn(node, props)) {
        out_ += "background:";
        rgba(*fill);
        out_ += ';';
    }
    // The inner stroke and the shadow are both box-shadow values and must share one declaration,
    // since a second would replace the first. CSS paints the first on top, so the stroke goes in
    // first.
    std::vector<std::string> shadows;
    if (const auto stroke = colorIn(node, props, "stroke")) {
        const double width = number("strokeWidth").value_or(1);
        if (finite(node, "stroke width", width)) {
            std::string part = "inset 0 0 0 ";
            // number() and rgba() can write only to out_, so the page is parked in `part` while
            // this fragment is built in its place. The second swap restores the page and leaves
            // the fragment in `part`. Returning between the two swaps would lose the page.
            part.swap(out_);
            this->number(width);
            out_ += "px ";
            rgba(*stroke);
            part.swap(out_);
            shadows.push_back(std::move(part));
        }
    }
    if (const auto shadow = colorIn(node, props, "shadow")) {
        // The horizontal offset, vertical offset and blur radius, in the order CSS expects. Each
        // counts as 0 when missing, and one that is not finite drops the whole shadow.
        const double values[] = {number("shadowX").value_or(0), number("shadowY").value_or(0),
                                 number("shadowRadius").value_or(0)};
        bool usable = true;
        for (const double v : values) {
            usable = finite(node, "shadow", v) && usable;
        }
        if (usable) {
            std::string part;
            // The same exchange as for the stroke, except that `part` starts empty and so out_
            // does too.
            part.swap(out_);
            for (const double v : values) {
                this->number(v);
                out_ += "px ";
            }
            rgba(*shadow);
            part.swap(out_);
            shadows.push_back(std::move(part));
        }
    }
    if (!shadows.empty()) {
        out_ += "box-shadow:";
        for (std::size_t i = 0; i < shadows.size(); ++i) {
            out_ += (i ? "," : "") + shadows[i];
        }
        out_ += ';';
    }
}

std::optional<std::pair<std::vector<PageWriter::Stop>, double>>
PageWriter::gradientIn(const Node &node, const Props &props) {
    const auto number = [&props](const std::string &key) -> std::optional<double> {
        const auto found = props.find(key);
        const auto *d = found == props.end() ? nullptr : std::get_if<double>(&found->second);
        return d ? std::optional<double>(*d) : std::nullopt;
    };
    const auto count = number("gradientStops");
    // Written as a negated range so that NaN, which fails every comparison, is rejected too. It
    // also bounds the count before the cast to int below.
    if (!count || !(*count >= 1 && *count <= 64)) {
        return std::nullopt;
    }
    const auto angle = number("gradientAngle");
    if (!angle || !finite(node, "gradient angle", *angle)) {
        return std::nullopt;
    }
    std::vector<Stop> stops;
    for (int i = 0; i < static_cast<int>(*count); ++i) {
        const std::string prefix = "gradient" + std::to_string(i);
        const auto color = colorIn(node, props, prefix);
        const auto location = number(prefix + "Location");
        // One unusable stop gives up the whole gradient, and the caller then falls back to the
        // plain fill.
        if (!color || !location || !finite(node, "gradient location", *location)) {
            return std::nullopt;
        }
        stops.push_back({*color, *location});
    }
    return std::pair{std::move(stops), *angle};
}

namespace {

// A shape's outline in a rectangle, as SVG path data. Corners are cubic curves: a quarter
// circle for circular corners, and for continuous ones a flatter curve that begins 1.28 radii
// along each side, so the side's straight line runs into it without a kink.
std::string shapeOutline(std::string_view shape, Rect r, double radius, bool continuous) {
    // A negative size becomes 0, so the outline cannot turn inside out.
    const double w = std::max(0.0, r.size.width);
    const double h = std::max(0.0, r.size.height);
    const double x = r.origin.x;
    const double y = r.origin.y;
    const double half = std::min(w, h) / 2;
    // A circle is the capsule of the centred square on the shorter side: in a rectangle of 100 by
    // 40 at the origin it occupies x from 30 to 70. The call goes one level deep, because the
    // shape it passes on is "capsule".
    if (shape == "circle") {
        const double cx = x + w / 2;
        const double cy = y + h / 2;
        r = {{cx - half, cy - half}, {2 * half, 2 * half}};
        return shapeOutline("capsule", r, half, false);
    }
    // `reach` is how far from the corner the curve begins along each side, and `pull` is the
    // length of its control handles. Both stay 0 for square corners.
    double reach = 0;
    double pull = 0;
    if (shape == "capsule") {
        reach = half;
        pull = 0.5523 * half;
    } else if (shape == "roundedRect" && radius > 0) {
        // For a radius of 10 in a large rectangle, a circular corner gets a reach of 10 and a pull
        // of 5.523, and a continuous one a reach of 12.8 and a pull of 8.192. Limiting the reach
        // to half the shorter side keeps two neighbouring curves from overlapping.
        const double corner = std::min(radius, half);
        reach = continuous ? std::min(1.28 * corner, half) : corner;
        pull = continuous ? 0.64 * reach : 0.5523 * corner;
    }
    std::string d;
    // Writes the letter and then its values with single spaces between them, for example M12.8 0.
    const auto put = [&d](char op, std::initializer_list<double> values) {
        d += op;
        bool first = true;
        for (const double v : values) {
            if (!first) {
                d += ' ';
            }
            d += svgNumber(v);
            first = false;
        }
    };
    // Without a reach there is no curve to draw, so the four straight sides are enough.
    if (reach <= 0) {
        put('M', {x, y});
        put('H', {x + w});
        put('V', {y + h});
        put('H', {x});
        d += 'Z';
        return d;
    }
    // Distance of the control points from the corner: 10 - 5.523 = 4.477 for a circular corner of
    // radius 10.
    const double k = reach - pull;
    // Runs clockwise from the end of the top-left corner, a straight side and then a curve each
    // time, back to where it began.
    put('M', {x + reach, y});
    put('H', {x + w - reach});
    put('C', {x + w - k, y, x + w, y + k, x + w, y + reach});
    put('V', {y + h - reach});
    put('C', {x + w, y + h - k, x + w - k, y + h, x + w - reach, y + h});
    put('H', {x + reach});
    put('C', {x + k, y + h, x, y + h - k, x, y + h - reach});
    put('V', {y + reach});
    put('C', {x, y + k, x + k, y, x + reach, y});
    d += 'Z';
    return d;
}

} // namespace

void PageWriter::shapeSvg(const Node &node, Rect frame) {
    const Props &props = node.props;
    const auto text = [&props](const char *key) {
        const auto found = props.find(key);
        const auto *v = found == props.end() ? nullptr : std::get_if<std::string>(&found->second);
        return v ? *v : std::string();
    };
    const auto number = [&props](const std::string &key) -> std::optional<double> {
        const auto found = props.find(key);
        const auto *d = found == props.end() ? nullptr : std::get_if<double>(&found->second);
        return d ? std::optional<double>(*d) : std::nullopt;
    };
    // Inside its padding and outer frames, as the layout placed it.
    const Rect content = node.placedContent;
    const double w = content.size.width;
    const double h = content.size.height;
    // Checked before anything is written, so giving up here leaves no half-open element behind.
    if (!finite(node, "shape size", w) || !finite(node, "shape size", h)) {
        return;
    }
    const std::string shape = text("shape");
    double radius = number("cornerRadius").value_or(0);
    if (!finite(node, "corner radius", radius)) {
        radius = 0;
    }
    // The mere presence of the property makes the corners circular; its value is not looked at.
    const bool continuous = !props.count("circularCorners");
    out_ += "<svg class=\"ml-shape\" aria-hidden=\"true\" xmlns=\"http://www.w3.org/2000/svg\" "
            "width=\"" +
            svgNumber(w) + "\" height=\"" + svgNumber(h) + "\" viewBox=\"0 0 " + svgNumber(w) +
            ' ' + svgNumber(h) + "\" style=\"position:absolute;";
    if (content.origin == frame.origin) {
        out_ += "left:0;top:0;";
    } else {
        length(node, "left", content.origin.x - frame.origin.x);
        length(node, "top", content.origin.y - frame.origin.y);
    }
    // An SVG normally clips at its own edge, which would cut off the shadow spreading beyond the
    // shape.
    out_ += "overflow:visible;";
    if (const auto shadow = colorIn(node, props, "shadow")) {
        const double values[] = {number("shadowX").value_or(0), number("shadowY").value_or(0),
                                 number("shadowRadius").value_or(0)};
        bool usable = true;
        for (const double v : values) {
            usable = finite(node, "shadow", v) && usable;
        }
        if (usable) {
            // Unlike the box-shadow in paint, this filter follows the drawn outline, not the
            // element's rectangle.
            out_ += "filter:drop-shadow(";
            for (const double v : values) {
                this->number(v);
                out_ += "px ";
            }
            rgba(*shadow);
            out_ += ");";
        }
    }
    out_ += "\">";
    const std::string whole = shapeOutline(shape, {{0, 0}, {w, h}}, radius, continuous);
    // As in paint, a gradient comes before a plain fill. A shape with neither can still have a
    // stroke.
    if (const auto gradient = gradientIn(node, props)) {
        // CSS's angle: 0 points up, 90 to the right; the line runs through the centre.
        const double turn = gradient->second * 3.14159265358979323846 / 180;
        // Half the direction vector, laid off on both sides of the centre (0.5, 0.5) as fractions
        // of the shape's box. At 90 degrees it is (0.5, 0), so the line runs from (0, 0.5) to (1,
        // 0.5), left to right. At 0 it runs from (0.5, 1) up to (0.5, 0).
        const double dx = std::sin(turn) / 2;
        const double dy = -std::cos(turn) / 2;
        const std::string id = "ml-gradient-" + std::to_string(++gradients_);
        out_ += "<defs><linearGradient id=\"" + id + "\" x1=\"" + svgNumber(0.5 - dx) + "\" y1=\"" +
                svgNumber(0.5 - dy) + "\" x2=\"" + svgNumber(0.5 + dx) + "\" y2=\"" +
                svgNumber(0.5 + dy) + "\">";
        for (const Stop &stop : gradient->first) {
            out_ += "<stop offset=\"" + svgNumber(stop.location) + "\" stop-color=\"";
            rgba(stop.color);
            out_ += "\"/>";
        }
        out_ += "</linearGradient></defs><path d=\"" + whole + "\" fill=\"url(#" + id + ")\"/>";
    } else if (const auto fill = fillIn(node, props)) {
        out_ += "<path d=\"" + whole + "\" fill=\"";
        rgba(*fill);
        out_ += "\"/>";
    }
    if (const auto stroke = colorIn(node, props, "stroke")) {
        const double width = number("strokeWidth").value_or(1);
        if (finite(node, "stroke width", width) && width > 0) {
            // Inside the edge: the line's middle runs half its width in.
            const double in = std::min(width / 2, std::min(w, h) / 2);
            // A stroke of 4 on 100 by 40 moves the outline in by 2 to 96 by 36, and a radius of 10
            // shrinks to 8, which keeps the corners concentric. Half the shorter side is the most
            // it can move in, so the inner size does not go negative.
            const Rect inner{{in, in}, {std::max(0.0, w - 2 * in), std::max(0.0, h - 2 * in)}};
            out_ += "<path d=\"" +
                    shapeOutline(shape, inner, std::max(0.0, radius - in), continuous) +
                    "\" fill=\"none\" stroke=\"";
            rgba(*stroke);
            out_ += "\" stroke-width=\"" + svgNumber(width) + '"';
            const double count = number("dashCount").value_or(0);
            // NaN fails both comparisons and leaves the line solid.
            if (count >= 1 && count <= 64) {
                std::string dashes;
                bool usable = true;
                // Stops at the first dash that is missing, negative or not finite. The pattern is
                // then dropped as a whole and the stroke is drawn solid.
                for (int i = 0; usable && i < static_cast<int>(count); ++i) {
                    const auto length = number("dash" + std::to_string(i));
                    usable = length && finite(node, "dash", *length) && *length >= 0;
                    if (usable) {
                        if (i > 0) {
                            dashes += ' ';
                        }
                        dashes += svgNumber(*length);
                    }
                }
                const double phase = number("dashPhase").value_or(0);
                if (usable && finite(node, "dash phase", phase)) {
                    out_ += " stroke-dasharray=\"" + dashes + "\" stroke-dashoffset=\"" +
                            svgNumber(phase) + '"';
                }
            }
            const std::string cap = text("lineCap");
            // Only these two names are passed on; anything else leaves SVG's default, a butt cap.
            // The fixed list is also why the text can be written without escaping.
            if (cap == "round" || cap == "square") {
                out_ += " stroke-linecap=\"" + cap + '"';
            }
            const std::string join = text("lineJoin");
            if (join == "round" || join == "bevel") {
                out_ += " stroke-linejoin=\"" + join + '"';
            }
            if (const auto limit = number("miterLimit")) {
                // SVG accepts miter limits from 1 upwards, so a smaller one is left out and the
                // default applies.
                if (finite(node, "miter limit", *limit) && *limit >= 1) {
                    out_ += " stroke-miterlimit=\"" + svgNumber(*limit) + '"';
                }
            }
            out_ += "/>";
        }
    }
    out_ += "</svg>";
}

void PageWriter::innerBackgrounds(const Node &node, Rect frame) {
    for (const Modifier &m : node.modifiers) {
        if (m.kind != ModifierKind::background) {
            continue;
        }
        const double outset = outsetOf(m.props);
        Rect layer = layerOf(node, m);
        // Such a background is already on the element itself, written by box. This test is the
        // exact opposite of the one there.
        if (layer == frame && outset == 0) {
            continue;
        }
        // The outset grows all four sides: a layer at (10, 10) of 50 by 20 with an outset of 4
        // becomes (6, 6) of 58 by 28. A negative one shrinks the layer, down to a size of 0 at the
        // least.
        layer = {{layer.origin.x - outset, layer.origin.y - outset},
                 {std::max(0.0, layer.size.width + 2 * outset),
                  std::max(0.0, layer.size.height + 2 * outset)}};
        out_ += "<div class=\"ml-layer\" aria-hidden=\"true\" style=\"position:absolute;";
        length(node, "left", layer.origin.x - frame.origin.x);
        length(node, "top", layer.origin.y - frame.origin.y);
        length(node, "width", layer.size.width);
        length(node, "height", layer.size.height);
        // Takes the enlarged layer rather than the node's frame, so a capsule's radius fits what
        // is actually drawn.
        paint(node, m.props, layer);
        out_ += "\"></div>";
    }
}

void PageWriter::rgba(platform::Color c) {
    // Channels are rounded to whole steps, so 0.5 gives 128, and alpha keeps its decimals. Nothing
    // is checked here: colours read from properties must come through colorIn, which rejects
    // values that are not finite.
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
    // The code below takes the first and last cell as the top and bottom of the card, so the cells
    // must be in order from top to bottom.
    if (section.placedCells.empty()) {
        return;
    }
    const bool dark = section.scheme == platform::Appearance::dark;
    platform::Color fill = dark ? platform::Color{1, 1, 1, 0.05} : platform::Color{1, 1, 1, 0.75};
    platform::Color edge = dark ? platform::Color{1, 1, 1, 0.1} : platform::Color{0, 0, 0, 0.08};
    if (section.contrastIncreased) {
        // The settings kit's card under increased contrast: a stronger fill and a label-coloured
        // edge at 0.55.
        fill = platform::Color::white().withAlpha(dark ? 0.055 : 1.0);
        const platform::Color label =
            platform::systemColor(platform::SystemColor::label, section.scheme);
        edge = label.withAlpha(label.alpha * 0.55);
    }
    const platform::Color rule =
        dark ? platform::Color{1, 1, 1, 0.1} : platform::Color{0, 0, 0, 0.08};
    const Point origin = box_;
    const Rect &first = section.placedCells.front();
    const Rect &last = section.placedCells.back();
    out_ += "<div class=\"ml-card\" aria-hidden=\"true\" style=\"position:absolute;";
    length(section, "left", first.origin.x - origin.x);
    length(section, "top", first.origin.y - origin.y);
    length(section, "width", first.size.width);
    // From the top of the first cell to the bottom of the last, gaps included: cells starting at
    // 100 and 180, the last one 40 high, make a card of 120.
    length(section, "height", last.origin.y + last.size.height - first.origin.y);
    length(section, "border-radius", FormMetrics::cardRadius);
    out_ += "background:";
    rgba(fill);
    // Drawing the edge as an inset shadow, not a border, adds nothing to the card's measured size.
    out_ += ";box-shadow:inset 0 0 0 1px ";
    rgba(edge);
    out_ += ";\"></div>";
    // Starts at the second cell, since a separator lies on the top edge of each cell but the
    // first. Three rows get two lines.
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
    out_ += " data-kind=\"";
    out_ += kindName(node.kind);
    out_ += '"';
    for (const Modifier &m : node.modifiers) {
        if (m.kind == ModifierKind::anchor) {
            attribute("data-anchor", textOf(m, "name"));
        } else if (m.kind == ModifierKind::help) {
            attribute("title", textOf(m, "text"));
        }
    }
    if (const auto label = node.accessibility("label")) {
        attribute("aria-label", *label);
    }
    if (const auto value = node.accessibility("value")) {
        attribute("aria-valuetext", *value);
    }
    if (const auto hint = node.accessibility("hint")) {
        attribute("aria-description", *hint);
    }
    // An element has one role here, and heading wins when both traits are set. A button element
    // needs none, because it already has that role.
    if (node.accessibility("heading") == "true" || node.accessibility("trait.header") == "true") {
        out_ += " role=\"heading\"";
    } else if (node.accessibility("trait.button") == "true" && node.kind != Kind::button) {
        out_ += " role=\"button\"";
    }
    // A list row is left out because nodeBox writes aria-selected for it from its own property,
    // and an attribute must not appear twice.
    if (node.accessibility("trait.selected") == "true" && node.kind != Kind::listRow) {
        out_ += " aria-selected=\"true\"";
    }
    // The node the application holds focused, which the page focuses when that moves.
    if (node.handlers && node.handlers->isFocused && node.handlers->isFocused()) {
        out_ += " data-focused=\"true\"";
    }
    if (node.handlers && node.handlers->accessibilityActions.count("increment") != 0 &&
        node.handlers->accessibilityActions.count("decrement") != 0) {
        // A stepper: the page steps it with Up and Down from any of its parts.
        out_ += " data-adjustable";
    }
    if (node.kind == Kind::button && node.handlers && node.handlers->takeFocus) {
        // Drawn once it has the focus, perhaps only then: Tab reaches it unseen.
        out_ += " data-takes-focus";
    }
    // The two cases exclude each other, so tabindex is written at most once.
    if (node.modifier(ModifierKind::focusable)) {
        out_ += " tabindex=\"0\" data-focus-effect=\"none\"";
    } else if (node.kind == Kind::list && node.handlers && node.handlers->takeFocus) {
        // A list that takes the keyboard focus is one stop of Tab, as in a window.
        out_ += " tabindex=\"0\"";
    }
    if (node.handlers && node.handlers->dragGesture) {
        out_ += " data-gesture=\"drag\"";
    }
    if (node.accessibility("hidden") == "true") {
        out_ += " aria-hidden=\"true\"";
    }
    // Written for a disabled node of any kind. Native controls also get the real disabled
    // attribute elsewhere.
    if (!node.enabled) {
        out_ += " aria-disabled=\"true\"";
    }
}

void PageWriter::lines(const Node &node) {
    const platform::Font &font = node.resolvedFont;
    const bool bold = platform::pinnedFace(font.weight) == platform::PinnedFace::bold;
    // Lines are placed from box_, so this must run before any child is written, as a child sets
    // box_ to its own origin.
    for (const TextLine &line : node.placedLines) {
        out_ += "<span class=\"ml-line\" style=\"position:absolute;";
        length(node, "left", line.frame.origin.x - box_.x);
        length(node, "top", line.frame.origin.y - box_.y);
        length(node, "width", line.frame.size.width);
        length(node, "height", line.frame.size.height);
        // Making the line as high as its box centres the text in it. Wrapping is switched off
        // because the layout has already broken the text into lines.
        length(node, "line-height", line.frame.size.height);
        out_ += "white-space:pre;overflow:hidden;font-family:'DejaVu Sans';font-weight:";
        out_ += bold ? "700;" : "400;";
        length(node, "font-size", font.size * node.placedFontScale);
        if (node.monospacedDigits) {
            out_ += "font-variant-numeric:tabular-nums;";
        }
        out_ += "\">";
        HtmlRenderer::appendEscaped(out_, line.text);
        out_ += "</span>";
    }
}

// A path's outline in SVG's words, through the transform in force.
std::string svgPath(const platform::BezierPath &path, const platform::Transform &t) {
    std::string d;
    char buffer[96];
    const auto at = [&t](Point p) {
        // The usual affine mapping. With a = 2, d = -2, ty = 20 and the rest 0, the point (3, 4)
        // lands at (6, 12).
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
        // Out-of-range channels are clamped and NaN or infinity becomes 0, so a drawing's colour
        // is always valid CSS and nothing needs to be noted.
        return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) : 0;
    };
    std::snprintf(buffer, sizeof buffer, "rgba(%d,%d,%d,%.3f)", part(c.red), part(c.green),
                  part(c.blue), std::isfinite(c.alpha) ? std::clamp(c.alpha, 0.0, 1.0) : 0.0);
    return buffer;
}

// A symbol part's colour attribute: the drawn colour, or under a tint the tint (CSS's
// currentColor) at the drawn opacity, as a template image is tinted.
std::string symbolColor(const char *attribute, platform::Color drawn, bool tinted) {
    const std::string name = attribute;
    if (!tinted) {
        return " " + name + "=\"" + svgColor(drawn) + "\"";
    }
    std::string out = " " + name + "=\"currentColor\"";
    // A drawn alpha of 0.25 gives fill="currentColor" with fill-opacity="0.250". At full opacity
    // the second attribute is left out.
    const double alpha = std::isfinite(drawn.alpha) ? std::clamp(drawn.alpha, 0.0, 1.0) : 0.0;
    if (alpha < 1) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, " %s-opacity=\"%.3f\"", attribute, alpha);
        out += buffer;
    }
    return out;
}

void PageWriter::symbol(const Node &node, Rect frame) {
    const Value *nameValue = node.prop("symbol");
    // When the property is present it must be a string, or std::get throws. A missing one gives an
    // empty name.
    const std::string name = nameValue ? std::get<std::string>(*nameValue) : std::string();
    // Symbols are square, so the shorter side of the frame decides.
    const double side = std::min(frame.size.width, frame.size.height);
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" data-symbol=\"" +
            HtmlRenderer::escape(name) + "\"";
    if (finite(node, "symbol size", side)) {
        squareSize(side);
    }
    out_ += '>';
    const auto image = std::isfinite(side) && side > 0
                           ? symbols_.image(name, side, node.resolvedFont.weight)
                           : nullptr;
    if (!image) {
        // An unknown symbol: an empty square, so the gap shows.
        out_ += "<rect x=\"0.5\" y=\"0.5\" width=\"";
        // Set in by half a point with a side shortened by one, the one-point stroke stays within
        // the square: for a side of 16 it covers exactly 0 to 16.
        number(std::max(0.0, side - 1));
        out_ += "\" height=\"";
        number(std::max(0.0, side - 1));
        out_ += "\" fill=\"none\" stroke=\"currentColor\"/></svg>";
        return;
    }
    drawing(*image, side, node.scheme, tinted_);
    out_ += "</svg>";
}

void PageWriter::drawing(const platform::Image &image, double side, platform::Appearance scheme,
                         bool tinted) {
    // The image is first drawn into a recording, whose calls decide between SVG paths and a
    // raster.
    platform::RecordingCanvas canvas;
    image.draw(canvas, scheme);
    if (!asPaths(canvas)) {
        // Cut-outs, text, pictures, gradients, clips and shadows are the drawing library's: it
        // draws the picture, and a tint colours what it covers.
        const int pixels =
            std::clamp(static_cast<int>(std::ceil(side * 2)), 1, platform::Image::maxRasterPixels);
        const std::string uri = pngDataURI(image, pixels, scheme);
        // With no picture to show, the surrounding svg element stays empty.
        if (uri.empty()) {
            return;
        }
        const std::string s = svgNumber(side);
        const std::string picture =
            "<image href=\"" + uri + "\" width=\"" + s + "\" height=\"" + s + "\"/>";
        if (!tinted) {
            out_ += picture;
            return;
        }
        // The picture serves only as a mask here: its alpha decides where a square filled with the
        // current colour shows, and its own colours are lost. The numbered id ties the mask to its
        // square.
        const std::string id = "ml-mask-" + std::to_string(++masks_);
        out_ += "<mask id=\"" + id + "\" style=\"mask-type:alpha\">" + picture +
                "</mask><rect width=\"" + s + "\" height=\"" + s +
                "\" fill=\"currentColor\" mask=\"url(#" + id + ")\"/>";
        return;
    }
    // Scaled to the side, flipped, then moved down by the side: for a drawing 20 high shown at 40,
    // y = 0 lands at 40 and y = 20 at 0. A drawing without a size gets the identity, which avoids
    // dividing by zero.
    const Size drawn = image.size();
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
            // A restore without a matching save is ignored.
            if (!saved.empty()) {
                current = saved.back();
                saved.pop_back();
            }
        } else if (const auto *concat = std::get_if<platform::RecordingCanvas::Concat>(&call)) {
            // The new transform applies to points first and the one in force after it, so nested
            // transforms work from the inside out.
            current = concat->transform.concatenating(current);
        } else if (const auto *fill = std::get_if<platform::RecordingCanvas::Fill>(&call)) {
            out_ += "<path d=\"" + svgPath(fill->path, current) + "\"" +
                    symbolColor("fill", fill->color, tinted) +
                    (fill->rule == platform::FillRule::evenOdd ? " fill-rule=\"evenodd\"" : "") +
                    "/>";
        } else if (const auto *stroke = std::get_if<platform::RecordingCanvas::Stroke>(&call)) {
            // The width scales with the transform, as the points do.
            const double scale = std::sqrt(std::abs(current.a * current.d - current.b * current.c));
            // The square root of the determinant is the mean scale: 2 for an even doubling, so a
            // width of 1.5 becomes 3. The paths carry points that are already transformed and no
            // transform attribute, so the width has to be scaled here. A width that is not finite
            // counts as 1.
            const double drawnWidth =
                (std::isfinite(stroke->style.width) ? stroke->style.width : 1.0) *
                (std::isfinite(scale) ? scale : 1.0);
            char width[32];
            std::snprintf(width, sizeof width, "%.3f", drawnWidth);
            const char *cap =
                stroke->style.cap == platform::LineCap::round    ? " stroke-linecap=\"round\""
                : stroke->style.cap == platform::LineCap::square ? " stroke-linecap=\"square\""
                                                                 : "";
            const char *join =
                stroke->style.join == platform::LineJoin::round   ? " stroke-linejoin=\"round\""
                : stroke->style.join == platform::LineJoin::bevel ? " stroke-linejoin=\"bevel\""
                                                                  : "";
            out_ += "<path d=\"" + svgPath(stroke->path, current) + "\" fill=\"none\"" +
                    symbolColor("stroke", stroke->color, tinted) + " stroke-width=\"" + width +
                    '"' + cap + join + "/>";
        }
    }
}

void PageWriter::picture(const Node &node, const platform::Image &image, Rect frame) {
    const double side = std::min(frame.size.width, frame.size.height);
    // A hidden picture says nothing: what it stands for is told by the element around it.
    const Value *described =
        node.accessibility("hidden") == "true" ? nullptr : node.prop("picture");
    const std::string label = described && std::holds_alternative<std::string>(*described)
                                  ? std::get<std::string>(*described)
                                  : std::string();
    if (!std::isfinite(side) || side <= 0) {
        return;
    }
    if (image.bitmap()) {
        // At twice the points, for sharp pixels on a dense display; nothing when it cannot be
        // rasterized or encoded.
        const int pixels =
            std::clamp(static_cast<int>(std::ceil(side * 2)), 1, platform::Image::maxRasterPixels);
        const std::string uri = pngDataURI(image, pixels, node.scheme);
        if (uri.empty()) {
            return;
        }
        out_ += "<img data-picture=\"bitmap\"";
        // Written even when empty, which is how HTML marks an image as decoration.
        attribute("alt", label);
        out_ += " width=\"";
        number(side);
        out_ += "\" height=\"";
        number(side);
        out_ += "\" style=\"display:block\" src=\"" + uri + "\">";
        return;
    }
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" data-picture=\"drawing\"";
    squareSize(side);
    // A drawing without a description is hidden from screen readers; one with a description
    // becomes an image with that name.
    out_ += label.empty() ? std::string(" aria-hidden=\"true\"")
                          : " role=\"img\" aria-label=\"" + HtmlRenderer::escape(label) + "\"";
    out_ += '>';
    // Not tinted, even under a foreground colour: a picture keeps its own colours, where a symbol
    // takes the tint.
    drawing(image, side, node.scheme, false);
    out_ += "</svg>";
}

// A node at its frame, as one element (or a native control) holding its children's.
void PageWriter::node(const Node &node, Point parent) {
    // An index and not a reference, because writing the children appends to boxes_ and may move
    // its storage.
    const std::size_t index = boxes_.size();
    // Pushed before the children, so the list is in pre-order and a node's descendants follow it
    // directly.
    boxes_.push_back({out_.size(), 0, 0, 0, 0});
    nodeBox(node, parent);
    HtmlRenderer::Box &box = boxes_[index];
    box.end = out_.size();
    // Everything added since this node's own entry. A leaf at index 5 leaves the list at 6
    // entries, which gives 6 - 5 - 1 = 0.
    box.descendants = boxes_.size() - index - 1;
}

void PageWriter::nodeBox(const Node &node, Point parent) {
    const Rect frame = drawnInside(node.kind) ? node.placedContent : node.placedFrame;
    // Valid only until the first child is written, because each child overwrites it. The node's
    // own lines, cells and backgrounds must therefore come first.
    box_ = frame.origin;
    const char *tag = "div";
    switch (node.kind) {
    case Kind::button:
        tag = "button";
        break;
    case Kind::progress:
        tag = "progress";
        break;
    case Kind::textField:
    case Kind::slider:
        tag = "input";
        break;
    case Kind::menu:
        tag = "select";
        break;
    default:
        break;
    }
    // A tint reaches this node's subtree only.
    struct TintScope {
        bool &tinted;
        bool outer;
        // A destructor covers each way out of this function, including the early returns for
        // fields, sliders, pickers and menus. Without it a tint or a selection would leak to the
        // nodes written next.
        ~TintScope() { tinted = outer; }
    } const tintScope{tinted_, tinted_}, selectionScope{onSelection_, onSelection_};
    out_ += '<';
    out_ += tag;
    out_ += " data-node=\"";
    // No child has been added yet, so the last entry is this node's. The length is measured after
    // escaping and so counts bytes of the page: an "&" in the identity takes five.
    boxes_.back().identityStart = out_.size();
    HtmlRenderer::appendEscaped(out_, node.identity);
    boxes_.back().identityLength = out_.size() - boxes_.back().identityStart;
    out_ += '"';
    attributes(node);
    box(node, frame, parent);
    // A bordered button (every button's style unless it asks for another) draws its bezel in
    // the room the layout keeps around its title.
    if (node.kind == Kind::button) {
        const Value *style = node.prop("style");
        const auto *name = style ? std::get_if<std::string>(style) : nullptr;
        if (!name || *name == "bordered") {
            out_ += node.scheme == platform::Appearance::dark ? " data-bezel=\"dark\""
                                                              : " data-bezel=\"light\"";
        }
        // The button Return presses is the one drawn as the default.
        const Modifier *shortcut = node.modifier(ModifierKind::keyboardShortcut);
        if (shortcut && node.enabled && textOf(*shortcut, "role") == "defaultAction") {
            out_ += " data-default=\"true\"";
        }
    }
    // The kinds whose own element understands the disabled attribute. Toggles, pickers and
    // disclosures put it on the control written inside them.
    const bool native = node.kind == Kind::button || node.kind == Kind::textField ||
                        node.kind == Kind::slider || node.kind == Kind::menu;
    if (!node.enabled && native) {
        out_ += " disabled";
    }
    if (node.kind == Kind::textField || node.kind == Kind::slider) {
        control(node);
        out_ += '>';
        // An input element has neither content nor a closing tag, so nothing else may be written
        // for it.
        return;
    }
    switch (node.kind) {
    case Kind::button:
        out_ += " type=\"button\"";
        break;
    case Kind::link:
        out_ += " role=\"link\"";
        break;
    case Kind::form:
        out_ += " role=\"form\"";
        break;
    case Kind::section:
    case Kind::listSection:
        out_ += " role=\"group\"";
        break;
    case Kind::list:
        out_ += " role=\"listbox\"";
        break;
    case Kind::listRow:
        out_ += " role=\"option\" aria-selected=\"";
        out_ += isSelected(node) ? "true\"" : "false\"";
        break;
    case Kind::alert:
        out_ += " role=\"alertdialog\" aria-modal=\"true\"";
        break;
    case Kind::sheet:
        out_ += " role=\"dialog\" aria-modal=\"true\"";
        break;
    case Kind::popover: {
        const Value *edge = node.prop("arrowEdge");
        const auto *side = edge ? std::get_if<std::string>(edge) : nullptr;
        out_ += " role=\"dialog\" data-arrow-edge=\"" +
                HtmlRenderer::escape(side ? *side : std::string()) + "\"";
        break;
    }
    case Kind::menu:
        // A label given explicitly was already written by attributes(), so the title fills in only
        // without one.
        if (!node.accessibility("label")) {
            attribute("aria-label", node.text());
        }
        if (node.isBareMenu()) {
            out_ += " data-bare";
        }
        break;
    default:
        break;
    }
    if (const char *axis = scrollAxis(node)) {
        out_ += " data-scroll=\"";
        out_ += axis;
        out_ += '"';
    }
    out_ += '>';
    // Comes first inside the element, so these layers lie behind everything written after them.
    innerBackgrounds(node, frame);
    switch (node.kind) {
    case Kind::text:
    case Kind::link:
        lines(node);
        break;
    case Kind::image:
        // A picture set on the node wins, then a file's icon, and a symbol is what remains.
        if (node.picture) {
            picture(node, *node.picture, frame);
        } else if (const Value *file = node.prop("file");
                   file && std::holds_alternative<std::string>(*file)) {
            // The file's own icon over the node's whole frame, as the native window draws it;
            // nothing without one.
            if (const auto icon = fileIcon_ ? fileIcon_(std::get<std::string>(*file)) : nullptr) {
                const Rect whole = node.placedFrame;
                out_ += "<span style=\"position:absolute;";
                length(node, "left", whole.origin.x - box_.x);
                length(node, "top", whole.origin.y - box_.y);
                out_ += "\">";
                picture(node, *icon, whole);
                out_ += "</span>";
            }
        } else {
            symbol(node, frame);
        }
        break;
    case Kind::label:
        if (!node.placedCells.empty()) {
            // The first placed cell is where the layout put the icon; the label's text follows as
            // ordinary lines.
            const Rect &icon = node.placedCells.front();
            out_ += "<span style=\"position:absolute;";
            length(node, "left", icon.origin.x - box_.x);
            length(node, "top", icon.origin.y - box_.y);
            length(node, "width", icon.size.width);
            length(node, "height", icon.size.height);
            out_ += "\">";
            symbol(node, icon);
            out_ += "</span>";
        }
        lines(node);
        break;
    case Kind::section:
        card(node);
        break;
    case Kind::shape:
        shapeSvg(node, frame);
        break;
    case Kind::toggle: {
        // Read from the application at each render. Without a getter, or with a value that is not
        // a boolean, the switch shows as off.
        bool on = false;
        if (node.handlers && node.handlers->get) {
            const Value value = node.handlers->get();
            on = std::holds_alternative<bool>(value) && std::get<bool>(value);
        }
        out_ += "<input type=\"checkbox\" role=\"switch\" style=\"position:absolute;left:0;"
                "top:0;width:14px;height:14px;margin:0;\"";
        out_ += on ? " checked" : "";
        out_ += node.enabled ? "" : " disabled";
        attribute("aria-label", spokenName(node));
        out_ += ">";
        lines(node);
        break;
    }
    case Kind::picker:
    case Kind::menu:
        // Their entries are options of the native control, not boxes of their own.
        entries(node);
        out_ += "</";
        out_ += tag;
        out_ += '>';
        // Returns before the loop over the children, which entries() has already written as
        // options, and so it closes the element itself.
        return;
    case Kind::disclosure:
        disclosure(node);
        break;
    default:
        break;
    }
    // In z-order: later boxes paint over earlier ones.
    for (const std::size_t index : drawingOrder(node)) {
        const Node &child = node.children[index];
        if (isModal(child.kind)) {
            // Keeps a pointer into the tree, which must stay unchanged until render has written
            // the queue.
            modals.push_back(&child);
        } else {
            // The parent origin comes from the local frame, because box_ may by now hold that of
            // an earlier sibling.
            this->node(child, frame.origin);
        }
    }
    out_ += "</";
    out_ += tag;
    out_ += '>';
}

// The attributes of a text field or a slider, which hold their value.
void PageWriter::control(const Node &node) {
    const Value value = node.handlers && node.handlers->get ? node.handlers->get() : Value{};
    if (node.kind == Kind::slider) {
        out_ += " type=\"range\"";
        // The HTML attribute on the left and the node's property on the right.
        const char *bounds[][2] = {{"min", "minimum"}, {"max", "maximum"}};
        for (const auto &bound : bounds) {
            const Value *v = node.prop(bound[1]);
            if (const auto *d = v ? std::get_if<double>(v) : nullptr;
                d && finite(node, bound[0], *d)) {
                out_ += ' ';
                out_ += bound[0];
                out_ += "=\"";
                number(*d);
                out_ += '"';
            }
        }
        const Value *step = node.prop("step");
        const auto *d = step ? std::get_if<double>(step) : nullptr;
        // A step is written in every case: without the attribute, HTML would snap the slider to
        // whole numbers, whereas "any" leaves it continuous.
        out_ += " step=\"";
        if (d && *d > 0 && finite(node, "step", *d)) {
            number(*d);
        } else {
            out_ += "any";
        }
        out_ += '"';
        // What one press of an arrow key moves a slider that does not snap.
        const Value *keyStep = node.prop("keyStep");
        if (const auto *k = keyStep ? std::get_if<double>(keyStep) : nullptr;
            k && *k > 0 && finite(node, "key step", *k)) {
            out_ += " data-key-step=\"";
            number(*k);
            out_ += '"';
        }
        if (const auto *current = std::get_if<double>(&value);
            current && finite(node, "value", *current)) {
            out_ += " value=\"";
            number(*current);
            out_ += '"';
        }
        return;
    }
    const Value *search = node.prop("search");
    out_ += search && std::get<bool>(*search) ? " type=\"search\"" : " type=\"text\"";
    const Value *placeholder = node.prop("placeholder");
    if (const auto *s = placeholder ? std::get_if<std::string>(placeholder) : nullptr) {
        attribute("placeholder", *s);
    }
    if (const auto *s = std::get_if<std::string>(&value)) {
        attribute("value", *s);
    }
    // Each new request selects the field's text once it has the focus.
    const Value *select = node.prop("selectRequest");
    if (const auto *d = select ? std::get_if<double>(select) : nullptr;
        d && finite(node, "select request", *d)) {
        out_ += " data-select-request=\"";
        number(*d);
        out_ += '"';
    }
}

// A picker's title and pop-up, or a pull-down's items under its title.
void PageWriter::entries(const Node &node) {
    // A picker's own element is a plain box holding its title, so it needs a select inside it. A
    // pull-down's own element already is the select, opened and closed by nodeBox.
    if (node.kind == Kind::picker) {
        lines(node);
        out_ += "<select class=\"ml-popup\"";
        if (!node.placedCells.empty()) {
            const Rect &popup = node.placedCells.front();
            out_ += " style=\"position:absolute;";
            length(node, "left", popup.origin.x - box_.x);
            length(node, "top", popup.origin.y - box_.y);
            length(node, "width", popup.size.width);
            length(node, "height", popup.size.height);
            controlFont(node);
            out_ += '"';
        } else {
            out_ += " style=\"";
            controlFont(node);
            out_ += '"';
        }
        out_ += node.enabled ? "" : " disabled";
        attribute("aria-label", spokenName(node));
        out_ += ">";
    } else {
        // What the closed pull-down shows; choosing it does nothing.
        out_ +=
            "<option value=\"\" selected hidden>" + HtmlRenderer::escape(node.text()) + "</option>";
    }
    // Starts at the top level: the empty path means no group, and there are no titles above the
    // entries yet.
    options(node, "", {});
    if (node.kind == Kind::picker) {
        out_ += "</select>";
    }
}

// The options of a picker or a pull-down; a submenu's in a group after them, named by its path
// (groups do not nest).
void PageWriter::options(const Node &node, const std::string &path,
                         const std::vector<std::string> &titles) {
    const Value *selection = node.prop("selection");
    const auto *chosen = selection ? std::get_if<std::string>(selection) : nullptr;
    // Only a submenu has a path. A disabled submenu disables its whole group.
    if (!path.empty()) {
        out_ += "<optgroup data-node=\"" + HtmlRenderer::escape(node.identity) + "\" label=\"" +
                HtmlRenderer::escape(path) + "\"" + (node.enabled ? "" : " disabled") + ">";
    }
    // Held back until the group is closed, since a submenu's group may not sit inside another one.
    std::vector<const Node *> submenus;
    for (const Node &entry : node.children) {
        if (entry.kind == Kind::menu) {
            submenus.push_back(&entry);
            continue;
        }
        if (entry.kind == Kind::divider) {
            out_ += "<hr";
            attribute("data-node", entry.identity);
            out_ += ">";
            continue;
        }
        const Value *tag = entry.prop("tag");
        // An entry without a tag uses its title as its value, but can then not be marked as
        // selected, because that needs a tag.
        const std::string value = tag ? std::get<std::string>(*tag) : entry.text();
        out_ += "<option data-node=\"" + HtmlRenderer::escape(entry.identity) + "\" value=\"" +
                HtmlRenderer::escape(value) + "\"";
        // Tests the menu being written, not the entry, so entries in a picker's submenu get a path
        // as well. For "Name" inside "Sort" it is ["Sort","Name"], whose quotes attribute() then
        // escapes.
        if (node.kind == Kind::menu) {
            // A pull-down's entry is chosen by its titles from the top menu down.
            std::string json = "[";
            for (const std::string &title : titles) {
                json += jsonString(title) + ",";
            }
            json += jsonString(entry.text()) + "]";
            attribute("data-path", json);
        }
        if (chosen && tag && *chosen == value) {
            out_ += " selected";
        }
        const Value *header = entry.prop("header");
        // A header shows as an option that cannot be chosen.
        if (!entry.enabled || (header && std::get<bool>(*header))) {
            out_ += " disabled";
        }
        const Value *checked = entry.prop("checked");
        out_ += '>';
        out_ += checked && std::get<bool>(*checked) ? "\xE2\x9C\x93 " : "";
        out_ += HtmlRenderer::escape(entry.text()) + "</option>";
    }
    if (!path.empty()) {
        out_ += "</optgroup>";
    }
    for (const Node *inner : submenus) {
        // Each submenu works on its own copy of the titles, so siblings do not see each other's.
        std::vector<std::string> deeper = titles;
        deeper.push_back(inner->text());
        options(*inner, (path.empty() ? "" : path + " \xE2\x96\xB8 ") + inner->text(), deeper);
    }
}

// A disclosure's title row: a button with the triangle, pointing down while expanded.
void PageWriter::disclosure(const Node &node) {
    const Value *expanded = node.prop("expanded");
    const bool open = expanded && std::get<bool>(*expanded);
    out_ += "<button type=\"button\" class=\"ml-disclosure\" aria-expanded=\"";
    out_ += open ? "true\"" : "false\"";
    // Without a placed row the button gets no style and lies in the normal flow of its element.
    if (!node.placedCells.empty()) {
        const Rect &row = node.placedCells.front();
        out_ += " style=\"position:absolute;";
        length(node, "left", row.origin.x - box_.x);
        length(node, "top", row.origin.y - box_.y);
        length(node, "width", row.size.width);
        length(node, "height", row.size.height);
        out_ += "margin:0;padding:0;border:0;background:none;font:inherit;color:inherit;\"";
    }
    out_ += node.enabled ? "" : " disabled";
    out_ += "><svg xmlns=\"http://www.w3.org/2000/svg\" aria-hidden=\"true\" width=\"10\" "
            "height=\"10\" viewBox=\"0 0 10 10\" style=\"position:absolute;left:3px;";
    // The triangle is 10 high and is centred in the row: a row of 24 puts it at 7. A row lower
    // than 10 leaves it at the top.
    const double row = node.placedCells.empty() ? 10 : node.placedCells.front().size.height;
    length(node, "top", std::max(0.0, (row - 10) / 2));
    out_ += "\"><path d=\"";
    out_ += open ? "M1 3 L9 3 L5 8 Z" : "M3 1 L8 5 L3 9 Z";
    out_ += "\" fill=\"currentColor\"/></svg>";
    lines(node);
    out_ += "</button>";
}

} // namespace

void HtmlRenderer::appendEscaped(std::string &out, std::string_view text) {
    // Runs of characters that need nothing go in whole.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char *entity = nullptr;
        std::size_t length = 1;
        switch (c) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&#39;";
            break;
        // This byte begins many other characters too, so the next two are checked before anything
        // is replaced. The rest pass through unchanged.
        case '\xE2':
            // The line and paragraph separators (E2 80 A8, E2 80 A9) end a line in a script.
            if (i + 2 < text.size() && text[i + 1] == '\x80' &&
                (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
                entity = text[i + 2] == '\xA8' ? "&#x2028;" : "&#x2029;";
                length = 3;
            }
            break;
        default:
            break;
        }
        if (entity != nullptr) {
            // Writes the pending run, then the entity, and starts the next run after the replaced
            // bytes. For "a<b" that gives "a", "&lt;" and, after the loop, "b".
            out.append(text.data() + plain, i - plain);
            out += entity;
            // Stops on the last replaced byte, since the loop adds one itself. A three-byte
            // separator at 4 moves i to 6 and the next run to 7.
            i += length - 1;
            plain = i + 1;
        }
    }
    out.append(text.data() + plain, text.size() - plain);
}

std::string HtmlRenderer::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

HtmlRenderer::Result HtmlRenderer::render(const Node &root) const {
    Result result;
    result.html.reserve(4096);
    // The writer refers to the members of `result`, so `result` must stay in place until the last
    // node is written.
    PageWriter writer(symbols_, fileIcon_, result.html, result.leftOut, result.boxes);
    // Passing its own origin as the parent's puts the root at 0, 0 wherever its frame lies.
    writer.node(root, root.placedFrame.origin);
    // Over everything else, in the order they were met; a modal inside one comes after it.
    for (std::size_t i = 0; i < writer.modals.size(); ++i) {
        // Indexed with the size read anew each time, because writing a modal may append to the
        // queue and move its storage. Modals are siblings of the root element, so they are placed
        // from the root's origin and do not take on a tint or selection from where they were
        // found.
        writer.node(*writer.modals[i], root.placedFrame.origin);
    }
    return result;
}

} // namespace moorlane::ui
