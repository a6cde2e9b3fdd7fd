#include "platform/drawing/CairoCanvas.h"

#include "platform/drawing/PangoFonts.h"
#include "platform/graphics/Image.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace moorlane::platform {

namespace {

cairo_operator_t cairoOperator(BlendMode mode) {
    switch (mode) {
    case BlendMode::normal:
        break;
    case BlendMode::sourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::destinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::color:
        return CAIRO_OPERATOR_HSL_COLOR;
    }
    return CAIRO_OPERATOR_OVER;
}

void addPathTo(cairo_t *cairo, const BezierPath &path) {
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

void setFillRule(cairo_t *cairo, FillRule rule) {
    cairo_set_fill_rule(cairo, rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                         : CAIRO_FILL_RULE_WINDING);
}

void setColor(cairo_t *cairo, Color color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

// One pass of a box filter of width 2·radius + 1 along rows (step 1) or columns (step stride);
// beyond the edges counts as transparent.
void boxPass(std::uint8_t *data, int count, int lines, int step, int lineStep, int radius,
             std::vector<std::uint8_t> &scratch) {
    scratch.resize(static_cast<std::size_t>(count));
    const int width = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        std::uint8_t *start = data + static_cast<std::ptrdiff_t>(line) * lineStep;
        const auto at = [&](int i) -> int {
            return i < 0 || i >= count ? 0 : start[static_cast<std::ptrdiff_t>(i) * step];
        };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += at(i);
        }
        for (int i = 0; i < count; ++i) {
            scratch[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>((sum + width / 2) / width);
            sum += at(i + radius + 1) - at(i - radius);
        }
        for (int i = 0; i < count; ++i) {
            start[static_cast<std::ptrdiff_t>(i) * step] = scratch[static_cast<std::size_t>(i)];
        }
    }
}

// Three box passes each way come close to a Gaussian of the blur's deviation (half the radius).
void blurAlpha(cairo_surface_t *surface, double blurPixels) {
    const double sigma = blurPixels / 2;
    const int radius = static_cast<int>(std::floor(std::sqrt(4 * sigma * sigma + 1) / 2));
    if (radius < 1) {
        return;
    }
    cairo_surface_flush(surface);
    std::uint8_t *data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(data, width, height, 1, stride, radius, scratch);
        boxPass(data, height, width, stride, 1, radius, scratch);
    }
    cairo_surface_mark_dirty(surface);
}

struct SurfaceRelease {
    void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t *cairo) const { cairo_destroy(cairo); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

// Lengths Cairo takes as a dash: finite, none negative, not all zero; anything else is solid.
bool usableDash(const std::vector<double> &dash) {
    double total = 0;
    for (double length : dash) {
        if (!std::isfinite(length) || length < 0) {
            return false;
        }
        total += length;
    }
    return total > 0;
}

} // namespace

CairoCanvas::CairoCanvas(cairo_t *context, double heightInPoints, double scale,
                         Appearance appearance)
    : cairo_(context), scale_(scale), appearance_(appearance) {
    cairo_save(cairo_);
    // The one flip between the canvas's y up and the pixels' y down.
    cairo_translate(cairo_, 0, heightInPoints * scale);
    cairo_scale(cairo_, scale, -scale);
}

CairoCanvas::CairoCanvas(cairo_t *context, double scale, Appearance appearance)
    : cairo_(context), scale_(scale), appearance_(appearance) {
    cairo_save(cairo_);
}

CairoCanvas::~CairoCanvas() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
        cairo_restore(cairo_);
    }
    cairo_restore(cairo_);
}

std::optional<std::pair<int, int>> CairoCanvas::pixelSize(Size points, double scale) {
    const auto side = [&](double length) -> std::optional<int> {
        const double pixels = length * scale;
        // Checked as a double first: converting one out of range is undefined.
        if (!std::isfinite(pixels) || !(pixels > 0) || std::round(pixels) > maxSide) {
            return std::nullopt;
        }
        const int rounded = static_cast<int>(std::round(pixels));
        return rounded > 0 ? std::optional<int>(rounded) : std::nullopt;
    };
    const auto width = side(points.width);
    const auto height = side(points.height);
    if (!width || !height || static_cast<long long>(*width) * *height > maxPixels) {
        return std::nullopt;
    }
    return std::pair{*width, *height};
}

std::optional<Bitmap> CairoCanvas::draw(Size points, double scale, Appearance appearance,
                                        const std::function<void(Canvas &)> &drawing) {
    const auto pixels = pixelSize(points, scale);
    if (!pixels) {
        return std::nullopt;
    }
    return paintInto(pixels->first, pixels->second, scale, [&](cairo_t *context) {
        CairoCanvas canvas(context, pixels->second / scale, scale, appearance);
        drawing(canvas);
    });
}

namespace {

// Cairo's ARGB32 pixel (a native 32-bit word: alpha, red, green, blue from the top byte) as the
// bitmap's bytes red, green, blue, alpha.
void toRgba(const std::uint8_t *from, std::uint8_t *to, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        // The word A R G B becomes A B G R, which little-endian memory holds as R G B A; a loop
        // of whole words the compiler turns into vector shuffles.
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, from + 4 * i, 4);
            pixel = (pixel & 0xff00ff00U) | ((pixel >> 16) & 0xffU) | ((pixel & 0xffU) << 16);
            std::memcpy(to + 4 * i, &pixel, 4);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, from + 4 * i, 4);
            to[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
            to[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
            to[4 * i + 2] = static_cast<std::uint8_t>(pixel);
            to[4 * i + 3] = static_cast<std::uint8_t>(pixel >> 24);
        }
    }
}

} // namespace

std::optional<Bitmap> CairoCanvas::paintInto(int width, int height, double scale,
                                             const std::function<void(cairo_t *)> &paint) {
    if (width < 1 || height < 1) {
        return std::nullopt;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride != width * 4) {
        // Not a layout the bitmap shares: draw on a surface of Cairo's own and copy it out.
        SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            return std::nullopt;
        }
        {
            ContextPtr context(cairo_create(surface.get()));
            paint(context.get());
        }
        return bitmapOf(surface.get(), scale);
    }
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.scale = scale;
    // Zeros: the transparent surface a new one of Cairo's own would be.
    bitmap.rgbaPremultiplied.resize(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height) * 4);
    {
        SurfacePtr surface(cairo_image_surface_create_for_data(
            bitmap.rgbaPremultiplied.data(), CAIRO_FORMAT_ARGB32, width, height, stride));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            return std::nullopt;
        }
        {
            ContextPtr context(cairo_create(surface.get()));
            paint(context.get());
        }
        cairo_surface_finish(surface.get());
    }
    toRgba(bitmap.rgbaPremultiplied.data(), bitmap.rgbaPremultiplied.data(),
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return bitmap;
}

Bitmap CairoCanvas::bitmapOf(cairo_surface_t *surface, double scale) {
    return bitmapOf(surface, scale, 0, 0, cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface));
}

Bitmap CairoCanvas::bitmapOf(cairo_surface_t *surface, double scale, int x, int y, int width,
                             int height) {
    cairo_surface_flush(surface);
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.scale = scale;
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t *data = cairo_image_surface_get_data(surface) + std::ptrdiff_t(x) * 4;
    const auto columns = static_cast<std::size_t>(width);
    bitmap.rgbaPremultiplied.resize(columns * static_cast<std::size_t>(height) * 4);
    for (int row = 0; row < height; ++row) {
        toRgba(data + static_cast<std::ptrdiff_t>(y + row) * stride,
               bitmap.rgbaPremultiplied.data() + static_cast<std::size_t>(row) * columns * 4,
               columns);
    }
    return bitmap;
}

cairo_surface_t *CairoCanvas::surfaceOf(const Bitmap &bitmap) {
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !bitmap.isWellFormed()) {
        return surface;
    }
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t *data = cairo_image_surface_get_data(surface);
    const std::uint8_t *in = bitmap.rgbaPremultiplied.data();
    for (int y = 0; y < bitmap.height; ++y) {
        std::uint8_t *row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < bitmap.width; ++x, in += 4) {
            const std::uint32_t pixel = (std::uint32_t{in[3]} << 24) |
                                        (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) |
                                        std::uint32_t{in[2]};
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void CairoCanvas::save() {
    cairo_save(cairo_);
    saved_.push_back(state_);
}

void CairoCanvas::restore() {
    if (saved_.empty()) {
        return;
    }
    cairo_restore(cairo_);
    state_ = saved_.back();
    saved_.pop_back();
}

void CairoCanvas::concat(const Transform &t) {
    const cairo_matrix_t matrix{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cairo_, &matrix);
}

void CairoCanvas::addPath(const BezierPath &path) { addPathTo(cairo_, path); }

void CairoCanvas::paintShadow(cairo_t *context, double blurPixels, double dx, double dy,
                              Color color, const std::function<void(cairo_t *)> &paint) {
    // What is drawn can only show inside the clip, so the copy covers the clip's pixels and the
    // margin the blur and offset draw in from beyond them; and it needs no more of that than
    // what is drawn reaches, with the same margin. The shape is recorded first to know its
    // reach: a control's shadow in a large window then blurs the control's surroundings, not a
    // copy of the whole window, which made every drawing of a window with a few shadows slow.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(context, &x1, &y1, &x2, &y2);
    const Rect clip = deviceBox(context, x1, y1, x2, y2);
    const double margin = 3 * blurPixels + std::abs(dx) + std::abs(dy) + 2;
    // Bounded by the copy the whole clip would take, which is also the clip that `paint` sees.
    const cairo_rectangle_t reach{
        std::floor(clip.minX() - margin), std::floor(clip.minY() - margin),
        std::ceil(clip.width() + 2 * margin), std::ceil(clip.height() + 2 * margin)};
    if (!std::isfinite(reach.x) || !std::isfinite(reach.y) || !(reach.width > 0) ||
        !(reach.height > 0)) {
        return;
    }
    SurfacePtr recording(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, &reach));
    {
        ContextPtr copy(cairo_create(recording.get()));
        cairo_matrix_t matrix;
        cairo_get_matrix(context, &matrix);
        cairo_set_matrix(copy.get(), &matrix);
        paint(copy.get());
    }
    double inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
    cairo_recording_surface_ink_extents(recording.get(), &inkX, &inkY, &inkWidth, &inkHeight);
    if (!(inkWidth > 0) || !(inkHeight > 0)) {
        return;
    }
    const double left = std::floor(std::max(clip.minX(), inkX) - margin);
    const double top = std::floor(std::max(clip.minY(), inkY) - margin);
    const double right = std::ceil(std::min(clip.maxX(), inkX + inkWidth) + margin);
    const double bottom = std::ceil(std::min(clip.maxY(), inkY + inkHeight) + margin);
    const double width = right - left;
    const double height = bottom - top;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(width) ||
        !std::isfinite(height) || !(width > 0) || !(height > 0) || width > maxSide ||
        height > maxSide) {
        return;
    }
    SurfacePtr alpha(cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width),
                                                static_cast<int>(height)));
    cairo_surface_set_device_offset(alpha.get(), -left, -top);
    {
        ContextPtr copy(cairo_create(alpha.get()));
        cairo_set_source_surface(copy.get(), recording.get(), 0, 0);
        cairo_paint(copy.get());
    }
    blurAlpha(alpha.get(), blurPixels);
    cairo_save(context);
    cairo_identity_matrix(context);
    setColor(context, color);
    cairo_mask_surface(context, alpha.get(), dx, dy);
    cairo_restore(context);
}

Rect CairoCanvas::deviceBox(cairo_t *context, double x1, double y1, double x2, double y2) {
    double xs[4] = {x1, x2, x1, x2};
    double ys[4] = {y1, y1, y2, y2};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(context, &xs[i], &ys[i]);
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

void CairoCanvas::paintWithShadow(const std::function<void(cairo_t *)> &paint) {
    cairo_set_operator(cairo_, cairoOperator(state_.blend));
    if (state_.shadow && state_.shadow->color.alpha > 0) {
        const Shadow &shadow = *state_.shadow;
        // The shadow's offset is in points of the unflipped, untransformed canvas.
        paintShadow(cairo_, std::max(0.0, shadow.blurRadius) * scale_, shadow.offset.width * scale_,
                    -shadow.offset.height * scale_, shadow.color, paint);
    }
    paint(cairo_);
}

void CairoCanvas::fill(const BezierPath &path, Color color, FillRule rule) {
    paintWithShadow([&](cairo_t *cairo) {
        addPathTo(cairo, path);
        setFillRule(cairo, rule);
        setColor(cairo, color);
        cairo_fill(cairo);
    });
}

void CairoCanvas::stroke(const BezierPath &path, const StrokeStyle &style, Color color) {
    if (!std::isfinite(style.width) || style.width <= 0) {
        return;
    }
    paintWithShadow([&](cairo_t *cairo) {
        addPathTo(cairo, path);
        cairo_set_line_width(cairo, style.width);
        if (usableDash(style.dash)) {
            cairo_set_dash(cairo, style.dash.data(), static_cast<int>(style.dash.size()),
                           std::isfinite(style.dashPhase) ? style.dashPhase : 0);
        } else {
            cairo_set_dash(cairo, nullptr, 0, 0);
        }
        cairo_set_line_cap(cairo, style.cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                                  : style.cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                 : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cairo, style.join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                   : style.join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                   : CAIRO_LINE_JOIN_MITER);
        setColor(cairo, color);
        cairo_stroke(cairo);
    });
}

void CairoCanvas::clip(const BezierPath &path, FillRule rule) {
    addPath(path);
    setFillRule(cairo_, rule);
    cairo_clip(cairo_);
}

void CairoCanvas::linearGradient(const BezierPath &area, Point from, Point to, Color start,
                                 Color end) {
    std::unique_ptr<cairo_pattern_t, void (*)(cairo_pattern_t *)> pattern(
        cairo_pattern_create_linear(from.x, from.y, to.x, to.y), cairo_pattern_destroy);
    cairo_pattern_add_color_stop_rgba(pattern.get(), 0, start.red, start.green, start.blue,
                                      start.alpha);
    cairo_pattern_add_color_stop_rgba(pattern.get(), 1, end.red, end.green, end.blue, end.alpha);
    paintWithShadow([&](cairo_t *cairo) {
        addPathTo(cairo, area);
        setFillRule(cairo, FillRule::winding);
        cairo_set_source(cairo, pattern.get());
        cairo_fill(cairo);
    });
}

void CairoCanvas::drawImage(const Image &image, Rect rect, double opacity) {
    rect = rect.standardized();
    const Size size = image.size();
    if (rect.isEmpty() || !(size.width > 0) || !(size.height > 0) || !(opacity > 0)) {
        return;
    }
    opacity = std::min(opacity, 1.0);
    // A bitmap is clipped to the rectangle, a drawing to the room below around it.
    if (!mayShow(rect, image.bitmap() != nullptr ? 0 : drawingRoom(rect))) {
        return;
    }
    if (const Bitmap *bitmap = image.bitmap()) {
        SurfacePtr pixels(surfaceOf(*bitmap));
        paintWithShadow([&](cairo_t *cairo) {
            cairo_save(cairo);
            // Rows run from the top: the first row goes to the rectangle's top (maxY, y up).
            cairo_translate(cairo, rect.minX(), rect.maxY());
            cairo_scale(cairo, rect.width() / bitmap->width, -rect.height() / bitmap->height);
            cairo_set_source_surface(cairo, pixels.get(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_BILINEAR);
            cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
            cairo_rectangle(cairo, 0, 0, bitmap->width, bitmap->height);
            cairo_clip(cairo);
            cairo_paint_with_alpha(cairo, opacity);
            cairo_restore(cairo);
        });
        return;
    }
    // A drawing: drawn into a group with a clean state of its own, then painted as one picture,
    // so that its opacity and shadow apply to the whole and not to each of its parts. The group
    // is as large as the clip, so the clip is first narrowed to the rectangle (with room for
    // strokes and ink that reach past it): a symbol in a large window would otherwise clear and
    // composite a copy of the whole window.
    cairo_save(cairo_);
    const double room = drawingRoom(rect);
    cairo_rectangle(cairo_, rect.minX() - room, rect.minY() - room, rect.width() + 2 * room,
                    rect.height() + 2 * room);
    cairo_clip(cairo_);
    cairo_push_group(cairo_);
    save();
    state_ = {};
    concat(Transform::scaling(rect.width() / size.width, rect.height() / size.height)
               .concatenating(Transform::translation(rect.minX(), rect.minY())));
    image.draw(*this, appearance_);
    restore();
    std::unique_ptr<cairo_pattern_t, void (*)(cairo_pattern_t *)> group(cairo_pop_group(cairo_),
                                                                        cairo_pattern_destroy);
    cairo_restore(cairo_);
    paintWithShadow([&](cairo_t *cairo) {
        cairo_set_source(cairo, group.get());
        cairo_paint_with_alpha(cairo, opacity);
    });
}

std::optional<Rect> CairoCanvas::clipBounds() const {
    // A shadow falls elsewhere, and keeping only what lies under the drawing changes all the
    // clip holds.
    if ((state_.shadow && state_.shadow->color.alpha > 0) ||
        state_.blend == BlendMode::destinationIn) {
        return std::nullopt;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cairo_, &x1, &y1, &x2, &y2);
    return Rect{{x1, y1}, {x2 - x1, y2 - y1}};
}

bool CairoCanvas::mayShow(Rect rect, double room) const {
    const auto bounds = clipBounds();
    if (!bounds) {
        return true;
    }
    rect = rect.standardized();
    // A unit of slack for antialiased edges.
    room += 1;
    return !(rect.maxX() + room <= bounds->minX() || rect.minX() - room >= bounds->maxX() ||
             rect.maxY() + room <= bounds->minY() || rect.minY() - room >= bounds->maxY());
}

void CairoCanvas::drawText(std::string_view text, Rect rect, const TextStyle &style) {
    rect = rect.standardized();
    // Set and shown clipped to its rectangle: outside the clip (a window drawn for the pixel
    // under the pointer, or for a part of a display) its layout is work for nothing.
    if (rect.isEmpty() || text.empty() || !mayShow(rect, 0)) {
        return;
    }
    paintWithShadow([&](cairo_t *cairo) {
        cairo_save(cairo);
        // Pango sets lines from the top down.
        cairo_translate(cairo, rect.minX(), rect.maxY());
        cairo_scale(cairo, 1, -1);
        PangoFonts::show(cairo, text, rect.width(), rect.height(), style);
        cairo_restore(cairo);
    });
}

void CairoCanvas::setShadow(std::optional<Shadow> shadow) { state_.shadow = shadow; }

void CairoCanvas::setBlendMode(BlendMode mode) { state_.blend = mode; }

Image::Rasterizer installCairoRasterizer() {
    return Image::setRasterizer(
        [](const Image &image, int pixels, Appearance appearance) -> std::optional<Bitmap> {
            const Size size = image.size();
            const double longest = std::max(size.width, size.height);
            if (!(longest > 0) || !std::isfinite(longest)) {
                return CairoCanvas::draw({static_cast<double>(pixels), static_cast<double>(pixels)},
                                         1, appearance, [](Canvas &) {});
            }
            const double scale = pixels / longest;
            return CairoCanvas::draw({longest, longest}, scale, appearance, [&](Canvas &canvas) {
                canvas.drawImage(image,
                                 {{(longest - size.width) / 2, (longest - size.height) / 2}, size});
            });
        });
}

} // namespace moorlane::platform
