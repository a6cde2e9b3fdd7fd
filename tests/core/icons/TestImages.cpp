/*
 * Builds PNG and JPEG bytes in memory from RGBA pictures, and reads PNG bytes back into pixels for
 * comparison. A picture starts in one of the TestPixels factories and goes through libpng or
 * libjpeg, set up by the requested kind or options. Finished PNG bytes can then be taken apart and
 * extended: chunkOffsets walks the chunks, and insertChunk and chunkData work from its offsets,
 * which lets animatedPng join two ordinary encodings into one animation. pngDeclaring and
 * exifBlock bypass the encoders and lay out their bytes by hand. The functions share no state
 * except a constant CRC table, built on first use.
 */
#include "tests/core/icons/TestImages.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// The encoders here take only well-formed pictures, so they keep the libraries' default error
// handling: a failure aborts the test run loudly instead of being handled.

namespace moorlane::testimages {
namespace {
namespace MOORLANE_UNITY_ID {

// The CRC-32 that PNG prescribes, in its reflected form: the register starts as all ones, takes in
// one byte per step through the table, and is inverted at the end. pngChunk depends on it, since a
// decoder may reject a chunk whose checksum differs.
std::uint32_t crc32(const std::uint8_t *data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                // Shifts one bit out at the low end and folds the polynomial in when that bit was
                // set. For n = 128, seven plain shifts bring c down to 1 and the eighth step gives
                // t[128] = 0xedb88320.
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

// Most significant byte first, as PNG stores its integers: 0x01020304 is appended as 01 02 03 04.
// The cast drops the bits above the byte wanted.
void append32(Bytes &bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void append16(Bytes &bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// Offsets of the chunks of a PNG (each at its length field).
std::vector<std::size_t> chunkOffsets(const Bytes &png) {
    std::vector<std::size_t> offsets;
    // The walk starts past the 8-byte signature, which is skipped without being compared.
    std::size_t offset = 8;
    // Length, type and CRC take 12 bytes, so this is the smallest possible chunk. The check
    // guarantees that the length and the type can be read at every returned offset; it says
    // nothing about the data reaching that far.
    while (offset + 12 <= png.size()) {
        offsets.push_back(offset);
        // The length field counts the data alone. An IHDR at 8 with 13 bytes of data puts the next
        // chunk at 8 + 12 + 13 = 33.
        offset += 12 + bigEndian32At(png, offset);
    }
    return offsets;
}

// libpng's write callback, which may run many times for one picture. The io pointer is the address
// of the output in encodeTestPng, so that object has to stay in place until writing has ended.
void appendToBytes(png_structp png, png_bytep data, size_t length) {
    auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but a function must still be given: with a null one libpng falls back
// to its own flush, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

} // namespace MOORLANE_UNITY_ID
// The helpers above serve the shared functions below, outside the file-local namespace.
using namespace MOORLANE_UNITY_ID;
} // namespace

std::ostream &operator<<(std::ostream &out, Rgba colour) {
    // Without the conversions to int the stream would print the channels as characters, making
    // test failure messages unreadable.
    return out << "(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ", "
               << int(colour.a) << ")";
}

TestPixels TestPixels::filled(int width, int height, Rgba colour) {
    // Both sides are widened before multiplying, so the product is computed in size_t and not in
    // int.
    TestPixels p{width, height, Bytes(std::size_t(width) * std::size_t(height) * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            p.set(x, y, colour);
        }
    }
    return p;
}

TestPixels TestPixels::quadrants(int width, int height, Rgba topLeft, Rgba topRight,
                                 Rgba bottomLeft, Rgba bottomRight) {
    TestPixels p = filled(width, height, {});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With an odd size the middle column and row go to the right and bottom: a width of 5
            // gives columns 0 and 1 to the left and 2 to 4 to the right.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            p.set(x, y, bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft));
        }
    }
    return p;
}

TestPixels TestPixels::noise(int width, int height, std::uint32_t seed, bool opaque) {
    // The standard fixes the output sequence of mt19937, so a seed gives the same picture on every
    // platform. Opaque alpha bytes draw no number, so the opaque and the translucent picture of
    // one seed differ in colour from the second pixel on.
    std::mt19937 random(seed);
    TestPixels p{width, height, Bytes(std::size_t(width) * std::size_t(height) * 4)};
    for (std::size_t i = 0; i < p.rgba.size(); ++i) {
        p.rgba[i] = (opaque && i % 4 == 3) ? 255 : static_cast<std::uint8_t>(random());
    }
    return p;
}

Rgba TestPixels::at(int x, int y) const {
    // Rows are packed without padding, four bytes a pixel: in a picture 10 wide, (3, 2) starts at
    // byte (2 × 10 + 3) × 4 = 92. The coordinates must lie inside the picture.
    const std::uint8_t *p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void TestPixels::set(int x, int y, Rgba colour) {
    std::uint8_t *p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = colour.a;
}

Bytes encodeTestPng(const TestPixels &pixels, TestPngKind kind, bool interlaced) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    png_set_write_fn(png, &out, appendToBytes, flushNothing);

    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    std::map<std::array<std::uint8_t, 4>, int> paletteIndex;
    switch (kind) {
    case TestPngKind::rgba:
        break;
    case TestPngKind::rgb:
        colorType = PNG_COLOR_TYPE_RGB;
        break;
    case TestPngKind::gray:
        colorType = PNG_COLOR_TYPE_GRAY;
        break;
    case TestPngKind::grayAlpha:
        colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        break;
    case TestPngKind::gray1:
        colorType = PNG_COLOR_TYPE_GRAY;
        bitDepth = 1;
        break;
    case TestPngKind::palette:
        colorType = PNG_COLOR_TYPE_PALETTE;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const Rgba c = pixels.at(x, y);
                // The candidate index is the palette's current size, and emplace keeps it only for
                // a colour not seen before, which is then pushed to exactly that position. Red,
                // red, blue gives red 0 and blue 1. The key is an array because Rgba has no
                // ordering.
                if (paletteIndex.emplace(std::array{c.r, c.g, c.b, c.a}, int(palette.size()))
                        .second) {
                    palette.push_back({c.r, c.g, c.b});
                    paletteAlpha.push_back(c.a);
                }
            }
        }
        // Each pixel is written below as a one-byte index, so a 257th colour could not be
        // addressed.
        if (palette.size() > 256) {
            throw std::invalid_argument("more than 256 colours for a palette");
        }
        break;
    case TestPngKind::rgb16:
        colorType = PNG_COLOR_TYPE_RGB;
        bitDepth = 16;
        break;
    }
    png_set_IHDR(png, info, png_uint_32(pixels.width), png_uint_32(pixels.height), bitDepth,
                 colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Only the palette kind fills these vectors. Both have one element per colour, so entry i of
    // tRNS is the alpha of entry i of PLTE, opaque entries included.
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
    }

    // All rows are prepared before writing because png_write_image takes the whole picture at
    // once; with Adam7 it goes over the rows repeatedly, once per pass.
    std::vector<Bytes> rows(std::size_t(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        Bytes &row = rows[std::size_t(y)];
        for (int x = 0; x < pixels.width; ++x) {
            const Rgba c = pixels.at(x, y);
            switch (kind) {
            case TestPngKind::rgba:
                row.insert(row.end(), {c.r, c.g, c.b, c.a});
                break;
            case TestPngKind::rgb:
                row.insert(row.end(), {c.r, c.g, c.b});
                break;
            case TestPngKind::gray:
                row.push_back(c.r);
                break;
            case TestPngKind::grayAlpha:
                row.insert(row.end(), {c.r, c.a});
                break;
            case TestPngKind::gray1:
                // Eight pixels share a byte, so a new one starts at x = 0, 8, 16 and so on. It
                // starts as zero, which means black pixels and the unused bits at the end of a row
                // need no further work.
                if (x % 8 == 0) {
                    row.push_back(0);
                }
                if (c.r >= 128) {
                    // The leftmost pixel takes the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in
                    // the second byte.
                    row.back() |= std::uint8_t(0x80 >> (x % 8));
                }
                break;
            case TestPngKind::palette:
                row.push_back(std::uint8_t(paletteIndex.at({c.r, c.g, c.b, c.a})));
                break;
            case TestPngKind::rgb16:
                for (std::uint8_t v : {c.r, c.g, c.b}) {
                    // Multiplying by 257 repeats the byte in both halves, so the range maps
                    // exactly: 0x80 becomes 0x8080 and 255 becomes 65535.
                    append16(row, std::uint16_t(v * 257));
                }
                break;
            }
        }
    }
    // Pointers are taken once the rows are complete, since a row that still grows can move its
    // storage.
    std::vector<png_bytep> rowPointers;
    for (Bytes &row : rows) {
        rowPointers.push_back(row.data());
    }
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeTestJpeg(const TestPixels &pixels, const TestJpegOptions &options) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be installed before jpeg_create_compress, which may already report
    // through it, and must live as long as cinfo.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory and replaces it as the output
    // grows. The pointer and size are valid for reading only after jpeg_finish_compress, and the
    // memory is then ours to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = JDIMENSION(pixels.width);
    cinfo.image_height = JDIMENSION(pixels.height);
    // Grayscale wins if both flags are set. The row loop below tests them in the same order, which
    // keeps the bytes per pixel equal to input_components.
    if (options.grayscale) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else if (options.cmyk) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
    } else {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    }
    // Derives the file's components from the input colour space, so it comes after that is set. It
    // also resets the other parameters, so quality, sampling and scans have to follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Full-resolution colour, so that quadrant colours stay clean up to their edges.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    // Declared outside the condition because cinfo keeps a pointer to the script until compression
    // finishes. A script built here also replaces the one from jpeg_simple_progression.
    std::vector<jpeg_scan_info> script;
    if (const auto bits = options.refinedCoefficientBits) {
        // The DC coefficients of all components go first, in one scan at full precision. AC scans
        // of a progressive file may hold just one component, hence the loops below.
        script.push_back({cinfo.num_components, {0, 1, 2, 3}, 0, 0, 0, 0});
        for (int component = 0; component < cinfo.num_components; ++component) {
            for (int k = 1; k <= 63; ++k) {
                script.push_back({1, {component}, k, k, 0, *bits});
                // Each refinement adds one bit. With bits = 2 a coefficient gets a first scan
                // without its two low bits, then 2 to 1 and 1 to 0: three scans, or 1 + 189 × 3 =
                // 568 for a three-component file. With 0 the first scan is already exact.
                for (int bit = *bits; bit > 0; --bit) {
                    script.push_back({1, {component}, k, k, bit, bit - 1});
                }
            }
        }
        cinfo.scan_info = script.data();
        cinfo.num_scans = int(script.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    // Extra markers can be written only between jpeg_start_compress and the first scanline. The
    // six bytes put in front identify the APP1 marker as EXIF.
    if (options.exif) {
        Bytes marker = {'E', 'x', 'i', 'f', 0, 0};
        marker.insert(marker.end(), options.exif->begin(), options.exif->end());
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, marker.data(), unsigned(marker.size()));
    }
    Bytes row;
    // jpeg_write_scanlines advances next_scanline, which is what moves this loop on.
    while (cinfo.next_scanline < cinfo.image_height) {
        row.clear();
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < pixels.width; ++x) {
            const Rgba c = pixels.at(x, y);
            if (options.grayscale) {
                row.push_back(c.r);
            } else if (options.cmyk) {
                // Inverted inks with no black: the stored bytes are the colour itself.
                row.insert(row.end(), {c.r, c.g, c.b, 255});
            } else {
                row.insert(row.end(), {c.r, c.g, c.b});
            }
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

Bytes pngChunk(std::string_view type, const Bytes &data) {
    Bytes chunk;
    append32(chunk, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, so it starts 4 bytes in. An empty chunk
    // such as IEND comes out as 12 bytes.
    append32(chunk, crc32(chunk.data() + 4, chunk.size() - 4));
    return chunk;
}

// Works on a copy and leaves the given PNG as it was. Successive insertions before the same type
// end up in call order, as each lands directly in front of that chunk. The type must have at least
// four characters, because four are compared.
Bytes insertChunk(const Bytes &png, std::string_view before, const Bytes &chunk) {
    for (std::size_t offset : chunkOffsets(png)) {
        if (std::memcmp(png.data() + offset + 4, before.data(), 4) == 0) {
            Bytes out(png.begin(), png.begin() + std::ptrdiff_t(offset));
            out.insert(out.end(), chunk.begin(), chunk.end());
            out.insert(out.end(), png.begin() + std::ptrdiff_t(offset), png.end());
            return out;
        }
    }
    throw std::invalid_argument("no such chunk");
}

std::optional<Bytes> chunkData(const Bytes &png, std::string_view type) {
    for (std::size_t offset : chunkOffsets(png)) {
        if (std::memcmp(png.data() + offset + 4, type.data(), 4) == 0) {
            // The data starts after 4 bytes of length and 4 of type.
            const auto begin = png.begin() + std::ptrdiff_t(offset + 8);
            return Bytes(begin, begin + std::ptrdiff_t(bigEndian32At(png, offset)));
        }
    }
    return std::nullopt;
}

Bytes pngDeclaring(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    append32(header, width);
    append32(header, height);
    // Bit depth 8 and colour type 6, then the standard compression and filter methods and no
    // interlacing, which completes the 13 bytes of an IHDR. The IDAT below is the same whatever
    // size is declared.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    for (const Bytes &chunk : {pngChunk("IHDR", header), pngChunk("IDAT", {0x78, 0x9c, 0x03, 0}),
                               pngChunk("IEND", {})}) {
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    return png;
}

Bytes animatedPng(const TestPixels &pixels, std::uint32_t frameCount) {
    TestPixels inverted = pixels;
    for (std::size_t i = 0; i < inverted.rgba.size(); ++i) {
        // Alpha is left alone, so both frames have the same transparency: a channel of 200 becomes
        // 55.
        if (i % 4 != 3) {
            inverted.rgba[i] = std::uint8_t(255 - inverted.rgba[i]);
        }
    }
    // Each frame covers the whole canvas at offset 0, 0. Frame control and frame data chunks draw
    // on one sequence, so this animation uses 0 and 1 here and 2 for the fdAT.
    auto frameControl = [&](std::uint32_t sequence) {
        Bytes data;
        append32(data, sequence);
        append32(data, std::uint32_t(pixels.width));
        append32(data, std::uint32_t(pixels.height));
        append32(data, 0);
        append32(data, 0);
        append16(data, 1); // delay 1/10 s
        append16(data, 10);
        data.insert(data.end(), {0, 0}); // dispose none, blend source
        return pngChunk("fcTL", data);
    };
    Bytes control;
    // The count is written as given, while two frames follow whatever it says.
    append32(control, frameCount);
    append32(control, 0); // loop for ever
    Bytes png = encodeTestPng(pixels);
    png = insertChunk(png, "IDAT", pngChunk("acTL", control));
    // A frame control ahead of IDAT makes the ordinary image the first frame. Inserted after acTL,
    // it also lands after it: acTL, fcTL, IDAT.
    png = insertChunk(png, "IDAT", frameControl(0));
    // The second frame's data is the image data of a PNG of the inverted picture.
    Bytes frameData;
    append32(frameData, 2);
    const Bytes secondImage = *chunkData(encodeTestPng(inverted), "IDAT");
    frameData.insert(frameData.end(), secondImage.begin(), secondImage.end());
    png = insertChunk(png, "IEND", frameControl(1));
    return insertChunk(png, "IEND", pngChunk("fdAT", frameData));
}

Bytes exifBlock(int orientation, bool bigEndian) {
    auto put16 = [&](Bytes &b, std::uint16_t v) {
        if (bigEndian) {
            append16(b, v);
        } else {
            b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        }
    };
    auto put32 = [&](Bytes &b, std::uint32_t v) {
        if (bigEndian) {
            append32(b, v);
        } else {
            b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                               std::uint8_t(v >> 24)});
        }
    };
    // The mark for the byte order reads the same in either order; everything after it goes through
    // put16 and put32.
    Bytes tiff = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    put16(tiff, 42);
    put32(tiff, 8); // IFD0 right after the header
    put16(tiff, 1); // one entry
    put16(tiff, 0x0112);
    put16(tiff, 3); // SHORT
    put32(tiff, 1);
    // A SHORT fills the first two of the entry's four value bytes in both orders, with the padding
    // after it. Orientation 6 is 06 00 00 00 in little endian and 00 06 00 00 in big endian. It
    // sits at offset 18 of the 26 bytes.
    put16(tiff, std::uint16_t(orientation));
    put16(tiff, 0);
    put32(tiff, 0); // no next IFD
    return tiff;
}

std::optional<TestPixels> decodeTestPng(const Bytes &png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
        return std::nullopt;
    }
    // Set between the two read calls: libpng then converts any colour layout to 8-bit RGBA, and
    // PNG_IMAGE_SIZE on the next line computes the buffer from this format.
    image.format = PNG_FORMAT_RGBA;
    TestPixels pixels{int(image.width), int(image.height), Bytes(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 means tightly packed rows, top first, matching TestPixels. On failure the
    // partly filled pixels are dropped.
    if (png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

std::uint32_t bigEndian32At(const Bytes &bytes, std::size_t at) {
    // Each byte is widened to 32 unsigned bits first; as a plain int, a byte of 0x80 or more
    // shifted by 24 would run into the sign bit.
    return std::uint32_t{bytes.at(at)} << 24 | std::uint32_t{bytes.at(at + 1)} << 16 |
           std::uint32_t{bytes.at(at + 2)} << 8 | std::uint32_t{bytes.at(at + 3)};
}

// Overwrites four existing bytes and never lengthens the buffer. It leaves checksums alone, so a
// PNG chunk edited this way keeps its old CRC.
void putBigEndian32(Bytes &bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(at + std::size_t(i)) = std::uint8_t(value >> (24 - 8 * i));
    }
}

} // namespace moorlane::testimages
