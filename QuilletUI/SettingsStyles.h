// The shared look of every settings page: colours that follow the colour scheme, the window's
// active state and the contrast setting; animations that give way to reduced motion; fonts that
// follow the user's text scale; the card background and the centred form column.
//
//     settingsFont(ui::text(title), ui::TextStyle::headline);     // semibold, scaled
//     settingsCard(std::move(rows));                              // white card, inner stroke
//     ui::text(note).foreground(SettingsSecondaryStyle::resolve(environment));
//
// "Increased contrast" here is the environment's contrast or QuilletAccessibility's answer;
// reduced motion is QuilletAccessibility's answer, asked when an animation would start. Every
// view operation wraps its content in a component that reads the environment, so a change of
// the text scale or the scheme shows at the next rebuild. Texts are set in the one pinned family,
// so the font design has no choice to make here. Main thread.
#pragma once

#include "QuilletUI/SettingsMetrics.h"
#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Node.h"

#include <optional>
#include <string>

namespace moorlane {

// The window's state as a control sees it.
enum class ControlActiveState { key, active, inactive };

struct SelectionStyle {
    static bool isEmphasized(ControlActiveState state);
    static platform::Color fill(ControlActiveState state, platform::Appearance scheme);
    static platform::Color ring(ControlActiveState state, platform::Appearance scheme);
};

struct StatusColor {
    static platform::Color warning(platform::Appearance scheme);
    static platform::Color warningBackground(platform::Appearance scheme);
};

// The primary colour, softened for secondary texts.
struct SettingsSecondaryStyle {
    // 0.85 under increased contrast, 0.75 otherwise; `increasedContrast` is the environment's.
    static double opacity(bool increasedContrast);
    static platform::Color resolve(const ui::Environment &environment);
};

struct OutlineStyle {
    static bool isIncreased(bool increasedContrast);
    // At least 0.55 under increased contrast; the base otherwise.
    static double opacity(double base, bool increasedContrast);
};

// Animations are recorded descriptors ("easeInOut 0.35"); none when motion is reduced.
struct SettingsMotion {
    static bool isReduced();
    static std::optional<std::string> animation(std::optional<std::string> animation);
};

// The primary colour (the label colour) and the accent colour of a scheme.
platform::Color primaryColor(platform::Appearance scheme);
platform::Color accentColor(platform::Appearance scheme);

// The system font of `size` points times the clamped text scale of the environment.
ui::Node settingsFont(ui::Node content, double size,
                      platform::FontWeight weight = platform::FontWeight::regular);
// The platform's preferred size of the style, scaled; without a weight, semibold for the
// headline and regular for every other style.
ui::Node settingsFont(ui::Node content, ui::TextStyle style,
                      std::optional<platform::FontWeight> weight = std::nullopt);
// The preferred point size of a text style of the tree, unscaled.
double preferredSize(ui::TextStyle style);
// The caption look: the subheadline size, scaled, in the secondary style.
ui::Node settingsCaptionStyle(ui::Node content);
ui::Node settingsCard(ui::Node content, double radius = SettingsMetrics::cardRadius);
// At most 704 points wide, 20 points of margin on either side, centred in any wider space.
ui::Node settingsFormColumn(ui::Node content);

// A background as the renderer paints it (`paint`), with the kit's own description beside it:
// its role, the opacities the colours were taken at, and what the paint cannot say.
ui::Props kitPaint(ui::Props description, const ui::Paint &paint);

// Fonts that do not follow the text scale.
platform::Font settingsBody();
platform::Font settingsCaption();
platform::Font settingsSectionTitle();
// Sets the content in the font: the tree's text styles carry sizes through the text scale, so
// a point size rides on the body style's 13 points.
ui::Node withFont(ui::Node content, platform::Font font);

} // namespace moorlane
