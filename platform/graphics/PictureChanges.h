// What changed between two pictures of a display, and each changed part as a small PNG made for
// speed: the live desktop sends only these, so that a hover over a 6-million-pixel display costs
// the few hundred thousand pixels it changed.
//
//     for (const PixelBox &box : PictureChanges::between(before, now)) {
//         Bytes png = PictureChanges::encodePng(now, box);   // straight alpha, as PNG wants
//     }
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Geometry.h"
#include "platform/graphics/Bitmap.h"

#include <vector>

namespace moorlane::platform {

// Whole pixels, from the top left.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelBox &, const PixelBox &) = default;
};

// What of a window's picture changed since it was last looked at (Renderer::changes), found from
// what it draws without drawing it.
struct WindowChanges {
    // Anything may have: the first look, another size or scale, or a change whose reach has no
    // bounds.
    bool whole = true;
    // Else the parts that did, in the window's points, y up from its bottom left; none when
    // nothing changed.
    std::vector<Rect> parts;
    friend bool operator==(const WindowChanges &, const WindowChanges &) = default;
};

struct PictureChanges {
    // The side of the squares two pictures are compared by.
    static constexpr int tile = 32;
    // The boxes, covering every pixel that differs, made of whole squares (cut at the edges) and
    // joined along a row and then down where they line up; the whole picture when the sizes
    // differ. Only the pixels within `within` are compared (all when empty).
    static std::vector<PixelBox> between(const Bitmap &before, const Bitmap &now,
                                         const std::vector<PixelBox> &within = {});
    // Copies `part`, the pixels of `at` in `into`, into it where they differ, square by square
    // of the whole picture: the boxes that changed, as `between` gives them.
    static std::vector<PixelBox> paste(Bitmap &into, const Bitmap &part, PixelBox at);
    // That part of the picture as a PNG (8-bit RGBA), compressed at zlib's fastest level.
    static Bytes encodePng(const Bitmap &picture, PixelBox box);
    // The same part as a bitmap of its own.
    static Bitmap crop(const Bitmap &picture, PixelBox box);
};

} // namespace moorlane::platform
