// The drawing module's entry point (built on its own into the shared module beside the
// executable: its name ends in .cc, so moorlane_drawing does not take it in).
#include "platform/drawing/CairoCanvas.h"
#include "platform/drawing/MenuDrawing.h"
#include "platform/drawing/PangoFonts.h"
#include "platform/drawing/Renderer.h"
#include "platform/graphics/Image.h"
#include "platform/windows/DrawingModule.h"

#include <cerrno>
#include <cstdio>
#include <exception>

namespace {

using namespace moorlane;
using namespace moorlane::platform;

Fonts *makeFonts(char *why, std::size_t whySize) {
    // Nothing thrown may leave the module: the executable has its own runtime.
    try {
        return new PangoFonts();
    } catch (const std::exception &error) {
        std::snprintf(why, whySize, "%s", error.what());
    } catch (...) {
        std::snprintf(why, whySize, "unknown failure");
    }
    return nullptr;
}

std::optional<Bitmap> rasterize(const Image &image, int pixels, Appearance appearance) {
    try {
        return image.rasterize(pixels, appearance);
    } catch (...) {
        return std::nullopt;
    }
}

double alphaAt(const Window &window, Point inWindow) {
    try {
        return Renderer::alphaAt(window, inWindow);
    } catch (...) {
        // The pointer test's fallback when nothing is drawn: the frame is opaque.
        return 1;
    }
}

Result<Bitmap> renderWindow(const Window &window) {
    try {
        return Renderer::render(window);
    } catch (const std::exception &error) {
        return SystemError{EIO, std::string("cannot render a window: ") + error.what()};
    } catch (...) {
        return SystemError{EIO, "cannot render a window"};
    }
}

Result<Bitmap> renderDisplay(const Screens &screens, WindowServer &windowServer,
                             const WindowSystem &windows, std::uint32_t displayID,
                             std::span<const MenuLayout> menus,
                             std::span<const MenuBarItem> statusItems,
                             std::optional<PixelBox> part) {
    try {
        return Renderer::renderDisplay(screens, windowServer, windows, displayID, std::nullopt,
                                       menus, statusItems, part);
    } catch (const std::exception &error) {
        return SystemError{EIO, std::string("cannot render a display: ") + error.what()};
    } catch (...) {
        return SystemError{EIO, "cannot render a display"};
    }
}

Result<void> writePng(const Bitmap &bitmap, const Path &file, Files &files) {
    try {
        return Renderer::writePng(bitmap, file, files);
    } catch (const std::exception &error) {
        return SystemError{EIO, "cannot write " + file.string() + ": " + error.what()};
    } catch (...) {
        return SystemError{EIO, "cannot write " + file.string()};
    }
}

Result<Bitmap> renderMenu(const MenuLayout &menu, double scale) {
    try {
        return MenuDrawing::render(menu, scale);
    } catch (const std::exception &error) {
        return SystemError{EIO, std::string("cannot render a menu: ") + error.what()};
    } catch (...) {
        return SystemError{EIO, "cannot render a menu"};
    }
}

Result<Bytes> encodePng(const Bitmap &bitmap) {
    try {
        return Renderer::encodePng(bitmap);
    } catch (...) {
        return SystemError{EIO, "cannot encode the bitmap as PNG"};
    }
}

WindowChanges windowChanges(const Window &window, std::uint64_t key) {
    try {
        return Renderer::changes(window, key);
    } catch (...) {
        // Anything may have changed.
        return {};
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) const DrawingEntryPoints *
moorlane_drawing_entry() {
    // The module has its own copy of the platform's globals: its Image::rasterize and pointer
    // test must draw with Cairo too, for the images and windows the renderer draws inside it.
    static const CairoDrawingInstalled installed;
    static const DrawingEntryPoints points{.version = DrawingEntryPoints::currentVersion,
                                           .makeFonts = makeFonts,
                                           .rasterize = rasterize,
                                           .alphaAt = alphaAt,
                                           .renderWindow = renderWindow,
                                           .renderDisplay = renderDisplay,
                                           .writePng = writePng,
                                           .renderMenu = renderMenu,
                                           .encodePng = encodePng,
                                           .windowChanges = windowChanges};
    return &points;
}
