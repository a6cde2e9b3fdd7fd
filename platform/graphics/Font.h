// A font as callers name it: the system face at a size and weight. Which face that is, and how
// wide a text set in it is, belong to the drawing backend (one pinned family on Linux).
#pragma once

namespace moorlane::platform {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

struct Font {
    double size = 13;
    FontWeight weight = FontWeight::regular;

    static constexpr Font system(double size, FontWeight weight = FontWeight::regular) {
        return {size, weight};
    }

    friend constexpr bool operator==(const Font &, const Font &) = default;
};

} // namespace moorlane::platform
