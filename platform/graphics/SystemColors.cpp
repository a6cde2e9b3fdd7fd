#include "platform/graphics/SystemColors.h"

#include <array>
#include <cstddef>

namespace moorlane::platform {

namespace {

struct Pair {
    Color light;
    Color dark;
};

constexpr Color rgb(int r, int g, int b, double alpha = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, alpha};
}

// One row per SystemColor, in its order. The dark values are a little lighter, so that they
// keep their contrast on dark backgrounds.
constexpr std::array<Pair, 22> table{{
    {rgb(235, 64, 52), rgb(250, 80, 70)},           // red
    {rgb(245, 148, 20), rgb(252, 160, 40)},         // orange
    {rgb(245, 200, 20), rgb(252, 212, 40)},         // yellow
    {rgb(56, 190, 80), rgb(64, 206, 92)},           // green
    {rgb(40, 196, 186), rgb(84, 220, 210)},         // mint
    {rgb(56, 168, 190), rgb(80, 186, 206)},         // teal
    {rgb(60, 176, 232), rgb(96, 200, 245)},         // cyan
    {rgb(20, 120, 245), rgb(30, 136, 252)},         // blue
    {rgb(90, 86, 210), rgb(104, 100, 226)},         // indigo
    {rgb(172, 84, 216), rgb(188, 96, 232)},         // purple
    {rgb(245, 50, 92), rgb(252, 64, 106)},          // pink
    {rgb(164, 132, 98), rgb(176, 144, 110)},        // brown
    {rgb(142, 142, 147), rgb(152, 152, 158)},       // gray
    {rgb(0, 0, 0, 0.85), rgb(255, 255, 255, 0.85)}, // label
    {rgb(20, 120, 245), rgb(30, 136, 252)},         // control accent
    {rgb(255, 255, 255), rgb(30, 30, 32)},          // control background
    {rgb(0, 0, 0, 0.1), rgb(255, 255, 255, 0.1)},   // separator
    {rgb(255, 255, 255), rgb(255, 255, 255)},       // white
    {rgb(0, 0, 0), rgb(0, 0, 0)},                   // black
    {rgb(0, 0, 0, 0.5), rgb(255, 255, 255, 0.55)},  // secondary label
    {rgb(0, 0, 0, 0.26), rgb(255, 255, 255, 0.25)}, // tertiary label
    {rgb(0, 99, 225), rgb(0, 88, 208)},             // selected content background
}};

} // namespace

Color systemColor(SystemColor color, Appearance appearance) {
    const auto index = static_cast<std::size_t>(color);
    if (index >= table.size()) {
        return Color::black();
    }
    return appearance == Appearance::dark ? table[index].dark : table[index].light;
}

} // namespace moorlane::platform
