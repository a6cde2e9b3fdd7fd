// Image files made in code for the icon tests: PNG and JPEG encoded with libpng and libjpeg, raw
// PNG chunks for files the encoders would not write (animations, lying headers), EXIF blocks, and
// an independent PNG decoder for checking results.
//
//     TestPixels picture = TestPixels::filled(32, 16, {255, 0, 0, 255});
//     Bytes png = encodeTestPng(picture, TestPngKind::palette, /*interlaced=*/true);
//     Bytes jpeg = encodeTestJpeg(picture, {.exif = exifBlock(6)});
#pragma once

#include "foundation/Bytes.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

namespace moorlane::testimages {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    friend bool operator==(const Rgba &, const Rgba &) = default;
};

std::ostream &operator<<(std::ostream &out, Rgba colour);

// Straight-alpha RGBA pixels, top row first.
struct TestPixels {
    int width = 0;
    int height = 0;
    Bytes rgba;

    static TestPixels filled(int width, int height, Rgba colour);
    // Four quadrants: top left, top right, bottom left, bottom right.
    static TestPixels quadrants(int width, int height, Rgba topLeft, Rgba topRight, Rgba bottomLeft,
                                Rgba bottomRight);
    // Every byte from a seeded generator.
    static TestPixels noise(int width, int height, std::uint32_t seed, bool opaque);

    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba colour);
};

// The PNG colour layouts a decoder must turn into RGBA. Grey layouts take the red channel;
// `palette` needs at most 256 distinct colours and writes their alphas as tRNS.
enum class TestPngKind { rgba, rgb, gray, grayAlpha, gray1, palette, rgb16 };

Bytes encodeTestPng(const TestPixels &pixels, TestPngKind kind = TestPngKind::rgba,
                    bool interlaced = false);

struct TestJpegOptions {
    int quality = 95;
    bool progressive = false;
    bool grayscale = false;      // writes the red channel as grey
    bool cmyk = false;           // Adobe-style inverted CMYK
    std::optional<Bytes> exif{}; // the TIFF block, written in an APP1 "Exif" marker
    // A progressive colour file whose every AC coefficient has scans of its own: a first scan
    // leaving this many low bits, then one refinement scan per bit (1 + 189 × (bits + 1) scans).
    std::optional<int> refinedCoefficientBits{};
};

Bytes encodeTestJpeg(const TestPixels &pixels, const TestJpegOptions &options = {});

// A PNG chunk with its length and CRC.
Bytes pngChunk(std::string_view type, const Bytes &data);
// The PNG with `chunk` inserted before its first chunk of type `before`.
Bytes insertChunk(const Bytes &png, std::string_view before, const Bytes &chunk);
// The data of the first chunk of the type.
std::optional<Bytes> chunkData(const Bytes &png, std::string_view type);
// A PNG signature and an IHDR declaring the size (8-bit RGBA), then a small IDAT and IEND.
Bytes pngDeclaring(std::uint32_t width, std::uint32_t height);
// A two-frame animated PNG of the picture and its colours inverted.
Bytes animatedPng(const TestPixels &pixels, std::uint32_t frameCount = 2);

// A TIFF block holding only an IFD0 Orientation entry.
Bytes exifBlock(int orientation, bool bigEndian = false);

// Decoded with libpng's simplified reader, independently of the code under test.
std::optional<TestPixels> decodeTestPng(const Bytes &png);

std::uint32_t bigEndian32At(const Bytes &bytes, std::size_t at);
void putBigEndian32(Bytes &bytes, std::size_t at, std::uint32_t value);

} // namespace moorlane::testimages
