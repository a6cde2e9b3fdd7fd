#include "core/settings/DockSettings.h"
#include "core/settings/DocumentFields.h"

namespace moorlane {

PresetDecision
DockSettings::presetDecision(const DisplaySet::Fingerprint &connected,
                             const std::optional<std::vector<std::string>> &lastEvaluated) const {
    const std::vector<std::string> set = DisplaySet::canonical(connected.set);
    if (presetSwitching == PresetSwitching::manual || !connected.stable || presets.empty() ||
        set.empty()) {
        return PresetDecision::stay();
    }
    // Each display set is decided on once; the caller remembers which across launches.
    if (lastEvaluated && internal::fieldEquals(DisplaySet::canonical(*lastEvaluated), set)) {
        return PresetDecision::stay();
    }
    const std::optional<std::int64_t> bound = presetSlot(set);
    if (!bound) {
        return PresetDecision::stay();
    }
    const std::optional<std::int64_t> loaded = loadedPresetSlot();
    if (loaded == bound) {
        return PresetDecision::stay();
    }
    // An arrangement that equals no preset would be lost by loading, so it is only offered.
    if (!loaded || presetSwitching == PresetSwitching::ask) {
        return PresetDecision::ask(*bound);
    }
    return PresetDecision::load(*bound);
}

} // namespace moorlane
