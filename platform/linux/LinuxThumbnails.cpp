/*
 * Turns an image file into a small premultiplied bitmap, doing all the work inside generate() and
 * calling the handler before it returns. The file passes through open, facts, read and decode in
 * that order, and the first step that fails answers with an errno value and ends the request. Size
 * is checked before the costly steps: the byte count before reading and the pixel limit in the
 * decoder. The decoded pixels then go to fitted(), which shrinks them by averaging.
 */
#include "platform/linux/LinuxThumbnails.h"

#include "foundation/ImageCodec.h"
#include "platform/files/Files.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace moorlane::platform {

namespace {

// Answers come inside generate(): there is nothing left to cancel when it returns.
class FinishedGeneration final : public Thumbnails::Generation {
  public:
    void cancel() override {}
};

// Enough for the widest JPEG; the pixel count is the real bound.
constexpr int thumbnailMaxSide = 65535;

} // namespace

LinuxThumbnails::LinuxThumbnails(std::shared_ptr<Files> files) : files_(std::move(files)) {}

// Each output pixel is the mean of a rectangle of source pixels. Both sides must be at least 1,
// and `rgba` must hold width * height * 4 bytes, since neither is checked here. `scale` is only
// recorded in the bitmap and does not change its size in pixels.
Bitmap LinuxThumbnails::fitted(std::span<const std::uint8_t> rgba, int width, int height,
                               int pixels, double scale) {
    // The longer side decides: 4000 x 3000 into 128 gives 0.032 and so 128 x 96. The cap of 1.0
    // leaves a smaller picture at its own size.
    const double factor =
        std::min(1.0, static_cast<double>(pixels) / static_cast<double>(std::max(width, height)));
    // A very flat picture would round to nothing: 1000 x 2 into 100 makes the height 0.2, which is
    // raised to 1.
    const int outWidth = std::max(1, static_cast<int>(std::lround(width * factor)));
    const int outHeight = std::max(1, static_cast<int>(std::lround(height * factor)));
    Bitmap bitmap{.width = outWidth, .height = outHeight, .scale = scale};
    bitmap.rgbaPremultiplied.resize(static_cast<std::size_t>(outWidth) * outHeight * 4);
    for (int y = 0; y < outHeight; ++y) {
        // Each band starts where the previous one ended, so no row is skipped or counted twice: 5
        // rows into 2 give rows 0 to 1 and 2 to 4. The product is taken in 64 bits because it can
        // exceed an int.
        const int top = static_cast<int>(static_cast<std::int64_t>(y) * height / outHeight);
        const int bottom = std::max(
            top + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * height / outHeight));
        for (int x = 0; x < outWidth; ++x) {
            const int left = static_cast<int>(static_cast<std::int64_t>(x) * width / outWidth);
            const int right = std::max(
                left + 1, static_cast<int>(static_cast<std::int64_t>(x + 1) * width / outWidth));
            // Colours weighted by alpha, so that transparent pixels give no colour.
            double red = 0, green = 0, blue = 0, alpha = 0;
            for (int sy = top; sy < bottom; ++sy) {
                const std::uint8_t *row =
                    rgba.data() + (static_cast<std::size_t>(sy) * width + left) * 4;
                for (int sx = left; sx < right; ++sx, row += 4) {
                    const double a = row[3] / 255.0;
                    red += row[0] * a;
                    green += row[1] * a;
                    blue += row[2] * a;
                    alpha += a;
                }
            }
            // The divisor is the full area, transparent pixels included, which makes the colours
            // come out premultiplied. One opaque red pixel beside a clear one gives red 127.5 and
            // alpha 127.5, both rounded to 128.
            const double count = static_cast<double>(bottom - top) * (right - left);
            std::uint8_t *out =
                bitmap.rgbaPremultiplied.data() + (static_cast<std::size_t>(y) * outWidth + x) * 4;
            out[0] = static_cast<std::uint8_t>(std::lround(red / count));
            out[1] = static_cast<std::uint8_t>(std::lround(green / count));
            out[2] = static_cast<std::uint8_t>(std::lround(blue / count));
            out[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0 / count));
        }
    }
    return bitmap;
}

// The icon and the thumbnail are answered separately, so a request for both calls the handler
// twice, the icon first. Every return path hands back a finished generation, never null.
std::shared_ptr<Thumbnails::Generation> LinuxThumbnails::generate(const Request &request,
                                                                  Handler handler) {
    if (request.icon && handler) {
        handler({.type = Type::icon, .error = ENOTSUP});
    }
    if (!request.thumbnail || !handler) {
        return std::make_shared<FinishedGeneration>();
    }
    const auto fail = [&](int code) { handler({.type = Type::thumbnail, .error = code}); };
    // Checked before the file is touched; fitted() relies on `pixels` being at least 1.
    if (request.pixels < 1 || request.pixels > Image::maxRasterPixels || !files_) {
        fail(EINVAL);
        return std::make_shared<FinishedGeneration>();
    }
    // Non-blocking and regular only: a named pipe or a device never holds the queue.
    auto opened = files_->openForReading(request.file, true);
    if (!opened) {
        fail(opened.error().code);
        return std::make_shared<FinishedGeneration>();
    }
    const auto facts = files_->openedFacts(*opened);
    if (!facts) {
        fail(facts.error().code);
        return std::make_shared<FinishedGeneration>();
    }
    if (!facts->isRegular || facts->size > maxFileBytes) {
        fail(ENOTSUP);
        return std::make_shared<FinishedGeneration>();
    }
    // Asks for one byte more than allowed, so a file that grew after its size was taken shows up
    // as too long instead of being cut off unnoticed.
    const auto bytes = files_->readOpened(*opened, maxFileBytes + 1);
    if (!bytes) {
        fail(bytes.error().code);
        return std::make_shared<FinishedGeneration>();
    }
    if (bytes->size() > maxFileBytes) {
        fail(ENOTSUP); // grew while it was read
        return std::make_shared<FinishedGeneration>();
    }
    const ImageDecode decoded =
        ImageCodec::decode(*bytes, {.maxSide = thumbnailMaxSide, .maxPixels = maxPixels});
    // A format or size the decoder does not take is ENOTSUP, while damaged image data is EILSEQ,
    // so the handler can tell the two apart.
    switch (decoded.outcome) {
    case ImageDecodeOutcome::decoded:
        break;
    case ImageDecodeOutcome::unsupported:
    case ImageDecodeOutcome::tooLarge:
        fail(ENOTSUP);
        return std::make_shared<FinishedGeneration>();
    case ImageDecodeOutcome::invalid:
        fail(EILSEQ);
        return std::make_shared<FinishedGeneration>();
    }
    // A scale of zero or less is replaced by 1.
    Bitmap bitmap = fitted(decoded.image.bytes(), decoded.image.width, decoded.image.height,
                           request.pixels, request.scale > 0 ? request.scale : 1);
    handler({.type = Type::thumbnail, .image = Image::fromBitmap(std::move(bitmap))});
    return std::make_shared<FinishedGeneration>();
}

} // namespace moorlane::platform
