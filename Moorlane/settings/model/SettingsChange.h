// The kind of a settings change handed to the dock manager's funnel and reported to the settings
// model, from the manager's automatic and replacement depths (or a re-read of the file).
#pragma once

namespace moorlane {

enum class SettingsChange { automaticReplacement, replacement, edit, automatic, external };

// The kind of an apply made now, from the manager's two depths read at this moment.
constexpr SettingsChange settingsChangeFor(int automaticDepth, int replacementDepth) {
    if (automaticDepth > 0) {
        return replacementDepth > 0 ? SettingsChange::automaticReplacement
                                    : SettingsChange::automatic;
    }
    return replacementDepth > 0 ? SettingsChange::replacement : SettingsChange::edit;
}

} // namespace moorlane
