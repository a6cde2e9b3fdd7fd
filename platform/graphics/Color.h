// A colour in sRGB with straight (not premultiplied) alpha, each component from 0 to 1.
//
//     canvas.fill(plate, Color{0.2, 0.4, 0.8, 1});
//     Color::black().withAlpha(0.02)          // the bar's faint active regions
#pragma once

namespace moorlane::platform {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    constexpr Color withAlpha(double value) const { return {red, green, blue, value}; }

    friend constexpr bool operator==(const Color &, const Color &) = default;
};

} // namespace moorlane::platform
