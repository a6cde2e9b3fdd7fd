// The one decoder of PNG and JPEG files, over libpng and libjpeg, whose headers stay in the source
// file: the custom app icons and the platform's thumbnails both read images through it, and it
// writes the icons' PNG.
//
//     ImageDecode read = ImageCodec::decode(bytes, {.maxSide = 8192, .maxPixels = 50000000});
//     if (read.outcome == ImageDecodeOutcome::decoded) use(read.image);
//
//     auto layout = ImageCodec::pngLayout(bytes);          // the IHDR size, before decoding
//     auto image = ImageCodec::decodePng(bytes, *layout, 8192);
//
// Every decoder reads its input as hostile: library errors end in an error exit instead of an
// abort, sizes are checked against the caller's limits before pixels are allocated (the PNG's
// header and png_set_user_limits, the JPEG's frame header before decompressing), and data that
// ends early or is corrupt fails the whole decode rather than leaving part of the image blank.
// Pure functions, safe on any thread.
#pragma once

#include "foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace moorlane {

// Decoded pixels: width × height, top row first, four bytes per pixel (red, green, blue, alpha)
// with straight (not premultiplied) alpha.
struct DecodedImage {
    int width = 0;
    int height = 0;
    // Allocated without clearing (a source may take 64 MB): a decoder hands out an image only
    // after it wrote every row.
    std::unique_ptr<std::uint8_t[]> rgba;
    std::size_t byteCount = 0;
    // The EXIF orientation the file records (1 to 8; 1 when it records none or a damaged one).
    int orientation = 1;

    std::span<const std::uint8_t> bytes() const { return {rgba.get(), byteCount}; }
};

// What a PNG declares about itself, read from its chunk list without decoding.
struct PngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // An animation control chunk announces a frame count other than one.
    bool animated = false;
};

// How a JPEG decode ended.
enum class JpegOutcome { decoded, invalid, dimensions };

struct JpegDecode {
    JpegOutcome outcome = JpegOutcome::invalid;
    DecodedImage image;
};

// The caller's bounds: no side above maxSide, no more than maxPixels pixels.
struct ImageBounds {
    int maxSide = 8192;
    std::int64_t maxPixels = 16000000;
};

enum class ImageDecodeOutcome {
    decoded,
    unsupported, // neither PNG nor JPEG
    invalid,     // damaged, partial, or an animated PNG
    tooLarge,    // declares a size outside the bounds
};

struct ImageDecode {
    ImageDecodeOutcome outcome = ImageDecodeOutcome::invalid;
    DecodedImage image;
};

enum class PngWriteOutcome { written, tooLarge, failed };

struct PngWrite {
    PngWriteOutcome outcome = PngWriteOutcome::failed;
    Bytes png;
};

class ImageCodec {
  public:
    ImageCodec() = delete;

    // A PNG or JPEG as 8-bit RGBA within the bounds; the size a file declares is checked before
    // any pixel is decoded. An animated PNG is refused rather than reduced to one frame.
    static ImageDecode decode(std::span<const std::uint8_t> data, const ImageBounds &bounds);

    static bool hasPngSignature(std::span<const std::uint8_t> data);
    static bool hasJpegSignature(std::span<const std::uint8_t> data);

    // The declared size and animation of a PNG whose signature is followed by a well-formed IHDR
    // chunk; nothing otherwise. Reads chunk headers only, up to IEND or the first damaged length.
    static std::optional<PngLayout> pngLayout(std::span<const std::uint8_t> data);

    // The whole image of a PNG through IEND, converted to 8-bit RGBA. Nothing when libpng reports
    // an error, the data ends early, a side exceeds maxSide, or the decoded size differs from the
    // layout. The caller has checked the layout's size against its pixel budget.
    static std::optional<DecodedImage> decodePng(std::span<const std::uint8_t> data,
                                                 const PngLayout &layout, int maxSide);

    // The whole image of a baseline or progressive JPEG as 8-bit RGBA. The size from the frame
    // header is checked first: a side outside 1...maxSide or more than maxPixels pixels gives
    // `dimensions` before any pixel is decoded. Corrupt or missing data, which libjpeg reports
    // only as a warning, gives `invalid`.
    static JpegDecode decodeJpeg(std::span<const std::uint8_t> data, int maxSide,
                                 std::int64_t maxPixels);

    // One non-interlaced 8-bit RGBA PNG of side × side pixels (straight alpha), at most maxBytes.
    static PngWrite encodePng(std::span<const std::uint8_t> rgba, int side, std::size_t maxBytes);

    // The Orientation tag (0x0112) of IFD0 in a TIFF-structured EXIF block (the bytes after
    // "Exif\0\0"); 1 when it is absent, out of range or the block is damaged.
    static int exifOrientation(std::span<const std::uint8_t> tiff);
};

} // namespace moorlane
