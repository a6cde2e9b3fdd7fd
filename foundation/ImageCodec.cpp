#include "foundation/ImageCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
// jerror.h after jpeglib.h, which it builds on.
#include <jerror.h>
#include <png.h>

// Both libraries report errors through a callback that must not return. Ours jump back with
// longjmp to a setjmp in the small functions below, which hold nothing with a destructor: a
// longjmp over a live C++ object would skip its destructor. The C++ callers own the library
// structures through handles and allocate every buffer before entering those functions, so no
// C++ exception can be thrown through library code either.

namespace moorlane {
namespace {

constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Chunks other than the image data that libpng may buffer whole (eXIf is the only one it still
// reads): a chunk declaring more is refused instead of allocated.
constexpr png_alloc_size_t pngChunkMemoryCap = 1 << 20;

// libjpeg's own working memory. A progressive image keeps all its coefficients, 2 bytes per
// sample: at most 4 components at the pixel budget, plus room for tables and padding. Beyond
// this libjpeg would want a backing store, which it does not have, so it fails.
long jpegMemoryCap(std::int64_t maxPixels) {
    return static_cast<long>(std::max<std::int64_t>(maxPixels, 0) * 4 * 2 + (16L << 20));
}

// Each progressive scan walks the whole coefficient buffer again; a crafted file can hold
// thousands of tiny scans and keep a decoder busy for minutes.
constexpr int jpegScanLimit = 500;

std::uint32_t bigEndian32(const std::uint8_t *p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

// ---- PNG reading

struct PngInput {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t offset;
};

void pngReadInput(png_structp png, png_bytep out, size_t length) {
    auto *input = static_cast<PngInput *>(png_get_io_ptr(png));
    if (length > input->size - input->offset) {
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, input->data + input->offset, length);
    input->offset += length;
}

[[noreturn]] void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng warns about recoverable oddities (an unknown sRGB profile, a bad ancillary CRC) that
// leave the image whole; errors that lose pixel data arrive through pngFail.
void pngIgnoreWarning(png_structp, png_const_charp) {}

struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngInput input{};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

class PngReadHandle {
  public:
    PngReadHandle() {
        state.png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngIgnoreWarning);
        if (state.png != nullptr) {
            state.info = png_create_info_struct(state.png);
        }
    }
    ~PngReadHandle() {
        if (state.png != nullptr) {
            png_destroy_read_struct(&state.png, state.info != nullptr ? &state.info : nullptr,
                                    nullptr);
        }
    }
    PngReadHandle(const PngReadHandle &) = delete;
    PngReadHandle &operator=(const PngReadHandle &) = delete;

    bool valid() const { return state.png != nullptr && state.info != nullptr; }

    PngReadState state;
};

// Reads through the chunks before the image data and sets up conversion to 8-bit RGBA.
bool pngReadHeader(PngReadState *s, int maxSide) {
    if (setjmp(png_jmpbuf(s->png))) {
        return false;
    }
    png_set_read_fn(s->png, &s->input, pngReadInput);
    png_set_user_limits(s->png, static_cast<png_uint_32>(maxSide),
                        static_cast<png_uint_32>(maxSide));
    png_set_chunk_malloc_max(s->png, pngChunkMemoryCap);
    // Skip every ancillary chunk unread (text, colour profiles, and chunks libpng does not know)
    // except eXIf, which holds the orientation: none changes the pixels we produce.
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte exif[] = "eXIf";
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_AS_DEFAULT, exif, 1);

    png_read_info(s->png, s->info);
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(s->png, s->info, &s->width, &s->height, &bitDepth, &colorType, nullptr, nullptr,
                 nullptr);
    if (bitDepth == 16) {
        png_set_scale_16(s->png);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(s->png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(s->png);
    }
    const bool transparency = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
    if (transparency) {
        png_set_tRNS_to_alpha(s->png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(s->png);
    }
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) {
        png_set_filler(s->png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    return png_get_rowbytes(s->png, s->info) == std::size_t{s->width} * 4;
}

// Reads every row, then the rest of the file through IEND, so that data cut short anywhere, or a
// damaged critical chunk after the image, fails the decode.
bool pngReadRows(PngReadState *s, png_bytepp rows) {
    if (setjmp(png_jmpbuf(s->png))) {
        return false;
    }
    png_read_image(s->png, rows);
    png_read_end(s->png, s->info);
    return true;
}

// ---- JPEG reading

struct JpegErrors {
    jpeg_error_mgr manager; // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors *>(cinfo->err)->jump, 1);
}

// libjpeg reports missing or corrupt data as a warning and goes on with grey or repeated
// pixels; a picture decoded that way is not the user's picture, so a warning is an error.
void jpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        jpegFail(cinfo);
    }
}

void jpegSilence(j_common_ptr) {}

void jpegProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > jpegScanLimit) {
        jpegFail(cinfo);
    }
}

struct JpegReadState {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    bool created;
};

class JpegReadHandle {
  public:
    JpegReadHandle() : state{} {}
    ~JpegReadHandle() {
        if (state.created) {
            jpeg_destroy_decompress(&state.cinfo);
        }
    }
    JpegReadHandle(const JpegReadHandle &) = delete;
    JpegReadHandle &operator=(const JpegReadHandle &) = delete;

    JpegReadState state;
};

bool jpegReadHeader(JpegReadState *s, const std::uint8_t *data, std::size_t size,
                    std::int64_t maxPixels) {
    s->cinfo.err = jpeg_std_error(&s->errors.manager);
    s->errors.manager.error_exit = jpegFail;
    s->errors.manager.emit_message = jpegMessage;
    s->errors.manager.output_message = jpegSilence;
    if (setjmp(s->errors.jump)) {
        return false;
    }
    s->created = true; // destroying a half-created decompressor is safe
    jpeg_create_decompress(&s->cinfo);
    s->cinfo.mem->max_memory_to_use = jpegMemoryCap(maxPixels);
    s->progress.progress_monitor = jpegProgress;
    s->cinfo.progress = &s->progress;
    jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&s->cinfo, JPEG_APP0 + 1, 0xffff);
    return jpeg_read_header(&s->cinfo, TRUE) == JPEG_HEADER_OK;
}

bool jpegReadRows(JpegReadState *s, JSAMPARRAY rows, J_COLOR_SPACE outputSpace) {
    if (setjmp(s->errors.jump)) {
        return false;
    }
    s->cinfo.out_color_space = outputSpace;
    s->cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&s->cinfo);
    if (s->cinfo.output_width != s->cinfo.image_width ||
        s->cinfo.output_height != s->cinfo.image_height || s->cinfo.output_components != 4) {
        return false;
    }
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        const JDIMENSION done = s->cinfo.output_scanline;
        if (jpeg_read_scanlines(&s->cinfo, rows + done, s->cinfo.output_height - done) == 0) {
            return false;
        }
    }
    jpeg_finish_decompress(&s->cinfo);
    return true;
}

// CMYK as libjpeg hands it over. Files with an Adobe marker (practically all CMYK JPEGs) store
// the inks inverted.
void cmykToRgba(std::span<std::uint8_t> pixels, bool inverted) {
    for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4) {
        unsigned c = pixels[i], m = pixels[i + 1], y = pixels[i + 2], k = pixels[i + 3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        pixels[i] = static_cast<std::uint8_t>((c * k + 127) / 255);
        pixels[i + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        pixels[i + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        pixels[i + 3] = 255;
    }
}

int jpegOrientation(const jpeg_decompress_struct &cinfo) {
    static constexpr std::uint8_t exifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    for (auto *marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= sizeof exifHeader &&
            std::memcmp(marker->data, exifHeader, sizeof exifHeader) == 0) {
            return ImageCodec::exifOrientation(
                {marker->data + sizeof exifHeader, marker->data_length - sizeof exifHeader});
        }
    }
    return 1;
}

// ---- PNG writing

struct PngOutput {
    std::uint8_t *data;
    std::size_t capacity;
    std::size_t size;
    bool overflowed;
};

void pngWriteOutput(png_structp png, png_bytep bytes, size_t length) {
    auto *output = static_cast<PngOutput *>(png_get_io_ptr(png));
    if (length > output->capacity - output->size) {
        output->overflowed = true;
        png_error(png, "output limit reached");
    }
    std::memcpy(output->data + output->size, bytes, length);
    output->size += length;
}

void pngFlushOutput(png_structp) {}

struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngOutput output{};
};

class PngWriteHandle {
  public:
    PngWriteHandle() {
        state.png =
            png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngIgnoreWarning);
        if (state.png != nullptr) {
            state.info = png_create_info_struct(state.png);
        }
    }
    ~PngWriteHandle() {
        if (state.png != nullptr) {
            png_destroy_write_struct(&state.png, state.info != nullptr ? &state.info : nullptr);
        }
    }
    PngWriteHandle(const PngWriteHandle &) = delete;
    PngWriteHandle &operator=(const PngWriteHandle &) = delete;

    bool valid() const { return state.png != nullptr && state.info != nullptr; }

    PngWriteState state;
};

bool pngWriteRows(PngWriteState *s, png_bytepp rows, png_uint_32 side) {
    if (setjmp(png_jmpbuf(s->png))) {
        return false;
    }
    png_set_write_fn(s->png, &s->output, pngWriteOutput, pngFlushOutput);
    png_set_IHDR(s->png, s->info, side, side, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s->png, s->info);
    png_write_image(s->png, rows);
    png_write_end(s->png, nullptr);
    return true;
}

} // namespace

ImageDecode ImageCodec::decode(std::span<const std::uint8_t> data, const ImageBounds &bounds) {
    ImageDecode result;
    if (hasPngSignature(data)) {
        const auto layout = pngLayout(data);
        if (!layout) {
            return result;
        }
        if (layout->width < 1 || layout->height < 1 ||
            layout->width > std::uint32_t(std::max(bounds.maxSide, 0)) ||
            layout->height > std::uint32_t(std::max(bounds.maxSide, 0)) ||
            std::int64_t{layout->width} * layout->height > bounds.maxPixels) {
            result.outcome = ImageDecodeOutcome::tooLarge;
            return result;
        }
        if (layout->animated) {
            return result;
        }
        if (auto image = decodePng(data, *layout, bounds.maxSide)) {
            result.outcome = ImageDecodeOutcome::decoded;
            result.image = std::move(*image);
        }
        return result;
    }
    if (hasJpegSignature(data)) {
        JpegDecode decoded = decodeJpeg(data, bounds.maxSide, bounds.maxPixels);
        switch (decoded.outcome) {
        case JpegOutcome::decoded:
            result.outcome = ImageDecodeOutcome::decoded;
            result.image = std::move(decoded.image);
            break;
        case JpegOutcome::dimensions:
            result.outcome = ImageDecodeOutcome::tooLarge;
            break;
        case JpegOutcome::invalid:
            break;
        }
        return result;
    }
    result.outcome = ImageDecodeOutcome::unsupported;
    return result;
}

bool ImageCodec::hasPngSignature(std::span<const std::uint8_t> data) {
    return data.size() >= sizeof pngSignature &&
           std::memcmp(data.data(), pngSignature, sizeof pngSignature) == 0;
}

bool ImageCodec::hasJpegSignature(std::span<const std::uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

std::optional<PngLayout> ImageCodec::pngLayout(std::span<const std::uint8_t> data) {
    // Signature, then IHDR: length 13, type, width, height, five one-byte fields, CRC.
    constexpr std::size_t firstChunkEnd = 8 + 8 + 13 + 4;
    if (!hasPngSignature(data) || data.size() < firstChunkEnd) {
        return std::nullopt;
    }
    const std::uint8_t *bytes = data.data();
    if (bigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    PngLayout layout;
    layout.width = bigEndian32(bytes + 16);
    layout.height = bigEndian32(bytes + 20);

    // Walk the chunk headers for an animation control chunk. The offset never passes the end:
    // each step is taken only when the whole chunk lies inside the data.
    std::size_t offset = firstChunkEnd;
    while (data.size() - offset >= 8) {
        const std::uint32_t length = bigEndian32(bytes + offset);
        const std::uint8_t *type = bytes + offset + 4;
        const std::size_t available = data.size() - offset - 8;
        if (length > 0x7fffffffu || available < std::size_t{length} + 4) {
            break; // damaged or cut short: the decoder refuses it
        }
        if (std::memcmp(type, "acTL", 4) == 0 && length >= 8) {
            layout.animated = layout.animated || bigEndian32(type + 4) != 1;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        offset += 12 + std::size_t{length};
    }
    return layout;
}

std::optional<DecodedImage> ImageCodec::decodePng(std::span<const std::uint8_t> data,
                                                  const PngLayout &layout, int maxSide) {
    if (layout.width == 0 || layout.height == 0 || layout.width > std::uint32_t(maxSide) ||
        layout.height > std::uint32_t(maxSide)) {
        return std::nullopt;
    }
    PngReadHandle handle;
    if (!handle.valid()) {
        return std::nullopt;
    }
    PngReadState &s = handle.state;
    s.input = {data.data(), data.size(), 0};
    if (!pngReadHeader(&s, maxSide) || s.width != layout.width || s.height != layout.height) {
        return std::nullopt;
    }

    DecodedImage image;
    image.width = static_cast<int>(s.width);
    image.height = static_cast<int>(s.height);
    const std::size_t rowBytes = std::size_t{s.width} * 4;
    image.byteCount = rowBytes * s.height;
    image.rgba = std::make_unique_for_overwrite<std::uint8_t[]>(image.byteCount);
    std::vector<png_bytep> rows(s.height);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = image.rgba.get() + y * rowBytes;
    }
    if (!pngReadRows(&s, rows.data())) {
        return std::nullopt;
    }

    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(s.png, s.info, &exifLength, &exif) != 0 && exif != nullptr) {
        image.orientation = exifOrientation({exif, exifLength});
    }
    return image;
}

JpegDecode ImageCodec::decodeJpeg(std::span<const std::uint8_t> data, int maxSide,
                                  std::int64_t maxPixels) {
    JpegDecode result;
    JpegReadHandle handle;
    JpegReadState &s = handle.state;
    if (data.empty()) {
        return result;
    }
    if (!jpegReadHeader(&s, data.data(), data.size(), maxPixels)) {
        // libjpeg checks a frame's size while reading the header and has its own upper bound
        // (65500); either way the file declared a size we do not take.
        const int code = s.created && s.cinfo.err != nullptr ? s.cinfo.err->msg_code : 0;
        if (code == JERR_IMAGE_TOO_BIG ||
            (code == JERR_EMPTY_IMAGE && (s.cinfo.image_width == 0 || s.cinfo.image_height == 0))) {
            result.outcome = JpegOutcome::dimensions;
        }
        return result;
    }

    const std::int64_t width = s.cinfo.image_width;
    const std::int64_t height = s.cinfo.image_height;
    if (width < 1 || height < 1 || width > maxSide || height > maxSide ||
        width * height > maxPixels) {
        result.outcome = JpegOutcome::dimensions;
        return result;
    }

    J_COLOR_SPACE outputSpace;
    switch (s.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        outputSpace = JCS_EXT_RGBA;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        outputSpace = JCS_CMYK;
        break;
    default:
        return result;
    }

    DecodedImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.orientation = jpegOrientation(s.cinfo);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    image.byteCount = rowBytes * static_cast<std::size_t>(height);
    image.rgba = std::make_unique_for_overwrite<std::uint8_t[]>(image.byteCount);
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = image.rgba.get() + y * rowBytes;
    }
    if (!jpegReadRows(&s, rows.data(), outputSpace)) {
        return result;
    }
    if (outputSpace == JCS_CMYK) {
        cmykToRgba({image.rgba.get(), image.byteCount}, s.cinfo.saw_Adobe_marker != 0);
    }
    result.outcome = JpegOutcome::decoded;
    result.image = std::move(image);
    return result;
}

PngWrite ImageCodec::encodePng(std::span<const std::uint8_t> rgba, int side, std::size_t maxBytes) {
    PngWrite result;
    const std::size_t rowBytes = static_cast<std::size_t>(side) * 4;
    if (side < 1 || rgba.size() != rowBytes * static_cast<std::size_t>(side)) {
        return result;
    }
    PngWriteHandle handle;
    if (!handle.valid()) {
        return result;
    }
    // The output never grows past maxBytes, so it is allocated once, up front, where an
    // allocation failure cannot meet library code.
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(maxBytes);
    PngWriteState &s = handle.state;
    s.output = {buffer.get(), maxBytes, 0, false};
    // libpng takes rows as non-const pointers but only reads them when writing.
    std::vector<png_bytep> rows(static_cast<std::size_t>(side));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(rgba.data() + y * rowBytes);
    }
    if (!pngWriteRows(&s, rows.data(), static_cast<png_uint_32>(side))) {
        result.outcome = s.output.overflowed ? PngWriteOutcome::tooLarge : PngWriteOutcome::failed;
        return result;
    }
    result.outcome = PngWriteOutcome::written;
    result.png.assign(buffer.get(), buffer.get() + s.output.size);
    return result;
}

int ImageCodec::exifOrientation(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8) {
        return 1;
    }
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') {
        little = true;
    } else if (tiff[0] == 'M' && tiff[1] == 'M') {
        little = false;
    } else {
        return 1;
    }
    auto read16 = [&](std::size_t at) -> std::uint32_t {
        return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    auto read32 = [&](std::size_t at) -> std::uint32_t {
        return little ? read16(at) | read16(at + 2) << 16 : read16(at) << 16 | read16(at + 2);
    };
    if (read16(2) != 42) {
        return 1;
    }
    const std::size_t directory = read32(4);
    if (directory > tiff.size() || tiff.size() - directory < 2) {
        return 1;
    }
    const std::size_t count = read16(directory);
    constexpr std::size_t entrySize = 12;
    const std::size_t fits = (tiff.size() - directory - 2) / entrySize;
    for (std::size_t i = 0; i < count && i < fits; ++i) {
        const std::size_t entry = directory + 2 + i * entrySize;
        if (read16(entry) != 0x0112) {
            continue;
        }
        // One SHORT, stored in the first two bytes of the value field.
        if (read16(entry + 2) != 3 || read32(entry + 4) != 1) {
            return 1;
        }
        const std::uint32_t value = read16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

} // namespace moorlane
