// The drawing module: Cairo, Pango and the drawing code over them in a shared library beside the
// executable, which the application loads when it starts, so that a radozov call (the same
// executable) never maps them.
//
//     if (auto failure = DrawingModule::loadBesideExecutable(record))   // nothing: loaded
//         log(*failure);
//
// Loaded, the record's fonts are Pango's, Image::rasterize draws with Cairo and the window
// server's pointer test reads rendered pixels. Not loaded, the record keeps what it had (the
// simulated fonts and raster) and the returned line says why. The module stays loaded for the life
// of the process: everything it installs holds it.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Geometry.h"
#include "foundation/Path.h"
#include "foundation/Result.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PictureChanges.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace moorlane::platform {

class Files;
class Fonts;
class Image;
struct MenuBarItem;
struct MenuLayout;
class PluginLoader;
class Screens;
class Window;
class WindowServer;
class WindowSystem;
struct Platform;

// What the module's one C entry point ("moorlane_drawing_entry") returns. The module is built
// from the same sources by the same compiler, so the C++ types passed through it are the same;
// nothing thrown crosses it.
struct DrawingEntryPoints {
    static constexpr int currentVersion = 6;
    int version = currentVersion;
    // The Pango fonts (the caller owns them), or nullptr with the reason written to `why`.
    Fonts *(*makeFonts)(char *why, std::size_t whySize) = nullptr;
    std::optional<Bitmap> (*rasterize)(const Image &image, int pixels,
                                       Appearance appearance) = nullptr;
    double (*alphaAt)(const Window &window, Point inWindow) = nullptr;
    // Renderer::render, renderDisplay (with the status items on the menu bar and the open menus
    // over the windows, whole or a part of its pixels), writePng and
    // encodePng, and MenuDrawing::render, for pictures of the windows and menus.
    Result<Bitmap> (*renderWindow)(const Window &window) = nullptr;
    Result<Bitmap> (*renderDisplay)(const Screens &screens, WindowServer &windowServer,
                                    const WindowSystem &windows, std::uint32_t displayID,
                                    std::span<const MenuLayout> menus,
                                    std::span<const MenuBarItem> statusItems,
                                    std::optional<PixelBox> part) = nullptr;
    Result<void> (*writePng)(const Bitmap &bitmap, const Path &file, Files &files) = nullptr;
    Result<Bitmap> (*renderMenu)(const MenuLayout &menu, double scale) = nullptr;
    Result<Bytes> (*encodePng)(const Bitmap &bitmap) = nullptr;
    // Renderer::changes: what of a window's picture changed since it was last looked at for
    // the key.
    WindowChanges (*windowChanges)(const Window &window, std::uint64_t key) = nullptr;
};

// Pictures of the application's windows drawn by the loaded module; each holds the module.
struct ModulePictures {
    std::function<Result<Bitmap>(const Window &)> renderWindow;
    std::function<Result<Bitmap>(const Screens &, WindowServer &, const WindowSystem &,
                                 std::uint32_t displayID, std::span<const MenuLayout> menus,
                                 std::span<const MenuBarItem> statusItems,
                                 std::optional<PixelBox> part)>
        renderDisplay;
    std::function<Result<void>(const Bitmap &, const Path &, Files &)> writePng;
    // A menu alone, with its shadow, at the scale.
    std::function<Result<Bitmap>(const MenuLayout &, double scale)> renderMenu;
    std::function<Result<Bytes>(const Bitmap &)> encodePng;
    // What of the window's picture changed since it was last looked at for the key, found
    // without drawing it.
    std::function<WindowChanges(const Window &, std::uint64_t key)> windowChanges;
};

struct DrawingModule {
    static constexpr const char *fileName = "moorlane-drawing.so";
    static constexpr const char *entryName = "moorlane_drawing_entry";

    // Loads the module and installs it into `record` (its fonts) and the process (raster and
    // pointer test), and into `pictures` when given. Nothing when it did; otherwise the line to
    // log, naming the file and why.
    static std::optional<std::string> load(PluginLoader &loader, const Path &file, Platform &record,
                                           ModulePictures *pictures = nullptr);
    // The same with the record's loader, for the module beside the running executable.
    static std::optional<std::string> loadBesideExecutable(Platform &record,
                                                           ModulePictures *pictures = nullptr);
};

} // namespace moorlane::platform
