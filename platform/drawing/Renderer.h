// The renderer: a window's views and layers drawn with Cairo, into a bitmap, one pixel for hit
// testing, or a PNG file. It draws onto whatever Cairo context it is handed (drawWindow), so
// the same drawing goes to an image surface here and could go to a window's surface elsewhere;
// render only picks an image surface of the window's pixel size.
//
//     Result<Bitmap> pixels = Renderer::render(*panel, time.now());   // animations sampled then
//     double alpha = Renderer::alphaAt(*panel, {12, 4});               // 0.02 regions: ~5/255
//     Result<void> saved = Renderer::writePng(*pixels, dir / "dock.png", files);
//
// Rules: non-flipped views and their layers draw with y up, flipped ones with y down (one flip
// each, relative to the superview). Sibling layers draw by zPosition, then as added; each draws
// its background, contents, text or shape and sublayers, then its border on top. Opacity below 1
// draws through a group painted with that alpha; masksToBounds clips to the rounded bounds; a
// mask layer is drawn as alpha and applied with cairo_mask. A layer's shadow lies beneath it:
// its drawing as alpha, offset, blurred, and not clipped. Without a time, model values are
// drawn; with one, the layers' animations are sampled at it (translation and rotation about the
// centre, opacity). The window's own alpha is not applied: this is its content.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "foundation/Result.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PictureChanges.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

typedef struct _cairo cairo_t;

namespace moorlane::platform {

class Files;
class Screens;
class Window;
class WindowServer;
class WindowSystem;
class View;
struct MenuBarItem;
struct MenuLayout;

struct Renderer {
    // The window's pixels at its backing scale. A failure names the size when the window is
    // empty or over CairoCanvas's bounds. The last frame of a few windows is kept: the next
    // render of one paints again only the pixels that what changed reaches, and gives the same
    // pixels a render afresh would.
    static Result<Bitmap> render(const Window &window, std::optional<double> atTime = {});
    // Drops the frames kept, so that the next render of every window draws it whole.
    static void forgetFrames();
    // What of the window's picture changed since the last call for it with the same key (a
    // viewer's display, say): the window's views and layers are recorded as render records
    // them, nothing drawn, and compared with the record of that last call. Whole the first
    // time and after the window's size or scale changed. A few windows are kept for each key.
    static WindowChanges changes(const Window &window, std::uint64_t key,
                                 std::optional<double> atTime = {});
    // The alpha (0 to 1) of the one pixel under the point (window coordinates, y up), drawn by
    // the same rules as render on a 1 × 1 surface; 0 outside the window.
    static double alphaAt(const Window &window, Point inWindow, std::optional<double> atTime = {});
    // Draws the content view tree of a window `heightInPoints` high onto a context whose user
    // space is pixels, y down, at `scale` pixels per point.
    static void drawWindow(cairo_t *context, const Window &window, double heightInPoints,
                           double scale, std::optional<double> atTime);
    // A whole display at its backing scale: a flat desktop colour, the menu bar band (24 points)
    // on the display at the origin, the system dock as the band its visible frame leaves out
    // (the dock's display-sized window is not drawn), other applications' windows as flat
    // rectangles labelled with their owner's name, then the application's windows by level and
    // order, each at its alpha, the status items given on the menu bar (their images centred in
    // their buttons), and over them the open menus given (MenuDrawing). A failure
    // names a display that is not there or too big. With `part`, only those of its pixels
    // (clipped to the display): the same pixels there as the whole display has, for the cost of
    // drawing that part.
    static Result<Bitmap> renderDisplay(const Screens &screens, WindowServer &windowServer,
                                        const WindowSystem &windows, std::uint32_t displayID,
                                        std::optional<double> atTime = {},
                                        std::span<const MenuLayout> menus = {},
                                        std::span<const MenuBarItem> statusItems = {},
                                        std::optional<PixelBox> part = {});
    // The bitmap as the bytes of a PNG file.
    static Result<Bytes> encodePng(const Bitmap &bitmap);
    // Encodes the bitmap as PNG and publishes it whole through Files::replace: a file appears
    // complete or not at all. A failure names the path and the reason.
    static Result<void> writePng(const Bitmap &bitmap, const Path &file, Files &files);
};

// Makes the drawing real wherever the platform asks for pixels: Image::rasterize draws through
// CairoCanvas, and the window server's pointer test reads Renderer::alphaAt. Undone when the
// returned object ends (tests), or kept for the life of the application.
class CairoDrawingInstalled {
  public:
    CairoDrawingInstalled();
    ~CairoDrawingInstalled();
    CairoDrawingInstalled(const CairoDrawingInstalled &) = delete;
    CairoDrawingInstalled &operator=(const CairoDrawingInstalled &) = delete;

  private:
    struct Previous;
    std::unique_ptr<Previous> previous_;
};

} // namespace moorlane::platform
