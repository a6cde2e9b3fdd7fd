/*
 * Draws one preset slot and keeps the name typed in it in step with the model. The draft, its
 * focus and an EndsEditingOutside guard live in the component's state, while SlotRowParts bundles
 * the handles that the callbacks need to read and store the name. Gaining focus starts the guard.
 * Return drops the focus, and losing it commits the draft, as does the row's disappearance; a
 * click outside commits through the guard. These paths may follow one another, which is harmless
 * because commitName does nothing once the text equals the stored name.
 */
#include "Moorlane/settings/presets/PresetSlotRow.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/presets/EndsEditingOutside.h"
#include "Moorlane/settings/presets/PresetTargetsEditor.h"
#include "Moorlane/settings/presets/PresetTexts.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/EventMonitors.h"
#include "platform/input/KeyCodes.h"

namespace moorlane {

// Zero takes the plural: 0 gives “0 docks”, 1 gives “1 dock”.
std::string PresetSlotRow::dockCount(std::int64_t count) {
    return count == 1 ? formatText("%d dock", {static_cast<long long>(count)})
                      : formatText("%d docks", {static_cast<long long>(count)});
}

// The loaded slot is tested first, so a slot that meets both conditions gets the green badge. With
// slot 2 on screen but changed since, slot 2 gets the orange badge and the other slots get none.
std::optional<StatusBadge> PresetSlotRow::onScreenBadge(const SettingsModel &model,
                                                        std::int64_t slot,
                                                        platform::Appearance scheme) {
    const SettingsModelState &state = model.state();
    // An empty optional compares unequal to a number, so with no preset loaded this test fails for
    // whichever slot is asked about.
    if (state.settings().loadedPresetSlot() == slot) {
        return StatusBadge{presetsText("On screen"), "checkmark.circle.fill",
                           platform::systemColor(platform::SystemColor::green, scheme)};
    }
    const auto onScreen = state.presetOnScreen();
    if (onScreen && onScreen->slot == slot && onScreen->changed) {
        // The visible text is the same as on the green badge; the fourth value spells out the
        // change, which the icon and colour otherwise carry alone.
        return StatusBadge{presetsText("On screen"), "pencil.circle.fill",
                           platform::systemColor(platform::SystemColor::orange, scheme),
                           formatText("%@ – changed", {presetsText("On screen")})};
    }
    return std::nullopt;
}

// Gives nothing for an empty slot, for manual switching and for a preset without display sets, so
// the row leaves the line out. Two sets titled A and B give “Loads with: A; B”.
std::optional<std::string> PresetSlotRow::loadsWithText(const SettingsModel &model,
                                                        std::int64_t slot) {
    const SettingsModelState &state = model.state();
    const std::optional<DockPreset> preset = state.settings().preset(slot);
    if (!preset || state.settings().presetSwitching == PresetSwitching::manual ||
        preset->displaySets.empty()) {
        return std::nullopt;
    }
    std::string sets;
    for (const std::vector<std::string> &set : preset->displaySets) {
        // The separator goes in front of each set but the first, so none trails at the end.
        if (!sets.empty()) {
            sets += "; ";
        }
        sets += state.displaySetTitle(set);
    }
    return presetsText("Loads with:") + " " + sets;
}

namespace {

// The text size of a control at the small control size, unscaled.
constexpr double presetNamePoints = 11;

// What the row's callbacks share. It is copied into them freely: the copies hold handles to the
// same draft and focus state, and the weak model pointer keeps no closed model alive.
struct SlotRowParts {
    std::weak_ptr<SettingsModel> model;
    std::int64_t slot = 1;
    ui::State<std::string> draft;
    ui::FocusState<int> editing;

    // Gives an empty string both when the model has gone and when the slot is empty. Callers that
    // must tell an empty slot from an unnamed preset look the preset up themselves, as commitName
    // does.
    std::string storedName() const {
        const std::shared_ptr<SettingsModel> live = model.lock();
        if (!live) {
            return {};
        }
        const std::optional<DockPreset> preset = live->state().settings().preset(slot);
        return preset ? preset->name : std::string();
    }
    // Stores the text (none: the draft) unless it is the stored name already; the field then
    // shows the name as stored.
    void commitName(const std::optional<std::string> &text) {
        const std::shared_ptr<SettingsModel> live = model.lock();
        // Losing focus or disappearing can follow the clearing of the slot; there is then no
        // preset left to rename.
        if (!live || !live->state().settings().preset(slot)) {
            return;
        }
        const std::string candidate = text ? *text : draft.get();
        // This makes a repeated commit harmless. After a click outside, the guard stores the text,
        // and the commit on losing focus then finds draft and stored name equal and stops here.
        if (candidate == storedName()) {
            return;
        }
        live->state().renamePreset(slot, candidate);
        // The name is read back from the model instead of reusing the candidate, so the field
        // shows what was really kept if the model stores it in another form.
        draft.set(storedName());
    }
};

ui::Node presetSlotButton(std::string title, std::string label, bool disabled,
                          std::function<void()> action) {
    return ui::button(std::move(title), std::move(action))
        .disabled(disabled)
        .accessibilityLabel(std::move(label));
}

} // namespace

ui::Node PresetSlotRow::body() const {
    // The drawing function and the actions hold the model weakly and check it on use, so a row
    // still on its way out neither extends the model's life nor touches one that has gone.
    const std::weak_ptr<SettingsModel> weak = model;
    const std::int64_t number = slot;
    return ui::component(
               "PresetSlotRow",
               [weak, number](ui::Context &ctx) -> ui::Node {
                   const std::shared_ptr<SettingsModel> live = weak.lock();
                   if (!live) {
                       return ui::empty();
                   }
                   // Ties this component to the model so that a change there draws the row again;
                   // what it shows is read afresh below.
                   observeSettingsModel(ctx, *live);
                   const SettingsModelState &state = live->state();
                   const std::optional<DockPreset> preset = state.settings().preset(number);
                   SlotRowParts parts{weak, number, ctx.state<std::string>("draft", std::string()),
                                      ctx.focusState<int>("editing")};
                   const std::string stored = parts.storedName();
                   // The draft starts from the stored name when the row comes on screen.
                   ui::State<bool> primed = ctx.state<bool>("primed", false);
                   // The flag makes this happen once. Setting the draft on every drawing would
                   // overwrite what the user is typing.
                   if (!primed.get()) {
                       parts.draft.set(stored);
                       primed.set(true);
                   }
                   // The name field has focus value 0, the single value used in this row; no focus
                   // is an empty optional.
                   const bool isEditing = parts.editing.get() == std::optional<int>(0);
                   ui::State<std::shared_ptr<EndsEditingOutside>> guardState =
                       ctx.state<std::shared_ptr<EndsEditingOutside>>("guard", nullptr);
                   // The guard is created once and kept in the state, so later drawings reach the
                   // same object and can stop the monitor that an earlier one started.
                   if (!guardState.get()) {
                       guardState.set(std::make_shared<EndsEditingOutside>(
                           [parts]() mutable { parts.draft.set(parts.storedName()); },
                           [parts](const std::string &text) mutable { parts.commitName(text); }));
                   }
                   const std::shared_ptr<EndsEditingOutside> guard = guardState.get();

                   const long long shown = number;
                   std::vector<ui::Node> nameLine;
                   nameLine.push_back(settingsCaptionStyle(ui::text(formatText("Slot %d", {shown})))
                                          .monospacedDigit()
                                          .fixedSize(true, false));
                   if (!preset) {
                       nameLine.push_back(
                           ui::text(presetsText("Empty")).foreground(ui::Shade::secondary));
                   } else {
                       // The key handler changes the focus, so it takes its own copy of the parts
                       // and is marked mutable.
                       SlotRowParts submit = parts;
                       // The preset's title is the field's prompt, while the text itself is the
                       // draft; typing therefore changes nothing in the model until a commit.
                       nameLine.push_back(
                           ui::textField(state.presetTitle(number), parts.draft.binding())
                               .focused(parts.editing, 0)
                               .onKeyPress([submit](const ui::KeyPress &press) mutable {
                                   // Returning false leaves other keys to the field. For Return,
                                   // dropping the focus is enough, as the change watch on
                                   // isEditing below then commits the draft.
                                   if (press.keyCode != platform::KeyCode::returnKey) {
                                       return false;
                                   }
                                   submit.editing.set(std::nullopt);
                                   return true;
                               })
                               .frame({.minWidth = 80, .maxWidth = 180})
                               .environment(ui::controlSizeKey(), ui::ControlSize::small)
                               .accessibilityLabel(formatText("Name of slot %d", {shown}))
                               // The small control size's text, as the caption beside it.
                               .textScale(SettingsTextScale::clamped(
                                              ctx.environment().get(settingsTextScaleKey())) *
                                          presetNamePoints / preferredSize(ui::TextStyle::body)));
                   }
                   // The colour scheme comes from the environment of this drawing, so the badge's
                   // colours suit light or dark appearance.
                   if (const auto badge =
                           onScreenBadge(*live, number, ctx.environment().colorScheme)) {
                       nameLine.push_back(*badge);
                   }
                   std::vector<ui::Node> lines;
                   lines.push_back(ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                                              std::move(nameLine)));
                   if (preset) {
                       lines.push_back(settingsCaptionStyle(ui::text(
                           dockCount(static_cast<std::int64_t>(preset->content.docks.size())))));
                       if (const auto loadsWith = loadsWithText(*live, number)) {
                           lines.push_back(settingsCaptionStyle(ui::text(*loadsWith)));
                       }
                   }

                   const auto onScreen = state.presetOnScreen();
                   // The same condition as the orange badge, apart from the green one going first
                   // there: the slot loaded or saved last, with changes on screen since.
                   const bool changed = onScreen && onScreen->slot == number && onScreen->changed;
                   const bool loaded = state.settings().loadedPresetSlot() == number;
                   std::vector<ui::Node> buttons;
                   // The save button exists just while there are changes to put into this slot. It
                   // sends a request, as Clear does; Load below calls loadPreset directly.
                   if (changed) {
                       buttons.push_back(presetSlotButton(
                           presetsText("Save…"),
                           formatText("Save the current docks and settings in slot %d", {shown}),
                           false, [weak, number] {
                               if (const auto model = weak.lock()) {
                                   model->state().requestSavePreset(number);
                               }
                           }));
                   }
                   // Disabled for an empty slot, which has nothing to load, and for the loaded
                   // one, which is on screen already. A slot that has changed on screen without
                   // counting as loaded can be loaded again to return to its stored content.
                   buttons.push_back(presetSlotButton(presetsText("Load"),
                                                      formatText("Load slot %d", {shown}),
                                                      !preset || loaded, [weak, number] {
                                                          if (const auto model = weak.lock()) {
                                                              model->state().loadPreset(number);
                                                          }
                                                      }));
                   buttons.push_back(
                       presetSlotButton(presetsText("Clear…"), formatText("Clear slot %d", {shown}),
                                        !preset, [weak, number] {
                                            if (const auto model = weak.lock()) {
                                                model->state().requestClearPreset(number);
                                            }
                                        }));

                   ui::Node header = ui::hstack(
                       {.align = ui::Alignment::center, .spacing = 14},
                       ui::vstack({.align = ui::Alignment::leading, .spacing = 4}, std::move(lines))
                           .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}),
                       ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                                  std::move(buttons))
                           .environment(ui::controlSizeKey(), ui::ControlSize::small));
                   SlotRowParts following = parts;
                   std::vector<ui::Node> rows;
                   // An outside change of the name shows while the field is not being edited.
                   rows.push_back(std::move(header).onChange(
                       stored, [following](const std::string &, const std::string &now) mutable {
                           // While the field is being edited the user's text wins over a name
                           // changed elsewhere; losing focus later stores that text.
                           if (following.editing.get() != std::optional<int>(0)) {
                               following.draft.set(now);
                           }
                       }));
                   if (preset) {
                       // The editor gets the stored slot's own list, so an empty slot has no such
                       // row.
                       rows.push_back(PresetTargetsEditor{live, number, preset->openOnLoad});
                   }
                   SlotRowParts ending = parts;
                   SlotRowParts leaving = parts;
                   // A node holds one change watch: the name's is on the header, the focus's here.
                   return ui::vstack({.align = ui::Alignment::leading, .spacing = 10},
                                     std::move(rows))
                       .onChange(isEditing,
                                 [ending, guard](const bool &was, const bool &now) mutable {
                                     // Stopping comes first in both directions: the monitor is
                                     // needed only during editing, and a later start then begins
                                     // from a clean state.
                                     guard->stop();
                                     if (now) {
                                         // The platform may have no event monitors. Return and the
                                         // loss of focus still commit the name then, but a click
                                         // outside and Escape get no handling from the guard.
                                         if (platform::EventMonitors *monitors =
                                                 platform::Platform::current().monitors.get()) {
                                             guard->start(*monitors);
                                         }
                                     } else if (was) {
                                         // Passing no text commits the draft. After Escape the
                                         // guard has put the stored name back into the draft
                                         // before ending the editing, so nothing is renamed here.
                                         ending.commitName(std::nullopt);
                                     }
                                 })
                       .onDisappear([leaving, guard]() mutable {
                           guard->stop();
                           leaving.commitName(std::nullopt);
                       });
               })
        .id("slot " + std::to_string(slot));
}

} // namespace moorlane
