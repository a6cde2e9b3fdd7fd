/*
 * Turns a dock's appearance style and the accessibility settings into the view and colours its bar
 * is drawn with. appearanceFor holds the shared rule that dark and light fix the appearance while
 * the other styles take the effective one; widgetsAreDark and resolvedTint go through it.
 * tintColor decides between dark and light itself, from a system flag, and then looks for a ground
 * on which the label colour stays readable. No state is kept between calls.
 */
#include "Moorlane/docks/BarBackground.h"

#include "Moorlane/tiles/StackOptionTitles.h"
#include "platform/graphics/SystemColors.h"
#include "platform/windows/Controls.h"

#include <algorithm>

namespace moorlane::barBackground {

using platform::Appearance;
using platform::Color;
using platform::EffectView;

std::shared_ptr<EffectView> make(DockAppearance style, bool highContrast, int systemMajorVersion) {
    auto view = std::make_shared<EffectView>();
    switch (style) {
    case DockAppearance::glass:
        // System version 25 gets hudWindow and 26 gets glass. No appearance is set on the view
        // here, unlike for dark and light.
        view->material = systemMajorVersion >= glassVersion ? EffectView::Material::glass
                                                            : EffectView::Material::hudWindow;
        return view;
    case DockAppearance::dark:
        view->material = EffectView::Material::hudWindow;
        view->setAppearance(Appearance::dark);
        return view;
    case DockAppearance::light:
        view->material = EffectView::Material::popover;
        view->setAppearance(Appearance::light);
        return view;
    case DockAppearance::clear:
        // A null view is a regular result that callers must handle: clear has no background until
        // increase contrast asks for one.
        if (!highContrast)
            return nullptr;
        view->material = EffectView::Material::hudWindow;
        return view;
    }
    return nullptr;
}

double alpha(bool highContrast, bool reduceTransparency, double opacity) {
    return highContrast || reduceTransparency ? 1.0 : opacity;
}

Border border(bool highContrast, Color foreground) {
    if (highContrast)
        return {1.0, foreground.withAlpha(0.7)};
    return {0.5, Color::white().withAlpha(0.18)};
}

Color labelColor(Appearance appearance) {
    return platform::systemColor(platform::SystemColor::label, appearance);
}

Appearance appearanceFor(DockAppearance style, Appearance effective) {
    switch (style) {
    case DockAppearance::dark:
        return Appearance::dark;
    case DockAppearance::light:
        return Appearance::light;
    case DockAppearance::glass:
    case DockAppearance::clear:
        break;
    }
    return effective;
}

std::optional<Color> tintColor(DockBackgroundTint tint, DockAppearance style, bool systemDark,
                               bool highContrast) {
    if (tint == DockBackgroundTint::none || style == DockAppearance::clear)
        return std::nullopt;
    // The background tints follow the stack tints in order, after `none`.
    auto stack = static_cast<StackTint>(static_cast<int>(tint) - 1);
    // Light never counts as dark, whatever systemDark says, and clear has already returned above.
    bool dark = style == DockAppearance::dark || (style == DockAppearance::glass && systemDark);
    auto appearance = dark ? Appearance::dark : Appearance::light;
    double base = dark ? 0.24 : 0.88;
    Color tintColour = platform::systemColor(systemColor(stack), appearance);
    Color label = labelColor(appearance);
    // Outside increase contrast the label counts as at most 0.85 opaque, so a label alpha of 1.0
    // is judged as 0.85 and one of 0.5 stays 0.5. The contrast asked for below rises from 4.5 to 7
    // under increase contrast.
    double foregroundAlpha = std::min(label.alpha, highContrast ? 1.0 : 0.85);
    auto ground = dockBackgroundTint::safeGround(
        {tintColour.red, tintColour.green, tintColour.blue}, base,
        {label.red, label.green, label.blue}, foregroundAlpha, dockBackgroundTint::preferredAlpha,
        highContrast ? 7.0 : 4.5);
    if (!ground)
        return std::nullopt;
    return Color{ground->red, ground->green, ground->blue, 1.0};
}

bool widgetsAreDark(DockAppearance style, Appearance effective) {
    return appearanceFor(style, effective) == Appearance::dark;
}

Color resolvedTint(StackTint tint, double alpha, DockAppearance tintStyle, Appearance effective) {
    // The inner systemColor picks the system colour for the tint; the outer one resolves it in the
    // appearance of the style.
    return platform::systemColor(systemColor(tint), appearanceFor(tintStyle, effective))
        .withAlpha(alpha);
}

} // namespace moorlane::barBackground
