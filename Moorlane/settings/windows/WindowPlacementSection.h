// The Windows page's section "Open windows on": where the new windows of an application opened
// from a dock appear (where macOS puts them, the clicked display, the main display or a chosen
// one), the display picker, the note for a missing display and the permission hint; only the
// availability row where window placement cannot be used.
//
//     ui::Node placement = probeFrame(WindowPlacementSection{model}, "windows.placement");
//
// Every choice is one undo step through the settings model; the section keeps nothing and draws
// again whenever the model announces a change. Main thread.
#pragma once

#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "core/settings/DockSettings.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;

struct WindowPlacementSection {
    std::shared_ptr<SettingsModel> model;

    // The stored display when it is present and not empty.
    static std::optional<std::string> storedTarget(const DockSettings &settings);
    // The first main display, else the first display, else none.
    static std::optional<std::string> defaultTarget(const std::vector<DisplaySnapshot> &displays);
    // Sets the mode; `specificDisplay` takes the stored display, else the default one, else none.
    static void choose(SettingsModel &model, WindowPlacementMode mode);
    static void chooseSpecificDisplay(SettingsModel &model);

    struct PickerChoice {
        // The display's UUID; empty for the no-display choice.
        std::string value;
        std::string title;
        bool operator==(const PickerChoice &) const = default;
    };
    // The display picker's choices and its value, from the model's published state.
    static std::vector<PickerChoice> pickerChoices(const SettingsModel &model);
    static std::string pickerValue(const DockSettings &settings);
    // The note under the picker while `specificDisplay` lacks a connected display, else none.
    static std::optional<std::string> missingTargetNote(const SettingsModel &model);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
