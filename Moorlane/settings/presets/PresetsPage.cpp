/*
 * Draws the Presets page as a component over the model's state and holds a save back until its
 * sheet has closed. Two component states carry that: `choosing` shows the sheet and `pending`
 * holds the slot picked in it. The button in presetsIntro starts the round, the sheet's callbacks
 * end it, and the change handler at the end of body() passes the slot to the model. The page's
 * other sections come from the extension registry at each drawing.
 */
#include "Moorlane/settings/presets/PresetsPage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/presets/PresetSaveSheet.h"
#include "Moorlane/settings/presets/PresetSlotRow.h"
#include "Moorlane/settings/presets/PresetTexts.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsStyles.h"

#include <algorithm>

namespace moorlane {

// Probes the slots in rising order and leaves gaps out: with slots 1 and 3 stored the result is
// {1, 3}, with none stored it is empty.
std::vector<std::int64_t> PresetsPage::savedSlots(const DockSettings &settings) {
    std::vector<std::int64_t> slots;
    for (const std::int64_t slot : {1, 2, 3}) {
        if (settings.preset(slot)) {
            slots.push_back(slot);
        }
    }
    return slots;
}

std::optional<std::string> PresetsPage::automationNote(bool available) {
    if (!available) {
        return std::nullopt;
    }
    return formatText("An assistant or the command line can save and load presets as well. You "
                      "set this up under “%@”.",
                      {presetsText("AI & Automation")});
}

namespace {

ui::Node presetsIntro(const std::shared_ptr<SettingsModel> &model, ui::State<bool> choosing,
                      ui::State<std::optional<std::int64_t>> pending) {
    const SettingsModelState &state = model->state();
    const std::string saveTitle = presetsText("Save Arrangement…");
    std::vector<ui::Node> items;
    items.push_back(settingsAnchor(SettingsButton{saveTitle,
                                                  [choosing, pending]() mutable {
                                                      // Clears a leftover slot before the sheet opens. A
                                                      // sheet closed without a choice then leaves
                                                      // `pending` empty, and the change handler asks for
                                                      // no save.
                                                      pending.set(std::nullopt);
                                                      choosing.set(true);
                                                  },
                                                  SettingsButton::Role::normal, true},
                                   saveTitle));
    const auto onScreen = state.presetOnScreen();
    if (onScreen) {
        items.push_back(settingsCaptionStyle(ui::text(
            formatText("On screen right now: “%@”.", {state.presetTitle(onScreen->slot)}))));
    }
    // Both captions can stand together. An unchanged preset shows only its name, a changed one its
    // name and this text, and no preset on screen only this text.
    if (!onScreen || onScreen->changed) {
        items.push_back(settingsCaptionStyle(ui::text(
            presetsText("The docks and settings on screen are not saved in any slot right now."))));
    }
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 12}, std::move(items))
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

} // namespace

ui::Node PresetsPage::body() const {
    // The component holds the model weakly, so the view does not keep it alive; each drawing locks
    // it again and draws nothing once it is gone.
    const std::weak_ptr<SettingsModel> weak = model;
    // Captured as a plain pointer, so a registry passed in must outlive the component.
    SettingsExtensionRegistry *sections = registry;
    return ui::component("PresetsPage", [weak, sections](ui::Context &ctx) -> ui::Node {
        const std::shared_ptr<SettingsModel> live = weak.lock();
        if (!live) {
            return ui::empty();
        }
        observeSettingsModel(ctx, *live);
        // Both states belong to the component under these names and not to this call, which is how
        // a slot picked in one drawing can be read in a later one.
        ui::State<bool> choosing = ctx.state<bool>("choosingSlot", false);
        ui::State<std::optional<std::int64_t>> pending =
            ctx.state<std::optional<std::int64_t>>("pendingSaveSlot", std::nullopt);
        const SettingsModelState &state = live->state();

        std::vector<ui::Node> slotRows;
        slotRows.push_back(presetsIntro(live, choosing, pending));
        for (const std::int64_t slot : savedSlots(state.settings())) {
            slotRows.push_back(PresetSlotRow{live, slot});
        }
        std::vector<ui::Node> content;
        content.push_back(
            probeFrame(SettingsSection{presetsText("Slots"), std::nullopt, std::move(slotRows)},
                       "presets.slots"));
        // Looked up at drawing time, so sections registered after the page was made are found at
        // its next drawing.
        SettingsExtensionRegistry &registered =
            sections ? *sections : SettingsExtensionRegistry::shared();
        // The extension's own id becomes the node's id, so a section is told apart by it and not
        // by its place in the list.
        for (const SettingsExtension &extension : registered.sections(SettingsPage::presets)) {
            content.push_back(ui::Node(extension.makeSection(*live)).id(extension.id));
        }
        std::vector<ui::Node> scope;
        scope.push_back(InfoNote{
            presetsText("Your docks with their lists, and the settings of the pages “Docks”, "
                        "“Appearance”, “Behaviour” and “Windows”. Saving replaces what the slot "
                        "held; loading puts it back on screen – and “Undo” takes the load back."),
            InfoNote::Kind::info});
        const std::vector<SettingsPage> pages = state.pages();
        // The note names the automation page, so it appears only while the model lists that page.
        if (const auto note = automationNote(
                std::find(pages.begin(), pages.end(), SettingsPage::automation) != pages.end())) {
            scope.push_back(InfoNote{*note, InfoNote::Kind::info});
        }
        content.push_back(probeFrame(
            SettingsSection{presetsText("What a preset stores"),
                            presetsText("Not part of a preset: the macOS Dock (hiding, its edge), "
                                        "the keyboard shortcuts, the menu-bar icon and the access "
                                        "for assistants. Loading a preset changes nothing there."),
                            std::move(scope)},
            "presets.scope"));

        std::vector<ui::Node> layers;
        layers.push_back(PageScaffold{title(SettingsPage::presets), subtitle(SettingsPage::presets),
                                      std::move(content)});
        // The sheet is a second layer above the page and exists only while the flag is set, so
        // clearing the flag is what closes it.
        if (choosing.get()) {
            layers.push_back(
                ui::sheet(PresetSaveSheet{live, [choosing]() mutable { choosing.set(false); },
                                          [choosing, pending](std::int64_t slot) mutable {
                                              // The slot must be stored before the flag falls. The
                                              // other way round, the change handler could run
                                              // while `pending` is still empty, and the choice
                                              // would be lost.
                                              pending.set(slot);
                                              choosing.set(false);
                                          },
                                          PresetSaveSheet::suggestedSlot(state.settings())}));
        }
        // Once the sheet has gone (by either button or otherwise), its choice is asked for.
        return ui::zstack(std::move(layers))
            .onChange(choosing.get(), [weak, pending](const bool &was, const bool &now) mutable {
                // Only the step from true to false counts; opening the sheet, from false to true,
                // ends here.
                if (!was || now) {
                    return;
                }
                const std::optional<std::int64_t> slot = pending.get();
                if (!slot) {
                    return;
                }
                // Emptied before the save is asked for, so that one choice leads to one request.
                pending.set(std::nullopt);
                // The handler can run after the model has gone, in which case the choice is
                // dropped.
                if (const auto model = weak.lock()) {
                    model->state().requestSavePreset(*slot);
                }
            });
    });
}

} // namespace moorlane
