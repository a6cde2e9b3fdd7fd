// The one bounded decoder: what it takes, and the hostile files it refuses from their headers,
// before any pixel is allocated, within each caller's bounds.
#include "foundation/ImageCodec.h"

#include "tests/core/icons/TestImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace testimages;
using Outcome = ImageDecodeOutcome;

// A JPEG whose frame header declares another size than its data holds.
Bytes jpegClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = encodeTestJpeg(TestPixels::filled(16, 16, {255, 0, 0, 255}));
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        // The bytes ff c0 open a baseline frame header. Two length bytes and one precision byte
        // follow, so the height starts at offset 5 and the width at offset 7, height first. The
        // loop bound keeps i + 8 inside the data.
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            // The high byte comes first: 65000 is written as fd e8.
            jpeg[i + 5] = std::uint8_t(height >> 8), jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8), jpeg[i + 8] = std::uint8_t(width);
            break;
        }
    }
    return jpeg;
}

TEST(ImageCodec, DecodesWithinTheBoundsAndRefusesWhatLiesOutside) {
    const TestPixels picture = TestPixels::filled(40, 20, {0, 0, 255, 255});
    const Bytes png = encodeTestPng(picture);
    const Bytes jpeg = encodeTestJpeg(picture);
    // The pixel bound separates the declared sizes below: 7072 × 7072 is 50013184, just over,
    // while 7000 × 7000 is 49000000, within it, so that JPEG fails on its missing data instead.
    // 65000 × 65000 passes the side bound and is stopped by its 4225000000 pixels, a count that
    // does not fit a signed 32-bit integer. The picture itself has 40 × 20 = 800 pixels, one more
    // than the 799 of the tight rows.
    const ImageBounds thumbnails{.maxSide = 65535, .maxPixels = 50000000};
    struct Case {
        std::string name;
        Bytes data;
        ImageBounds bounds;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {"PNG", png, thumbnails, Outcome::decoded},
        {"JPEG", jpeg, thumbnails, Outcome::decoded},
        {"PNG over the side bound", png, {.maxSide = 39, .maxPixels = 10000}, Outcome::tooLarge},
        {"PNG over the pixel bound", png, {.maxSide = 100, .maxPixels = 799}, Outcome::tooLarge},
        {"JPEG over the pixel bound", jpeg, {.maxSide = 100, .maxPixels = 799}, Outcome::tooLarge},
        {"PNG declaring 100000 × 100000", pngDeclaring(100000, 100000), thumbnails,
         Outcome::tooLarge},
        {"PNG declaring 7072 × 7072", pngDeclaring(7072, 7072), thumbnails, Outcome::tooLarge},
        {"PNG declaring 0 × 10", pngDeclaring(0, 10), thumbnails, Outcome::tooLarge},
        {"JPEG declaring 65000 × 65000", jpegClaiming(65000, 65000), thumbnails, Outcome::tooLarge},
        {"JPEG declaring 7000 × 7000 without the data", jpegClaiming(7000, 7000), thumbnails,
         Outcome::invalid},
        {"animated PNG", animatedPng(picture), thumbnails, Outcome::invalid},
        {"PNG cut short", Bytes(png.begin(), png.begin() + png.size() / 2), thumbnails,
         Outcome::invalid},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, thumbnails, Outcome::unsupported},
        {"nothing", Bytes{}, thumbnails, Outcome::unsupported},
    };
    // A zero side is reported as tooLarge, a recognized but broken or animated file as invalid,
    // and data that is neither format, nothing at all included, as unsupported.
    for (const Case &row : cases) {
        const ImageDecode decoded = ImageCodec::decode(row.data, row.bounds);
        EXPECT_EQ(decoded.outcome, row.outcome) << row.name;
        if (row.outcome == Outcome::decoded) {
            EXPECT_EQ(decoded.image.width, 40) << row.name;
            EXPECT_EQ(decoded.image.height, 20) << row.name;
            // Four bytes a pixel without row padding: 40 × 20 × 4 = 3200.
            EXPECT_EQ(decoded.image.byteCount, 40u * 20 * 4) << row.name;
        } else {
            // A refusal must not hand out a partly decoded picture.
            EXPECT_EQ(decoded.image.rgba, nullptr) << row.name;
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
