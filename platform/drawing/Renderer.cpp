#include "platform/drawing/Renderer.h"

#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/drawing/BoxBlur.h"
#include "platform/drawing/CairoCanvas.h"
#include "platform/drawing/FrameDamage.h"
#include "platform/drawing/MenuDrawing.h"
#include "platform/drawing/PangoFonts.h"
#include "platform/files/Files.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/input/MenuLayout.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Layer.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <cairo.h>

#include "foundation/Bytes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

namespace moorlane::platform {

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t *cairo) const { cairo_destroy(cairo); }
};
struct PatternRelease {
    void operator()(cairo_pattern_t *pattern) const { cairo_pattern_destroy(pattern); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternRelease>;

std::string formatted(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

void addPath(cairo_t *cairo, const BezierPath &path) {
    cairo_new_path(cairo);
    for (const BezierPath::Segment &segment : path.segments()) {
        if (const auto *move = std::get_if<BezierPath::MoveTo>(&segment)) {
            cairo_move_to(cairo, move->to.x, move->to.y);
        } else if (const auto *line = std::get_if<BezierPath::LineTo>(&segment)) {
            cairo_line_to(cairo, line->to.x, line->to.y);
        } else if (const auto *curve = std::get_if<BezierPath::CurveTo>(&segment)) {
            cairo_curve_to(cairo, curve->control1.x, curve->control1.y, curve->control2.x,
                           curve->control2.y, curve->to.x, curve->to.y);
        } else {
            cairo_close_path(cairo);
        }
    }
}

void setColor(cairo_t *cairo, Color color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

BezierPath outline(const Layer &layer, Rect rect) {
    if (layer.cornerRadius > 0) {
        return BezierPath::roundedRect(rect, layer.cornerRadius,
                                       layer.continuousCorners ? CornerStyle::continuous
                                                               : CornerStyle::circular);
    }
    return BezierPath::rect(rect);
}

cairo_filter_t cairoFilter(Filter filter) {
    switch (filter) {
    case Filter::nearest:
        return CAIRO_FILTER_NEAREST;
    case Filter::linear:
        break;
    case Filter::trilinear:
        return CAIRO_FILTER_GOOD;
    }
    return CAIRO_FILTER_BILINEAR;
}

// The length of the path as Cairo flattens it in the current user space.
double pathLength(cairo_t *cairo) {
    cairo_path_t *flat = cairo_copy_path_flat(cairo);
    double length = 0;
    double x = 0, y = 0, startX = 0, startY = 0;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t &data = flat->data[i];
        switch (data.header.type) {
        case CAIRO_PATH_MOVE_TO:
            x = startX = flat->data[i + 1].point.x;
            y = startY = flat->data[i + 1].point.y;
            break;
        case CAIRO_PATH_LINE_TO: {
            const double nx = flat->data[i + 1].point.x;
            const double ny = flat->data[i + 1].point.y;
            length += std::hypot(nx - x, ny - y);
            x = nx;
            y = ny;
            break;
        }
        case CAIRO_PATH_CLOSE_PATH:
            length += std::hypot(startX - x, startY - y);
            x = startX;
            y = startY;
            break;
        case CAIRO_PATH_CURVE_TO:
            break;
        }
    }
    cairo_path_destroy(flat);
    return length;
}

// Layer contents as Cairo surfaces, made once per bitmap and kept while the bitmap lives:
// converting every tile's pixels on every frame, and for every pointer probe, would cost more
// than the drawing. Keyed by the bitmap's address, checked against a weak reference, since a
// new bitmap may take the address of one that is gone.
class SurfaceCache {
  public:
    std::shared_ptr<cairo_surface_t> surfaceFor(const std::shared_ptr<const Bitmap> &bitmap) {
        const std::lock_guard lock(mutex_);
        auto found = entries_.find(bitmap.get());
        if (found != entries_.end()) {
            if (found->second.bitmap.lock() == bitmap) {
                return found->second.surface;
            }
            entries_.erase(found);
        }
        if (entries_.size() >= limit) {
            std::erase_if(entries_,
                          [](const auto &entry) { return entry.second.bitmap.expired(); });
            if (entries_.size() >= limit) {
                entries_.clear();
            }
        }
        std::shared_ptr<cairo_surface_t> surface(CairoCanvas::surfaceOf(*bitmap),
                                                 cairo_surface_destroy);
        entries_[bitmap.get()] = {bitmap, surface};
        return surface;
    }

  private:
    static constexpr std::size_t limit = 512;
    struct Entry {
        std::weak_ptr<const Bitmap> bitmap;
        std::shared_ptr<cairo_surface_t> surface;
    };
    std::mutex mutex_;
    std::map<const Bitmap *, Entry> entries_;
};

SurfaceCache &surfaceCache() {
    static SurfaceCache cache;
    return cache;
}


// A layer's animated values at a time (its model values without one).
struct Sampled {
    double opacity = 1;
    double tx = 0;
    double ty = 0;
    double rotation = 0;
};

Sampled sampled(const Layer &layer, std::optional<double> time) {
    Sampled at{.opacity = layer.opacity};
    if (!time) {
        return at;
    }
    for (const auto &[key, animation] : layer.animations()) {
        const auto value = animation.valueAt(*time);
        if (!value) {
            continue;
        }
        if (animation.kind == LayerAnimation::Kind::fadeTransition ||
            animation.keyPath == LayerAnimation::opacity) {
            at.opacity = *value;
        } else if (animation.keyPath == LayerAnimation::translationX) {
            at.tx = *value;
        } else if (animation.keyPath == LayerAnimation::translationY) {
            at.ty = *value;
        } else if (animation.keyPath == LayerAnimation::rotationZ) {
            at.rotation = *value;
        }
    }
    return at;
}

// The exact bytes of what a node draws with, for comparing one frame's nodes with the next's.
class StateBytes {
  public:
    explicit StateBytes(DrawnNode &node) : node_(node) {}

    template <class T> StateBytes &raw(const T &value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto *bytes = reinterpret_cast<const char *>(&value);
        node_.state.append(bytes, sizeof(T));
        return *this;
    }
    StateBytes &text(const std::string &value) {
        raw(value.size());
        node_.state.append(value);
        return *this;
    }
    StateBytes &color(const Color &value) {
        return raw(value.red).raw(value.green).raw(value.blue).raw(value.alpha);
    }
    StateBytes &color(const std::optional<Color> &value) {
        raw(value.has_value());
        return value ? color(*value) : *this;
    }
    StateBytes &rect(const Rect &value) {
        return raw(value.origin.x).raw(value.origin.y).raw(value.size.width).raw(value.size.height);
    }
    StateBytes &matrix(cairo_t *cairo) {
        cairo_matrix_t m{};
        cairo_get_matrix(cairo, &m);
        return raw(m.xx).raw(m.yx).raw(m.xy).raw(m.yy).raw(m.x0).raw(m.y0);
    }
    StateBytes &path(const BezierPath &value) {
        raw(value.segments().size());
        for (const BezierPath::Segment &segment : value.segments()) {
            raw(segment.index());
            if (const auto *move = std::get_if<BezierPath::MoveTo>(&segment)) {
                raw(move->to.x).raw(move->to.y);
            } else if (const auto *line = std::get_if<BezierPath::LineTo>(&segment)) {
                raw(line->to.x).raw(line->to.y);
            } else if (const auto *curve = std::get_if<BezierPath::CurveTo>(&segment)) {
                raw(curve->control1.x).raw(curve->control1.y).raw(curve->control2.x);
                raw(curve->control2.y).raw(curve->to.x).raw(curve->to.y);
            }
        }
        return *this;
    }
    // Everything drawLayer and drawBody read of a layer but its place and animations, which the
    // transform and the sampled values carry; a mask with its sublayers, as it is drawn.
    void layer(const Layer &value, const Sampled &at, std::optional<double> time) {
        raw(at.opacity).raw(at.tx).raw(at.ty).raw(at.rotation);
        rect(value.bounds).raw(value.position.x).raw(value.position.y).raw(value.zPosition);
        raw(value.hidden).color(value.background).raw(value.cornerRadius);
        raw(value.continuousCorners).raw(value.borderWidth).color(value.borderColor);
        raw(value.masksToBounds).raw(value.contents.get()).raw(value.gravity);
        raw(value.contentsScale).raw(value.minFilter).raw(value.magFilter);
        raw(value.shadowOpacity).raw(value.shadowRadius).raw(value.shadowOffset.width);
        raw(value.shadowOffset.height).color(value.shadowColor);
        if (value.contents) {
            node_.held.push_back(value.contents);
        }
        if (const auto *textLayer = dynamic_cast<const TextLayer *>(&value)) {
            raw('T').text(textLayer->text).raw(textLayer->weight).raw(textLayer->fontSize);
            color(textLayer->color).raw(textLayer->align).raw(textLayer->truncateEnd);
            raw(textLayer->wrapped);
        } else if (const auto *shape = dynamic_cast<const ShapeLayer *>(&value)) {
            raw('S').path(shape->path).color(shape->fill).color(shape->stroke);
            raw(shape->lineWidth).raw(shape->dash.size());
            for (const double d : shape->dash) {
                raw(d);
            }
            raw(shape->dashPhase).raw(shape->cap).raw(shape->strokeStart).raw(shape->strokeEnd);
        }
        raw(value.mask != nullptr);
        if (value.mask) {
            nested(*value.mask, time);
        }
    }

  private:
    void nested(const Layer &value, std::optional<double> time) {
        layer(value, sampled(value, time), time);
        raw(value.sublayers().size());
        for (const Layer *sublayer : value.drawingOrder()) {
            nested(*sublayer, time);
        }
    }

    DrawnNode &node_;
};

// The box of a path's points, control points among them (a curve stays inside them).
std::optional<Rect> pathBox(const BezierPath &path) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const auto take = [&](Point p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    for (const BezierPath::Segment &segment : path.segments()) {
        if (const auto *move = std::get_if<BezierPath::MoveTo>(&segment)) {
            take(move->to);
        } else if (const auto *line = std::get_if<BezierPath::LineTo>(&segment)) {
            take(line->to);
        } else if (const auto *curve = std::get_if<BezierPath::CurveTo>(&segment)) {
            take(curve->control1);
            take(curve->control2);
            take(curve->to);
        }
    }
    if (!(maxX >= minX) || !(maxY >= minY)) {
        return std::nullopt;
    }
    return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

// A view's own drawing as calls; the drawings of drawn images it shows go in too, as a drawn
// image draws afresh each time. Too deep a nesting counts as never the same.
void recordDrawing(std::span<const RecordingCanvas::Call> calls, DrawnNode &node,
                   Appearance appearance, int depth) {
    for (const RecordingCanvas::Call &call : calls) {
        const auto *image = std::get_if<RecordingCanvas::DrawImage>(&call);
        if (image == nullptr || !image->image || image->image->bitmap() != nullptr) {
            node.calls.push_back(call);
            continue;
        }
        if (depth >= 4) {
            node.calls.push_back(call);
            node.volatileDrawing = true;
            return;
        }
        // A drawn image is known by its size and what it draws, not by the object: drawings
        // make theirs anew each time (a symbol tinted for every paint), and compared by the
        // object every paint of them differed, the whole window painted again each time.
        RecordingCanvas::DrawImage placed = *image;
        placed.image.reset();
        node.calls.push_back(std::move(placed));
        // Its size, which scales its drawing into the rectangle, as a call beside it (compared,
        // never drawn): in the node's state it would tell one more image drawn from another
        // state.
        node.calls.push_back(RecordingCanvas::Concat{
            Transform::scaling(image->image->size().width, image->image->size().height)});
        RecordingCanvas inner;
        image->image->draw(inner, appearance);
        recordDrawing(inner.calls(), node, appearance, depth + 1);
    }
}

class Painter {
  public:
    // With `record`, nothing is drawn: every view and layer that would be is kept there with
    // its state and reach, nothing culled.
    Painter(cairo_t *cairo, double scale, std::optional<double> time, FrameNodes *record = nullptr)
        : cairo_(cairo), scale_(scale), time_(time), record_(record) {
        // What can show at all, in device pixels: layers wholly outside it are not drawn (a
        // pointer probe draws into one pixel).
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cairo_, &x1, &y1, &x2, &y2);
        visible_ = deviceBox(x1, y1, x2, y2);
    }

    void drawView(const View &view, bool parentFlipped) {
        if (view.hidden || !(view.alpha > 0)) {
            return;
        }
        const Rect frame = view.frame().standardized();
        const Rect bounds = view.bounds().standardized();
        cairo_save(cairo_);
        // One flip where the view's direction differs from its superview's.
        const bool flip = view.isFlipped() != parentFlipped;
        cairo_translate(cairo_, frame.minX(), flip ? frame.maxY() : frame.minY());
        if (flip) {
            cairo_scale(cairo_, 1, -1);
        }
        if (bounds.width() > 0 && bounds.height() > 0) {
            cairo_scale(cairo_, frame.width() / bounds.width(), frame.height() / bounds.height());
        }
        cairo_translate(cairo_, -bounds.minX(), -bounds.minY());
        if (record_ != nullptr) {
            recordView(view, bounds);
            cairo_restore(cairo_);
            return;
        }
        const bool group = view.alpha < 1;
        if (group) {
            cairo_push_group(cairo_);
        }
        if (view.wantsLayer() && view.layer()) {
            drawLayer(*view.layer(), view.isFlipped(), true, bounds);
        } else {
            CairoCanvas canvas(cairo_, scale_, view.effectiveAppearance());
            const_cast<View &>(view).draw(canvas);
        }
        if (view.clipsToBounds) {
            cairo_rectangle(cairo_, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
            cairo_clip(cairo_);
        }
        for (const auto &subview : view.subviews()) {
            drawView(*subview, view.isFlipped());
        }
        if (group) {
            cairo_pop_group_to_source(cairo_);
            cairo_paint_with_alpha(cairo_, view.alpha);
        }
        cairo_restore(cairo_);
    }

    // A view's own layer fills its bounds; any other sits at its position in its superlayer.
    void drawLayer(const Layer &layer, bool flipped, bool root = false, Rect hostBounds = {}) {
        if (layer.hidden) {
            return;
        }
        const Sampled at = sampled(layer, time_);
        const double opacity = at.opacity;
        const double tx = at.tx, ty = at.ty, rotation = at.rotation;
        if (!(opacity > 0)) {
            return;
        }
        const Rect bounds = layer.bounds.standardized();
        cairo_save(cairo_);
        if (root) {
            // The hosting view's bounds, whatever the layer's own geometry says.
            cairo_translate(cairo_, hostBounds.midX() + tx, hostBounds.midY() + ty);
            cairo_rotate(cairo_, rotation);
            if (bounds.width() > 0 && bounds.height() > 0) {
                cairo_scale(cairo_, hostBounds.width() / bounds.width(),
                            hostBounds.height() / bounds.height());
            }
        } else {
            cairo_translate(cairo_, layer.position.x + tx, layer.position.y + ty);
            cairo_rotate(cairo_, rotation);
        }
        cairo_translate(cairo_, -bounds.midX(), -bounds.midY());
        if (record_ != nullptr) {
            recordLayer(layer, bounds, flipped, at);
            cairo_restore(cairo_);
            return;
        }
        // Before the layer is culled: its shadow may reach where the layer does not.
        if (layer.shadowOpacity > 0 && layer.shadowColor.alpha > 0) {
            drawShadow(layer, bounds, flipped, opacity);
        }
        const bool shows = mayShow(bounds);
        if (!shows && layer.masksToBounds) {
            cairo_restore(cairo_);
            return;
        }
        const bool group = opacity < 1 || layer.mask;
        if (group) {
            cairo_push_group(cairo_);
        }
        drawBody(layer, bounds, flipped, shows);
        if (group) {
            PatternPtr content(cairo_pop_group(cairo_));
            if (layer.mask) {
                // The mask in the layer's own coordinates, as alpha only.
                cairo_push_group_with_content(cairo_, CAIRO_CONTENT_ALPHA);
                drawLayer(*layer.mask, flipped);
                PatternPtr mask(cairo_pop_group(cairo_));
                cairo_push_group(cairo_);
                cairo_set_source(cairo_, content.get());
                cairo_mask(cairo_, mask.get());
                content.reset(cairo_pop_group(cairo_));
            }
            cairo_set_source(cairo_, content.get());
            cairo_paint_with_alpha(cairo_, std::min(opacity, 1.0));
        }
        cairo_restore(cairo_);
    }

  private:
    std::size_t beginNode(Rect reach) {
        DrawnNode node;
        node.reach = reach;
        node.shadowOwner = casters_.empty() ? -1 : casters_.back();
        record_->nodes.push_back(std::move(node));
        return record_->nodes.size() - 1;
    }
    // Its reach takes in everything beneath it.
    void endNode(std::size_t index) {
        std::vector<DrawnNode> &nodes = record_->nodes;
        nodes[index].end = nodes.size();
        Rect reach = nodes[index].reach;
        for (std::size_t i = index + 1; i < nodes.size(); i = nodes[i].end) {
            reach = reach.unionWith(nodes[i].reach);
        }
        nodes[index].reach = reach;
    }

    void recordView(const View &view, Rect bounds) {
        const std::size_t index =
            beginNode(deviceBox(bounds.minX(), bounds.minY(), bounds.maxX(), bounds.maxY()));
        {
            StateBytes state(record_->nodes[index]);
            state.raw('V').matrix(cairo_).rect(bounds).raw(view.alpha).raw(view.clipsToBounds);
            state.raw(view.isFlipped()).raw(view.effectiveAppearance());
        }
        if (view.wantsLayer() && view.layer()) {
            record_->nodes[index].state.push_back('L');
            drawLayer(*view.layer(), view.isFlipped(), true, bounds);
        } else {
            RecordingCanvas canvas;
            const_cast<View &>(view).draw(canvas);
            if (!canvas.calls().empty()) {
                DrawnNode &node = record_->nodes[index];
                recordCalls(canvas.calls(), node, view.effectiveAppearance());
                // What a view draws itself is not bounded by its frame: where its calls reach
                // is known only from them.
                node.unbounded = true;
            }
        }
        for (const auto &subview : view.subviews()) {
            drawView(*subview, view.isFlipped());
        }
        endNode(index);
    }

    // The view's own calls, and where each reaches in device pixels: as CairoCanvas draws
    // them, under the transforms and shadows the calls before them set.
    void recordCalls(const std::vector<RecordingCanvas::Call> &calls, DrawnNode &node,
                     Appearance appearance) {
        std::vector<DrawnNode::CallReach> reaches;
        bool known = true;
        cairo_save(cairo_);
        int saved = 0;
        std::vector<std::optional<Shadow>> shadows{std::nullopt};
        const auto box = [&](Rect user, double grow) -> std::optional<Rect> {
            user = user.standardized();
            Rect device = deviceBox(user.minX() - grow, user.minY() - grow, user.maxX() + grow,
                                    user.maxY() + grow);
            if (const std::optional<Shadow> &shadow = shadows.back();
                shadow && shadow->color.alpha > 0) {
                // As paintWithShadow offsets and blurs it, in device pixels.
                const double margin = 3 * std::max(0.0, shadow->blurRadius) * scale_ +
                                      std::abs(shadow->offset.width * scale_) +
                                      std::abs(shadow->offset.height * scale_) + 2;
                device = device.insetBy(-margin, -margin);
            }
            return device;
        };
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const RecordingCanvas::Call &call = calls[i];
            DrawnNode::CallReach reach{.begin = node.calls.size(), .end = 0, .reach = std::nullopt};
            recordDrawing(std::span(&call, 1), node, appearance, 0);
            reach.end = node.calls.size();
            using C = RecordingCanvas;
            if (std::holds_alternative<C::Save>(call)) {
                cairo_save(cairo_);
                ++saved;
                shadows.push_back(shadows.back());
            } else if (std::holds_alternative<C::Restore>(call)) {
                if (saved > 0) {
                    cairo_restore(cairo_);
                    --saved;
                    shadows.pop_back();
                }
            } else if (const auto *concat = std::get_if<C::Concat>(&call)) {
                const Transform &t = concat->transform;
                const cairo_matrix_t matrix{t.a, t.b, t.c, t.d, t.tx, t.ty};
                cairo_transform(cairo_, &matrix);
            } else if (const auto *shadow = std::get_if<C::SetShadow>(&call)) {
                shadows.back() = shadow->shadow;
            } else if (const auto *blend = std::get_if<C::SetBlendMode>(&call)) {
                // Keeping only the destination under what is drawn changes all that the clip
                // holds.
                known = known && blend->mode != BlendMode::destinationIn;
            } else if (const auto *fill = std::get_if<C::Fill>(&call)) {
                known &= setReach(reach, pathBox(fill->path), 0, box);
            } else if (const auto *stroke = std::get_if<C::Stroke>(&call)) {
                // Mitred joins reach past half the width.
                known &= setReach(reach, pathBox(stroke->path),
                                  5 * std::max(0.0, stroke->style.width) + 1, box);
            } else if (const auto *gradient = std::get_if<C::LinearGradient>(&call)) {
                known &= setReach(reach, pathBox(gradient->area), 0, box);
            } else if (const auto *image = std::get_if<C::DrawImage>(&call)) {
                // A drawing is drawn with room around its rectangle for what reaches past it.
                const Rect rect = image->rect.standardized();
                const bool drawing = image->image && image->image->bitmap() == nullptr;
                known &= setReach(reach, rect, drawing ? CairoCanvas::drawingRoom(rect) : 0, box);
            } else if (const auto *text = std::get_if<C::DrawText>(&call)) {
                // Clipped to its rectangle.
                known &= setReach(reach, text->rect, 0, box);
            }
            reaches.push_back(reach);
        }
        for (; saved > 0; --saved) {
            cairo_restore(cairo_);
        }
        cairo_restore(cairo_);
        if (known) {
            node.reaches = std::move(reaches);
        }
    }

    template <class Box>
    static bool setReach(DrawnNode::CallReach &reach, std::optional<Rect> user, double grow,
                         const Box &box) {
        if (!user) {
            // A path of no points draws nothing.
            return true;
        }
        if (!std::isfinite(user->minX()) || !std::isfinite(user->minY()) ||
            !std::isfinite(user->maxX()) || !std::isfinite(user->maxY()) || !std::isfinite(grow)) {
            return false;
        }
        reach.reach = box(*user, grow);
        return true;
    }

    void recordLayer(const Layer &layer, Rect bounds, bool flipped, const Sampled &at) {
        Rect reach = deviceBox(bounds.minX(), bounds.minY(), bounds.maxX(), bounds.maxY());
        if (layer.contents && layer.gravity == Gravity::center && layer.contents->isWellFormed()) {
            // Centred contents keep their own size, which may reach beyond the bounds.
            const double contentsScale = layer.contentsScale > 0 ? layer.contentsScale : 1;
            const double w = layer.contents->width / contentsScale;
            const double h = layer.contents->height / contentsScale;
            reach = reach.unionWith(deviceBox(bounds.midX() - w / 2, bounds.midY() - h / 2,
                                              bounds.midX() + w / 2, bounds.midY() + h / 2));
        }
        if (const auto *shape = dynamic_cast<const ShapeLayer *>(&layer)) {
            // A path may reach beyond the bounds, and a stroke (mitred joins too) beyond it.
            if (const std::optional<Rect> path = pathBox(shape->path)) {
                const double grow = shape->stroke ? 5 * std::max(0.0, shape->lineWidth) + 1 : 1;
                reach = reach.unionWith(deviceBox(path->minX() - grow, path->minY() - grow,
                                                  path->maxX() + grow, path->maxY() + grow));
            }
        }
        const std::size_t index = beginNode(reach);
        {
            StateBytes state(record_->nodes[index]);
            state.raw('L').matrix(cairo_).raw(flipped);
            state.layer(layer, at, time_);
        }
        const bool casts = layer.shadowOpacity > 0 && layer.shadowColor.alpha > 0;
        if (casts) {
            double dx = layer.shadowOffset.width, dy = layer.shadowOffset.height;
            cairo_user_to_device_distance(cairo_, &dx, &dy);
            const double blur = std::max(0.0, layer.shadowRadius) * scale_;
            DrawnNode &node = record_->nodes[index];
            node.shadowMargin = 3 * blur + std::abs(dx) + std::abs(dy) + 2;
            if (!std::isfinite(node.shadowMargin)) {
                node.unbounded = true;
            }
            node.shadowAbove = node.shadowOwner;
            node.shadowOwner = static_cast<std::ptrdiff_t>(index);
            casters_.push_back(static_cast<std::ptrdiff_t>(index));
        }
        for (const Layer *sublayer : layer.drawingOrder()) {
            drawLayer(*sublayer, flipped);
        }
        if (casts) {
            casters_.pop_back();
        }
        endNode(index);
    }

    // The layer's background, contents, text or shape, sublayers and border, clipped to its
    // rounded bounds when it masks to them.
    void drawBody(const Layer &layer, Rect bounds, bool flipped, bool shows) {
        if (layer.masksToBounds) {
            addPath(cairo_, outline(layer, bounds));
            cairo_clip(cairo_);
        }
        if (layer.background && shows) {
            addPath(cairo_, outline(layer, bounds));
            setColor(cairo_, *layer.background);
            cairo_fill(cairo_);
        }
        if (layer.contents && shows) {
            drawContents(layer, bounds, flipped);
        }
        const auto *text = dynamic_cast<const TextLayer *>(&layer);
        if (text != nullptr && shows) {
            drawText(*text, bounds, flipped);
        } else if (const auto *shape = dynamic_cast<const ShapeLayer *>(&layer)) {
            // A path may reach beyond the bounds: shapes are always drawn.
            drawShape(*shape);
        }
        for (const Layer *sublayer : layer.drawingOrder()) {
            drawLayer(*sublayer, flipped);
        }
        // Over the sublayers, on a path of its own.
        if (layer.borderWidth > 0 && shows) {
            const double inset = layer.borderWidth / 2;
            Layer inner;
            inner.cornerRadius = std::max(0.0, layer.cornerRadius - inset);
            inner.continuousCorners = layer.continuousCorners;
            cairo_new_path(cairo_);
            addPath(cairo_, outline(inner, Rect{{bounds.minX() + inset, bounds.minY() + inset},
                                                {bounds.width() - layer.borderWidth,
                                                 bounds.height() - layer.borderWidth}}));
            cairo_set_line_width(cairo_, layer.borderWidth);
            setColor(cairo_, layer.borderColor);
            cairo_stroke(cairo_);
        }
    }

    // Beneath the layer: its drawing as alpha, offset, blurred by the radius, in the shadow's
    // colour. Drawn afresh without a clip, so that a pointer probe's single pixel still sees
    // the shadow of what lies beyond it; the mask shapes the layer, not its shadow.
    void drawShadow(const Layer &layer, Rect bounds, bool flipped, double opacity) {
        const double blur = std::max(0.0, layer.shadowRadius) * scale_;
        double dx = layer.shadowOffset.width, dy = layer.shadowOffset.height;
        if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(blur)) {
            return;
        }
        cairo_user_to_device_distance(cairo_, &dx, &dy);
        Color color = layer.shadowColor;
        color.alpha *=
            std::clamp(static_cast<double>(layer.shadowOpacity), 0.0, 1.0) * std::min(opacity, 1.0);
        CairoCanvas::paintShadow(cairo_, blur, dx, dy, color, [&](cairo_t *copy) {
            Painter shadow(copy, scale_, time_);
            shadow.drawBody(layer, bounds, flipped, shadow.mayShow(bounds));
        });
    }

    Rect deviceBox(double x1, double y1, double x2, double y2) const {
        return CairoCanvas::deviceBox(cairo_, x1, y1, x2, y2);
    }
    bool mayShow(Rect bounds) const {
        const Rect box = deviceBox(bounds.minX(), bounds.minY(), bounds.maxX(), bounds.maxY());
        // One pixel of slack for antialiased edges.
        return box.maxX() + 1 > visible_.minX() && box.minX() - 1 < visible_.maxX() &&
               box.maxY() + 1 > visible_.minY() && box.minY() - 1 < visible_.maxY();
    }

    void drawContents(const Layer &layer, Rect bounds, bool flipped) {
        const Bitmap &bitmap = *layer.contents;
        if (!bitmap.isWellFormed() || bounds.isEmpty()) {
            return;
        }
        const double contentsScale = layer.contentsScale > 0 ? layer.contentsScale : 1;
        Rect target = bounds;
        if (layer.gravity == Gravity::resizeAspect) {
            const double fit =
                std::min(bounds.width() / bitmap.width, bounds.height() / bitmap.height);
            const Size size{bitmap.width * fit, bitmap.height * fit};
            target = {{bounds.midX() - size.width / 2, bounds.midY() - size.height / 2}, size};
        } else if (layer.gravity == Gravity::center) {
            const Size size{bitmap.width / contentsScale, bitmap.height / contentsScale};
            target = {{bounds.midX() - size.width / 2, bounds.midY() - size.height / 2}, size};
        }
        const auto pixels = surfaceCache().surfaceFor(layer.contents);
        cairo_save(cairo_);
        // Rows from the top: in a y-up layer the first row goes to maxY.
        cairo_translate(cairo_, target.minX(), flipped ? target.minY() : target.maxY());
        const double sx = target.width() / bitmap.width;
        const double sy = target.height() / bitmap.height;
        cairo_scale(cairo_, sx, flipped ? sy : -sy);
        cairo_set_source_surface(cairo_, pixels.get(), 0, 0);
        const bool shrinking = sx * scale_ < 1 || sy * scale_ < 1;
        cairo_pattern_set_filter(cairo_get_source(cairo_),
                                 cairoFilter(shrinking ? layer.minFilter : layer.magFilter));
        cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
        cairo_rectangle(cairo_, 0, 0, bitmap.width, bitmap.height);
        cairo_fill(cairo_);
        cairo_restore(cairo_);
    }

    void drawText(const TextLayer &layer, Rect bounds, bool flipped) {
        cairo_save(cairo_);
        cairo_translate(cairo_, bounds.minX(), flipped ? bounds.minY() : bounds.maxY());
        if (!flipped) {
            cairo_scale(cairo_, 1, -1);
        }
        PangoFonts::show(cairo_, layer.text, bounds.width(), bounds.height(),
                         {.font = Font::system(layer.fontSize, layer.weight),
                          .color = layer.color,
                          .alignment = layer.align,
                          .truncatesEnd = layer.truncateEnd,
                          .wraps = layer.wrapped});
        cairo_restore(cairo_);
    }

    void drawShape(const ShapeLayer &layer) {
        if (layer.fill) {
            addPath(cairo_, layer.path);
            setColor(cairo_, *layer.fill);
            cairo_fill(cairo_);
        }
        const double start = std::clamp(layer.strokeStart, 0.0, 1.0);
        const double end = std::clamp(layer.strokeEnd, 0.0, 1.0);
        if (!layer.stroke || !(layer.lineWidth > 0) || !(end > start)) {
            return;
        }
        addPath(cairo_, layer.path);
        cairo_set_line_width(cairo_, layer.lineWidth);
        cairo_set_line_cap(cairo_, layer.cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                                   : layer.cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                  : CAIRO_LINE_CAP_BUTT);
        if (start > 0 || end < 1) {
            // The stroked range as one dash over the whole length.
            const double length = pathLength(cairo_);
            const double dash[2] = {length * (end - start), length + 1};
            cairo_set_dash(cairo_, dash, 2, -length * start);
        } else {
            bool usable = !layer.dash.empty();
            double total = 0;
            for (double d : layer.dash) {
                usable = usable && std::isfinite(d) && d >= 0;
                total += d;
            }
            if (usable && total > 0) {
                cairo_set_dash(cairo_, layer.dash.data(), static_cast<int>(layer.dash.size()),
                               layer.dashPhase);
            }
        }
        setColor(cairo_, *layer.stroke);
        cairo_stroke(cairo_);
    }

    cairo_t *cairo_;
    double scale_;
    std::optional<double> time_;
    Rect visible_{};
    FrameNodes *record_ = nullptr;
    std::vector<std::ptrdiff_t> casters_;
};

cairo_status_t appendBytes(void *closure, const unsigned char *data, unsigned int length) {
    auto *bytes = static_cast<Bytes *>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

namespace {

// The window's transform onto a context of pixels, y down: points, y up from the bottom left.
void windowSpace(cairo_t *context, double heightInPoints, double scale) {
    cairo_scale(context, scale, scale);
    cairo_translate(context, 0, heightInPoints);
    cairo_scale(context, 1, -1);
}

// What a render of the window would draw, node by node.
FrameNodes recordWindow(const Window &window, double heightInPoints, double scale,
                        std::optional<double> atTime) {
    FrameNodes nodes;
    const auto content = window.contentView();
    if (!content) {
        return nodes;
    }
    // Only transforms are asked of it: nothing is drawn.
    const SurfacePtr pixel(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    ContextPtr context(cairo_create(pixel.get()));
    windowSpace(context.get(), heightInPoints, scale);
    Painter(context.get(), scale, atTime, &nodes).drawView(*content, false);
    return nodes;
}

} // namespace

void Renderer::drawWindow(cairo_t *context, const Window &window, double heightInPoints,
                          double scale, std::optional<double> atTime) {
    const auto content = window.contentView();
    if (!content) {
        return;
    }
    cairo_save(context);
    windowSpace(context, heightInPoints, scale);
    Painter(context, scale, atTime).drawView(*content, false);
    cairo_restore(context);
}

Result<Bitmap> Renderer::render(const Window &window, std::optional<double> atTime) {
    const Rect frame = window.frame().standardized();
    const double scale = window.backingScale();
    const auto pixels = CairoCanvas::pixelSize(frame.size, scale);
    if (!pixels) {
        return SystemError{EINVAL, "cannot render a window of " + formatted(frame.width()) + " x " +
                                       formatted(frame.height()) + " points at scale " +
                                       formatted(scale) + ": a render must be 1 to " +
                                       std::to_string(CairoCanvas::maxSide) +
                                       " pixels a side and at most " +
                                       std::to_string(CairoCanvas::maxPixels) + " pixels"};
    }
    const auto [width, height] = *pixels;
    const double heightInPoints = height / scale;
    // The window's last frame, painted again only where what it shows changed since.
    FrameNodes nodes = recordWindow(window, heightInPoints, scale, atTime);
    RetainedFrames &frames = RetainedFrames::shared();
    std::optional<RetainedFrames::Frame> kept = frames.take(window, width, height, scale);
    FrameDamage damage;
    if (kept) {
        damage = FrameDamage::between(kept->nodes, nodes,
                                      {static_cast<double>(width), static_cast<double>(height)});
    } else {
        cairo_surface_t *made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(made);
            return SystemError{ENOMEM, "cannot make a surface of " + std::to_string(width) +
                                           " x " + std::to_string(height) + " pixels"};
        }
        kept = RetainedFrames::Frame{.surface = std::shared_ptr<cairo_surface_t>(
                                         made, cairo_surface_destroy),
                                     .width = width,
                                     .height = height,
                                     .scale = scale,
                                     .nodes = {}};
        // A new surface is transparent already.
        damage = FrameDamage{};
        damage.boxes.push_back({{0, 0}, {static_cast<double>(width), static_cast<double>(height)}});
    }
    if (!damage.none()) {
        ContextPtr context(cairo_create(kept->surface.get()));
        if (!damage.whole) {
            // Whole pixels only, so that every pixel inside is drawn as a full render draws it.
            for (const Rect &box : damage.boxes) {
                cairo_rectangle(context.get(), box.minX(), box.minY(), box.width(), box.height());
            }
            cairo_clip(context.get());
        }
        cairo_save(context.get());
        cairo_set_operator(context.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(context.get());
        cairo_restore(context.get());
        drawWindow(context.get(), window, heightInPoints, scale, atTime);
    }
    Bitmap bitmap = CairoCanvas::bitmapOf(kept->surface.get(), scale);
    kept->nodes = std::move(nodes);
    frames.keep(window, std::move(*kept));
    return bitmap;
}

void Renderer::forgetFrames() { RetainedFrames::shared().forgetAll(); }

namespace {

// The last record of each window looked at for changes, by the key it was looked at for.
class RecordedFrames {
  public:
    static RecordedFrames &shared() {
        // Destroyed with the module, as the retained frames.
        static RecordedFrames frames;
        return frames;
    }

    // The damage from the window's last record for the key to `now`, which takes its place.
    WindowChanges exchange(const Window &window, std::uint64_t key, int width, int height,
                           double scale, FrameNodes now) {
        WindowChanges changes;
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept &kept) {
            return kept.window == &window && kept.key == key;
        });
        // A window made where one that is gone was (the same address) is known by its number.
        if (found != kept_.end() && found->number == window.number() && found->width == width &&
            found->height == height && found->scale == scale) {
            const FrameDamage damage =
                FrameDamage::between(found->nodes, now, {double(width), double(height)});
            if (!damage.whole) {
                changes.whole = false;
                for (const Rect &box : damage.boxes) {
                    changes.parts.push_back({{box.minX() / scale, (height - box.maxY()) / scale},
                                             {box.width() / scale, box.height() / scale}});
                }
            }
        }
        if (found != kept_.end()) {
            kept_.erase(found);
        }
        kept_.push_back({&window, key, window.number(), width, height, scale, std::move(now)});
        // The least recently looked at go first: the windows that went are never looked at
        // again.
        if (kept_.size() > mostWindows) {
            kept_.erase(kept_.begin());
        }
        return changes;
    }

  private:
    struct Kept {
        const Window *window = nullptr;
        std::uint64_t key = 0;
        std::uint32_t number = 0;
        int width = 0;
        int height = 0;
        double scale = 0;
        FrameNodes nodes;
    };
    static constexpr std::size_t mostWindows = 48;
    std::mutex mutex_;
    // The most recently looked at last.
    std::vector<Kept> kept_;
};

} // namespace

WindowChanges Renderer::changes(const Window &window, std::uint64_t key,
                                std::optional<double> atTime) {
    const Rect frame = window.frame().standardized();
    const double scale = window.backingScale();
    const auto pixels = CairoCanvas::pixelSize(frame.size, scale);
    if (!pixels) {
        return {};
    }
    const auto [width, height] = *pixels;
    return RecordedFrames::shared().exchange(window, key, width, height, scale,
                                             recordWindow(window, height / scale, scale, atTime));
}

double Renderer::alphaAt(const Window &window, Point inWindow, std::optional<double> atTime) {
    const Rect frame = window.frame().standardized();
    const double scale = window.backingScale();
    const auto pixels = CairoCanvas::pixelSize(frame.size, scale);
    if (!pixels || !std::isfinite(inWindow.x) || !std::isfinite(inWindow.y)) {
        return 0;
    }
    const double height = pixels->second / scale;
    // The pixel's column and row, y down, as a full render would have them.
    const double column = std::floor(inWindow.x * scale);
    const double row = std::floor((height - inWindow.y) * scale);
    if (column < 0 || row < 0 || column >= pixels->first || row >= pixels->second) {
        return 0;
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    {
        ContextPtr context(cairo_create(surface.get()));
        cairo_translate(context.get(), -column, -row);
        drawWindow(context.get(), window, height, scale, atTime);
    }
    cairo_surface_flush(surface.get());
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, cairo_image_surface_get_data(surface.get()), 4);
    return static_cast<double>(pixel >> 24) / 255;
}

Result<Bytes> Renderer::encodePng(const Bitmap &bitmap) {
    if (!bitmap.isWellFormed()) {
        return SystemError{EINVAL, "the bitmap is empty"};
    }
    SurfacePtr surface(CairoCanvas::surfaceOf(bitmap));
    Bytes png;
    if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &png) !=
        CAIRO_STATUS_SUCCESS) {
        return SystemError{EIO, "cannot encode the bitmap as PNG"};
    }
    return png;
}

Result<void> Renderer::writePng(const Bitmap &bitmap, const Path &file, Files &files) {
    if (!bitmap.isWellFormed()) {
        return SystemError{EINVAL, "cannot write " + file.string() + ": the bitmap is empty"};
    }
    // Encoded in memory: Cairo's own writer would open the path itself, and a failure halfway
    // would leave part of a file.
    const Result<Bytes> png = encodePng(bitmap);
    if (!png.ok()) {
        return SystemError{EIO, "cannot encode " + file.string() + " as PNG"};
    }
    const Result<void> written = files.replace(file, *png, {.mode = 0644, .createFolders = false});
    if (!written.ok()) {
        return SystemError{written.error().code,
                           "cannot write " + file.string() + ": " + written.error().text};
    }
    return {};
}

namespace {

constexpr Color desktopColor{0.22, 0.36, 0.52, 1};
constexpr Color menuBarColor{0.93, 0.93, 0.95, 0.9};
constexpr Color dockBandColor{0.8, 0.8, 0.84, 0.55};
constexpr Color otherWindowColor{0.96, 0.96, 0.96, 1};
constexpr Color otherWindowEdge{0.55, 0.55, 0.58, 1};
constexpr double menuBarHeight = 24;

std::optional<double> number(const RawValue *value) {
    return value != nullptr ? value->number() : std::nullopt;
}

// How far a material blurs what lies beneath it: three box passes of this radius come close to
// a Gaussian of about the same deviation, enough that text under a panel cannot be read.
constexpr double materialBlurPoints = EffectView::blurRadius;

int blurRadius(double scale) {
    return std::max(1, static_cast<int>(std::lround(materialBlurPoints * scale)));
}

// Whether a view of the type is a material: an EffectView, or of a kind made from one (a panel's
// content view that lays out its controls). The controls are the program's, not this module's:
// the classes are known by their names, from the view's own up through its bases, as the module
// holds no type information of its own for them.
bool isMaterialType(const std::type_info &type) {
    if (std::string_view(type.name()) == "N8moorlane8platform10EffectViewE") {
        return true;
    }
    if (const auto *single = dynamic_cast<const abi::__si_class_type_info *>(&type)) {
        return isMaterialType(*single->__base_type);
    }
    if (const auto *several = dynamic_cast<const abi::__vmi_class_type_info *>(&type)) {
        for (unsigned i = 0; i < several->__base_count; ++i) {
            if (isMaterialType(*several->__base_info[i].__base_type)) {
                return true;
            }
        }
    }
    return false;
}

bool isMaterial(const View &view) { return isMaterialType(typeid(view)); }

// The rectangles of the window's shown materials, in the window's pixels (y down from its top
// left).
void materialsOf(const View &view, double windowHeight, double scale, std::vector<Rect> &out) {
    if (view.hidden || !(view.alpha > 0)) {
        return;
    }
    if (isMaterial(view)) {
        const Rect in = view.convertToView(view.bounds(), nullptr).standardized();
        out.push_back({{in.minX() * scale, (windowHeight - in.maxY()) * scale},
                       {in.width() * scale, in.height() * scale}});
    }
    for (const auto &subview : view.subviews()) {
        materialsOf(*subview, windowHeight, scale, out);
    }
}

// Under a window with translucent materials, what lies beneath each material is blurred before
// the window is painted over it, as a blurred material shows it: shapes and colours, no text.
// The blur reaches as far as the window's own pixels do (a panel's rounded outline and arrow).
void blurBeneath(cairo_t *cairo, cairo_surface_t *surface, int wholeWidth, int wholeHeight,
                 cairo_pattern_t *drawn, const std::vector<Rect> &materials, Point windowOrigin,
                 double scale, double alpha) {
    const int surfaceWidth = cairo_image_surface_get_width(surface);
    const int surfaceHeight = cairo_image_surface_get_height(surface);
    const int radius = blurRadius(scale);
    // What lies beneath a material is mostly the same from one frame to the next.
    static BlurMemo memo;
    cairo_surface_flush(surface);
    // Where the display's pixel (0, 0) lies on the surface.
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    // The window's own pixels: where it covers a material whole, nothing beneath shows.
    cairo_surface_t *own = nullptr;
    if (cairo_pattern_get_surface(drawn, &own) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(own) != CAIRO_SURFACE_TYPE_IMAGE) {
        own = nullptr;
    }
    double ownX = 0, ownY = 0;
    if (own != nullptr) {
        cairo_surface_flush(own);
        cairo_surface_get_device_offset(own, &ownX, &ownY);
    }
    const auto opaque = [&](const Rect &material) {
        if (own == nullptr) {
            return false;
        }
        const int ownWidth = cairo_image_surface_get_width(own);
        const int ownHeight = cairo_image_surface_get_height(own);
        const int stride = cairo_image_surface_get_stride(own);
        const std::uint8_t *data = cairo_image_surface_get_data(own);
        const auto at = [](double v, int limit) {
            return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
        };
        const int x0 = at(std::floor(windowOrigin.x + material.minX() + ownX), ownWidth);
        const int x1 = at(std::ceil(windowOrigin.x + material.maxX() + ownX), ownWidth);
        const int y0 = at(std::floor(windowOrigin.y + material.minY() + ownY), ownHeight);
        const int y1 = at(std::ceil(windowOrigin.y + material.maxY() + ownY), ownHeight);
        if (data == nullptr || x0 >= x1 || y0 >= y1) {
            return false;
        }
        for (int y = y0; y < y1; ++y) {
            const auto *row =
                reinterpret_cast<const std::uint32_t *>(data + std::ptrdiff_t(y) * stride);
            for (int x = x0; x < x1; ++x) {
                if ((row[x] >> 24) != 0xFF) {
                    return false;
                }
            }
        }
        return true;
    };
    for (const Rect &material : materials) {
        if (opaque(material)) {
            continue;
        }
        // The material on the surface (which may hold only a part of the display), with room
        // around it for the blur to draw from; and a radius more around that, so that a
        // material that grows or moves by a few pixels, or a part of the display drawn at
        // another place, finds its blur remembered.
        const int reads = 3 * radius;
        const int spare = radius;
        const double x0 = std::floor(windowOrigin.x + material.minX()) + offsetX - reads;
        const double y0 = std::floor(windowOrigin.y + material.minY()) + offsetY - reads;
        const double x1 = std::ceil(windowOrigin.x + material.maxX()) + offsetX + reads;
        const double y1 = std::ceil(windowOrigin.y + material.maxY()) + offsetY + reads;
        const auto across = [&](double v) {
            return static_cast<int>(std::clamp(v, 0.0, double(surfaceWidth)));
        };
        const auto down = [&](double v) {
            return static_cast<int>(std::clamp(v, 0.0, double(surfaceHeight)));
        };
        const int left = across(x0 - spare);
        const int top = down(y0 - spare);
        const int w = across(x1 + spare) - left;
        const int h = down(y1 + spare) - top;
        const BlurMemo::Region region{.x = left - static_cast<int>(offsetX),
                                      .y = top - static_cast<int>(offsetY),
                                      .wholeWidth = wholeWidth,
                                      .wholeHeight = wholeHeight,
                                      .neededX = across(x0) - left,
                                      .neededY = down(y0) - top,
                                      .neededWidth = across(x1) - across(x0),
                                      .neededHeight = down(y1) - down(y0)};
        if (w <= 0 || h <= 0 || region.neededWidth <= 0 || region.neededHeight <= 0) {
            continue;
        }
        SurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS) {
            continue;
        }
        cairo_surface_flush(copy.get());
        const int from = cairo_image_surface_get_stride(surface);
        const int to = cairo_image_surface_get_stride(copy.get());
        const std::uint8_t *source = cairo_image_surface_get_data(surface);
        std::uint8_t *pixels = cairo_image_surface_get_data(copy.get());
        for (int y = 0; y < h; ++y) {
            std::memcpy(pixels + std::ptrdiff_t(y) * to,
                        source + std::ptrdiff_t(top + y) * from + std::ptrdiff_t(left) * 4,
                        static_cast<std::size_t>(w) * 4);
        }
        memo.blur(pixels, w, h, to, radius, 3, region);
        cairo_surface_mark_dirty(copy.get());
        // In the window's space (its top left, in pixels), inside the material, where the
        // window paints.
        cairo_save(cairo);
        cairo_rectangle(cairo, material.minX(), material.minY(), material.width(),
                        material.height());
        cairo_clip(cairo);
        // At the window's own alpha, so that a panel fading in blurs as much as it shows.
        cairo_push_group(cairo);
        cairo_set_source_surface(cairo, copy.get(), left - offsetX - windowOrigin.x,
                                 top - offsetY - windowOrigin.y);
        cairo_mask(cairo, drawn);
        cairo_pop_group_to_source(cairo);
        cairo_paint_with_alpha(cairo, alpha);
        cairo_restore(cairo);
    }
}

} // namespace

namespace {

// The close, minimise and zoom buttons of a titled window over its content's top left, in the
// window's pixels (y down): coloured while the window is key, grey otherwise.
void drawTitleButtons(cairo_t *cairo, const Window &window, Size size, double scale) {
    if (!window.hasCloseButton()) {
        return;
    }
    struct Tint {
        Window::TitleButton button;
        double r, g, b;
    };
    const Tint tints[] = {{Window::TitleButton::close, 1.0, 0.373, 0.341},
                          {Window::TitleButton::miniaturize, 0.996, 0.737, 0.180},
                          {Window::TitleButton::zoom, 0.157, 0.784, 0.251}};
    const bool key = window.isKey();
    for (const Tint &tint : tints) {
        const Rect at = Window::titleButtonFrame(tint.button, size);
        const double x = at.midX() * scale;
        const double y = (size.height - at.midY()) * scale;
        cairo_new_path(cairo);
        cairo_arc(cairo, x, y, at.width() / 2 * scale, 0, 2 * 3.14159265358979323846);
        if (key) {
            cairo_set_source_rgb(cairo, tint.r, tint.g, tint.b);
        } else {
            cairo_set_source_rgb(cairo, 0.82, 0.82, 0.82);
        }
        cairo_fill_preserve(cairo);
        cairo_set_source_rgba(cairo, 0, 0, 0, 0.18);
        cairo_set_line_width(cairo, 0.5 * scale);
        cairo_stroke(cairo);
    }
}

} // namespace

Result<Bitmap> Renderer::renderDisplay(const Screens &screens, WindowServer &windowServer,
                                       const WindowSystem &windows, std::uint32_t displayID,
                                       std::optional<double> atTime,
                                       std::span<const MenuLayout> menus,
                                       std::span<const MenuBarItem> statusItems,
                                       std::optional<PixelBox> part) {
    const std::vector<ScreenRecord> all = screens.screens();
    const ScreenRecord *screen = nullptr;
    for (const ScreenRecord &record : all) {
        if (record.displayID == displayID) {
            screen = &record;
        }
    }
    if (screen == nullptr) {
        return SystemError{ENOENT, "no display " + std::to_string(displayID)};
    }
    const Rect frame = screen->frame.standardized();
    const double scale = screen->backingScale;
    const auto pixels = CairoCanvas::pixelSize(frame.size, scale);
    if (!pixels) {
        return SystemError{EINVAL, "cannot render display " + std::to_string(displayID) + " of " +
                                       formatted(frame.width()) + " x " +
                                       formatted(frame.height()) + " points at scale " +
                                       formatted(scale) + ": over the bounds of a render"};
    }
    const auto clamped = [&](int x, int y, int right, int bottom) {
        const int left = std::clamp(x, 0, pixels->first);
        const int top = std::clamp(y, 0, pixels->second);
        return PixelBox{left, top, std::clamp(right, left, pixels->first) - left,
                        std::clamp(bottom, top, pixels->second) - top};
    };
    PixelBox drawn{0, 0, pixels->first, pixels->second};
    PixelBox wanted = drawn;
    if (part) {
        wanted = clamped(part->x, part->y, part->x + part->width, part->y + part->height);
        if (wanted.width == 0 || wanted.height == 0) {
            return SystemError{EINVAL, "the part of display " + std::to_string(displayID) +
                                           " to render lies outside it"};
        }
        drawn = wanted;
        // A material blurs what lies around it: the part is drawn with the room its blur reads
        // from, so that its pixels are the whole display's there.
        // A window's materials all blur what lay beneath the window; one window's over
        // another's blur what that one's blurred, as far again. Only the windows whose
        // materials lie in that room count, each widening it: counting every window with a
        // material, those of other displays and far corners among them, drew parts many times
        // the size asked for.
        std::vector<std::vector<Rect>> layered;
        for (const auto &window : windows.orderedWindows()) {
            const auto content = window->contentView();
            if (!content || !(window->alpha() > 0)) {
                continue;
            }
            std::vector<Rect> materials;
            const Rect at = window->frame().standardized();
            materialsOf(*content, at.height(), scale, materials);
            for (Rect &material : materials) {
                // In the display's pixels, with a pixel of slack for the edges it paints.
                material = material
                               .offsetBy((at.minX() - frame.minX()) * scale,
                                         (frame.maxY() - at.maxY()) * scale)
                               .insetBy(-1, -1);
            }
            if (!materials.empty()) {
                layered.push_back(std::move(materials));
            }
        }
        const double reach = std::ceil(EffectView::blurReach * scale);
        Rect room{{double(wanted.x), double(wanted.y)},
                  {double(wanted.width), double(wanted.height)}};
        for (bool widened = true; widened;) {
            widened = false;
            int found = 0;
            for (auto it = layered.begin(); it != layered.end();) {
                const bool reaches = std::any_of(it->begin(), it->end(), [&](const Rect &material) {
                    return material.intersects(room);
                });
                if (reaches) {
                    ++found;
                    it = layered.erase(it);
                } else {
                    ++it;
                }
            }
            if (found > 0) {
                room = room.insetBy(-reach * found, -reach * found);
                widened = true;
            }
        }
        drawn = clamped(static_cast<int>(room.minX()), static_cast<int>(room.minY()),
                        static_cast<int>(room.maxX()), static_cast<int>(room.maxY()));
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, drawn.width, drawn.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return SystemError{ENOMEM,
                           "cannot make a surface for display " + std::to_string(displayID)};
    }
    // Everything is drawn in the whole display's pixels; the surface holds the part.
    cairo_surface_set_device_offset(surface.get(), -drawn.x, -drawn.y);
    const double firstHeight = all.front().frame.height();
    ContextPtr owned(cairo_create(surface.get()));
    cairo_t *cairo = owned.get();
    {
        // Points of the display, y up from its bottom left, for the flat parts.
        CairoCanvas canvas(cairo, pixels->second / scale, scale, Appearance::light);
        canvas.concat(Transform::translation(-frame.minX(), -frame.minY()));
        canvas.fill(BezierPath::rect(frame), desktopColor);
        const Rect visible = screen->visibleFrame.standardized();
        const bool hasMenuBar = frame.minX() == 0 && frame.minY() == 0;
        std::vector<Rect> dock;
        if (!visible.isEmpty()) {
            if (visible.minY() > frame.minY()) {
                dock.push_back({frame.origin, {frame.width(), visible.minY() - frame.minY()}});
            }
            if (visible.minX() > frame.minX()) {
                dock.push_back({frame.origin, {visible.minX() - frame.minX(), frame.height()}});
            }
            if (visible.maxX() < frame.maxX()) {
                dock.push_back({{visible.maxX(), frame.minY()},
                                {frame.maxX() - visible.maxX(), frame.height()}});
            }
        }
        for (const Rect &band : dock) {
            canvas.fill(BezierPath::rect(band), dockBandColor);
        }

        // Other applications' windows, back to front, as labelled rectangles.
        std::set<std::uint32_t> own;
        for (const auto &window : windows.orderedWindows()) {
            own.insert(window->number());
        }
        const std::int64_t dockLevel = windowServer.dockWindowLevel();
        const auto list = windowServer.windowList(WindowServer::onScreenOnly);
        if (const auto *entries = list ? list->array() : nullptr) {
            for (auto it = entries->rbegin(); it != entries->rend(); ++it) {
                const auto numberOf = number(it->find(windowKeys::number));
                const auto layer = number(it->find(windowKeys::layer));
                const RawValue *ownerValue = it->find(windowKeys::ownerName);
                const std::string owner =
                    ownerValue != nullptr && ownerValue->string() ? *ownerValue->string() : "";
                // A window is known by its own title; its application's name stands in for a
                // window that has none.
                const RawValue *titleValue = it->find(windowKeys::name);
                const std::string label =
                    titleValue != nullptr && titleValue->string() && !titleValue->string()->empty()
                        ? *titleValue->string()
                        : owner;
                const RawValue *bounds = it->find(windowKeys::bounds);
                if (!numberOf || own.count(static_cast<std::uint32_t>(*numberOf)) != 0 ||
                    bounds == nullptr || (layer && *layer == dockLevel && owner == "Dock")) {
                    continue;
                }
                const auto x = number(bounds->find("X"));
                const auto y = number(bounds->find("Y"));
                const auto w = number(bounds->find("Width"));
                const auto h = number(bounds->find("Height"));
                if (!x || !y || !w || !h) {
                    continue;
                }
                const Rect onScreen = toListSpace(Rect{{*x, *y}, {*w, *h}}, firstHeight);
                canvas.fill(BezierPath::rect(onScreen), otherWindowColor);
                canvas.stroke(BezierPath::rect(onScreen), {.width = 1}, otherWindowEdge);
                canvas.drawText(label,
                                {{onScreen.minX() + 4, onScreen.maxY() - 20},
                                 {std::max(0.0, onScreen.width() - 8), 16}},
                                {.font = Font::system(12, FontWeight::semibold),
                                 .color = Color{0.2, 0.2, 0.2, 1},
                                 .alignment = TextAlignment::center,
                                 .truncatesEnd = true});
            }
        }
        if (hasMenuBar) {
            canvas.fill(BezierPath::rect({{frame.minX(), frame.maxY() - menuBarHeight},
                                          {frame.width(), menuBarHeight}}),
                        menuBarColor);
        }
        // The status items lie on the menu bar.
        for (const MenuBarItem &item : statusItems) {
            const Rect button = item.frame.standardized();
            if (!hasMenuBar || !item.image || !button.intersects(frame)) {
                continue;
            }
            const Size size = item.image->size();
            const double fit = std::min({1.0, button.width() / std::max(1.0, size.width),
                                         button.height() / std::max(1.0, size.height)});
            const Size shown{size.width * fit, size.height * fit};
            canvas.drawImage(*item.image,
                             {{button.midX() - shown.width / 2, button.midY() - shown.height / 2},
                              shown});
        }
    }

    // The application's own windows, back to front.
    auto ordered = windows.orderedWindows();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        const Window &window = **it;
        const Rect windowFrame = window.frame().standardized();
        if (!(window.alpha() > 0) || windowFrame.isEmpty() ||
            !(windowFrame.maxX() > frame.minX() && windowFrame.minX() < frame.maxX() &&
              windowFrame.maxY() > frame.minY() && windowFrame.minY() < frame.maxY())) {
            continue;
        }
        // The window in the display's pixels, y down from its top left.
        const Rect inPixels{{(windowFrame.minX() - frame.minX()) * scale,
                             (frame.maxY() - windowFrame.maxY()) * scale},
                            {windowFrame.width() * scale, windowFrame.height() * scale}};
        // A window draws nothing outside its frame (the clip below): one wholly outside the
        // part is not drawn at all, where its whole tree was painted for nothing.
        if (part && !(inPixels.maxX() > drawn.x && inPixels.minX() < drawn.x + drawn.width &&
                      inPixels.maxY() > drawn.y && inPixels.minY() < drawn.y + drawn.height)) {
            continue;
        }
        cairo_save(cairo);
        cairo_translate(cairo, inPixels.minX(), inPixels.minY());
        cairo_rectangle(cairo, 0, 0, inPixels.width(), inPixels.height());
        cairo_clip(cairo);
        cairo_push_group(cairo);
        drawWindow(cairo, window, windowFrame.height(), scale, atTime);
        drawTitleButtons(cairo, window, windowFrame.size, scale);
        cairo_pattern_t *drawn = cairo_pop_group(cairo);
        std::vector<Rect> materials;
        if (const auto content = window.contentView()) {
            materialsOf(*content, windowFrame.height(), scale, materials);
        }
        if (!materials.empty()) {
            blurBeneath(cairo, surface.get(), pixels->first, pixels->second, drawn, materials,
                        inPixels.origin, scale, window.alpha());
        }
        cairo_set_source(cairo, drawn);
        cairo_paint_with_alpha(cairo, window.alpha());
        cairo_pattern_destroy(drawn);
        cairo_restore(cairo);
    }
    if (!menus.empty()) {
        // Menus lie above every window, the top one first and its submenus over it.
        CairoCanvas canvas(cairo, pixels->second / scale, scale, Appearance::light);
        canvas.concat(Transform::translation(-frame.minX(), -frame.minY()));
        for (const MenuLayout &menu : menus) {
            MenuDrawing::draw(canvas, menu);
        }
    }
    owned.reset();
    // Only the part asked for, without the room drawn around it.
    return CairoCanvas::bitmapOf(surface.get(), scale, wanted.x - drawn.x, wanted.y - drawn.y,
                                 wanted.width, wanted.height);
}

struct CairoDrawingInstalled::Previous {
    Image::Rasterizer rasterizer;
    WindowSystem::AlphaProbe probe;
};

CairoDrawingInstalled::CairoDrawingInstalled() : previous_(std::make_unique<Previous>()) {
    previous_->rasterizer = installCairoRasterizer();
    previous_->probe = WindowSystem::setAlphaProbe(
        [](const Window &window, Point inWindow) { return Renderer::alphaAt(window, inWindow); });
}

CairoDrawingInstalled::~CairoDrawingInstalled() {
    Image::setRasterizer(std::move(previous_->rasterizer));
    WindowSystem::setAlphaProbe(std::move(previous_->probe));
}

} // namespace moorlane::platform
