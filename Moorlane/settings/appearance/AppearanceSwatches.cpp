/*
 * Draws the chooser for the bar material as small previews of a dock on a desktop.
 * appearanceSwatches builds the same four swatches in two arrangements and leaves the choice to
 * viewThatFits. Each swatch is a component that reads the colour scheme, stacks its preview from
 * layers and wraps it with its name in a plain button. The selection is not kept here: it comes in
 * as an argument, and a click only runs the callback, so the ring moves when the caller draws
 * again with the new material.
 */
#include "Moorlane/settings/appearance/AppearancePage.h"

#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/ui/State.h"

#include <array>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

constexpr double swatchWidth = 84;
constexpr double swatchHeight = 48;
// Used twice, and both uses must agree: it is the distance of the selection ring from the preview
// and the padding around the label, which reserves the room the ring is drawn in.
constexpr double swatchRingGap = 3.5;
constexpr double swatchSpacing = 10;

// Built on the first call and then shared by every preview. The number of colours is also the
// number of icons in the little dock.
const std::array<platform::Color, 4> &swatchDotColors() {
    static const std::array<platform::Color, 4> colors{
        platform::Color{0.25, 0.62, 1.0, 1}, platform::Color{0.3, 0.82, 0.45, 1},
        platform::Color{1.0, 0.74, 0.2, 1}, platform::Color{1.0, 0.38, 0.4, 1}};
    return colors;
}

// The bar in the material; nothing for "None", which shows the icons on the bare desktop.
std::optional<ui::Paint> swatchBarPaint(DockAppearance style) {
    // Only the shape and radius are common to the materials; each case adds its own fill, and only
    // `glass` has an outline as well.
    ui::Paint paint{.shape = ui::ShapeKind::roundedRectangle, .cornerRadius = 4.5};
    switch (style) {
    case DockAppearance::glass:
        paint.fill = platform::Color::white().withAlpha(0.28);
        paint.stroke = platform::Color::white().withAlpha(0.55);
        paint.strokeWidth = 0.75;
        return paint;
    case DockAppearance::dark:
        paint.fill = platform::Color{0.1, 0.1, 0.1, 1}.withAlpha(0.8);
        return paint;
    case DockAppearance::light:
        paint.fill = platform::Color::white().withAlpha(0.9);
        return paint;
    case DockAppearance::clear:
        return std::nullopt;
    }
    // A value outside the four materials gets no bar, although title() would name it "Glass".
    return std::nullopt;
}

// The layers are pushed from back to front: the gradient that stands for the desktop, then the bar
// with its icons, then the selection ring.
ui::Node swatchPreview(DockAppearance style, bool selected, platform::Appearance scheme,
                       ControlActiveState active) {
    const bool dark = scheme == platform::Appearance::dark;
    const platform::Color from =
        dark ? platform::Color{0.1, 0.13, 0.3, 1} : platform::Color{0.33, 0.52, 0.95, 1};
    const platform::Color to =
        dark ? platform::Color{0.24, 0.14, 0.38, 1} : platform::Color{0.62, 0.45, 0.88, 1};
    std::vector<ui::Node> icons;
    for (const platform::Color &color : swatchDotColors()) {
        icons.push_back(
            ui::shape(
                {.shape = ui::ShapeKind::roundedRectangle, .cornerRadius = 2.5, .fill = color})
                .frame(9, 9));
    }
    std::vector<ui::Node> bar;
    // The bar goes in before the icons and so lies behind them. Without a paint only the icons
    // remain, and they stay in the same place because the frame around them has a fixed size.
    if (const std::optional<ui::Paint> paint = swatchBarPaint(style)) {
        bar.push_back(ui::shape(*paint).probe("appearance.swatch.bar"));
    }
    // Four icons of 9 and three gaps of 3 make 45 points, which fits in the 56 point frame given
    // to the bar.
    bar.push_back(ui::hstack({.spacing = 3}, std::move(icons)));
    std::vector<ui::Node> layers;
    layers.push_back(ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                .cornerRadius = 7,
                                .gradient = {{from, 0}, {to, 1}},
                                .gradientAngle = 135,
                                .stroke = primaryColor(scheme).withAlpha(0.12)}));
    // The order of these calls matters: the bar gets its size, then 5 points of padding beneath
    // it, and only then the frame that fills the preview and aligns to the bottom. The bar thus
    // ends 5 points above the lower edge.
    layers.push_back(ui::zstack(std::move(bar))
                         .frame(56, 15)
                         .padding(ui::Insets{.bottom = 5})
                         .frame({.maxWidth = ui::infinity,
                                 .maxHeight = ui::infinity,
                                 .align = ui::Alignment::bottom}));
    // The ring lies 3.5 points outside the preview and stays laid out while hidden, so choosing
    // moves nothing.
    layers.push_back(ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                .cornerRadius = 10,
                                .stroke = SelectionStyle::ring(active, scheme),
                                .strokeWidth = 2.5,
                                .outset = swatchRingGap})
                         .opacity(selected ? 1 : 0));
    return ui::zstack(std::move(layers)).frame(swatchWidth, swatchHeight);
}

// `selected` is fixed when the node is made and changes only when the caller builds a new one.
ui::Node swatch(DockAppearance style, bool selected, std::function<void()> action) {
    return ui::component("AppearanceSwatch", [style, selected,
                                              action = std::move(action)](ui::Context &ctx) {
        const platform::Appearance scheme = ctx.environment().get(ui::colorSchemeKey());
        // The window's active state is not in the environment yet: drawn as the key window.
        const ControlActiveState active = ControlActiveState::key;
        std::vector<ui::Node> parts;
        parts.push_back(swatchPreview(style, selected, scheme, active));
        parts.push_back(
            settingsFont(ui::text(title(style)), 11.5,
                         selected ? platform::FontWeight::semibold : platform::FontWeight::regular)
                .foreground(selected ? ui::Shade::primary : ui::Shade::secondary));
        // There is no bottom inset because the name lies below the preview, and the spacing of 5
        // is already larger than the ring's distance of 3.5. The rectangular content shape makes
        // the gap between preview and name part of the clickable area.
        ui::Node label =
            ui::vstack({.spacing = 5}, std::move(parts))
                .padding(ui::Insets{
                    .top = swatchRingGap, .leading = swatchRingGap, .trailing = swatchRingGap})
                .contentShape("rectangle");
        // The action is copied and not moved, because this closure runs again on each redraw and
        // needs it every time.
        ui::Node button =
            ui::button(std::move(label), action)
                .buttonStyle(ui::ButtonStyle::plain)
                .accessibilityLabel(title(style))
                .accessibilityValue(selected ? StringTables::lookup("Selected") : std::string());
        if (!selected) {
            return button;
        }
        return ui::Node(std::move(button).accessibilityAddTraits(ui::AccessibilityTrait::selected));
    });
}

// `choose` is copied into every click closure, so the reference only has to last for this call.
// The raw value as id ties a swatch to its material, whichever row it stands in.
std::vector<ui::Node> swatches(const std::vector<DockAppearance> &styles, DockAppearance selected,
                               const std::function<void(DockAppearance)> &choose) {
    std::vector<ui::Node> nodes;
    for (DockAppearance style : styles) {
        nodes.push_back(swatch(style, style == selected, [choose, style] {
                            choose(style);
                        }).id(std::string(rawValue(style))));
    }
    return nodes;
}

} // namespace

// The same string serves as the visible name and as the accessibility label. `clear` is presented
// as "None", so the enumerator and the displayed word differ.
std::string title(DockAppearance style) {
    switch (style) {
    case DockAppearance::glass:
        return StringTables::lookup("Glass");
    case DockAppearance::dark:
        return StringTables::lookup("Dark");
    case DockAppearance::light:
        return StringTables::lookup("Light");
    case DockAppearance::clear:
        return StringTables::lookup("None");
    }
    return StringTables::lookup("Glass");
}

// The swatches are made twice because each arrangement owns its nodes. Both read in the same
// order: glass, dark, light, clear.
ui::Node appearanceSwatches(DockAppearance selected, std::function<void(DockAppearance)> choose) {
    using enum DockAppearance;
    std::vector<ui::Node> twoRows;
    twoRows.push_back(
        ui::hstack({.spacing = swatchSpacing}, swatches({glass, dark}, selected, choose)));
    twoRows.push_back(
        ui::hstack({.spacing = swatchSpacing}, swatches({light, clear}, selected, choose)));
    // The wide row comes first, so it is preferred. With ring padding a swatch is 84 + 2 × 3.5 =
    // 91 points wide as long as its name is narrower than the preview; one row then needs 4 × 91 +
    // 3 × 10 = 394 points and the two-row form 192.
    std::vector<ui::Node> layouts;
    layouts.push_back(ui::hstack({.spacing = swatchSpacing},
                                 swatches({glass, dark, light, clear}, selected, choose)));
    layouts.push_back(ui::vstack({.align = ui::Alignment::leading, .spacing = swatchSpacing},
                                 std::move(twoRows)));
    return ui::viewThatFits(ui::Axis::horizontal, std::move(layouts));
}

} // namespace moorlane
