/*
 * Checks the icon codec from both ends: normalize, which turns a PNG or JPEG into a square icon of
 * 128 or 512 pixels, and decodeStoredPNG, which accepts only such icons. What normalize returns is
 * read back by a separate test decoder, so an error shared by the codec's own reader and writer
 * cannot cancel out. Refusals are compared by error kind, which also fixes which check comes
 * first. Pictures with flat coloured quadrants reveal a wrong turn, channel or scale at a few
 * sample points, and seeded random damage at the end drives both functions with inputs that no
 * table lists.
 */
#include "core/icons/AppIconImageCodec.h"

#include "tests/core/icons/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace testimages;
using Kind = AppIconImageError::Kind;

constexpr Rgba red{255, 0, 0, 255};
constexpr Rgba green{0, 255, 0, 255};
constexpr Rgba blue{0, 0, 255, 255};
constexpr Rgba white{255, 255, 255, 255};
// Margins are compared with this exactly, so they must be zero in all four channels, not merely in
// alpha.
constexpr Rgba clear{0, 0, 0, 0};

// The icon itself is dropped; nullopt means that the source was accepted. dockSize picks the
// 128-pixel icon, and false the 512-pixel one.
std::optional<Kind> refusal(const Bytes &source, bool dockSize = true) {
    try {
        AppIconImageCodec::normalize(source, dockSize);
        return std::nullopt;
    } catch (const AppIconImageError &error) {
        return error.kind();
    }
}

// The icon normalize makes, decoded independently of the codec.
std::optional<TestPixels> icon(const Bytes &source, bool dockSize = true) {
    return decodeTestPng(AppIconImageCodec::normalize(source, dockSize));
}

bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// A plain literal converts to a view that ends at its first zero byte. Sources that must keep
// their zeros therefore pass a view with an explicit length, such as 8 for the TIFF headers.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Works on a copy. The length must not exceed the size, since resize would then append zeros
// instead of cutting.
Bytes truncated(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// A JPEG whose frame header declares another size than its data holds.
Bytes jpegDeclaring(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = encodeTestJpeg(TestPixels::filled(16, 16, red));
    // The bound keeps i + 8, the last byte written, inside the file. After the marker 0xffc0 come
    // a two-byte segment length and one byte of precision, then height before width, high byte
    // first: 4000 is 0x0fa0 and is written as 0x0f, 0xa0.
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            jpeg[i + 5] = std::uint8_t(height >> 8), jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8), jpeg[i + 8] = std::uint8_t(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no baseline frame header";
    return jpeg;
}

// ---- normalize: fitting

TEST(AppIconImageCodec, FitsThePictureCentredWithTransparentMargins) {
    // The longer side is scaled to the canvas and the shorter one centred: 1000 × 500 shrinks by
    // 0.128 to 128 × 64, leaving (128 - 64) / 2 = 32 rows above and below.
    struct Case {
        const char *name;
        Bytes source;
        bool dockSize;
        int side;
        // The picture's rectangle on the canvas, top row first; edges may cut pixels.
        double x, y, width, height;
        Rgba colour;
        int tolerance;
    };
    const Rgba plum{200, 40, 90, 255};
    const Case cases[] = {
        {"wide JPEG", encodeTestJpeg(TestPixels::filled(1000, 500, plum)), true, 128, 0, 32, 128,
         64, plum, 6},
        {"tall PNG", encodeTestPng(TestPixels::filled(300, 600, plum)), true, 128, 32, 0, 64, 128,
         plum, 0},
        {"small PNG is enlarged", encodeTestPng(TestPixels::filled(16, 16, plum)), true, 128, 0, 0,
         128, 128, plum, 0},
        {"large icon", encodeTestPng(TestPixels::filled(600, 600, plum)), false, 512, 0, 0, 512,
         512, plum, 0},
        // 100 × 30 enlarged by 1.28: the picture's top and bottom edges cut rows 44 and 83.
        {"edges between pixels", encodeTestPng(TestPixels::filled(100, 30, plum)), true, 128, 0,
         44.8, 128, 38.4, plum, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = icon(c.source, c.dockSize);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->width, c.side);
        ASSERT_EQ(out->height, c.side);
        int wrong = 0;
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) {
                // Share of this pixel's width that the picture covers. Pixels outside give a
                // negative overlap, which the clamp turns into 0.
                const double across =
                    std::clamp(std::min(x + 1.0, c.x + c.width) - std::max(x * 1.0, c.x), 0.0, 1.0);
                const double down = std::clamp(
                    std::min(y + 1.0, c.y + c.height) - std::max(y * 1.0, c.y), 0.0, 1.0);
                // Coverage becomes alpha. With a picture from 44.8 to 83.2, row 44 overlaps by 45
                // - 44.8 = 0.2, so its alpha is 255 × 0.2 = 51; row 83 gives the same.
                const int alpha = int(std::lround(255 * across * down));
                const Rgba got = out->at(x, y);
                const bool ok = std::abs(got.a - alpha) <= 1 &&
                                (alpha != 255 || near(got, c.colour, c.tolerance));
                // The counter advances only for bad pixels, and only the first five are printed; a
                // wholly wrong 512-pixel icon would otherwise log 262144 failures.
                if (!ok && wrong++ < 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << got
                                  << ", expected alpha " << alpha;
                }
            }
        }
    }
}

TEST(AppIconImageCodec, KeepsPixelsExactWhenNoScalingIsNeeded) {
    TestPixels gradient = TestPixels::filled(512, 512, {});
    // The source already has the output's 512 × 512 pixels, so the scale is 1. The largest blue
    // value is (511 + 511) / 4 = 255, so no channel wraps.
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            gradient.set(
                x, y, {std::uint8_t(x / 2), std::uint8_t(y / 2), std::uint8_t((x + y) / 4), 255});
        }
    }
    const auto out = icon(encodeTestPng(gradient), false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->rgba, gradient.rgba);

    // Translucent pixels survive premultiplied drawing up to its rounding.
    TestPixels translucent = TestPixels::filled(128, 128, {});
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Alpha runs from 64 to 191, and the lowest value loses most: 90 at alpha 64 is stored
            // as 90 × 64 / 255 = 22.6, rounded to 23, and comes back as 23 × 255 / 64 = 91.6, or
            // 92. That error of 2 is the tolerance below.
            translucent.set(x, y,
                            {std::uint8_t(2 * x), 90, std::uint8_t(2 * y), std::uint8_t(64 + y)});
        }
    }
    const auto translucentOut = icon(encodeTestPng(translucent));
    ASSERT_TRUE(translucentOut);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_TRUE(near(translucentOut->at(x, y), translucent.at(x, y), 2))
                << x << "," << y << ": " << translucentOut->at(x, y) << " for "
                << translucent.at(x, y);
        }
    }
}

TEST(AppIconImageCodec, TransparentPixelsLendNoColourWhenReduced) {
    // 255 wide: the reduction to 128 averages across the border between the halves.
    TestPixels halves = TestPixels::filled(255, 255, blue);
    for (int y = 0; y < 255; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Transparent, yet carrying full red, which averaging without regard to alpha would
            // mix in. These 128 of 255 columns put the border at output position 128 × 128 / 255 =
            // 64.25, inside column 64; with 256 columns it would fall exactly on 64 and no pixel
            // would mix.
            halves.set(x, y, {255, 0, 0, 0});
        }
    }
    const auto out = icon(encodeTestPng(halves));
    ASSERT_TRUE(out);
    int partial = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const Rgba p = out->at(x, y);
            if (p.a > 0) {
                // A wholly transparent pixel shows no colour, so only the others are held to this.
                // Colours weighted by alpha leave red at 0, with one step allowed for rounding.
                ASSERT_LE(p.r, 1) << x << "," << y << ": " << p;
                partial += p.a < 255 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(partial, 0) << "the border column should be partly transparent";
}

// ---- normalize: file layouts

TEST(AppIconImageCodec, ReadsEveryPngLayoutAndJpegKind) {
    const Rgba translucentWhite{255, 255, 255, 128};
    const TestPixels png = TestPixels::quadrants(32, 32, red, green, blue, translucentWhite);
    const TestPixels opaque = TestPixels::quadrants(32, 32, red, green, blue, white);
    // The grey formats take their value from the red channel, as the expected 40, 90, 160 and 230
    // show; a luminance formula would make 40 much darker. Only the last quadrant is translucent,
    // and formats without alpha lose that.
    const TestPixels greys = TestPixels::quadrants(32, 32, {40, 0, 0, 255}, {90, 0, 0, 255},
                                                   {160, 0, 0, 255}, {230, 0, 0, 128});
    auto grey = [](int v, int a = 255) {
        return Rgba{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), std::uint8_t(a)};
    };
    struct Case {
        std::string name;
        Bytes source;
        std::array<Rgba, 4> expected; // top left, top right, bottom left, bottom right
        int tolerance;
    };
    std::vector<Case> cases;
    for (bool interlaced : {false, true}) {
        const std::string suffix = interlaced ? " interlaced" : "";
        cases.push_back({"rgba" + suffix,
                         encodeTestPng(png, TestPngKind::rgba, interlaced),
                         {red, green, blue, translucentWhite},
                         1});
        // This format has no alpha, so the translucent white comes back opaque. Opaque PNG cases
        // can demand exact colours, while those that keep alpha 128 get one step for premultiplied
        // rounding.
        cases.push_back({"rgb" + suffix,
                         encodeTestPng(png, TestPngKind::rgb, interlaced),
                         {red, green, blue, white},
                         0});
        cases.push_back({"palette" + suffix,
                         encodeTestPng(png, TestPngKind::palette, interlaced),
                         {red, green, blue, translucentWhite},
                         1});
        cases.push_back({"rgb16" + suffix,
                         encodeTestPng(png, TestPngKind::rgb16, interlaced),
                         {red, green, blue, white},
                         0});
        cases.push_back({"gray" + suffix,
                         encodeTestPng(greys, TestPngKind::gray, interlaced),
                         {grey(40), grey(90), grey(160), grey(230)},
                         0});
        cases.push_back({"grayAlpha" + suffix,
                         encodeTestPng(greys, TestPngKind::grayAlpha, interlaced),
                         {grey(40), grey(90), grey(160), grey(230, 128)},
                         1});
        // One bit per pixel leaves only black and white: 40 and 90 fall to 0, 160 and 230 rise to
        // 255.
        cases.push_back({"gray1" + suffix,
                         encodeTestPng(greys, TestPngKind::gray1, interlaced),
                         {grey(0), grey(0), grey(255), grey(255)},
                         0});
    }
    // JPEG has no alpha, hence the opaque quadrants as source, and its lossy coding needs a wider
    // tolerance.
    cases.push_back({"jpeg", encodeTestJpeg(opaque), {red, green, blue, white}, 12});
    cases.push_back({"progressive jpeg",
                     encodeTestJpeg(opaque, {.progressive = true}),
                     {red, green, blue, white},
                     12});
    cases.push_back({"greyscale jpeg",
                     encodeTestJpeg(greys, {.grayscale = true}),
                     {grey(40), grey(90), grey(160), grey(230)},
                     6});
    cases.push_back(
        {"cmyk jpeg", encodeTestJpeg(opaque, {.cmyk = true}), {red, green, blue, white}, 12});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = icon(c.source);
        ASSERT_TRUE(out);
        // Centres of the four 64 × 64 quadrants, far from the borders, where enlarging and JPEG
        // blocks blend neighbouring colours.
        const std::array<Rgba, 4> got = {out->at(32, 32), out->at(96, 32), out->at(32, 96),
                                         out->at(96, 96)};
        for (std::size_t q = 0; q < 4; ++q) {
            EXPECT_TRUE(near(got[q], c.expected[q], c.tolerance))
                << "quadrant " << q << ": " << got[q] << ", expected " << c.expected[q];
        }
    }
}

TEST(AppIconImageCodec, TurnsPicturesUprightAsTheirFileRecords) {
    // Stored 64 × 32: red | green over blue | white.
    const TestPixels stored = TestPixels::quadrants(64, 32, red, green, blue, white);
    struct Case {
        std::string name;
        Bytes source;
        std::array<Rgba, 4> upright; // top left, top right, bottom left, bottom right
        bool turned;                 // a quarter turn: 32 × 64 upright
    };
    // Slot 0 is a filler, so the orientation number serves as the index. For 6, a clockwise turn
    // brings the stored bottom left to the top left: blue, with red beside it, and white and green
    // below.
    const std::array<std::array<Rgba, 4>, 9> byOrientation = {{
        {},
        {red, green, blue, white}, // 1 as stored
        {green, red, white, blue}, // 2 mirrored
        {white, blue, green, red}, // 3 half turn
        {blue, white, red, green}, // 4 flipped
        {red, blue, green, white}, // 5 transposed
        {blue, red, white, green}, // 6 turned clockwise
        {white, green, blue, red}, // 7 transversed
        {green, white, red, blue}, // 8 turned anticlockwise
    }};
    std::vector<Case> cases;
    for (int o = 1; o <= 8; ++o) {
        cases.push_back({"JPEG orientation " + std::to_string(o),
                         encodeTestJpeg(stored, {.exif = exifBlock(o)}), byOrientation[o], o >= 5});
    }
    cases.push_back({"big-endian EXIF", encodeTestJpeg(stored, {.exif = exifBlock(6, true)}),
                     byOrientation[6], true});
    cases.push_back({"PNG eXIf chunk",
                     insertChunk(encodeTestPng(stored), "IDAT", pngChunk("eXIf", exifBlock(8))),
                     byOrientation[8], true});
    // Damaged EXIF leaves the picture as stored.
    Bytes farDirectory = exifBlock(6);
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory, low byte first here,
    // so the directory now seems to start at least 240 bytes in.
    farDirectory[4] = 0xf0;
    Bytes wrongType = exifBlock(6);
    // The directory starts at byte 8 with a two-byte count and the entry's two-byte tag, so the
    // entry's type begins at byte 12. The cut to 12 bytes below removes the type and all that
    // follows.
    wrongType[12] = 4; // LONG instead of SHORT
    const std::pair<const char *, Bytes> damaged[] = {
        {"orientation 9", exifBlock(9)},
        {"orientation 0", exifBlock(0)},
        {"directory past the end", farDirectory},
        {"wrong value type", wrongType},
        {"cut short", truncated(exifBlock(6), 12)},
        {"not TIFF", bytesOf("XX*\0\x08\0\0\0")},
    };
    for (const auto &[name, exif] : damaged) {
        cases.push_back({std::string("damaged EXIF: ") + name,
                         encodeTestJpeg(stored, {.exif = exif}), byOrientation[1], false});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = icon(c.source);
        ASSERT_TRUE(out);
        // Unturned, 64 × 32 doubles to 128 × 64 below 32 empty rows, so the upper quadrants have
        // their centres at row 32 + 16 = 48.
        const bool turned = c.turned;
        // Turned a quarter, the picture is 64 × 128 in the middle; otherwise 128 × 64.
        const std::array<std::pair<int, int>, 4> centres =
            turned ? std::array<std::pair<int, int>, 4>{{{48, 32}, {80, 32}, {48, 96}, {80, 96}}}
                   : std::array<std::pair<int, int>, 4>{{{32, 48}, {96, 48}, {32, 80}, {96, 80}}};
        for (std::size_t q = 0; q < 4; ++q) {
            const Rgba got = out->at(centres[q].first, centres[q].second);
            EXPECT_TRUE(near(got, c.upright[q], 12))
                << "quadrant " << q << ": " << got << ", expected " << c.upright[q];
        }
        // Sampled in the margin: left of a turned picture, above an unturned one. A picture drawn
        // the other way round would cover that point.
        EXPECT_EQ(turned ? out->at(10, 64) : out->at(64, 10), clear);
    }
}

// ---- normalize: refusals

TEST(AppIconImageCodec, RefusesBadSourcesWithTheirError) {
    const Bytes png = encodeTestPng(TestPixels::quadrants(40, 40, red, green, blue, white));
    const Bytes jpeg = encodeTestJpeg(TestPixels::quadrants(64, 64, red, green, blue, white));
    Bytes badCrc = png;
    const auto idat =
        std::search(badCrc.begin(), badCrc.end(), std::begin("IDAT"), std::begin("IDAT") + 4);
    // The search stops at the chunk's type name, so 4 more bytes reach its data. The CRC stored
    // after the data then no longer matches.
    badCrc[std::size_t(idat - badCrc.begin()) + 4] ^= 0x01; // first data byte of IDAT
    // A file header of 14 bytes, then the start of an info header that gives its own size, 40, and
    // the width 16. The letters BM alone do not make a BMP, as the text case below shows.
    Bytes bmp = bytesOf("BM");
    bmp.resize(14);
    bmp.insert(bmp.end(), {40, 0, 0, 0, 16, 0, 0, 0});

    struct Case {
        std::string name;
        Bytes source;
        Kind expected;
        bool dockSize = true;
    };
    // 8193 × 1 is refused for its side although it has few pixels, and 5000 × 4000 for its
    // 20000000 pixels although both sides are shorter than that; 4000 × 4000, with 16000000,
    // passes. IEND takes 12 bytes (length, type, CRC), so losing the last byte damages only its
    // CRC. The noise icon has 512 × 512 × 4 = 1048576 bytes of pixels, already 1 MiB before PNG
    // adds its own bytes.
    std::vector<Case> cases = {
        {"empty", {}, Kind::emptySource},
        {"one byte over 20 MiB", Bytes(20971521, 0), Kind::sourceTooLarge},
        {"GIF", bytesOf("GIF89a\x10\0\x10\0\x80\0\0"), Kind::unsupportedFormat},
        {"TIFF little-endian", bytesOf(std::string_view("II*\0\x08\0\0\0", 8)),
         Kind::unsupportedFormat},
        {"TIFF big-endian", bytesOf(std::string_view("MM\0*\0\0\0\x08", 8)),
         Kind::unsupportedFormat},
        {"WebP", bytesOf(std::string_view("RIFF\x24\0\0\0WEBPVP8 ", 16)), Kind::unsupportedFormat},
        {"BMP", bmp, Kind::unsupportedFormat},
        {"text", bytesOf("Just some words, no picture."), Kind::invalidImage},
        {"text starting like BMP", bytesOf("BMX: the best motocross bikes"), Kind::invalidImage},
        {"PNG signature alone", truncated(png, 8), Kind::invalidImage},
        {"PNG cut in its header", truncated(png, 20), Kind::invalidImage},
        {"PNG cut in its image data", truncated(png, png.size() / 2), Kind::invalidImage},
        {"PNG without IEND", truncated(png, png.size() - 12), Kind::invalidImage},
        {"PNG missing its last byte", truncated(png, png.size() - 1), Kind::invalidImage},
        {"PNG with a damaged image CRC", badCrc, Kind::invalidImage},
        {"PNG with an unknown critical chunk", insertChunk(png, "IDAT", pngChunk("QQQQ", {1})),
         Kind::invalidImage},
        {"JPEG cut in its header", truncated(jpeg, 100), Kind::invalidImage},
        {"JPEG cut in its data", truncated(jpeg, jpeg.size() / 2), Kind::invalidImage},
        {"JPEG without end marker", truncated(jpeg, jpeg.size() - 2), Kind::invalidImage},
        {"PNG declaring 100000 × 100000", pngDeclaring(100000, 100000), Kind::sourceDimensions},
        {"PNG declaring 8193 wide", pngDeclaring(8193, 1), Kind::sourceDimensions},
        {"PNG declaring 8193 high", pngDeclaring(1, 8193), Kind::sourceDimensions},
        {"PNG declaring 5000 × 4000", pngDeclaring(5000, 4000), Kind::sourceDimensions},
        {"PNG declaring no width", pngDeclaring(0, 16), Kind::sourceDimensions},
        // 4000 × 4000 passes the size check and fails only on its missing pixels.
        {"PNG declaring 4000 × 4000", pngDeclaring(4000, 4000), Kind::invalidImage},
        {"JPEG declaring 60000 × 60000", jpegDeclaring(60000, 60000), Kind::sourceDimensions},
        {"JPEG declaring 65535 × 65535", jpegDeclaring(65535, 65535), Kind::sourceDimensions},
        {"JPEG declaring no height", jpegDeclaring(16, 0), Kind::sourceDimensions},
        {"JPEG declaring 5000 × 4000", jpegDeclaring(5000, 4000), Kind::sourceDimensions},
        {"JPEG declaring 4000 × 4000", jpegDeclaring(4000, 4000), Kind::invalidImage},
        // Every progressive scan walks all coefficients again; past 500 the file is refused.
        {"JPEG of 568 scans",
         encodeTestJpeg(TestPixels::filled(16, 16, red), {.refinedCoefficientBits = 2}),
         Kind::invalidImage},
        {"animated PNG", animatedPng(TestPixels::filled(20, 20, red)), Kind::invalidImage},
        {"animated PNG of no frames", animatedPng(TestPixels::filled(20, 20, red), 0),
         Kind::invalidImage},
        // Noise does not compress: 512 × 512 RGBA pixels take more than 1 MiB.
        {"incompressible large icon", encodeTestPng(TestPixels::noise(512, 512, 7, false)),
         Kind::outputTooLarge, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(refusal(c.source, c.dockSize), c.expected) << c.name;
    }
}

TEST(AppIconImageCodec, RandomBytesAreInvalidImages) {
    // The standard fixes the output of mt19937, and values are reduced with % rather than by a
    // distribution, whose results may differ between libraries, so each case is the same
    // everywhere.
    std::mt19937 random(20240611);
    for (int i = 0; i < 40; ++i) {
        Bytes bytes(std::size_t(1 + random() % 4096));
        for (auto &b : bytes) {
            b = std::uint8_t(random());
        }
        // Also behind the signatures, so the decoders themselves see them.
        Bytes behindPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        behindPng.insert(behindPng.end(), bytes.begin(), bytes.end());
        Bytes behindJpeg = {0xff, 0xd8, 0xff};
        behindJpeg.insert(behindJpeg.end(), bytes.begin(), bytes.end());
        for (const Bytes *source : {&bytes, &behindPng, &behindJpeg}) {
            const auto kind = refusal(*source);
            // Behind a signature, random bytes may read as a header with a refused size, so two
            // kinds are allowed. Acceptance gives nullopt, which equals neither.
            EXPECT_TRUE(kind == Kind::invalidImage || kind == Kind::sourceDimensions)
                << "case " << i << ": " << (kind ? rawValue(*kind) : "accepted");
        }
        EXPECT_EQ(refusal(bytes), Kind::invalidImage) << "case " << i;
    }
}

TEST(AppIconImageCodec, AcceptsSourcesUpToExactly20MiB) {
    Bytes padded = encodeTestPng(TestPixels::filled(8, 8, red));
    // A valid picture filled up to the limit, so that only the length can decide; the byte added
    // afterwards makes it 20971521.
    padded.resize(20971520, 0); // bytes after IEND are not part of the image
    EXPECT_EQ(refusal(padded), std::nullopt);
    padded.push_back(0);
    EXPECT_EQ(refusal(padded), Kind::sourceTooLarge);
}

TEST(AppIconImageCodec, SingleFrameAnimationControlIsAnOrdinaryPicture) {
    // One frame counts as no animation, whereas the refusal tests above reject zero frames and the
    // default count. At 128 × 128 the file also has a stored icon's size, so both functions can be
    // asked.
    const Bytes single = animatedPng(TestPixels::filled(128, 128, green), 1);
    const auto out = icon(single);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->at(64, 64), green);
    EXPECT_TRUE(AppIconImageCodec::decodeStoredPNG(single));
}

TEST(AppIconImageCodec, ErrorsNameTheirCase) {
    EXPECT_STREQ(AppIconImageError(Kind::sourceDimensions).what(), "sourceDimensions");
    EXPECT_STREQ(AppIconImageError(Kind::encodingFailed).what(), "encodingFailed");
}

// ---- decodeStoredPNG

TEST(AppIconImageCodec, DecodesOnlyCompleteSquareStoredIcons) {
    const Rgba halfRed{255, 0, 0, 128};
    const Bytes icon128 =
        encodeTestPng(TestPixels::quadrants(128, 128, halfRed, green, blue, clear));
    Bytes oversized = icon128;
    // Zeros after IEND leave the picture intact, so the one byte above 1048576 is the sole reason
    // for refusal.
    oversized.resize(1048577, 0);
    Bytes exactlyOneMiB = icon128;
    exactlyOneMiB.resize(1048576, 0);
    const Bytes normalized =
        AppIconImageCodec::normalize(encodeTestJpeg(TestPixels::filled(300, 200, blue)), true);

    struct Case {
        std::string name;
        Bytes png;
        int side; // 0: refused
    };
    const Case cases[] = {
        {"128 × 128", icon128, 128},
        {"512 × 512", encodeTestPng(TestPixels::filled(512, 512, blue), TestPngKind::palette), 512},
        {"normalize's output", normalized, 128},
        {"exactly 1 MiB", exactlyOneMiB, 128},
        {"256 × 256", encodeTestPng(TestPixels::filled(256, 256, blue)), 0},
        {"128 × 129", encodeTestPng(TestPixels::filled(128, 129, blue)), 0},
        {"64 × 64", encodeTestPng(TestPixels::filled(64, 64, blue)), 0},
        {"a JPEG", encodeTestJpeg(TestPixels::filled(128, 128, blue)), 0},
        {"above 1 MiB", oversized, 0},
        {"empty", {}, 0},
        {"animated", animatedPng(TestPixels::filled(128, 128, blue)), 0},
        {"cut short", truncated(icon128, icon128.size() - 20), 0},
        {"declaring 128 × 128 without pixels", pngDeclaring(128, 128), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = AppIconImageCodec::decodeStoredPNG(c.png);
        // decodeStoredPNG answers a refusal with an empty result instead of throwing, so it must
        // not be dereferenced here.
        if (c.side == 0) {
            EXPECT_FALSE(bitmap);
            continue;
        }
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, c.side);
        EXPECT_EQ(bitmap->height, c.side);
        // Four bytes per pixel and no padding between rows, 65536 bytes for a side of 128; the
        // pixel lambda below relies on this layout.
        EXPECT_EQ(bitmap->rgbaPremultiplied.size(), std::size_t(c.side) * c.side * 4);
    }

    // The bitmap holds premultiplied colours.
    const auto bitmap = AppIconImageCodec::decodeStoredPNG(icon128);
    ASSERT_TRUE(bitmap);
    auto pixel = [&](int x, int y) {
        // 128 is the width of icon128. Pixel (127, 127) starts at (127 × 128 + 127) × 4 = 65532,
        // the last four bytes.
        const std::uint8_t *p = &bitmap->rgbaPremultiplied[(std::size_t(y) * 128 + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // Red is scaled by alpha, 255 × 128 / 255 = 128, while the opaque corners keep their colours.
    EXPECT_EQ(pixel(0, 0), (Rgba{128, 0, 0, 128}));
    EXPECT_EQ(pixel(127, 0), green);
    EXPECT_EQ(pixel(0, 127), blue);
    EXPECT_EQ(pixel(127, 127), clear);
}

// ---- hostile input

// Mutated valid images, fuzz-style: every input either gives an icon that a stored-icon check
// accepts or is refused with the codec's error; nothing crashes (the sanitizer build checks the
// memory side of that).
TEST(AppIconImageCodec, MutatedImagesDecodeOrAreRefused) {
    const TestPixels picture = TestPixels::quadrants(24, 16, red, {0, 255, 0, 90}, blue, white);
    // Eight seeds over 1200 rounds give 150 rounds to each. Between them they cover palette,
    // interlaced, one-bit, EXIF, progressive, CMYK and animation-control files, which random bytes
    // would hardly ever form.
    const std::vector<Bytes> seeds = {
        encodeTestPng(picture),
        encodeTestPng(picture, TestPngKind::palette, true),
        encodeTestPng(TestPixels::filled(128, 128, green), TestPngKind::gray1),
        insertChunk(encodeTestPng(picture), "IDAT", pngChunk("eXIf", exifBlock(6))),
        encodeTestJpeg(picture, {.exif = exifBlock(5)}),
        encodeTestJpeg(picture, {.progressive = true}),
        encodeTestJpeg(picture, {.cmyk = true}),
        animatedPng(picture, 1),
    };
    // Edges for 32-bit lengths and sizes: the largest signed value and the one after it, the
    // largest unsigned one, the refused side 8193 with its neighbour, and the greatest size a JPEG
    // can declare.
    constexpr std::uint32_t interesting[] = {0,          1,    0x7fffffff, 0x80000000,
                                             0xffffffff, 8192, 8193,       65535};
    std::mt19937 random(4133);
    auto below = [&](std::size_t n) { return n == 0 ? 0 : std::size_t(random() % n); };

    int decoded = 0;
    int refused = 0;
    for (int round = 0; round < 1200; ++round) {
        Bytes bytes = seeds[std::size_t(round) % seeds.size()];
        const int mutations = 1 + int(random() % 4);
        // Cutting or erasing can empty the buffer, and then no position is left to mutate.
        for (int m = 0; m < mutations && !bytes.empty(); ++m) {
            const std::size_t at = below(bytes.size());
            switch (random() % 6) {
            case 0:
                bytes[at] ^= std::uint8_t(1u << (random() % 8));
                break;
            case 1:
                bytes[at] = std::uint8_t(random());
                break;
            case 2:
                if (at + 4 <= bytes.size()) {
                    putBigEndian32(bytes, at, interesting[random() % std::size(interesting)]);
                }
                break;
            case 3:
                bytes.resize(at);
                break;
            case 4: {
                // Copied out before inserting, because vector's insert may not take a range from
                // the vector itself. The slice has at most 63 bytes, fewer near the end.
                const std::size_t length = std::min<std::size_t>(below(64), bytes.size() - at);
                const Bytes slice(bytes.begin() + std::ptrdiff_t(at),
                                  bytes.begin() + std::ptrdiff_t(at + length));
                bytes.insert(bytes.begin() + std::ptrdiff_t(below(bytes.size())), slice.begin(),
                             slice.end());
                break;
            }
            case 5:
                // Removes 0 to 15 bytes; min keeps the end of the range within the vector.
                bytes.erase(bytes.begin() + std::ptrdiff_t(at),
                            bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), at + below(16))));
                break;
            }
        }
        const bool dockSize = round % 20 != 0;
        try {
            const Bytes out = AppIconImageCodec::normalize(bytes, dockSize);
            ASSERT_TRUE(AppIconImageCodec::decodeStoredPNG(out)) << "round " << round;
            ++decoded;
        } catch (const AppIconImageError &) {
            // Only the codec's own error counts as a refusal; any other exception escapes the loop
            // and fails the test.
            ++refused;
        }
        // Whatever it gives, the stored-icon check must survive the same bytes.
        if (const auto bitmap = AppIconImageCodec::decodeStoredPNG(bytes)) {
            ASSERT_EQ(bitmap->rgbaPremultiplied.size(),
                      std::size_t(bitmap->width) * std::size_t(bitmap->height) * 4);
        }
    }
    // Both outcomes must occur, or the mutations are too weak or too strong to test anything.
    EXPECT_GT(decoded, 50);
    EXPECT_GT(refused, 50);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
