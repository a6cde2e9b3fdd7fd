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

#include "core/foundation/Geometry.h"
#include "core/foundation/Path.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Bitmap.h"

#include <cstddef>
#include <optional>
#include <string>

namespace moorlane::platform {

class Fonts;
class Image;
class PluginLoader;
class Window;
struct Platform;

// What the module's one C entry point ("moorlane_drawing_entry") returns. The module is built
// from the same sources by the same compiler, so the C++ types passed through it are the same;
// nothing thrown crosses it.
struct DrawingEntryPoints {
    static constexpr int currentVersion = 1;
    int version = currentVersion;
    // The Pango fonts (the caller owns them), or nullptr with the reason written to `why`.
    Fonts *(*makeFonts)(char *why, std::size_t whySize) = nullptr;
    std::optional<Bitmap> (*rasterize)(const Image &image, int pixels,
                                       Appearance appearance) = nullptr;
    double (*alphaAt)(const Window &window, Point inWindow) = nullptr;
};

struct DrawingModule {
    static constexpr const char *fileName = "moorlane-drawing.so";
    static constexpr const char *entryName = "moorlane_drawing_entry";

    // Loads the module and installs it into `record` (its fonts) and the process (raster and
    // pointer test). Nothing when it did; otherwise the line to log, naming the file and why.
    static std::optional<std::string> load(PluginLoader &loader, const Path &file,
                                           Platform &record);
    // The same with the record's loader, for the module beside the running executable.
    static std::optional<std::string> loadBesideExecutable(Platform &record);
};

} // namespace moorlane::platform
