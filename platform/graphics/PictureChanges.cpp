/*
 * Finds which parts of a picture changed and packs such a part as a PNG. Both ways of finding
 * changes, comparing two pictures and pasting new pixels into an old one, mark squares of a fixed
 * grid in a flag array, row after row, and hand it to the same joining step, so their boxes have
 * the same form. Cropping and encoding then take one box and read its pixels straight from the
 * picture. Nothing is kept between calls.
 */
#include "platform/graphics/PictureChanges.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace moorlane::platform {

namespace {

// Takes both bitmaps to have the same width and rows packed without gaps, since one stride and one
// offset serve for both. The square must already be cut to the picture. It stops at the first row
// that differs, so an unchanged square costs the most.
bool tileDiffers(const Bitmap &a, const Bitmap &b, int x, int y, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(a.width) * 4;
    const std::size_t offset = static_cast<std::size_t>(x) * 4;
    const std::size_t length = static_cast<std::size_t>(width) * 4;
    for (int row = y; row < y + height; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * stride + offset;
        if (std::memcmp(a.rgbaPremultiplied.data() + at, b.rgbaPremultiplied.data() + at, length) !=
            0) {
            return true;
        }
    }
    return false;
}

// The cast keeps the low eight bits of each shift, so 0x01020304 is appended as 1, 2, 3, 4.
void appendBigEndian(Bytes &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data but not the length, which is why start is taken after the length is
// written. An empty chunk is therefore 12 bytes, and its data may be nullptr. The type must have
// four characters.
void appendChunk(Bytes &out, const char *type, const std::uint8_t *data, std::size_t size) {
    appendBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) {
        out.insert(out.end(), data, data + size);
    }
    const uLong crc = ::crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

} // namespace

namespace {

// The squares marked changed (a row of `columns` after another) as boxes: runs along each row,
// a run directly under one of the same columns extending it.
std::vector<PixelBox> joined(const std::vector<char> &changed, int columns, int rows, int width,
                             int height) {
    constexpr int tile = PictureChanges::tile;
    std::vector<PixelBox> runs;
    for (int row = 0; row < rows; ++row) {
        const int y = row * tile;
        // The last row of squares may be cut: in a picture 70 high the third starts at 64 and is 6
        // tall.
        const int tall = std::min(tile, height - y);
        int start = -1;
        // Goes one step past the last column, where nothing is on, so that a run reaching the
        // right edge is closed too.
        for (int column = 0; column <= columns; ++column) {
            const bool on =
                column < columns && changed[static_cast<std::size_t>(row) * columns + column];
            if (on && start < 0) {
                start = column;
            } else if (!on && start >= 0) {
                const int x = start * tile;
                runs.push_back({x, y, std::min(column * tile, width) - x, tall});
                start = -1;
            }
        }
    }
    std::vector<PixelBox> boxes;
    for (const PixelBox &run : runs) {
        // Runs come from top to bottom, and a box grows as runs join it, so comparing its bottom
        // edge with the run's top finds only a box that ends exactly there. A run with another
        // left edge or width starts a new box, even if it overlaps the one above.
        const auto above = std::find_if(boxes.begin(), boxes.end(), [&run](const PixelBox &box) {
            return box.x == run.x && box.width == run.width && box.y + box.height == run.y;
        });
        if (above != boxes.end()) {
            above->height += run.height;
        } else {
            boxes.push_back(run);
        }
    }
    return boxes;
}

} // namespace

std::vector<PixelBox> PictureChanges::between(const Bitmap &before, const Bitmap &now,
                                              const std::vector<PixelBox> &within) {
    // Must come first: the comparison below reads both pictures with one stride and relies on
    // their buffers being complete.
    if (before.width != now.width || before.height != now.height || !before.isWellFormed() ||
        !now.isWellFormed()) {
        return {{0, 0, now.width, now.height}};
    }
    // Rounds up so that a cut square at the edge counts: 70 pixels give (70 + 31) / 32 = 3
    // columns.
    const int columns = (now.width + tile - 1) / tile;
    const int rows = (now.height + tile - 1) / tile;
    // Which squares to compare: all, or those the given boxes touch.
    std::vector<char> asked(static_cast<std::size_t>(columns) * rows, within.empty() ? 1 : 0);
    // Boxes may reach outside the picture and are clamped to it. A square that is touched is
    // compared whole, so a change beside the box but in the same square is reported as well. A box
    // from x 30 to 34 asks for columns 0 and 1.
    for (const PixelBox &box : within) {
        const int left = std::clamp(box.x, 0, now.width);
        const int top = std::clamp(box.y, 0, now.height);
        const int right = std::clamp(box.x + box.width, 0, now.width);
        const int bottom = std::clamp(box.y + box.height, 0, now.height);
        for (int row = top / tile; row * tile < bottom; ++row) {
            for (int column = left / tile; column * tile < right; ++column) {
                asked[static_cast<std::size_t>(row) * columns + column] = 1;
            }
        }
    }
    std::vector<char> changed(asked.size(), 0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * columns + column;
            // Squares not asked for are skipped before any pixel is read. The two minimums cut the
            // square at the right and bottom edges, so that the comparison doesn't run into the
            // next row or past the buffer.
            changed[at] = asked[at] && tileDiffers(before, now, column * tile, row * tile,
                                                   std::min(tile, now.width - column * tile),
                                                   std::min(tile, now.height - row * tile));
        }
    }
    return joined(changed, columns, rows, now.width, now.height);
}

// The top left pixel of the part lands on the box's origin. Only pixels inside the box are
// written, but the result names whole squares: pasting 50 by 10 pixels at (40, 0) into a 100 by
// 100 picture, with both touched squares changed, gives one box at x 32, 64 wide and 32 tall.
std::vector<PixelBox> PictureChanges::paste(Bitmap &into, const Bitmap &part, PixelBox at) {
    const int columns = (into.width + tile - 1) / tile;
    const int rows = (into.height + tile - 1) / tile;
    std::vector<char> changed(static_cast<std::size_t>(columns) * rows, 0);
    // The area ends at whichever comes first: the box, the part or the picture. A negative origin
    // or an area with nothing left changes nothing and returns no boxes.
    const int right = std::min(at.x + std::min(at.width, part.width), into.width);
    const int bottom = std::min(at.y + std::min(at.height, part.height), into.height);
    if (at.x < 0 || at.y < 0 || right <= at.x || bottom <= at.y || !part.isWellFormed()) {
        return {};
    }
    const std::size_t stride = static_cast<std::size_t>(into.width) * 4;
    const std::size_t partStride = static_cast<std::size_t>(part.width) * 4;
    for (int row = at.y / tile; row * tile < bottom; ++row) {
        const int top = std::max(row * tile, at.y);
        const int end = std::min((row + 1) * tile, bottom);
        for (int column = at.x / tile; column * tile < right; ++column) {
            // The piece of this square inside the pasted area. For an area from x 40 to 90, column
            // 1 takes 40 to 64 and column 2 takes 64 to 90.
            const int left = std::max(column * tile, at.x);
            const std::size_t length =
                static_cast<std::size_t>(std::min((column + 1) * tile, right) - left) * 4;
            bool differs = false;
            for (int y = top; y < end; ++y) {
                std::uint8_t *mine = into.rgbaPremultiplied.data() + y * stride + left * 4;
                const std::uint8_t *theirs =
                    part.rgbaPremultiplied.data() + (y - at.y) * partStride + (left - at.x) * 4;
                // After the first differing row the rest of the square is copied without
                // comparing, as the square is already known to have changed.
                if (differs || std::memcmp(mine, theirs, length) != 0) {
                    differs = true;
                    std::memcpy(mine, theirs, length);
                }
            }
            if (differs) {
                // Rows above the first that differed were equal: copied or not, the same.
                changed[static_cast<std::size_t>(row) * columns + column] = 1;
            }
        }
    }
    return joined(changed, columns, rows, into.width, into.height);
}

// The box is not clipped here, so it must lie inside the picture. The scale is carried over, so
// the crop keeps its size in points.
Bitmap PictureChanges::crop(const Bitmap &picture, PixelBox box) {
    Bitmap out{box.width, box.height, picture.scale, {}};
    out.rgbaPremultiplied.resize(static_cast<std::size_t>(box.width) * box.height * 4);
    for (int row = 0; row < box.height; ++row) {
        std::memcpy(out.rgbaPremultiplied.data() + static_cast<std::size_t>(row) * box.width * 4,
                    picture.pixel(box.x, box.y + row), static_cast<std::size_t>(box.width) * 4);
    }
    return out;
}

// Takes a box inside the picture, as it isn't clipped. Returns empty bytes if zlib fails, so a
// caller can tell that from a PNG, which is never empty.
Bytes PictureChanges::encodePng(const Bitmap &picture, PixelBox box) {
    // Each row: its filter byte, then the pixels with straight alpha, each byte less the byte
    // of the pixel before it ("sub"), so that flat colour deflates to runs of zeros.
    const std::size_t rowBytes = static_cast<std::size_t>(box.width) * 4 + 1;
    std::vector<std::uint8_t> raw(rowBytes * static_cast<std::size_t>(box.height));
    for (int row = 0; row < box.height; ++row) {
        std::uint8_t *out = raw.data() + rowBytes * static_cast<std::size_t>(row);
        *out++ = 1;
        const std::uint8_t *in = picture.pixel(box.x, box.y + row);
        // Starts at zero in each row, because the filter takes the pixel left of the first one as
        // zero; the first pixel is thus stored as it is.
        std::uint8_t previous[4] = {0, 0, 0, 0};
        for (int column = 0; column < box.width; ++column, in += 4, out += 4) {
            std::uint8_t pixel[4] = {in[0], in[1], in[2], in[3]};
            if (pixel[3] != 255) {
                for (int c = 0; c < 3; ++c) {
                    // Undoes the premultiplication, rounding to nearest: 64 at alpha 128 gives
                    // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and has no colour to
                    // recover; the minimum catches a colour greater than its alpha.
                    pixel[c] = pixel[3] == 0
                                   ? 0
                                   : static_cast<std::uint8_t>(
                                         std::min(255, (pixel[c] * 255 + pixel[3] / 2) / pixel[3]));
                }
            }
            for (int c = 0; c < 4; ++c) {
                // The difference wraps modulo 256, as the filter expects: 10 after 20 is stored as
                // 246, and a reader adds it back to 20. What is remembered is the pixel itself,
                // not the difference.
                out[c] = static_cast<std::uint8_t>(pixel[c] - previous[c]);
                previous[c] = pixel[c];
            }
        }
    }
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::uint8_t header[13];
    for (int i = 0; i < 4; ++i) {
        header[i] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(box.width) >> (24 - 8 * i));
        header[4 + i] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(box.height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 6;  // RGBA
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filters
    header[12] = 0; // not interlaced
    appendChunk(png, "IHDR", header, sizeof header);
    z_stream stream{};
    // Run-length matching looks only one byte back, which is quick and suits the runs of zeros the
    // filter leaves.
    if (::deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
        return {};
    }
    // Room for the worst case, so that a single call can finish the stream.
    std::vector<std::uint8_t> packed(::deflateBound(&stream, static_cast<uLong>(raw.size())));
    stream.next_in = raw.data();
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    const int ended = ::deflate(&stream, Z_FINISH);
    // Read before the stream is released; the buffer is larger than what was written, and only
    // this many bytes go into the chunk.
    const std::size_t size = stream.total_out;
    ::deflateEnd(&stream);
    if (ended != Z_STREAM_END) {
        return {};
    }
    appendChunk(png, "IDAT", packed.data(), size);
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace moorlane::platform
