#include "Moorlane/settings/windows/WindowPlacementSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/windows/RadioChoices.h"
#include "Moorlane/settings/windows/WindowFeatureSections.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"

#include <utility>

namespace moorlane {

namespace {

struct PlacementChoice {
    WindowPlacementMode mode;
    const char *title;
    const char *subtitle;
};

constexpr PlacementChoice placementChoices[] = {
    {WindowPlacementMode::system, "Wherever macOS puts them", "Moorlane does not move any window."},
    {WindowPlacementMode::clickedDisplay, "The display whose dock was clicked",
     "An app opens where you clicked its icon."},
    {WindowPlacementMode::mainDisplay, "The main display", "Always the display with the menu bar."},
    {WindowPlacementMode::specificDisplay, "A specific display",
     "Always the display you choose here."},
};

// One choice of the radio group: its mark, its title and its explanation.
ui::Node placementChoice(const PlacementChoice &choice, bool chosen,
                         const std::weak_ptr<SettingsModel> &model) {
    return radioChoice(StringTables::lookup(choice.title), StringTables::lookup(choice.subtitle),
                       chosen, [model, mode = choice.mode] {
                           if (const std::shared_ptr<SettingsModel> live = model.lock()) {
                               WindowPlacementSection::choose(*live, mode);
                           }
                       });
}

ui::Node placementRows(const std::shared_ptr<SettingsModel> &model,
                       const Availability &availability) {
    const DockSettings &settings = model->state().settings();
    const std::weak_ptr<SettingsModel> weak = model;
    std::vector<ui::Node> choices;
    for (const PlacementChoice &choice : placementChoices) {
        choices.push_back(placementChoice(choice, settings.windowPlacement == choice.mode, weak));
    }
    std::vector<ui::Node> rows;
    rows.push_back(radioGroup(StringTables::lookup("Open windows on"), std::move(choices)));

    std::vector<SettingsChoice<std::string>> options;
    for (const WindowPlacementSection::PickerChoice &choice :
         WindowPlacementSection::pickerChoices(*model)) {
        options.push_back(SettingsChoice<std::string>::option(choice.value, choice.title));
    }
    const std::string value = WindowPlacementSection::pickerValue(settings);
    ui::Binding<std::string> selection{[value] { return value; },
                                       [weak](std::string uuid) {
                                           const std::shared_ptr<SettingsModel> live = weak.lock();
                                           // The no-display choice changes nothing.
                                           if (live && !uuid.empty()) {
                                               live->state().setWindowPlacementDisplay(uuid);
                                           }
                                       }};
    const std::string display = StringTables::lookup("Display");
    rows.push_back(probeFrame(
        ui::Node(SettingsRow{display, std::nullopt,
                             probeFrame(SettingsPicker<std::string>{display, std::move(selection),
                                                                    std::move(options)},
                                        "windows.display")})
            .padding({.leading = 20}),
        "windows.placement.display"));
    if (const std::optional<std::string> note = WindowPlacementSection::missingTargetNote(*model)) {
        rows.push_back(
            probeFrame(InfoNote{*note, InfoNote::Kind::warning}, "windows.placement.note"));
    }
    if (settings.windowPlacement != WindowPlacementMode::system && availability.permission()) {
        rows.push_back(
            PermissionHint{*availability.permission(), settingsPermissionServices(weak)});
    }
    return SettingsSection{
        StringTables::lookup("Open windows on"),
        StringTables::lookup("Only windows that open after the click on a dock are moved; windows "
                             "that are already open stay where they are."),
        std::move(rows)};
}

} // namespace

std::optional<std::string> WindowPlacementSection::storedTarget(const DockSettings &settings) {
    const std::optional<std::string> &stored = settings.windowPlacementDisplayUUID;
    return stored && !stored->empty() ? stored : std::nullopt;
}

std::optional<std::string>
WindowPlacementSection::defaultTarget(const std::vector<DisplaySnapshot> &displays) {
    for (const DisplaySnapshot &display : displays) {
        if (display.isMain) {
            return display.uuid;
        }
    }
    return displays.empty() ? std::nullopt : std::optional<std::string>(displays.front().uuid);
}

void WindowPlacementSection::choose(SettingsModel &model, WindowPlacementMode mode) {
    if (mode == WindowPlacementMode::specificDisplay) {
        chooseSpecificDisplay(model);
        return;
    }
    model.mutate(std::nullopt, [mode](DockSettings &settings) { settings.windowPlacement = mode; });
}

void WindowPlacementSection::chooseSpecificDisplay(SettingsModel &model) {
    std::optional<std::string> target = storedTarget(model.state().settings());
    if (!target) {
        target = defaultTarget(model.state().displays());
    }
    model.mutate(std::nullopt, [target](DockSettings &settings) {
        settings.windowPlacement = WindowPlacementMode::specificDisplay;
        if (target) {
            settings.windowPlacementDisplayUUID = target;
        }
    });
}

std::vector<WindowPlacementSection::PickerChoice>
WindowPlacementSection::pickerChoices(const SettingsModel &model) {
    const SettingsModelState &state = model.state();
    const DockSettings &settings = state.settings();
    const bool specific = settings.windowPlacement == WindowPlacementMode::specificDisplay;
    const std::optional<std::string> stored = storedTarget(settings);
    std::vector<PickerChoice> choices;
    if (!stored || !specific) {
        choices.push_back(
            {"", StringTables::lookup(specific ? "No display chosen" : "Choose a display")});
    }
    for (const DisplaySnapshot &display : state.displays()) {
        choices.push_back({display.uuid, state.displayName(display.uuid)});
    }
    if (stored && !state.isConnected(*stored)) {
        choices.push_back(
            {*stored, formatText("%@ (not connected)", {state.displayName(*stored)})});
    }
    return choices;
}

std::string WindowPlacementSection::pickerValue(const DockSettings &settings) {
    const std::optional<std::string> stored = storedTarget(settings);
    return stored && settings.windowPlacement == WindowPlacementMode::specificDisplay
               ? *stored
               : std::string();
}

std::optional<std::string> WindowPlacementSection::missingTargetNote(const SettingsModel &model) {
    const SettingsModelState &state = model.state();
    const DockSettings &settings = state.settings();
    if (settings.windowPlacement != WindowPlacementMode::specificDisplay) {
        return std::nullopt;
    }
    const std::optional<std::string> stored = storedTarget(settings);
    if (!stored) {
        return StringTables::lookup("No display is chosen yet. Until you choose one, macOS "
                                    "decides where windows open.");
    }
    if (!state.isConnected(*stored)) {
        return formatText("“%@” is not connected. Until it is back, macOS decides where windows "
                          "open.",
                          {state.displayName(*stored)});
    }
    return std::nullopt;
}

ui::Node WindowPlacementSection::body() const {
    return ui::component(
        "WindowPlacementSection",
        [weak = std::weak_ptr<SettingsModel>(model)](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            observeSettingsModel(ctx, *live);
            const Availability availability =
                live->state().environment().usable(Capability::windowPlacement);
            if (availability.kind() == Availability::Kind::unavailable) {
                return SettingsSection{
                    StringTables::lookup("Open windows on"),
                    std::nullopt,
                    {AvailabilityRow{
                        StringTables::lookup("Open windows on a chosen display"),
                        StringTables::lookup("Windows that open after the click on a dock are "
                                             "moved to the display whose dock was clicked, to "
                                             "the main display, or to a display you choose."),
                        availability, Capability::windowPlacement}}};
            }
            return placementRows(live, availability);
        });
}

} // namespace moorlane
