// Pixels: rows from the top, four bytes per pixel in the order red, green, blue, alpha, with
// the colour premultiplied by alpha. `scale` is pixels per point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace moorlane::platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    double scale = 1;
    std::vector<std::uint8_t> rgbaPremultiplied{};

    // Positive sides, a positive finite scale and exactly width × height × 4 bytes.
    bool isWellFormed() const;
    // The four bytes of the pixel at column x, row y (from the top); no bounds check.
    const std::uint8_t *pixel(int x, int y) const {
        return rgbaPremultiplied.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)) *
                   4;
    }

    friend bool operator==(const Bitmap &, const Bitmap &) = default;
};

} // namespace moorlane::platform
