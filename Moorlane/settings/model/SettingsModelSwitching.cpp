// The settings model's side of automatic preset loading: the mode, binding the displays connected
// now to a preset and unbinding a display set from one, each one step, and taking the last preset
// load back. A claim or release is spoken only when the funnel took the change, so that a refusal
// (read-only mode, a manager that has shut down) is never announced as done.
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/StringTables.h"

namespace moorlane {

void SettingsModelState::setPresetSwitching(PresetSwitching mode) {
    history_.mutate(std::nullopt,
                    [mode](DockSettings &settings) { settings.presetSwitching = mode; });
}

void SettingsModelState::claimConnectedDisplays(std::int64_t slot) {
    const DisplaySet::Fingerprint connected = connectedDisplaySet();
    bool claimed = false;
    bool accepted = false;
    history_.record(std::nullopt, [&] {
        accepted = history_.funnel(
            [&](DockSettings &settings) { claimed = settings.claimDisplaySet(connected, slot); });
    });
    if (claimed && accepted) {
        backend_.announce(formatText("“%@” now loads with: %@",
                                     {presetTitle(slot), displaySetTitle(connected.set)}));
    }
}

void SettingsModelState::releaseDisplaySet(const std::vector<std::string> &set, std::int64_t slot) {
    bool accepted = false;
    history_.record(std::nullopt, [&] {
        accepted =
            history_.funnel([&](DockSettings &settings) { settings.releaseDisplaySet(set, slot); });
    });
    if (accepted) {
        backend_.announce(
            formatText("“%@” no longer loads with: %@", {presetTitle(slot), displaySetTitle(set)}));
    }
}

bool SettingsModelState::canUndoPresetLoad() const {
    const auto *switching = dynamic_cast<const PresetSwitchingBackend *>(&backend_);
    return switching && switching->canUndoPresetLoad();
}

void SettingsModelState::undoPresetLoad() {
    auto *switching = dynamic_cast<PresetSwitchingBackend *>(&backend_);
    if (!switching || !switching->canUndoPresetLoad()) {
        return;
    }
    history_.replaceSettings(StringTables::lookup("Preset load undone"),
                             [switching] { switching->undoPresetLoad(); });
}

} // namespace moorlane
