/*
 * Builds the settings form for the dock defaults as a tree of ui nodes. A component made by body()
 * locks the model, ties its redraws to it, and stacks the size, background and icons sections,
 * then the registered extension sections and the factory values. Each built-in section reads the
 * current settings while drawing, so bounds, captions and disabled rows follow from the same
 * values the controls show. Sliders and toggles write through model bindings; the swatches and the
 * tint picker pass a closure to mutate instead. Two conversion functions translate between the
 * stored tint and the colour type the picker uses.
 */
#include "Moorlane/settings/appearance/AppearancePage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/appearance/BadgeExceptionRows.h"
#include "Moorlane/settings/controls/FactoryValuesSection.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/tilelist/TintPicker.h"
#include "Moorlane/settings/windows/WindowFeatureSections.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace {

// The English text itself is the lookup key, so rewording a literal in this file also changes the
// key that the string tables must hold.
std::string appearanceText(const char *text) { return StringTables::lookup(text); }

// Bounds and step are in the unit the setting is stored in, and only `format` turns a value into
// its label. Spacing therefore runs from 0.02 to 0.4, although its label is a percentage.
ui::Node appearanceSlider(SettingsModel &model, const char *title, const char *subtitle,
                          SettingsField<double> field, double lower, double upper, double step,
                          std::string (*format)(double)) {
    // A null subtitle becomes an empty optional and never reaches the lookup.
    return SliderRow{appearanceText(title),
                     subtitle ? std::optional<std::string>(appearanceText(subtitle)) : std::nullopt,
                     model.binding(field),
                     lower,
                     upper,
                     step,
                     200,
                     48,
                     format};
}

// The third ToggleRow value, a short caption, stays empty here. The badge toggle in iconsSection
// sometimes needs it and so builds its own ToggleRow.
ui::Node appearanceToggle(SettingsModel &model, const char *title, const char *subtitle,
                          SettingsField<bool> field) {
    return ToggleRow{appearanceText(title),
                     subtitle ? std::optional<std::string>(appearanceText(subtitle)) : std::nullopt,
                     std::nullopt, model.binding(field)};
}

// Roundness is stored from 0 to 0.5, so it is doubled to make the label run over the full
// percentage range: 0.25 is formatted as 0.5, and the slider's end 0.5 as 1.
std::string roundnessLabel(double roundness) { return SettingsFormat::percent(roundness * 2); }

ui::Node sizeSection(SettingsModel &model) {
    const DockSettings &settings = model.state().settings();
    // Only the kind `available` selects the text about values taken from the macOS Dock; every
    // other kind gets the text about matching by hand. The toggle itself works the same in both
    // cases.
    const bool readsSystemDock =
        model.state().environment().availability(Capability::systemDockRead).kind() ==
        Availability::Kind::available;
    // Taken from the stored icon size on each drawing, so moving the first slider shifts the lower
    // bound of the magnified size as soon as that size passes 32.
    const AppearancePage::Range magnified = AppearancePage::magnifiedSizeRange(settings.iconSize);
    std::vector<ui::Node> rows;
    rows.push_back(appearanceSlider(model, "Icon size",
                                    "Applies to every dock without its own size. Tip: drag a "
                                    "separator in a dock to resize it right there.",
                                    SettingsFields::iconSize, 24, 128, 1, SettingsFormat::points));
    rows.push_back(appearanceToggle(
        model, "Magnification",
        readsSystemDock
            ? "Icons grow under the pointer, like in the macOS Dock. On first start Moorlane took "
              "icon size and magnification from your macOS Dock; change them here as you like."
            : "Icons grow under the pointer, like in the macOS Dock. This edition cannot read the "
              "values of your macOS Dock; to match it, compare with System Settings › Desktop & "
              "Dock and set size and magnification here.",
        {&DockSettings::magnification, "magnification"}));
    // Without magnification the row is disabled rather than left out, so the rows below keep their
    // place and the stored size stays visible.
    rows.push_back(appearanceSlider(model, "Magnified size", "Never smaller than the icon size.",
                                    SettingsFields::magnifiedSize, magnified.lower, magnified.upper,
                                    1, SettingsFormat::points)
                       .disabled(!settings.magnification));
    rows.push_back(appearanceSlider(model, "Spacing between icons", "As a share of the icon size.",
                                    {&DockSettings::spacing, "spacing"}, 0.02, 0.4, 0.01,
                                    SettingsFormat::percent));
    rows.push_back(appearanceSlider(model, "Distance to the screen edge", nullptr,
                                    {&DockSettings::edgeMargin, "edgeMargin"}, 0, 40, 1,
                                    SettingsFormat::points));
    return ui::Node(SettingsSection{appearanceText("Size"), std::nullopt, std::move(rows)})
        .probe("appearance.size");
}

ui::Node backgroundSection(SettingsModel &model) {
    const DockSettings &settings = model.state().settings();
    // With the `clear` material there is no bar to colour, so tint, opacity and roundness are
    // disabled below. Their stored values are left alone and apply again once another material is
    // chosen. Fading stays enabled, since it concerns the whole dock.
    const bool bare = settings.appearance == DockAppearance::clear;
    std::vector<ui::Node> rows;
    rows.push_back(appearanceSwatches(settings.appearance,
                                      [&model](DockAppearance style) {
                                          // One step each; the model records none when the
                                          // material was already chosen.
                                          model.mutate(std::nullopt, [style](DockSettings &edited) {
                                              edited.appearance = style;
                                          });
                                      })
                       .padding(ui::Insets{.top = 3, .bottom = 3})
                       .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
    // The picker works with an optional StackTint, the settings with DockBackgroundTint, so the
    // value is converted both ways: a stored `teal` is shown as StackTint::teal, and a choice of
    // no colour arrives as an empty optional and is stored as `none`.
    rows.push_back(
        ui::Node(TintPicker{appearanceText("Tint"),
                            appearanceText("Mixed into the background so icons, dots and tab names "
                                           "stay readable. Not shown without a background."),
                            tintColor(settings.backgroundTint),
                            [&model](std::optional<StackTint> colour) {
                                // One step each, like the swatches.
                                model.mutate(std::nullopt, [colour](DockSettings &edited) {
                                    edited.backgroundTint = backgroundTint(colour);
                                });
                            }})
            .disabled(bare));
    // The lower bound of 0.2 keeps this slider from removing the background altogether; that is
    // what the `clear` swatch does.
    rows.push_back(appearanceSlider(model, "Background opacity", nullptr,
                                    {&DockSettings::backgroundOpacity, "backgroundOpacity"}, 0.2, 1,
                                    0.01, SettingsFormat::percent)
                       .disabled(bare));
    rows.push_back(appearanceToggle(model, "Fade docks behind windows",
                                    "Make idle docks translucent when a window overlaps them. "
                                    "Docks stay opaque while you use them or when Reduce "
                                    "transparency is on.",
                                    {&DockSettings::fadeWhenOverlapped, "fadeWhenOverlapped"}));
    rows.push_back(appearanceSlider(model, "Corner roundness", "From square corners to a pill.",
                                    {&DockSettings::roundness, "roundness"}, 0, 0.5, 0.01,
                                    roundnessLabel)
                       .disabled(bare));
    return ui::Node(SettingsSection{appearanceText("Background"), std::nullopt, std::move(rows)})
        .probe("appearance.background");
}

// Takes the shared pointer, unlike the other two sections, because the permission services and
// BadgeExceptionRows need it and not just a reference.
ui::Node iconsSection(const std::shared_ptr<SettingsModel> &shared) {
    SettingsModel &model = *shared;
    const DockSettings &settings = model.state().settings();
    const char *badgesTitle = "Show notification badges";
    const char *badgesSubtitle = "The red counters of apps, taken over from the macOS Dock.";
    std::vector<ui::Node> rows;
    rows.push_back(appearanceToggle(model, "Show a dot under running apps", nullptr,
                                    {&DockSettings::showIndicators, "showIndicators"}));
    rows.push_back(appearanceToggle(model, "Show names on hover", nullptr,
                                    {&DockSettings::showLabels, "showLabels"}));
    // Three outcomes follow: unavailable badges get one explanatory row, usable badges get the
    // plain toggle, and badges that wait for a permission get the toggle with a caption and
    // perhaps a hint.
    const Availability badges = model.state().environment().usable(Capability::badges);
    if (badges.kind() == Availability::Kind::unavailable) {
        // This row replaces the toggle and the exceptions together, so neither can be edited while
        // badges are unavailable.
        rows.push_back(AvailabilityRow{appearanceText(badgesTitle), appearanceText(badgesSubtitle),
                                       badges, Capability::badges});
    } else {
        // A permission in the availability means it is still missing. The toggle stays operable
        // even then, and the caption says that it has no effect yet.
        const std::optional<Permission> missing = badges.permission();
        rows.push_back(ToggleRow{
            appearanceText(badgesTitle), appearanceText(badgesSubtitle),
            missing ? std::optional<std::string>(appearanceText("No effect yet")) : std::nullopt,
            model.binding(SettingsField<bool>{&DockSettings::showBadges, "showBadges"})});
        // The hint appears only while the default is on. Turning the toggle on therefore brings
        // the hint up with the next drawing, and turning it off removes it.
        if (missing && settings.showBadges) {
            rows.push_back(PermissionHint{*missing, settingsPermissionServices(shared)});
        }
        // Wider than the toggle above: with the default off but one dock showing badges through
        // its own value, the exceptions still matter and stay enabled.
        const bool exceptionsEnabled = AppearancePage::someDockShowsBadges(settings);
        // rows() is used instead of body() so that each row becomes a row of this section and is
        // disabled singly. The reference is not const because the nodes are moved out of the
        // returned vector.
        for (ui::Node &row : BadgeExceptionRows{shared}.rows()) {
            rows.push_back(std::move(row).disabled(!exceptionsEnabled));
        }
    }
    return ui::Node(SettingsSection{appearanceText("Icons"), std::nullopt, std::move(rows)})
        .probe("appearance.icons");
}

} // namespace

// An icon size of 24 gives 32 to 256, 128 gives 128 to 256, and 300 gives 300 to 301.
AppearancePage::Range AppearancePage::magnifiedSizeRange(double iconSize) {
    const double lower = std::max(iconSize, 32.0);
    // `lower + 1` wins only when the lower bound is above 255; it keeps the upper bound greater
    // than the lower one, so the slider always has a span.
    return {lower, std::max(lower + 1, 256.0)};
}

// The switch has no default label, so a compiler that checks enum switches can point out a tint
// added later without a case here.
std::optional<StackTint> tintColor(DockBackgroundTint tint) {
    switch (tint) {
    case DockBackgroundTint::none:
        return std::nullopt;
    case DockBackgroundTint::red:
        return StackTint::red;
    case DockBackgroundTint::orange:
        return StackTint::orange;
    case DockBackgroundTint::yellow:
        return StackTint::yellow;
    case DockBackgroundTint::green:
        return StackTint::green;
    case DockBackgroundTint::teal:
        return StackTint::teal;
    case DockBackgroundTint::blue:
        return StackTint::blue;
    case DockBackgroundTint::purple:
        return StackTint::purple;
    case DockBackgroundTint::pink:
        return StackTint::pink;
    }
    // Reached only by a value outside the listed tints, which is shown as no tint.
    return std::nullopt;
}

// The inverse of tintColor: each of the eight colours and `none` comes back unchanged after a trip
// through both. A new colour needs a case in both functions, or it is lost as `none` on the way.
DockBackgroundTint backgroundTint(std::optional<StackTint> colour) {
    if (!colour) {
        return DockBackgroundTint::none;
    }
    switch (*colour) {
    case StackTint::red:
        return DockBackgroundTint::red;
    case StackTint::orange:
        return DockBackgroundTint::orange;
    case StackTint::yellow:
        return DockBackgroundTint::yellow;
    case StackTint::green:
        return DockBackgroundTint::green;
    case StackTint::teal:
        return DockBackgroundTint::teal;
    case StackTint::blue:
        return DockBackgroundTint::blue;
    case StackTint::purple:
        return DockBackgroundTint::purple;
    case StackTint::pink:
        return DockBackgroundTint::pink;
    }
    return DockBackgroundTint::none;
}

// The default alone is enough for true, even when the dock list is empty or every dock has its own
// value.
bool AppearancePage::someDockShowsBadges(const DockSettings &settings) {
    if (settings.showBadges) {
        return true;
    }
    // With the default off, only a dock whose effective value is on can give true. An empty dock
    // list gives false.
    return std::any_of(settings.docks.begin(), settings.docks.end(), [&](const DockConfig &dock) {
        return settings.effectiveAppearance(dock.id).showBadges;
    });
}

// The component holds the model weakly, so a page that is still in the tree does not keep the
// model alive; once the model is gone it draws nothing.
ui::Node AppearancePage::body() const {
    return ui::component(
        "AppearancePage",
        [weak = std::weak_ptr<SettingsModel>(model)](ui::Context &ctx) -> ui::Node {
            // This strong pointer lasts for the whole drawing, which keeps the references handed
            // to the section builders valid.
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            // Disabled rows and slider bounds are computed only while drawing, so the component
            // has to be drawn again when the model changes.
            observeSettingsModel(ctx, *live);
            std::vector<ui::Node> sections;
            sections.push_back(sizeSection(*live));
            sections.push_back(backgroundSection(*live));
            sections.push_back(iconsSection(live));
            // Extensions follow the registry's order, between the built-in sections and the
            // factory values. The id ties each section's identity to its extension and not to its
            // position, which shifts when another extension is added before it.
            for (const SettingsExtension &extension :
                 SettingsExtensionRegistry::shared().sections(SettingsPage::appearance)) {
                sections.push_back(extension.makeSection(*live).id(extension.id));
            }
            sections.push_back(ui::Node(FactoryValuesSection{live, SettingsPage::appearance})
                                   .probe("appearance.defaults"));
            return ui::vstack({.align = ui::Alignment::leading}, std::move(sections));
        });
}

} // namespace moorlane
