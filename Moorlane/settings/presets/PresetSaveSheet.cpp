/*
 * Builds the sheet as a component whose one state is the chosen slot. Picking a slot sets that
 * state, and the drawing derives from it the filled circle, the caption and the title of the save
 * button. The model is held weakly and read while drawing. The two buttons at the bottom only call
 * the callbacks they were given, so closing the sheet and saving are up to the owner.
 */
#include "Moorlane/settings/presets/PresetSaveSheet.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/presets/PresetTexts.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"

namespace moorlane {

// Walks the slots in order and stops at the first gap: with 1 and 3 stored it gives 2. With all
// three stored and slot 3 loaded it gives 3, and the sheet then opens with the caption about
// replacing.
std::int64_t PresetSaveSheet::suggestedSlot(const DockSettings &settings) {
    for (const std::int64_t slot : {1, 2, 3}) {
        if (!settings.preset(slot)) {
            return slot;
        }
    }
    return settings.loadedPresetSlot().value_or(1);
}

ui::Node PresetSaveSheet::body() const {
    // The component's function takes copies of the members instead of this, because a
    // PresetSaveSheet may be a temporary that is converted to a node in place and gone before the
    // drawing.
    const std::weak_ptr<SettingsModel> weak = model;
    const auto onCancel = cancel;
    const auto onSave = save;
    const std::int64_t initial = initialSlot;
    return ui::component(
        "PresetSaveSheet", [weak, onCancel, onSave, initial](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            // initialSlot is just the state's starting value; after that the slot the user picked
            // counts.
            ui::State<std::int64_t> chosen = ctx.state<std::int64_t>("slot", initial);
            const SettingsModelState &state = live->state();
            std::vector<ui::Node> choices;
            for (const std::int64_t slot : {1, 2, 3}) {
                const bool stored = state.settings().preset(slot).has_value();
                // An empty slot 2 reads “Slot 2: Empty”; a stored one has its preset title after
                // the colon. The same text serves as the accessibility label.
                const std::string title = formatText(
                    "Slot %d: %@", {static_cast<long long>(slot),
                                    stored ? state.presetTitle(slot) : presetsText("Empty")});
                const bool selected = chosen.get() == slot;
                ui::Node choice =
                    ui::button(ui::label(title, selected ? "largecircle.fill.circle" : "circle"),
                               [chosen, slot]() mutable { chosen.set(slot); })
                        .buttonStyle(ui::ButtonStyle::plain)
                        .accessibilityLabel(title);
                // The circle image alone does not tell assistive tools which slot is chosen, so
                // the chosen button carries the selected trait as well.
                choices.push_back(selected ? std::move(choice).accessibilityAddTraits(
                                                 ui::AccessibilityTrait::selected)
                                           : std::move(choice));
            }
            const std::int64_t slot = chosen.get();
            // Looked up again for the chosen slot, since the caption and the button's title depend
            // on that slot and not on the ones the loop went through.
            const bool stored = state.settings().preset(slot).has_value();
            std::vector<ui::Node> content;
            content.push_back(
                settingsFont(ui::text(presetsText("Save Arrangement")), ui::TextStyle::headline)
                    .accessibilityHeading());
            content.push_back(
                ui::vstack({.align = ui::Alignment::leading, .spacing = 6}, std::move(choices))
                    .accessibilityElement(ui::AccessibilityChildren::contain)
                    .accessibilityLabel(presetsText("Save in")));
            if (stored) {
                content.push_back(settingsCaptionStyle(ui::text(presetsText(
                    "This slot is already used. You’ll be asked before replacing it."))));
            }
            content.push_back(
                ui::hstack({.align = ui::Alignment::center}, ui::spacer(),
                           ui::button(presetsText("Cancel"),
                                      [onCancel] {
                                          // Both callbacks may be left empty; the button then does
                                          // nothing.
                                          if (onCancel) {
                                              onCancel();
                                          }
                                      })
                               .keyboardShortcut(ui::ShortcutRole::cancelAction),
                           ui::button(presetsText(stored ? "Save…" : "Save"), [onSave, slot] {
                               // The slot is captured by value from this drawing, so the button
                               // saves into the slot that the circles show as selected.
                               if (onSave) {
                                   onSave(slot);
                               }
                           }).keyboardShortcut(ui::ShortcutRole::defaultAction)));
            return ui::vstack({.align = ui::Alignment::leading, .spacing = 16}, std::move(content))
                .padding(20)
                .frame({.width = 400, .align = ui::Alignment::leading});
        });
}

} // namespace moorlane
