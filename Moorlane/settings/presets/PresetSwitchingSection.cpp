/*
 * Builds the section that ties presets to sets of connected displays, and registers it for the
 * Presets page. makeSection wraps the drawing in a component that observes the model;
 * switchingSection reads the mode and the connected set once and hands that set to the rows, so
 * they agree within a drawing. A row claims the connected set for its preset, its chips release
 * single sets, and the toggles set the switching mode. These actions go to the model's state, and
 * the section is then drawn again from it. A set that is not stable cannot be recognised later, so
 * it matches no chip and cannot be claimed.
 */
#include "Moorlane/settings/presets/PresetSwitchingSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/CopyControls.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/presets/PresetTexts.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"

#include <algorithm>
#include <numeric>

namespace moorlane {

namespace {

// Sets are compared as whole vectors, so the same names in another order do not match.
bool switchingListsSet(const DockPreset &preset, const std::vector<std::string> &set) {
    return std::find(preset.displaySets.begin(), preset.displaySets.end(), set) !=
           preset.displaySets.end();
}

// The other preset the connected set belongs to, when the button would take it from there.
std::optional<std::int64_t> switchingTakenFrom(const SettingsModel &model, const DockPreset &preset,
                                               const DisplaySet::Fingerprint &connected) {
    if (!connected.stable || switchingListsSet(preset, connected.set)) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> owner = model.state().settings().presetSlot(connected.set);
    // Returns the owner found just above, unless there is none or it is this very preset.
    return owner && *owner != preset.slot ? owner : std::nullopt;
}

ui::Node switchingCaption(std::string text) {
    return settingsCaptionStyle(ui::text(std::move(text)));
}

} // namespace

// Forwards to the shared registry; the overload below takes a registry of the caller's choice.
void PresetSwitchingSection::registerOnce() { registerOnce(SettingsExtensionRegistry::shared()); }

// The registry gets the section's id, its page and a pointer to makeSection, so no node is built
// until that function is called with a model.
void PresetSwitchingSection::registerOnce(SettingsExtensionRegistry &registry) {
    registry.add({id, SettingsPage::presets, &PresetSwitchingSection::makeSection});
}

// Names the preset that would lose the set, so the user learns of the move before clicking.
std::string PresetSwitchingSection::buttonTitle(const SettingsModel &model,
                                                const DockPreset &preset,
                                                const DisplaySet::Fingerprint &connected) {
    if (const auto other = switchingTakenFrom(model, preset, connected)) {
        return formatText("Use with These Displays (instead of “%@”)",
                          {model.state().presetTitle(*other)});
    }
    return presetsText("Use with These Displays");
}

// The buttons of several rows can have the same visible title, so this text also names the row's
// own preset. It uses the same test as buttonTitle, which keeps the two in agreement about
// “instead of”.
std::string PresetSwitchingSection::accessibilityTitle(const SettingsModel &model,
                                                       const DockPreset &preset,
                                                       const DisplaySet::Fingerprint &connected) {
    const std::string own = model.state().presetTitle(preset.slot);
    if (const auto other = switchingTakenFrom(model, preset, connected)) {
        return formatText("Load “%@” when exactly the displays connected now are connected, "
                          "instead of “%@”",
                          {own, model.state().presetTitle(*other)});
    }
    return formatText("Load “%@” when exactly the displays connected now are connected", {own});
}

// An unstable set is not looked up at all and gets the same answer as a set without an owner;
// switchingSection adds a warning note that explains it.
std::string PresetSwitchingSection::status(const SettingsModel &model,
                                           const DisplaySet::Fingerprint &connected) {
    if (connected.stable) {
        if (const auto owner = model.state().settings().presetSlot(connected.set)) {
            return formatText("Belongs to: “%@”", {model.state().presetTitle(*owner)});
        }
    }
    return presetsText("No preset belongs to these displays yet.");
}

// The opacity applies to the primary colour of the same scheme; dark appearance gets the stronger
// tint, 0.1 against 0.06.
double DisplaySetChip::fillOpacity(platform::Appearance scheme) {
    return scheme == platform::Appearance::dark ? 0.1 : 0.06;
}

ui::Node DisplaySetChip::body() const {
    // The connected set is marked in words, so the mark is also readable without colour.
    const std::string shown = isConnected ? formatText("%@ (connected now)", {text}) : text;
    // The callback is copied out because the drawing function may outlive this chip, which is
    // usually a temporary.
    const auto action = remove;
    return ui::component(
        "DisplaySetChip", [shown, label = removeLabel, action](ui::Context &ctx) -> ui::Node {
            const platform::Appearance scheme = ctx.environment().colorScheme;
            ui::Paint fill{.shape = ui::ShapeKind::roundedRectangle,
                           .cornerRadius = 6,
                           .fill =
                               primaryColor(scheme).withAlpha(DisplaySetChip::fillOpacity(scheme))};
            return ui::hstack(
                       {.align = ui::Alignment::top, .spacing = 6},
                       settingsFont(ui::image("display"), 11)
                           .foreground(ui::Shade::secondary)
                           .accessibilityHidden(),
                       settingsFont(ui::text(shown), 11.5),
                       ui::button(settingsFont(ui::image("xmark"), 8.5, platform::FontWeight::bold)
                                      .frame(16, 16),
                                  [action] {
                                      // A chip without a remove callback still draws its button,
                                      // which then does nothing.
                                      if (action) {
                                          action();
                                      }
                                  })
                           .buttonStyle(ui::ButtonStyle::plain)
                           .contentShape("rectangle")
                           .help(label)
                           .accessibilityLabel(label))
                .padding(ui::Insets{.top = 3, .leading = 8, .bottom = 3, .trailing = 4})
                .background(fill);
        });
}

namespace {

// Draws a preset's title, its assigned sets as chips and the button that claims the connected set.
// The button is disabled in four cases: the set is unstable, it is empty, the preset has it
// already, or the preset is full. The title and the accessibility label come from
// PresetSwitchingSection, so they follow the same ownership rule.
ui::Node switchingClaimRow(SettingsModel &model, const DockPreset &preset,
                           const DisplaySet::Fingerprint &connected) {
    const SettingsModelState &state = model.state();
    const std::string title = state.presetTitle(preset.slot);
    std::vector<ui::Node> lines;
    lines.push_back(ui::text(title));
    if (preset.displaySets.empty()) {
        lines.push_back(switchingCaption(presetsText(
            "Not assigned to any displays – it only loads when you load it yourself.")));
    } else {
        std::vector<ui::Node> chips;
        chips.push_back(switchingCaption(presetsText("Loads with:")));
        // The chips' actions may run long after this drawing, so they hold the model weakly and
        // carry the set and the slot by value instead of referring to the loop's preset.
        const std::weak_ptr<SettingsModel> weak = model.weak_from_this();
        for (const std::vector<std::string> &set : preset.displaySets) {
            const std::string setTitle = state.displaySetTitle(set);
            const std::int64_t slot = preset.slot;
            chips.push_back(
                ui::Node(DisplaySetChip{.text = setTitle,
                                        .isConnected = connected.stable && set == connected.set,
                                        .removeLabel = formatText("Stop loading “%@” with %@",
                                                                  {title, setTitle}),
                                        .remove =
                                            [weak, set, slot] {
                                                if (const auto live = weak.lock()) {
                                                    live->state().releaseDisplaySet(set, slot);
                                                }
                                            }})
                    .id(std::accumulate(set.begin(), set.end(), std::string(),
                                        [](std::string a, const std::string &b) {
                                            return std::move(a) + b + "|";
                                        })));
        }
        lines.push_back(
            ui::vstack({.align = ui::Alignment::leading, .spacing = 5}, std::move(chips)));
    }
    // The comparison is “at least”, so a preset that somehow holds more than the maximum counts as
    // full too.
    const bool full = preset.displaySets.size() >=
                      static_cast<std::size_t>(DockSettings::maxDisplaySetsPerPreset);
    const bool owns = switchingListsSet(preset, connected.set);
    // The hint appears where the limit is what stops the claim. A full preset that already has the
    // connected set needs no room, so it gets no hint although its button is disabled as well.
    if (full && !owns) {
        lines.push_back(switchingCaption(
            formatText("A preset can belong to at most %d display setups. Remove one first.",
                       {static_cast<long long>(DockSettings::maxDisplaySetsPerPreset)})));
    }
    const std::weak_ptr<SettingsModel> weak = model.weak_from_this();
    const std::int64_t slot = preset.slot;
    ui::Node button =
        probeFrame(ui::button(PresetSwitchingSection::buttonTitle(model, preset, connected),
                              [weak, slot] {
                                  if (const auto live = weak.lock()) {
                                      // The slot alone is passed, so the model takes the displays
                                      // connected at the moment of the click and not those of this
                                      // drawing.
                                      live->state().claimConnectedDisplays(slot);
                                  }
                              })
                       .disabled(!connected.stable || connected.set.empty() || owns || full)
                       .accessibilityLabel(
                           PresetSwitchingSection::accessibilityTitle(model, preset, connected))
                       .environment(ui::controlSizeKey(), ui::ControlSize::small),
                   "presets.claim." + std::to_string(slot));
    return ui::hstack({.align = ui::Alignment::center, .spacing = 14},
                      ui::vstack({.align = ui::Alignment::leading, .spacing = 5}, std::move(lines))
                          .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}),
                      std::move(button))
        .id("claim " + std::to_string(slot));
}

// Fixed instructions, shown while switching is not manual. The third step quotes the title of the
// claim button, so the two texts have to change together.
ui::Node switchingGuide() {
    return ui::vstack(
               {.align = ui::Alignment::leading, .spacing = 8},
               ui::text(presetsText("How to set it up")).fontWeight(platform::FontWeight::medium),
               GuideSteps{{presetsText("Connect the displays an arrangement is meant for, and set "
                                       "up your docks for them."),
                           presetsText("Save the arrangement in a slot above."),
                           presetsText("Below, click “Use with These Displays” next to that "
                                       "preset."),
                           presetsText("Do the same for your other setup – for example the "
                                       "laptop on its own – with another slot.")},
                          true})
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
}

// Combines the caption, the title of the connected set and its status into one accessibility
// element, so they are read as one statement.
ui::Node switchingConnectedRow(const SettingsModel &model,
                               const DisplaySet::Fingerprint &connected) {
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 3},
                      switchingCaption(presetsText("Connected right now")),
                      ui::text(model.state().displaySetTitle(connected.set)),
                      switchingCaption(PresetSwitchingSection::status(model, connected)))
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
        .accessibilityElement(ui::AccessibilityChildren::combine);
}

// Maps one toggle to the three switching modes: isOn decides how the current mode is shown, and on
// and off are the modes written. The two directions need not mirror each other. In mode ask the
// main toggle shows as on, although switching it on writes automatic.
ui::Binding<bool> switchingModeBinding(const std::weak_ptr<SettingsModel> &weak,
                                       std::function<bool(PresetSwitching)> isOn,
                                       PresetSwitching on, PresetSwitching off) {
    return {[weak, isOn] {
                const auto live = weak.lock();
                // With the model gone the toggle reads as off, and writing to it below has no
                // effect.
                return live && isOn(live->state().settings().presetSwitching);
            },
            [weak, on, off](bool value) {
                if (const auto live = weak.lock()) {
                    live->state().setPresetSwitching(value ? on : off);
                }
            }};
}

// Lays the rows out from top to bottom. The main toggle and, when there is something to undo, the
// undo row appear in any mode; the guide, the claim rows and the notes need a mode other than
// manual.
ui::Node switchingSection(SettingsModel &model) {
    const SettingsModelState &state = model.state();
    // Taken once and passed down, so the status line, the chips and the claim buttons of one
    // drawing describe the same displays.
    const DisplaySet::Fingerprint connected = state.connectedDisplaySet();
    const PresetSwitching mode = state.settings().presetSwitching;
    const std::weak_ptr<SettingsModel> weak = model.weak_from_this();
    std::vector<ui::Node> rows;
    rows.push_back(ToggleRow{
        presetsText("Load a preset automatically when the displays change"),
        presetsText("About two seconds after you plug a display in or out, Moorlane loads the "
                    "preset that belongs to the displays connected then. Off: presets only change "
                    "when you load one yourself."),
        std::nullopt,
        switchingModeBinding(
            weak, [](PresetSwitching m) { return m != PresetSwitching::manual; },
            PresetSwitching::automatic, PresetSwitching::manual)});
    // Placed outside the test of the mode below, so a load can still be undone after automatic
    // loading has been switched off.
    if (state.canUndoPresetLoad()) {
        rows.push_back(SettingsRow{
            presetsText("Take back the last preset load"),
            presetsText("Puts back the docks and the settings of the pages “Docks”, “Appearance”, "
                        "“Behaviour” and “Windows” from before the last preset was loaded from "
                        "the menu bar or because the displays changed. Everything else stays as "
                        "it is."),
            probeFrame(ui::button(presetsText("Undo Preset Load"),
                                  [weak] {
                                      if (const auto live = weak.lock()) {
                                          live->state().undoPresetLoad();
                                      }
                                  })
                           .environment(ui::controlSizeKey(), ui::ControlSize::small),
                       "presets.undoLoad")});
    }
    if (mode != PresetSwitching::manual) {
        rows.push_back(switchingGuide());
        rows.push_back(switchingConnectedRow(model, connected));
        // The claim rows are still drawn below this warning, with their buttons disabled, so sets
        // assigned earlier can be released meanwhile.
        if (!connected.stable) {
            rows.push_back(InfoNote{
                presetsText("One of the connected displays does not tell macOS who it is, so "
                            "Moorlane cannot recognise this setup again. While it is connected, "
                            "nothing is loaded automatically and no preset can be assigned."),
                InfoNote::Kind::warning});
        }
        // With no presets the loop below adds no rows; the note stands in their place and says
        // what to do first.
        if (state.settings().presets.empty()) {
            rows.push_back(InfoNote{presetsText("Save an arrangement in a slot above first; then "
                                                "assign it to your displays here."),
                                    InfoNote::Kind::info});
        }
        for (const DockPreset &preset : state.settings().presets) {
            rows.push_back(switchingClaimRow(model, preset, connected));
        }
        rows.push_back(
            ToggleRow{presetsText("Always ask before loading"),
                      presetsText("A question appears first; nothing changes until you answer."),
                      std::nullopt,
                      switchingModeBinding(
                          weak, [](PresetSwitching m) { return m == PresetSwitching::ask; },
                          PresetSwitching::ask, PresetSwitching::automatic)});
        rows.push_back(InfoNote{presetsText("If the docks on screen are not saved in any preset, "
                                            "Moorlane always asks before it replaces them – "
                                            "nothing gets lost."),
                                InfoNote::Kind::info});
    }
    // The footer explains what automatic loading does with a preset loaded by hand, which has no
    // meaning in manual mode.
    const std::optional<std::string> footer =
        mode == PresetSwitching::manual
            ? std::nullopt
            : std::optional<std::string>(presetsText(
                  "A preset you load yourself stays until the connected displays change the next "
                  "time. A display that only mirrors another one does not count."));
    return probeFrame(SettingsSection{presetsText("Load automatically"), footer, std::move(rows)},
                      "presets.switching");
}

} // namespace

// Relies on the model being owned by a shared_ptr: weak_from_this otherwise gives an empty
// pointer, and the section would draw as empty.
ui::Node PresetSwitchingSection::makeSection(SettingsModel &model) {
    const std::weak_ptr<SettingsModel> weak = model.weak_from_this();
    return ui::component("PresetSwitchingSection", [weak](ui::Context &ctx) -> ui::Node {
        const std::shared_ptr<SettingsModel> live = weak.lock();
        if (!live) {
            return ui::empty();
        }
        // Observed from inside the component, so a change in the model draws this section again
        // with a fresh mode and a fresh connected set.
        observeSettingsModel(ctx, *live);
        return switchingSection(*live);
    });
}

} // namespace moorlane
