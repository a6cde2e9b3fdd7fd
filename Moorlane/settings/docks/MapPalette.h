// The arrangement map's colours, which the Docks page's legend and dock glyph draw with too: the
// top and the bottom of a screen's gradient and the tint of docks with a list of their own.
//
//     ui::Paint screen{.gradient = {{MapPalette::screenTop, 0}, {MapPalette::screenBottom, 1}}};
#pragma once

#include "platform/graphics/Color.h"

namespace moorlane {

struct MapPalette {
    static constexpr platform::Color screenTop{0.2, 0.25, 0.4, 1};
    static constexpr platform::Color screenBottom{0.11, 0.13, 0.24, 1};
    static constexpr platform::Color individualTint{0.72, 0.48, 1.0, 1};
};

} // namespace moorlane
