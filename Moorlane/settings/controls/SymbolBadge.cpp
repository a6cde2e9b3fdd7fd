/*
 * Draws a page's symbol as a stack of four layers: the tinted square with its shadow, the light,
 * the rim and the glyph. Two static functions supply the numbers and keep no state between calls
 * that could change a result: one turns side, matte, contrast and appearance into colours, widths
 * and radii, the other gives the symbol's own scale and vertical shift. The body reads contrast
 * and appearance from the environment while the component is built, then feeds both results into
 * the layers.
 */
#include "Moorlane/settings/controls/SymbolBadge.h"

#include "QuilletUI/SettingsStyles.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

constexpr platform::Color badgeWhite(double alpha) { return {1, 1, 1, alpha}; }
constexpr platform::Color badgeBlack(double alpha) { return {0, 0, 0, alpha}; }

} // namespace

// A symbol that is not in the table gets the struct's defaults, a scale of 0.6 and no shift. The
// transparent comparator lets find take the string_view as it is, without building a std::string
// for each lookup.
SymbolBadge::GlyphMetrics SymbolBadge::glyphMetrics(std::string_view symbol) {
    static const std::map<std::string, GlyphMetrics, std::less<>> table{
        {"dock.rectangle", {0.56, 0}},
        {"menubar.dock.rectangle", {0.56, 0}},
        {"macwindow", {0.58, 0}},
        {"paintbrush.pointed.fill", {0.59, 0}},
        {"switch.2", {0.64, 0}},
        {"square.stack.3d.up.fill", {0.58, -0.025}},
        {"gearshape.fill", {0.62, 0}},
        {"sparkles", {0.58, 0}},
        {"square.and.arrow.down.fill", {0.61, 0}},
    };
    const auto found = table.find(symbol);
    return found == table.end() ? GlyphMetrics{} : found->second;
}

SymbolBadge::Look SymbolBadge::look(double s, bool matte, bool increased,
                                    platform::Appearance scheme) {
    Look look;
    look.cornerRadius = 0.26 * s;
    const double line = s >= 28 ? 1 : 0.5;
    if (increased) {
        look.light = {{badgeBlack(0.12), 0}, {badgeBlack(0.12), 1}};
        // The rim never falls below one point here: a side of 22 gives 1.5 * 0.5 = 0.75, raised to
        // 1, while a side of 28 gives 1.5. The gradient stops in rim stay empty in this branch,
        // and body relies on that.
        look.rimWidth = std::max(1.5 * line, 1.0);
        look.solidRim = scheme == platform::Appearance::dark ? badgeWhite(0.6) : badgeBlack(0.45);
        look.glyphFill = {{badgeWhite(1), 0}, {badgeWhite(1), 1}};
        look.glyphShadow = {badgeBlack(0), 0.02 * s, 0, 0.025 * s};
    } else {
        look.light = {{badgeWhite(matte ? 0.08 : 0.16), 0}, {badgeWhite(0), 1}};
        look.rimWidth = line;
        look.rim = {{badgeWhite(matte ? 0.22 : 0.42), 0},
                    {badgeWhite(0), 0.45},
                    {badgeWhite(matte ? 0.06 : 0.10), 1}};
        look.glyphFill = {{badgeWhite(1), 0}, {badgeWhite(0.9), 1}};
        look.glyphShadow = {badgeBlack(0.18), 0.02 * s, 0, 0.025 * s};
    }
    look.shadow = matte ? ui::Shadow{badgeBlack(0.16), 0.06 * s, 0, 0.015 * s}
                        : ui::Shadow{badgeBlack(0.28), 0.04 * s, 0, 0.015 * s};
    return look;
}

ui::Node SymbolBadge::body() const {
    // The members are copied into the builder, so it does not depend on the badge, often a
    // temporary, still being there when it runs.
    return ui::component(
        "SymbolBadge", [symbol = symbol, tint = tint, s = size, matte = matte](ui::Context &ctx) {
            const ui::Environment &environment = ctx.environment();
            const bool increased = OutlineStyle::isIncreased(environment.increasedContrast);
            const Look look = SymbolBadge::look(s, matte, increased, environment.colorScheme);
            const GlyphMetrics metrics = glyphMetrics(symbol);
            auto layer = [&](ui::Paint paint) {
                paint.shape = ui::ShapeKind::roundedRectangle;
                paint.cornerRadius = look.cornerRadius;
                return ui::shape(std::move(paint)).frame(s, s);
            };
            // The tree strokes in one colour: a gradient rim is drawn in its brightest stop.
            platform::Color rim = look.solidRim.value_or(platform::Color::clear());
            // With a solid rim there are no stops and the loop changes nothing. Otherwise the most
            // opaque stop wins: alpha 0.42, or 0.22 when matte.
            for (const ui::GradientStop &stop : look.rim) {
                if (stop.color.alpha > rim.alpha) {
                    rim = stop.color;
                }
            }
            // Padding on one side moves a centred glyph by half of it, hence the doubling: dy
            // -0.025 at side 22 pads the bottom by 1.1 points and lifts the glyph by 0.55. Taking
            // the last fill stop needs glyphFill to be non-empty, which both branches of look
            // ensure.
            ui::Node glyph =
                withFont(ui::image(symbol),
                         platform::Font::system(metrics.scale * s, platform::FontWeight::semibold))
                    .foreground(look.glyphFill.back().color)
                    .padding({.top = std::max(metrics.dy * s, 0.0) * 2,
                              .bottom = std::max(-metrics.dy * s, 0.0) * 2});
            // Moved into the stack: a braced list would copy every layer.
            std::vector<ui::Node> layers;
            layers.reserve(4);
            layers.push_back(layer({.fill = tint, .shadow = look.shadow}));
            layers.push_back(layer({.gradient = look.light}));
            layers.push_back(layer({.stroke = rim, .strokeWidth = look.rimWidth}));
            layers.push_back(std::move(glyph));
            return ui::zstack(std::move(layers)).frame(s, s).accessibilityHidden();
        });
}

} // namespace moorlane
