// A page's symbol on a tinted, rounded square with a soft light from above, a rim and a shadow:
// the page icons of the sidebar, of the search results and of the import sheet. Hidden from
// assistive technology; the row it stands in says what it is.
//
//     ui::Node icon = SymbolBadge{"gearshape.fill", platform::Color{0.5, 0.5, 0.55, 1}, 22};
//
// Every measure is a fraction of the side; increased contrast (the environment's or the kit's
// provider) trades the light and the glyph's gradient for solid colours and a stronger rim.
#pragma once

#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct SymbolBadge {
    std::string symbol;
    platform::Color tint{};
    double size = 22;
    // Weaker light, rim and shadow.
    bool matte = false;

    struct GlyphMetrics {
        double scale = 0.6;
        double dy = 0;
        bool operator==(const GlyphMetrics &) const = default;
    };
    static GlyphMetrics glyphMetrics(std::string_view symbol);

    // Every value the badge is drawn with.
    struct Look {
        double cornerRadius = 0;
        std::vector<ui::GradientStop> light;
        double rimWidth = 0;
        // A gradient rim, or (increased contrast) one solid colour.
        std::vector<ui::GradientStop> rim;
        std::optional<platform::Color> solidRim;
        std::vector<ui::GradientStop> glyphFill;
        ui::Shadow glyphShadow{};
        ui::Shadow shadow{};
    };
    static Look look(double size, bool matte, bool increasedContrast, platform::Appearance scheme);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
