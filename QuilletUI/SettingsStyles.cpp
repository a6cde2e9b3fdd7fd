/*
 * Works out the colours, opacities, fonts and paint props of settings pages from colour scheme,
 * contrast and text scale. Contrast decisions go through increasedHere, which joins the
 * environment's answer with the accessibility setting. Fonts reach a node through withFont, as
 * body style plus a weight and a scale. settingsFont, settingsCaptionStyle and settingsCard read
 * the environment inside a component, so they follow it at each build; the plain font getters at
 * the end take no account of the user's text scale.
 */
#include "QuilletUI/SettingsStyles.h"

#include "QuilletUI/QuilletAccessibility.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/SystemColors.h"

#include <algorithm>
#include <utility>

namespace moorlane {

namespace {

// The size of the tree's body style, on which explicit point sizes ride.
constexpr double bodyPoints = 13;

// The body style breaks out to the final return, which also catches a value outside the enum. With
// no default label, a compiler can warn when a new style has no case here.
platform::FontTextStyle platformStyle(ui::TextStyle style) {
    switch (style) {
    case ui::TextStyle::largeTitle:
        return platform::FontTextStyle::largeTitle;
    case ui::TextStyle::title:
        return platform::FontTextStyle::title1;
    case ui::TextStyle::title2:
        return platform::FontTextStyle::title2;
    case ui::TextStyle::title3:
        return platform::FontTextStyle::title3;
    case ui::TextStyle::headline:
        return platform::FontTextStyle::headline;
    case ui::TextStyle::subheadline:
        return platform::FontTextStyle::subheadline;
    case ui::TextStyle::callout:
        return platform::FontTextStyle::callout;
    case ui::TextStyle::footnote:
        return platform::FontTextStyle::footnote;
    case ui::TextStyle::caption:
        return platform::FontTextStyle::caption1;
    case ui::TextStyle::caption2:
        return platform::FontTextStyle::caption2;
    case ui::TextStyle::body:
        break;
    }
    return platform::FontTextStyle::body;
}

// Either source is enough: an environment value of false can't turn off contrast that the
// accessibility setting asks for.
bool increasedHere(bool environmentIncreased) {
    return environmentIncreased || QuilletAccessibility::increaseContrast();
}

} // namespace

// Tests for inactive alone, so a state added to the enum counts as emphasized unless it is handled
// here.
bool SelectionStyle::isEmphasized(ControlActiveState state) {
    return state != ControlActiveState::inactive;
}

// An emphasized selection takes the accent colour; an inactive one gets a translucent white or
// black, so what lies behind it shows through.
platform::Color SelectionStyle::fill(ControlActiveState state, platform::Appearance scheme) {
    if (isEmphasized(state)) {
        return accentColor(scheme);
    }
    return scheme == platform::Appearance::dark ? platform::Color::white().withAlpha(0.24)
                                                : platform::Color::black().withAlpha(0.26);
}

// While inactive the ring is more opaque than the fill, 0.38 to 0.24 in dark and 0.30 to 0.26 in
// light, so the edge stands out from it.
platform::Color SelectionStyle::ring(ControlActiveState state, platform::Appearance scheme) {
    if (isEmphasized(state)) {
        return accentColor(scheme);
    }
    return scheme == platform::Appearance::dark ? platform::Color::white().withAlpha(0.38)
                                                : platform::Color::black().withAlpha(0.30);
}

platform::Color StatusColor::warning(platform::Appearance scheme) {
    return scheme == platform::Appearance::dark ? platform::Color{1.0, 0.7, 0.36, 1}
                                                : platform::Color{0.62, 0.28, 0.0, 1};
}

// An alpha of 0.12 or 0.14 leaves a tint over what is behind, where warning itself is opaque.
platform::Color StatusColor::warningBackground(platform::Appearance scheme) {
    return scheme == platform::Appearance::dark ? platform::Color{1.0, 0.62, 0.2, 0.12}
                                                : platform::Color{0.95, 0.55, 0.1, 0.14};
}

double SettingsSecondaryStyle::opacity(bool increasedContrast) {
    return increasedHere(increasedContrast) ? 0.85 : 0.75;
}

platform::Color SettingsSecondaryStyle::resolve(const ui::Environment &environment) {
    const platform::Color primary = primaryColor(environment.colorScheme);
    // Scales the label colour's own alpha, not replacing it: alpha 0.8 at opacity 0.75 gives 0.6.
    return primary.withAlpha(primary.alpha * opacity(environment.increasedContrast));
}

bool OutlineStyle::isIncreased(bool increasedContrast) { return increasedHere(increasedContrast); }

double OutlineStyle::opacity(double base, bool increasedContrast) {
    // Raises faint outlines and never lowers a strong one: under increased contrast base 0.09
    // becomes 0.55, while base 0.9 stays 0.9.
    return isIncreased(increasedContrast) ? std::max(0.55, base) : base;
}

bool SettingsMotion::isReduced() { return QuilletAccessibility::reduceMotion(); }

// Callers must be ready for nullopt and leave the animation out then; a nullopt passed in comes
// back as nullopt either way.
std::optional<std::string> SettingsMotion::animation(std::optional<std::string> animation) {
    return isReduced() ? std::nullopt : std::move(animation);
}

// Nothing is kept between calls, so a caller that stores something made from this colour has to
// compare the colour again, as the highlight's kept looks do.
platform::Color primaryColor(platform::Appearance scheme) {
    return platform::systemColor(platform::SystemColor::label, scheme);
}

platform::Color accentColor(platform::Appearance scheme) {
    return platform::systemColor(platform::SystemColor::controlAccent, scheme);
}

// Expresses the point size as a ratio to the body's 13: 19.5 points becomes textScale 1.5. Size
// and weight are all that is read from font, so its other traits would not reach the content.
ui::Node withFont(ui::Node content, platform::Font font) {
    return std::move(content)
        .font(ui::TextStyle::body)
        .fontWeight(font.weight)
        .textScale(font.size / bodyPoints);
}

double preferredSize(ui::TextStyle style) {
    return platform::Fonts::preferredSize(platformStyle(style));
}

ui::Node settingsFont(ui::Node content, double size, platform::FontWeight weight) {
    return ui::component(
        "settingsFont", [content = std::move(content), size, weight](ui::Context &ctx) {
            const double scale =
                SettingsTextScale::clamped(ctx.environment().get(settingsTextScaleKey()));
            return withFont(content, platform::Font::system(size * scale, weight));
        });
}

ui::Node settingsFont(ui::Node content, ui::TextStyle style,
                      std::optional<platform::FontWeight> weight) {
    // Headline is the one style that is semibold when no weight is given.
    const platform::FontWeight standard = style == ui::TextStyle::headline
                                              ? platform::FontWeight::semibold
                                              : platform::FontWeight::regular;
    // Hands on the unscaled preferred size, as the other overload multiplies by the text scale.
    return settingsFont(std::move(content), preferredSize(style), weight.value_or(standard));
}

ui::Node settingsCaptionStyle(ui::Node content) {
    return ui::component("settingsCaption", [content = std::move(content)](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        const double scale = SettingsTextScale::clamped(environment.get(settingsTextScaleKey()));
        return withFont(content,
                        platform::Font::system(preferredSize(ui::TextStyle::subheadline) * scale))
            .foreground(SettingsSecondaryStyle::resolve(environment));
    });
}

ui::Props kitPaint(ui::Props description, const ui::Paint &paint) {
    ui::Props props = ui::paintProps(paint);
    props.merge(description);
    return props;
}

ui::Node settingsCard(ui::Node content, double radius) {
    return ui::component("settingsCard", [content = std::move(content), radius](ui::Context &ctx) {
        const ui::Environment &environment = ctx.environment();
        const bool dark = environment.colorScheme == platform::Appearance::dark;
        // Increased contrast sets the border to 0.55 in both schemes; the scheme counts just
        // without it.
        const double stroke =
            increasedHere(environment.increasedContrast) ? 0.55 : (dark ? 0.10 : 0.09);
        // Light cards are opaque white, while in dark a thin film of white lifts the card slightly
        // off what is behind it.
        const double fill = dark ? 0.055 : 1.0;
        const platform::Color primary = primaryColor(environment.colorScheme);
        ui::Props card = kitPaint({{"role", std::string("card")},
                                   {"continuous", true},
                                   {"fill", std::string("white")},
                                   {"fillOpacity", fill},
                                   // Drawn over the content, inside the shape.
                                   {"stroke", std::string("primary")},
                                   {"strokeOpacity", stroke},
                                   {"strokeInside", true},
                                   {"strokeOver", true},
                                   {"lineWidth", 1.0}},
                                  {.shape = ui::ShapeKind::roundedRectangle,
                                   .cornerRadius = radius,
                                   .fill = platform::Color::white().withAlpha(fill),
                                   .stroke = primary.withAlpha(primary.alpha * stroke),
                                   .strokeWidth = 1});
        return ui::Node(content).background(std::move(card));
    });
}

// The order of the calls matters: the cap applies to the content, the margins go outside it, and
// the outer frame centres the result. The block is at most 704 + 20 + 20 = 744 wide, so in a
// column of 826 it leaves 41 free on each side.
ui::Node settingsFormColumn(ui::Node content) {
    return std::move(content)
        .frame({.maxWidth = SettingsMetrics::formGroupMaxWidth, .align = ui::Alignment::center})
        .padding({.leading = SettingsMetrics::formMargin, .trailing = SettingsMetrics::formMargin})
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::center});
}

// Fixed at 13 points; text that should follow the user's scale goes through settingsFont instead.
// The font is made once, at the first call.
platform::Font settingsBody() {
    static const platform::Font font = platform::Font::system(13);
    return font;
}

platform::Font settingsCaption() {
    static const platform::Font font = platform::Font::system(11.5);
    return font;
}

// Same size as settingsBody, so weight alone sets a section title apart from body text.
platform::Font settingsSectionTitle() {
    static const platform::Font font = platform::Font::system(13, platform::FontWeight::semibold);
    return font;
}

} // namespace moorlane
