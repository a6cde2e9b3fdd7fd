/*
 * Makes images from either a bitmap or a drawing function, and turns them into square bitmaps on
 * request. Both factories check their input and throw before an image exists, so draw can rely on
 * having one source or the other. rasterize hands the work to the installed rasterizer, or to
 * simulatedRaster when there is none. That one runs no drawing: it fills the image's area with a
 * colour derived from the serial number each image gets when made.
 */
#include "platform/graphics/Image.h"

#include "foundation/Fnv1a.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace moorlane::platform {

namespace {

std::atomic<std::uint64_t> nextSerial{1};

// The installed rasterizer; empty: the simulated one. Copied out under the lock and called
// outside it, so a rasterizer may itself rasterize.
std::mutex rasterizerMutex;
std::shared_ptr<const Image::Rasterizer> installedRasterizer; // guarded by rasterizerMutex

// One FNV-1a round for each of the eight bytes, lowest first. Shifting rather than reading memory
// gives the same result on machines of either byte order.
std::uint64_t mix(std::uint64_t state, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        state ^= (value >> shift) & 0xFF;
        state *= fnv1a64Prime;
    }
    return state;
}

} // namespace

// The sides are widened before multiplying, so large ones do not overflow int. The sign checks
// come first because a negative side would turn into a huge size_t.
bool Bitmap::isWellFormed() const {
    return width > 0 && height > 0 && std::isfinite(scale) && scale > 0 &&
           rgbaPremultiplied.size() ==
               static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// Relaxed order is enough for the serial: the numbers only have to differ, and no other data is
// published through the counter.
Image::Image(Made, Size size, std::optional<Bitmap> bitmap, Drawing drawing,
             std::optional<std::string> description)
    : serial_(nextSerial.fetch_add(1, std::memory_order_relaxed)), size_(size),
      bitmap_(std::move(bitmap)), drawing_(std::move(drawing)),
      description_(std::move(description)) {}

std::shared_ptr<const Image> Image::fromBitmap(Bitmap bitmap,
                                               std::optional<std::string> description) {
    if (!bitmap.isWellFormed()) {
        throw std::invalid_argument("Image::fromBitmap: the bitmap is not well formed");
    }
    // Taken before the bitmap is moved from. 40 by 20 pixels at scale 2 make an image of 20 by 10
    // points.
    const Size size{bitmap.width / bitmap.scale, bitmap.height / bitmap.scale};
    return std::make_shared<Image>(Made{}, size, std::move(bitmap), Drawing{},
                                   std::move(description));
}

std::shared_ptr<const Image> Image::drawn(Size points, Drawing drawing,
                                          std::optional<std::string> description) {
    // A zero side is allowed; simulatedRaster handles an image with no extent.
    const auto usable = [](double side) { return std::isfinite(side) && side >= 0; };
    if (!usable(points.width) || !usable(points.height)) {
        throw std::invalid_argument("Image::drawn: the size must be finite and not negative");
    }
    if (!drawing) {
        throw std::invalid_argument("Image::drawn: no drawing");
    }
    return std::make_shared<Image>(Made{}, points, std::nullopt, std::move(drawing),
                                   std::move(description));
}

void Image::draw(Canvas &canvas, Appearance appearance) const {
    if (drawing_) {
        drawing_(canvas, appearance);
    } else {
        canvas.drawImage(*this, Rect{{0, 0}, size_});
    }
}

// The range check stands before the choice of rasterizer, so an installed one is never called with
// a pixel count outside 1 to maxRasterPixels. The copied pointer keeps the rasterizer alive if
// setRasterizer replaces it during the call.
std::optional<Bitmap> Image::rasterize(int pixels, Appearance appearance) const {
    if (pixels <= 0 || pixels > maxRasterPixels) {
        return std::nullopt;
    }
    std::shared_ptr<const Rasterizer> rasterizer;
    {
        const std::lock_guard lock(rasterizerMutex);
        rasterizer = installedRasterizer;
    }
    return rasterizer ? (*rasterizer)(*this, pixels, appearance)
                      : simulatedRaster(*this, pixels, appearance);
}

// Hands back the rasterizer that was installed before, so a caller can restore it later. An empty
// one, given or returned, stands for the simulated raster.
Image::Rasterizer Image::setRasterizer(Rasterizer rasterizer) {
    auto next = rasterizer ? std::make_shared<const Rasterizer>(std::move(rasterizer)) : nullptr;
    const std::lock_guard lock(rasterizerMutex);
    auto previous = std::exchange(installedRasterizer, std::move(next));
    return previous ? *previous : Rasterizer{};
}

std::optional<Bitmap> Image::simulatedRaster(const Image &image, int pixels,
                                             Appearance appearance) {
    if (pixels <= 0 || pixels > maxRasterPixels) {
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = pixels;
    bitmap.height = pixels;
    const double longest = std::max(image.size_.width, image.size_.height);
    // The longer side fills the square. 40 by 20 points at 20 pixels give scale 0.5 and an area of
    // 20 by 10, with left 0 and top 5. An image with no extent gets scale 1, which avoids dividing
    // by zero, and stays fully transparent.
    bitmap.scale = longest > 0 ? pixels / longest : 1;
    const auto side = static_cast<std::size_t>(pixels);
    bitmap.rgbaPremultiplied.assign(side * side * 4, 0);
    // The image's own area, scaled to fit and centred.
    const auto extent = [&](double points) {
        return std::clamp(static_cast<int>(std::lround(points * bitmap.scale)), 0, pixels);
    };
    const int width = longest > 0 ? extent(image.size_.width) : 0;
    const int height = longest > 0 ? extent(image.size_.height) : 0;
    const int left = (pixels - width) / 2;
    const int top = (pixels - height) / 2;
    // Serial, pixel count and appearance all enter the hash, so the same request repeats its
    // colour while a change in one of them nearly always shows.
    std::uint64_t hash = mix(fnv1a64OffsetBasis, image.serial_);
    hash = mix(hash, static_cast<std::uint64_t>(pixels));
    hash = mix(hash, appearance == Appearance::dark ? 1 : 0);
    // With alpha at 255 the premultiplied values equal the plain ones, so the hash bytes can be
    // used as they are.
    const std::uint8_t colour[4] = {static_cast<std::uint8_t>(hash),
                                    static_cast<std::uint8_t>(hash >> 8),
                                    static_cast<std::uint8_t>(hash >> 16), 255};
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            std::copy(
                std::begin(colour), std::end(colour),
                bitmap.rgbaPremultiplied.begin() +
                    static_cast<std::ptrdiff_t>(
                        (static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4));
        }
    }
    return bitmap;
}

} // namespace moorlane::platform
