// An image: pixels (fromBitmap) or a drawing made on demand (drawn), in points. Callers keep
// and compare images by object, so an image is only ever held as std::shared_ptr<const Image>
// and two images are the same image exactly when the pointers are equal.
//
//     auto badge = Image::drawn({16, 16}, [](Canvas &canvas, Appearance appearance) {
//         canvas.fill(BezierPath::ellipse({{0, 0}, {16, 16}}), Color{1, 0.23, 0.19, 1});
//     });
//     std::optional<Bitmap> tile = badge->rasterize(64);   // nothing for 0 or below
//
// Every rasterize goes through one replaceable function. The one built in is the simulation's:
// a deterministic picture that depends on the image's identity and the size asked for, so that
// tests can tell which image and which size a bitmap came from without drawing anything. The
// drawing library installs its own (setRasterizer) when the application starts; callers do not
// change. Safe on any thread; a drawing runs on the thread that draws or rasterizes it.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane::platform {

class Canvas;

class Image : public std::enable_shared_from_this<Image> {
    struct Made {};

  public:
    // Draws the image into a canvas whose coordinates run over (0, 0) to size(), y up.
    using Drawing = std::function<void(Canvas &, Appearance)>;
    // Rasterizes an image into a square of pixels (pixels > 0, at most maxRasterPixels).
    using Rasterizer = std::function<std::optional<Bitmap>(const Image &, int, Appearance)>;

    // Larger squares give nothing: no icon or picture is drawn that big, and a size from a
    // miscalculation must not allocate gigabytes.
    static constexpr int maxRasterPixels = 4096;

    // Its size in points is the bitmap's pixels over its scale. std::invalid_argument for a
    // bitmap that is not well formed.
    static std::shared_ptr<const Image> fromBitmap(Bitmap bitmap,
                                                   std::optional<std::string> description = {});
    // Nothing is drawn until the image is. std::invalid_argument for a size that is negative or
    // not finite, or no drawing.
    static std::shared_ptr<const Image> drawn(Size points, Drawing drawing,
                                              std::optional<std::string> description = {});

    Image(Made, Size size, std::optional<Bitmap> bitmap, Drawing drawing,
          std::optional<std::string> description);
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    Size size() const { return size_; }
    // What VoiceOver says for the image.
    const std::optional<std::string> &accessibilityDescription() const { return description_; }
    // The pixels of an image made from a bitmap; nullptr for a drawn one.
    const Bitmap *bitmap() const { return bitmap_ ? &*bitmap_ : nullptr; }

    // A drawn image runs its drawing on the canvas; a bitmap draws itself over (0, 0)–size().
    void draw(Canvas &canvas, Appearance appearance) const;

    // The image scaled to fit a square of `pixels` on each side and centred in it, with the
    // rest transparent; the bitmap's scale is pixels per point. Nothing for a size of 0 or
    // below or above maxRasterPixels.
    std::optional<Bitmap> rasterize(int pixels, Appearance appearance = Appearance::light) const;

    // Makes `rasterizer` the one every rasterize goes through (nullptr: the simulated one
    // again); returns the one it replaces.
    static Rasterizer setRasterizer(Rasterizer rasterizer);
    // The simulation's: each pixel of the image's square takes one colour that follows from
    // the image's identity, the pixel size and the appearance; the margins stay transparent.
    static std::optional<Bitmap> simulatedRaster(const Image &image, int pixels,
                                                 Appearance appearance);

  private:
    // Numbers images in the order they are made: the identity the simulated raster follows. A
    // pointer would not do: a new image may take the address of one that is gone.
    std::uint64_t serial_;
    Size size_;
    std::optional<Bitmap> bitmap_;
    Drawing drawing_;
    std::optional<std::string> description_;
};

} // namespace moorlane::platform
