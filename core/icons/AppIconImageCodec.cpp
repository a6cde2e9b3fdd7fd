#include "core/icons/AppIconImageCodec.h"

#include "foundation/ImageCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace moorlane {

const char *AppIconImageError::what() const noexcept { return rawValue(kind_).data(); }

namespace {

using ImageErrorKind = AppIconImageError::Kind;
using Bitmap = AppIconImageCodec::Bitmap;

[[noreturn]] void codecFailure(ImageErrorKind kind) { throw AppIconImageError(kind); }

// ---- Formats

// Signatures of image formats other than PNG and JPEG, so that a picture in one of them is told
// apart from bytes that are no image at all.
bool isOtherImageFormat(std::span<const std::uint8_t> data) {
    auto startsWith = [&](std::size_t at, std::string_view magic) {
        return data.size() >= at + magic.size() &&
               std::memcmp(data.data() + at, magic.data(), magic.size()) == 0;
    };
    using namespace std::string_view_literals;
    static constexpr std::string_view signatures[] = {
        "GIF87a"sv,
        "GIF89a"sv,
        "II*\0"sv,                    // TIFF, little-endian
        "MM\0*"sv,                    // TIFF, big-endian
        "II+\0"sv,                    // BigTIFF
        "MM\0+"sv,                    //
        "\0\0\0\x0cjP  \r\n\x87\n"sv, // JPEG 2000 file
        "\xff\x4f\xff\x51"sv,         // JPEG 2000 code stream
        "\xff\x0a"sv,                 // JPEG XL code stream
        "\0\0\0\x0cJXL \r\n\x87\n"sv, // JPEG XL file
        "icns"sv,                     //
        "8BPS"sv,                     // Photoshop
        "\x76\x2f\x31\x01"sv,         // OpenEXR
        "DDS "sv,                     //
    };
    for (std::string_view signature : signatures) {
        if (startsWith(0, signature)) {
            return true;
        }
    }
    if (startsWith(0, "RIFF") && startsWith(8, "WEBP")) {
        return true;
    }
    // HEIF and AVIF: an ISO media file whose first box names an image brand.
    if (startsWith(4, "ftyp")) {
        static constexpr std::string_view brands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                                      "heis", "mif1", "msf1", "avif", "avis"};
        for (std::string_view brand : brands) {
            if (startsWith(8, brand)) {
                return true;
            }
        }
    }
    // BMP: "BM" alone also begins ordinary text, so the size of the header that follows must be
    // one of the known ones.
    if (startsWith(0, "BM") && data.size() >= 18) {
        const std::uint32_t header =
            data[14] | data[15] << 8 | data[16] << 16 | std::uint32_t{data[17]} << 24;
        for (std::uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
            if (header == known) {
                return true;
            }
        }
    }
    // Windows icons and cursors: reserved zero, type 1 or 2, at least one image.
    if (data.size() >= 6 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) &&
        data[3] == 0 && (data[4] != 0 || data[5] != 0)) {
        return true;
    }
    return false;
}

bool declaredSizeFits(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= AppIconImageCodec::maxSourceSide &&
           height <= AppIconImageCodec::maxSourceSide &&
           width * height <= AppIconImageCodec::maxSourcePixels;
}

// ---- Decoded layout check

// A decoded image is drawn only when its size stays in bounds and its pixel data holds all of it.
bool passesLayoutCheck(int width, int height, std::size_t byteCount, int maxSide,
                       std::int64_t maxPixels) {
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
           std::int64_t{width} * height <= maxPixels &&
           byteCount >= std::size_t(width) * 4 * std::size_t(height);
}

// ---- Pixels

std::uint8_t roundToByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// For one axis of an area-averaging reduction: each output pixel covers an interval of source
// pixels, and each source pixel adds in proportion to the part of it that lies inside.
struct AxisWeights {
    std::vector<int> first;     // first source index of each output pixel
    std::vector<int> count;     // number of source pixels it takes
    std::vector<int> offset;    // where its weights start in `weights`
    std::vector<float> weights; // summing to 1 for each output pixel
};

AxisWeights areaWeights(int sourceLength, int outputLength) {
    AxisWeights axis;
    axis.first.resize(std::size_t(outputLength));
    axis.count.resize(std::size_t(outputLength));
    axis.offset.resize(std::size_t(outputLength));
    const double step = double(sourceLength) / outputLength;
    for (int j = 0; j < outputLength; ++j) {
        const double low = j * step;
        const double high = std::min(double(sourceLength), (j + 1) * step);
        const int begin = std::min(sourceLength - 1, int(std::floor(low)));
        const int end = std::max(begin + 1, std::min(sourceLength, int(std::ceil(high))));
        axis.first[std::size_t(j)] = begin;
        axis.offset[std::size_t(j)] = int(axis.weights.size());
        int taken = 0;
        for (int i = begin; i < end; ++i) {
            const double part = std::min(high, i + 1.0) - std::max(low, double(i));
            if (part > 0) {
                axis.weights.push_back(float(part / step));
                ++taken;
            } else if (taken == 0) {
                ++axis.first[std::size_t(j)];
            }
        }
        axis.count[std::size_t(j)] = taken;
    }
    return axis;
}

// The image reduced by area averaging so that it fits in width × height (each at most the
// source's), in premultiplied RGBA. Colours are premultiplied before they are averaged, so
// transparent pixels lend no colour to their neighbours. Source rows are reduced across one at a
// time and summed into the output row that covers them, so the working memory is a few rows.
Bitmap reduced(const DecodedImage &source, int width, int height) {
    const AxisWeights across = areaWeights(source.width, width);
    const AxisWeights down = areaWeights(source.height, height);
    const std::size_t lineLength = std::size_t(width) * 4;

    std::vector<float> premultiplied(std::size_t(source.width) * 4);
    std::vector<float> line(lineLength); // the source row `lineRow`, reduced across
    int lineRow = -1;
    auto reduceRow = [&](int y) {
        const std::uint8_t *in = source.rgba.get() + std::size_t(y) * std::size_t(source.width) * 4;
        for (std::size_t n = 0; n < premultiplied.size(); n += 4) {
            const float alpha = in[n + 3];
            const float factor = alpha / 255.0f;
            premultiplied[n] = in[n] * factor;
            premultiplied[n + 1] = in[n + 1] * factor;
            premultiplied[n + 2] = in[n + 2] * factor;
            premultiplied[n + 3] = alpha;
        }
        for (int j = 0; j < width; ++j) {
            std::array<float, 4> sum{};
            const float *w = &across.weights[std::size_t(across.offset[std::size_t(j)])];
            const float *p = &premultiplied[std::size_t(across.first[std::size_t(j)]) * 4];
            for (int k = 0; k < across.count[std::size_t(j)]; ++k, p += 4) {
                for (std::size_t c = 0; c < 4; ++c) {
                    sum[c] += w[k] * p[c];
                }
            }
            std::copy(sum.begin(), sum.end(), line.begin() + std::ptrdiff_t(j) * 4);
        }
        lineRow = y;
    };

    Bitmap result{width, height, Bytes(lineLength * std::size_t(height))};
    std::vector<float> sum(lineLength);
    for (int i = 0; i < height; ++i) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const float *w = &down.weights[std::size_t(down.offset[std::size_t(i)])];
        for (int k = 0; k < down.count[std::size_t(i)]; ++k) {
            // A row on the border of two output rows is reduced once, for the first of them.
            const int y = down.first[std::size_t(i)] + k;
            if (y != lineRow) {
                reduceRow(y);
            }
            for (std::size_t n = 0; n < lineLength; ++n) {
                sum[n] += w[k] * line[n];
            }
        }
        std::uint8_t *out = result.rgbaPremultiplied.data() + std::size_t(i) * lineLength;
        for (std::size_t n = 0; n < lineLength; ++n) {
            out[n] = roundToByte(sum[n]);
        }
    }
    return result;
}

// The stored image turned upright as its EXIF orientation says (1 upright, 2 mirrored, 3 turned
// half round, 4 flipped, 5 transposed, 6 to be turned clockwise, 7 transversed, 8 to be turned
// anticlockwise).
Bitmap oriented(Bitmap image, int orientation) {
    if (orientation <= 1 || orientation > 8) {
        return image;
    }
    const int w = image.width;
    const int h = image.height;
    const bool turned = orientation >= 5;
    Bitmap out{turned ? h : w, turned ? w : h, Bytes(image.rgbaPremultiplied.size())};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x;
            int sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y, sy = x;
                break;
            }
            std::memcpy(&out.rgbaPremultiplied[(std::size_t(y) * std::size_t(out.width) + x) * 4],
                        &image.rgbaPremultiplied[(std::size_t(sy) * std::size_t(w) + sx) * 4], 4);
        }
    }
    return out;
}

// The picture at most `side` on its longer side (never enlarged), upright.
Bitmap thumbnail(const DecodedImage &image, int side) {
    const std::int64_t longer = std::max(image.width, image.height);
    int width = image.width;
    int height = image.height;
    if (longer > side) {
        // Rounded to the nearest pixel, at least one.
        width = int(std::max<std::int64_t>(1, (image.width * std::int64_t{side} * 2 + longer) /
                                                  (2 * longer)));
        height = int(std::max<std::int64_t>(1, (image.height * std::int64_t{side} * 2 + longer) /
                                                   (2 * longer)));
    }
    return oriented(reduced(image, width, height), image.orientation);
}

Bytes makeCanvas(int side) {
    try {
        return Bytes(std::size_t(side) * std::size_t(side) * 4, 0);
    } catch (const std::bad_alloc &) {
        codecFailure(ImageErrorKind::encodingFailed);
    }
}

// Where each canvas pixel along one axis samples the picture: the two neighbouring picture
// pixels, the share of the second, and how much of the canvas pixel the picture covers.
struct AxisSample {
    int low;
    int high;
    float share;
    float coverage;
};

std::vector<AxisSample> axisSamples(int side, int length, double scale) {
    const double extent = length * scale;
    const double origin = (side - extent) / 2;
    std::vector<AxisSample> samples(static_cast<std::size_t>(side));
    for (int i = 0; i < side; ++i) {
        const double covered = std::min(i + 1.0, origin + extent) - std::max(double(i), origin);
        const double position =
            std::clamp((i + 0.5 - origin) / scale - 0.5, 0.0, double(length - 1));
        const int low = int(std::floor(position));
        samples[std::size_t(i)] = {low, std::min(low + 1, length - 1), float(position - low),
                                   float(std::clamp(covered, 0.0, 1.0))};
    }
    return samples;
}

// Draws the picture fitted and centred on the cleared canvas, scaled by the same factor on both
// axes with bilinear interpolation; it replaces what lies below, and edges that cut a canvas
// pixel cover it partly. The margins stay transparent.
void drawFitted(const Bitmap &picture, Bytes &canvas, int side) {
    const double scale = std::min(double(side) / picture.width, double(side) / picture.height);
    const std::vector<AxisSample> across = axisSamples(side, picture.width, scale);
    const std::vector<AxisSample> down = axisSamples(side, picture.height, scale);
    const std::uint8_t *pixels = picture.rgbaPremultiplied.data();
    const std::size_t stride = std::size_t(picture.width) * 4;
    for (int y = 0; y < side; ++y) {
        const AxisSample &v = down[std::size_t(y)];
        if (v.coverage <= 0) {
            continue;
        }
        const std::uint8_t *top = pixels + std::size_t(v.low) * stride;
        const std::uint8_t *bottom = pixels + std::size_t(v.high) * stride;
        std::uint8_t *out = canvas.data() + std::size_t(y) * std::size_t(side) * 4;
        for (int x = 0; x < side; ++x) {
            const AxisSample &u = across[std::size_t(x)];
            if (u.coverage <= 0) {
                continue;
            }
            const float coverage = u.coverage * v.coverage;
            const std::size_t l = std::size_t(u.low) * 4;
            const std::size_t r = std::size_t(u.high) * 4;
            for (std::size_t c = 0; c < 4; ++c) {
                const float upper = top[l + c] + (top[r + c] - top[l + c]) * u.share;
                const float lower = bottom[l + c] + (bottom[r + c] - bottom[l + c]) * u.share;
                out[std::size_t(x) * 4 + c] =
                    roundToByte((upper + (lower - upper) * v.share) * coverage);
            }
        }
    }
}

// PNG keeps colours unpremultiplied.
Bytes unpremultiplied(const Bytes &canvas) {
    Bytes out(canvas.size());
    for (std::size_t i = 0; i + 4 <= canvas.size(); i += 4) {
        const unsigned alpha = canvas[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            out[i + c] = alpha == 0 ? 0
                                    : std::uint8_t(std::min<unsigned>(
                                          255, (canvas[i + c] * 255u + alpha / 2) / alpha));
        }
        out[i + 3] = std::uint8_t(alpha);
    }
    return out;
}

Bytes premultiplied(std::span<const std::uint8_t> rgba) {
    Bytes out(rgba.size());
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            out[i + c] = std::uint8_t((rgba[i + c] * alpha + 127) / 255);
        }
        out[i + 3] = std::uint8_t(alpha);
    }
    return out;
}

DecodedImage decodeSource(std::span<const std::uint8_t> source) {
    if (ImageCodec::hasPngSignature(source)) {
        const auto layout = ImageCodec::pngLayout(source);
        if (!layout) {
            codecFailure(ImageErrorKind::invalidImage);
        }
        if (!declaredSizeFits(layout->width, layout->height)) {
            codecFailure(ImageErrorKind::sourceDimensions);
        }
        // Only the default image of an animated PNG would be decoded, and it need not be the
        // first frame; a single picture is wanted, so the animation is refused.
        if (layout->animated) {
            codecFailure(ImageErrorKind::invalidImage);
        }
        auto image = ImageCodec::decodePng(source, *layout, AppIconImageCodec::maxSourceSide);
        if (!image) {
            codecFailure(ImageErrorKind::invalidImage);
        }
        return std::move(*image);
    }
    if (ImageCodec::hasJpegSignature(source)) {
        auto decoded = ImageCodec::decodeJpeg(source, AppIconImageCodec::maxSourceSide,
                                              AppIconImageCodec::maxSourcePixels);
        switch (decoded.outcome) {
        case JpegOutcome::decoded:
            return std::move(decoded.image);
        case JpegOutcome::dimensions:
            codecFailure(ImageErrorKind::sourceDimensions);
        case JpegOutcome::invalid:
            break;
        }
        codecFailure(ImageErrorKind::invalidImage);
    }
    codecFailure(isOtherImageFormat(source) ? ImageErrorKind::unsupportedFormat
                                            : ImageErrorKind::invalidImage);
}

} // namespace

Bytes AppIconImageCodec::normalize(std::span<const std::uint8_t> source, bool dockSize) {
    if (source.empty()) {
        codecFailure(ImageErrorKind::emptySource);
    }
    if (source.size() > std::size_t(maxSourceBytes)) {
        codecFailure(ImageErrorKind::sourceTooLarge);
    }
    const int side = dockSize ? dockSide : largeSide;

    const DecodedImage image = decodeSource(source);
    if (!passesLayoutCheck(image.width, image.height, image.byteCount, maxSourceSide,
                           maxSourcePixels)) {
        codecFailure(ImageErrorKind::invalidImage);
    }

    const Bitmap small = thumbnail(image, side);
    if (small.width > side || small.height > side ||
        !passesLayoutCheck(small.width, small.height, small.rgbaPremultiplied.size(), maxIconSide,
                           maxIconPixels)) {
        codecFailure(ImageErrorKind::invalidImage);
    }

    Bytes canvas = makeCanvas(side);
    drawFitted(small, canvas, side);

    PngWrite written =
        ImageCodec::encodePng(unpremultiplied(canvas), side, std::size_t(maxOutputBytes));
    switch (written.outcome) {
    case PngWriteOutcome::written:
        return std::move(written.png);
    case PngWriteOutcome::tooLarge:
        codecFailure(ImageErrorKind::outputTooLarge);
    case PngWriteOutcome::failed:
        break;
    }
    codecFailure(ImageErrorKind::encodingFailed);
}

std::optional<Bitmap> AppIconImageCodec::decodeStoredPNG(std::span<const std::uint8_t> png) {
    if (png.empty() || png.size() > std::size_t(maxOutputBytes)) {
        return std::nullopt;
    }
    const auto layout = ImageCodec::pngLayout(png);
    if (!layout || layout->animated || layout->width != layout->height ||
        (layout->width != std::uint32_t(dockSide) && layout->width != std::uint32_t(largeSide))) {
        return std::nullopt;
    }
    const auto image = ImageCodec::decodePng(png, *layout, maxIconSide);
    if (!image || !passesLayoutCheck(image->width, image->height, image->byteCount, maxIconSide,
                                     maxIconPixels)) {
        return std::nullopt;
    }
    // Drawing the whole image on a canvas of its own side with copy blending leaves exactly its
    // premultiplied pixels.
    return Bitmap{image->width, image->height, premultiplied(image->bytes())};
}

} // namespace moorlane
