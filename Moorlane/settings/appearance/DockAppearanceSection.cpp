/*
 * Draws one dock's appearance controls from a single snapshot of the values in effect. body()
 * takes the snapshot, then sizeControls, backgroundControls and iconControls append their rows to
 * one list, so the order of those calls is the order on screen. Every row passes through
 * overrideRow, which sets a control above its state line and reset button. A control writes an own
 * value through the editor's binding, while the reset button clears that value on the model
 * directly; both lead to setAppearanceOverride with the same field and title.
 */
#include "Moorlane/settings/appearance/DockAppearanceSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/appearance/AppearancePage.h"
#include "Moorlane/settings/appearance/DockAppearanceEditor.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/tilelist/TintPicker.h"
#include "Moorlane/settings/windows/WindowFeatureSections.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

std::string ownText(const char *text) { return StringTables::lookup(text); }

// What every row of one drawing reads.
struct OwnRows {
    // A strong pointer, held only while one drawing builds its rows. Callbacks that outlive the
    // drawing must take a weak copy, as the reset button does.
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;
    DockAppearanceEditor editor;
    // Read once per drawing, so the state lines and the enabled states of different rows agree
    // with each other. The bindings read the model afresh instead.
    EffectiveDockAppearance effective;
};

// The control, then its state line and reset button, as one container of separate elements.
template <class T>
ui::Node overrideRow(const OwnRows &rows, const std::string &title, const AppearanceField<T> &field,
                     const std::string &value, ui::Node control) {
    // Decides both the wording of the state line and whether reset can be pressed; a field that
    // already follows the defaults has nothing to clear.
    const bool inherited = rows.editor.isInherited(field);
    const std::string state = DockAppearanceCopy::state(inherited, value);
    // The button shows only an image, so this text serves as its help and its accessibility label.
    // A title of "Icon size" gives "Reset Icon size to Default" before translation.
    const std::string reset = formatText("Reset %@ to Default", {title});
    ui::Node line = ui::hstack(
        {.align = ui::Alignment::center},
        {settingsCaptionStyle(ui::text(state))
             .fixedSize(false, true)
             .accessibilityLabel(formatText("%@: %@", {title, state})),
         ui::spacer(8),
         ui::button(
             // Plainly out of use while the value is inherited: the platform's borderless
             // button does not dim on its own.
             ui::image("arrow.counterclockwise")
                 .foreground(inherited ? ui::Shade::secondary : ui::Shade::accent)
                 .opacity(inherited ? 0.4 : 1),
             [weak = std::weak_ptr<SettingsModel>(rows.model), dock = rows.dockID, field, title] {
                 // The button may be pressed long after this drawing, when the model may be gone;
                 // then the press does nothing.
                 if (const std::shared_ptr<SettingsModel> live = weak.lock()) {
                     // An empty optional removes the dock's own value, whereas the editor's
                     // binding passes a filled one. Writing the current default here instead would
                     // leave the dock with an own value that no longer follows later changes.
                     live->setAppearanceOverride(std::optional<T>(), dock, field, title);
                 }
             })
             .buttonStyle(ui::ButtonStyle::borderless)
             .help(reset)
             .accessibilityLabel(reset)
             .disabled(inherited)});
    // The children stay separate accessibility elements, so the control and the reset button can
    // each be reached.
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 6},
                      {std::move(control), std::move(line)})
        .accessibilityElement(ui::AccessibilityChildren::contain);
}

// The field must have a range, because its upper end is read without a check. The lower end comes
// from the caller, since one slider starts at a value that depends on another field.
ui::Node slider(const OwnRows &rows, const char *key, const AppearanceField<double> &field,
                double lower, double step, bool enabled = true) {
    const std::string title = ownText(key);
    const AppearanceValueText kind = field.text;
    // Disabling applies to the control alone and happens before overrideRow adds the reset button,
    // so an own value can still be cleared while its slider is out of use.
    ui::Node control =
        ui::Node(SliderRow{title, std::nullopt, rows.editor.binding(field, title), lower,
                           field.range->upper, step, 130, 48,
                           [kind](double value) { return appearanceValueText(kind, value); }})
            .disabled(!enabled);
    return overrideRow(rows, title, field,
                       appearanceValueText(kind, rows.effective.*field.effective),
                       std::move(control));
}

ui::Node toggle(const OwnRows &rows, const char *key, const AppearanceField<bool> &field,
                std::optional<std::string> pendingNote = std::nullopt) {
    const std::string title = ownText(key);
    return overrideRow(
        rows, title, field, appearanceValueText(field.text, rows.effective.*field.effective),
        ToggleRow{title, std::nullopt, std::move(pendingNote), rows.editor.binding(field, title)});
}

// Appends the size rows. Icon size and magnification come before the magnified size, which depends
// on both.
void sizeControls(const OwnRows &rows, bool sandboxed, std::vector<ui::Node> &out) {
    namespace F = AppearanceFields;
    out.push_back(slider(rows, "Icon size", F::iconSize, F::iconSize.range->lower, 1));
    // A sandboxed process offers the dock's own magnification only while it has one.
    if (!sandboxed || !rows.editor.isInherited(F::magnification)) {
        out.push_back(toggle(rows, "Magnification", F::magnification));
    }
    // Magnified icons are never offered smaller than resting ones. If the field's minimum were 32
    // and the icon size 60, the slider would start at 60; with an icon size of 24 it would start
    // at 32.
    out.push_back(slider(rows, "Magnified size", F::magnifiedSize,
                         std::max(F::magnifiedSize.range->lower, rows.effective.iconSize), 1,
                         rows.effective.magnification));
    out.push_back(slider(rows, "Spacing between icons", F::spacing, F::spacing.range->lower, 0.01));
    out.push_back(
        slider(rows, "Distance to the screen edge", F::edgeMargin, F::edgeMargin.range->lower, 1));
}

void backgroundControls(const OwnRows &rows, std::vector<ui::Node> &out) {
    namespace F = AppearanceFields;
    const std::string title = ownText("Background");
    std::vector<SettingsChoice<DockAppearance>> choices;
    for (const auto &entry : rawEnumEntries<DockAppearance>()) {
        // The function needs its namespace here because the local string of the same name hides
        // it.
        choices.push_back(
            SettingsChoice<DockAppearance>::option(entry.value, moorlane::title(entry.value)));
    }
    out.push_back(overrideRow(
        rows, title, F::appearance,
        appearanceValueText(F::appearance.text, rows.effective.appearance),
        SettingsRow{title, std::nullopt,
                    SettingsPicker<DockAppearance>{title, rows.editor.binding(F::appearance, title),
                                                   std::move(choices)}}));
    // With the clear appearance there is no background to colour or shape, so tint, opacity and
    // roundness are disabled. Fading behind windows stays available.
    const bool bare = rows.effective.appearance == DockAppearance::clear;
    const std::string tint = ownText("Tint");
    // Used only for writing. The picker's current colour comes from the snapshot, converted to an
    // optional colour.
    const ui::Binding<DockBackgroundTint> tinted = rows.editor.binding(F::backgroundTint, tint);
    out.push_back(overrideRow(
        rows, tint, F::backgroundTint,
        appearanceValueText(F::backgroundTint.text, rows.effective.backgroundTint),
        ui::Node(TintPicker{tint, std::nullopt, tintColor(rows.effective.backgroundTint),
                            [tinted](std::optional<StackTint> colour) {
                                // "No Color" is stored as the dock's own none.
                                tinted.set(backgroundTint(colour));
                            }})
            .disabled(bare)));
    out.push_back(slider(rows, "Background opacity", F::backgroundOpacity,
                         F::backgroundOpacity.range->lower, 0.01, !bare));
    out.push_back(toggle(rows, "Fade docks behind windows", F::fadeWhenOverlapped));
    out.push_back(
        slider(rows, "Corner roundness", F::roundness, F::roundness.range->lower, 0.01, !bare));
}

// The badge control takes one of three forms: a plain availability row when badges cannot be used,
// a toggle with a note while a permission is missing, or an ordinary toggle.
void iconControls(const OwnRows &rows, std::vector<ui::Node> &out) {
    namespace F = AppearanceFields;
    out.push_back(toggle(rows, "Show a dot under running apps", F::showIndicators));
    out.push_back(toggle(rows, "Show names on hover", F::showLabels));
    const std::string title = ownText("Show notification badges");
    const Availability badges = rows.model->state().environment().usable(Capability::badges);
    ui::Node control;
    // Tested before the permission, so an unavailable feature never leads to a permission hint.
    if (badges.kind() == Availability::Kind::unavailable) {
        control = AvailabilityRow{title, std::nullopt, badges, Capability::badges};
    } else if (const std::optional<Permission> missing = badges.permission()) {
        std::vector<ui::Node> parts;
        parts.push_back(ToggleRow{title, std::nullopt, ownText("No effect yet"),
                                  rows.editor.binding(F::showBadges, title)});
        // The permission is asked for only when the dock would show badges; with them off, the
        // note on the toggle is enough.
        if (rows.effective.showBadges) {
            parts.push_back(PermissionHint{*missing, settingsPermissionServices(rows.model)});
        }
        control = ui::vstack({.align = ui::Alignment::leading}, std::move(parts));
    } else {
        control =
            ToggleRow{title, std::nullopt, std::nullopt, rows.editor.binding(F::showBadges, title)};
    }
    // The state line stays in every form, so an own value can be reset even while badges
    // cannot be shown.
    out.push_back(overrideRow(rows, title, F::showBadges,
                              appearanceValueText(F::showBadges.text, rows.effective.showBadges),
                              std::move(control)));
}

} // namespace

std::string appearanceValueText(AppearanceValueText kind, double value) {
    switch (kind) {
    case AppearanceValueText::points:
        return SettingsFormat::points(value);
    // The stored value is doubled before formatting, so 0.25 is written as 50 percent and 0.5 as
    // 100 percent.
    case AppearanceValueText::twicePercent:
        return SettingsFormat::percent(value * 2);
    default:
        return SettingsFormat::percent(value);
    }
}

// The kind is ignored here and in the next two overloads; it is accepted so that rows can pass any
// field's text kind in the same way.
std::string appearanceValueText(AppearanceValueText /*kind*/, bool value) {
    return ownText(value ? "On" : "Off");
}

std::string appearanceValueText(AppearanceValueText /*kind*/, DockAppearance value) {
    return title(value);
}

std::string appearanceValueText(AppearanceValueText /*kind*/, DockBackgroundTint value) {
    // An empty result means that the dock has no tint, which is written out as a choice of its
    // own.
    const std::optional<StackTint> colour = tintColor(value);
    return colour ? title(*colour) : ownText("No Color");
}

ui::Node DockAppearanceSection::body() const {
    return ui::component(
        "DockAppearanceSection",
        [weak = std::weak_ptr<SettingsModel>(model), dock = dockID](ui::Context &ctx) -> ui::Node {
            // The component may be drawn again after the model is gone, and then it draws nothing.
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            // Registers this component with the model, so a change made by a row or elsewhere
            // leads to a new drawing with a new snapshot.
            observeSettingsModel(ctx, *live);
            const OwnRows rows{live, dock, DockAppearanceEditor{live, dock},
                               live->state().settings().effectiveAppearance(dock)};
            std::vector<ui::Node> content;
            sizeControls(rows, live->state().environment().sandboxed(), content);
            backgroundControls(rows, content);
            iconControls(rows, content);
            return ui::Node(SettingsSection{ownText("Dock Appearance"),
                                            ownText("Changes apply only to this dock. Reset a "
                                                    "value to follow the defaults for all docks."),
                                            std::move(content)})
                .probe("inspector.appearance");
        });
}

} // namespace moorlane
