// What a dock bar sits on: the background view per appearance style, its alpha, its hairline
// border, and the colour tint laid over it, kept readable for the tile captions.
//
//     auto view = barBackground::make(DockAppearance::dark, false, platform.systemMajorVersion);
//     auto tint = barBackground::tintColor(DockBackgroundTint::blue, DockAppearance::glass,
//                                          /*systemDark*/ true, /*highContrast*/ false);
#pragma once

#include "core/model/DockBackgroundTint.h"
#include "core/model/DockItem.h"
#include "core/model/DockOptions.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"

#include <memory>
#include <optional>

namespace moorlane {
namespace platform {
class EffectView;
}

namespace barBackground {

// The first system version whose background is the platform's glass.
inline constexpr int glassVersion = 26;

// The background view for a style, or none (`clear` without increase contrast).
std::shared_ptr<platform::EffectView> make(DockAppearance style, bool highContrast,
                                           int systemMajorVersion);

// Opaque under increase contrast or reduced transparency, so the captions stay legible.
double alpha(bool highContrast, bool reduceTransparency, double opacity);

struct Border {
    double width = 0;
    platform::Color color;
    bool operator==(const Border &) const = default;
};
Border border(bool highContrast, platform::Color foreground);

// The system's label colour in an appearance.
platform::Color labelColor(platform::Appearance appearance);

// The appearance a style draws in; glass and clear follow the view.
platform::Appearance appearanceFor(DockAppearance style, platform::Appearance effective);

// The opaque ground of a tinted background, or none (no tint, `clear`, or no grey reaches the
// captions' minimum contrast).
std::optional<platform::Color> tintColor(DockBackgroundTint tint, DockAppearance style,
                                         bool systemDark, bool highContrast);

bool widgetsAreDark(DockAppearance style, platform::Appearance effective);

// A folder or group tint at `alpha`, as drawn under `tintStyle`.
platform::Color resolvedTint(StackTint tint, double alpha, DockAppearance tintStyle,
                             platform::Appearance effective);

} // namespace barBackground
} // namespace moorlane
