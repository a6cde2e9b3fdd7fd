// The canvas that paints pixels: Cairo on an ARGB32 surface, text set by Pango (PangoFonts).
// Its coordinates are points with y up over a surface of pixels with y down: one flip, made
// here, and a scale of pixels per point. Nothing is thresholded, so a fill of black at alpha
// 0.02 leaves about 5/255 in the pixels, which hit testing reads.
//
//     std::optional<Bitmap> pixels = CairoCanvas::draw({32, 32}, 2, Appearance::light,
//         [](Canvas &canvas) { canvas.fill(BezierPath::ellipse({{0, 0}, {32, 32}}), red); });
//     CairoCanvas canvas(context, 32, 2);      // on a context another owner made
//
// Blend modes map to Cairo's operators (color: HSL_COLOR, destinationIn: DEST_IN). A shadow is
// an offset copy of what is drawn, as alpha, blurred by three box passes (Cairo 1.16 has no
// blur). installCairoRasterizer makes every Image::rasterize draw through this canvas.
#pragma once

#include "platform/graphics/Appearance.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace moorlane::platform {

class CairoCanvas final : public Canvas {
  public:
    // Sides beyond this many pixels, or more pixels than maxPixels, are not drawn: no window,
    // display or image is that big, and a size from a miscalculation must not allocate
    // gigabytes.
    static constexpr int maxSide = 16384;
    static constexpr long long maxPixels = 64LL * 1024 * 1024;

    // Draws on `context`, whose user space is pixels with y down (its own transform, clip and
    // group are kept), over a canvas `heightInPoints` high at `scale` pixels per point. The
    // context must outlive the canvas; the canvas leaves it as it found it.
    CairoCanvas(cairo_t *context, double heightInPoints, double scale,
                Appearance appearance = Appearance::light);
    // Draws on a context whose user space already is the canvas's (points, y up), as a view's
    // is when the renderer draws it; `scale` is its pixels per point.
    CairoCanvas(cairo_t *context, double scale, Appearance appearance);
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas &) = delete;
    CairoCanvas &operator=(const CairoCanvas &) = delete;

    // The pixel size of `points` at `scale`, rounded half away from zero; nothing when it is not
    // finite, not positive, or over the bounds above.
    static std::optional<std::pair<int, int>> pixelSize(Size points, double scale);
    // A transparent bitmap of `points` at `scale` with the drawing in it; nothing for a size
    // pixelSize refuses.
    static std::optional<Bitmap> draw(Size points, double scale, Appearance appearance,
                                      const std::function<void(Canvas &)> &drawing);
    // A transparent bitmap of `width` × `height` pixels with what `paint` draws on a context
    // over it (pixels, y down): Cairo draws straight into the bitmap's own bytes, which are then
    // put in RGBA order where they lie, so a frame costs one buffer and no copy. Nothing when
    // Cairo cannot make the surface; the sides must be positive.
    static std::optional<Bitmap> paintInto(int width, int height, double scale,
                                           const std::function<void(cairo_t *)> &paint);
    // The pixels of an ARGB32 image surface as a bitmap (rows from the top, RGBA premultiplied).
    static Bitmap bitmapOf(cairo_surface_t *surface, double scale);
    // Those of its width × height pixels from column x, row y (inside the surface).
    static Bitmap bitmapOf(cairo_surface_t *surface, double scale, int x, int y, int width,
                           int height);
    // An ARGB32 image surface holding the bitmap's pixels; the caller destroys it.
    static cairo_surface_t *surfaceOf(const Bitmap &bitmap);
    // Paints on `context`, in `color`, the shadow of what `paint` draws there: an A8 copy of
    // it, blurred by `blurPixels` (three box passes each way, close to a Gaussian) and laid
    // (`dx`, `dy`) device pixels away. The copy covers what `paint` draws within the clip and
    // the margin the blur and the offset reach in from; no shadow is painted when that copy
    // would not be finite or be over maxSide.
    static void paintShadow(cairo_t *context, double blurPixels, double dx, double dy, Color color,
                            const std::function<void(cairo_t *)> &paint);
    // The box, in device pixels, around the rectangle of `context`'s user space between
    // (`x1`, `y1`) and (`x2`, `y2`): all four corners count, so it holds under any transform.
    static Rect deviceBox(cairo_t *context, double x1, double y1, double x2, double y2);

    void save() override;
    void restore() override;
    void concat(const Transform &transform) override;
    void fill(const BezierPath &path, Color color, FillRule rule = FillRule::winding) override;
    void stroke(const BezierPath &path, const StrokeStyle &style, Color color) override;
    void clip(const BezierPath &path, FillRule rule = FillRule::winding) override;
    void linearGradient(const BezierPath &area, Point from, Point to, Color start,
                        Color end) override;
    void drawImage(const Image &image, Rect rect, double opacity = 1) override;
    void drawText(std::string_view text, Rect rect, const TextStyle &style) override;
    void setShadow(std::optional<Shadow> shadow) override;
    void setBlendMode(BlendMode mode) override;
    // The clip's extents in user space (points, y up, under the transforms concatenated).
    std::optional<Rect> clipBounds() const override;

  private:
    struct State {
        std::optional<Shadow> shadow;
        BlendMode blend = BlendMode::normal;
    };

    // Draws with the current blend mode, after the shadow of what `paint` draws if one is set.
    void paintWithShadow(const std::function<void(cairo_t *)> &paint);
    // Whether what is drawn inside the rectangle (user space), or `room` around it, can show
    // inside the clip.
    bool mayShow(Rect rect, double room) const;
    void addPath(const BezierPath &path);

    cairo_t *cairo_;
    double scale_;
    Appearance appearance_;
    State state_;
    std::vector<State> saved_;
};

// Points Image::rasterize at CairoCanvas; returns the rasterizer it replaced.
std::function<std::optional<Bitmap>(const class Image &, int, Appearance)> installCairoRasterizer();

} // namespace moorlane::platform
