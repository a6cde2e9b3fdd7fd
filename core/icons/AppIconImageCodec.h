// The image side of custom app icons: turns an image file chosen by the user into the PNG of a
// square icon, and checks a stored icon PNG before it is drawn.
//
//     Bytes png = AppIconImageCodec::normalize(fileBytes, /*dockSize=*/true); // 128 × 128 PNG
//     if (auto icon = AppIconImageCodec::decodeStoredPNG(png)) {
//         draw(icon->width, icon->height, icon->rgbaPremultiplied);
//     }
//
// Both treat their input as untrusted: every size is checked before the work it would cost (the
// byte count before decoding, the size a file declares before its pixels are decoded, the decoded
// layout before drawing), a file that decodes only partly is refused, and an animated PNG is
// refused rather than reduced to one of its frames. normalize accepts PNG and JPEG, applies the
// orientation a file records, fits the picture into the square keeping its proportions (a smaller
// picture is enlarged) and leaves the margins transparent. Colour profiles are not applied: pixel
// values are taken as sRGB. Pure functions without shared state, safe on any thread.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/RawEnum.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <span>

namespace moorlane {

// Why normalize refused an image. The cases carry no text of their own: the application words
// them for the user; what() gives the case name for logs.
class AppIconImageError : public std::exception {
  public:
    enum class Kind {
        emptySource,       // no bytes
        sourceTooLarge,    // more than maxSourceBytes
        unsupportedFormat, // an image, but neither PNG nor JPEG
        invalidImage,      // not a readable image, or it did not decode completely or consistently
        sourceDimensions,  // a declared side outside 1 to 8192, or more than 16000000 pixels
        outputTooLarge,    // the encoded PNG is larger than maxOutputBytes
        encodingFailed,    // the canvas or the PNG encoder failed
    };

    explicit AppIconImageError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    const char *what() const noexcept override;

  private:
    Kind kind_;
};

template <> struct RawEnumTable<AppIconImageError::Kind> {
    using K = AppIconImageError::Kind;
    static constexpr RawEnumEntry<K> entries[] = {
        MOORLANE_RAW_CASE(K, emptySource),       MOORLANE_RAW_CASE(K, sourceTooLarge),
        MOORLANE_RAW_CASE(K, unsupportedFormat), MOORLANE_RAW_CASE(K, invalidImage),
        MOORLANE_RAW_CASE(K, sourceDimensions),  MOORLANE_RAW_CASE(K, outputTooLarge),
        MOORLANE_RAW_CASE(K, encodingFailed)};
};

class AppIconImageCodec {
  public:
    AppIconImageCodec() = delete;

    static constexpr std::int64_t maxSourceBytes = 20971520; // 20 MiB
    static constexpr int dockSide = 128;                     // output side with dockSize true
    static constexpr int largeSide = 512;                    // output side with dockSize false
    static constexpr int maxSourceSide = 8192;
    static constexpr std::int64_t maxSourcePixels = 16000000;
    // The largest thumbnail, canvas or stored image.
    static constexpr int maxIconSide = 512;
    static constexpr std::int64_t maxIconPixels = 262144;
    // The largest PNG that normalize writes and decodeStoredPNG reads.
    static constexpr std::int64_t maxOutputBytes = 1048576;

    // An image ready to draw: width × height pixels, top row first, each pixel four bytes
    // (red, green, blue, alpha) with the colours premultiplied by alpha, in sRGB.
    struct Bitmap {
        int width = 0;
        int height = 0;
        Bytes rgbaPremultiplied;

        friend bool operator==(const Bitmap &, const Bitmap &) = default;
    };

    // The PNG bytes of a square icon of dockSide (dockSize true) or largeSide pixels made from the
    // bytes of a PNG or JPEG file. Throws AppIconImageError.
    static Bytes normalize(std::span<const std::uint8_t> source, bool dockSize);

    // A stored icon redrawn on a fresh canvas of its own side, or nothing unless the bytes are a
    // complete single-image PNG of 128 × 128 or 512 × 512 pixels and at most maxOutputBytes.
    static std::optional<Bitmap> decodeStoredPNG(std::span<const std::uint8_t> png);
};

} // namespace moorlane
