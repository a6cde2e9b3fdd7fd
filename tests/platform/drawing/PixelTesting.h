// Comparing drawn pixels with the reference pictures committed in references/ beside these
// tests (copied beside the test program by the build). A reference is made once by this code,
// looked at, and kept: with MOORLANE_WRITE_REFERENCES=<folder> set, each comparison also writes
// what it drew there under the reference's name.
#pragma once

#include "platform/drawing/CairoCanvas.h"
#include "tests/platform/BuiltBeside.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace moorlane::testing {

inline std::optional<platform::Bitmap> readPng(const std::string &path, double scale) {
    cairo_surface_t *surface = cairo_image_surface_create_from_png(path.c_str());
    std::optional<platform::Bitmap> bitmap;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        bitmap = platform::CairoCanvas::bitmapOf(surface, scale);
    }
    cairo_surface_destroy(surface);
    return bitmap;
}

inline void writePngForReview(const platform::Bitmap &bitmap, const std::string &name) {
    const char *folder = std::getenv("MOORLANE_WRITE_REFERENCES");
    if (folder == nullptr) {
        return;
    }
    cairo_surface_t *surface = platform::CairoCanvas::surfaceOf(bitmap);
    cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name).c_str());
    cairo_surface_destroy(surface);
}

// Every channel within 8/255 of the reference on at least 99 % of the pixels.
inline ::testing::AssertionResult matchesReference(const platform::Bitmap &bitmap,
                                                   const std::string &name) {
    writePngForReview(bitmap, name);
    const auto reference = readPng(builtBeside("references/" + name), bitmap.scale);
    if (!reference) {
        return ::testing::AssertionFailure() << "no reference picture " << name;
    }
    if (reference->width != bitmap.width || reference->height != bitmap.height) {
        return ::testing::AssertionFailure()
               << name << " is " << reference->width << " x " << reference->height
               << ", the drawing " << bitmap.width << " x " << bitmap.height;
    }
    std::size_t off = 0;
    const std::size_t pixels = bitmap.rgbaPremultiplied.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            const int a = bitmap.rgbaPremultiplied[i * 4 + c];
            const int b = reference->rgbaPremultiplied[i * 4 + c];
            if (a - b > 8 || b - a > 8) {
                ++off;
                break;
            }
        }
    }
    if (off * 100 > pixels) {
        return ::testing::AssertionFailure()
               << name << ": " << off << " of " << pixels << " pixels differ by more than 8/255";
    }
    return ::testing::AssertionSuccess();
}

// The alpha of the pixel at column x, row y from the top.
inline int alphaAt(const platform::Bitmap &bitmap, int x, int y) { return bitmap.pixel(x, y)[3]; }

} // namespace moorlane::testing
