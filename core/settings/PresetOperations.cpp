#include "core/foundation/Unicode.h"
#include "core/settings/DockSettings.h"
#include "core/settings/TextHygiene.h"

#include <unordered_set>

namespace moorlane {

namespace {

// Names compare ignoring case and by canonical equivalence, so "É" and "e\u0301" clash.
std::string nameKey(std::string_view name) { return unicode::nfc(unicode::lowercased(name)); }

} // namespace

std::set<std::string> DockSettings::referencedDisplayUUIDs() const {
    std::set<std::string> uuids;
    for (const DockConfig &dock : docks) {
        uuids.insert(dock.displayUUID);
    }
    if (windowPlacementDisplayUUID) {
        uuids.insert(*windowPlacementDisplayUUID);
    }
    for (const DockPreset &preset : presets) {
        uuids.merge(preset.content.displayUUIDs());
        for (const auto &set : preset.displaySets) {
            uuids.insert(set.begin(), set.end());
        }
    }
    return uuids;
}

std::string DockSettings::uniquePresetName(std::string_view proposed,
                                           std::optional<std::int64_t> excludingSlot) const {
    const std::string clipped =
        TextHygiene::clipped(TextHygiene::clean(std::string(proposed)), TextHygiene::maxNameBytes);
    const std::string trimmed(unicode::trimSpacesAndTabs(clipped));
    if (trimmed.empty()) {
        return {};
    }
    std::unordered_set<std::string> taken;
    for (const DockPreset &preset : presets) {
        if (preset.slot != excludingSlot) {
            taken.insert(nameKey(preset.name));
        }
    }
    if (!taken.contains(nameKey(trimmed))) {
        return trimmed;
    }
    // Each taken name blocks at most one suffix, so this ends after one try more than there are
    // other presets.
    for (std::int64_t number = 2;; ++number) {
        const std::string suffix = " " + std::to_string(number);
        std::string candidate =
            TextHygiene::clipped(trimmed, TextHygiene::maxNameBytes -
                                              static_cast<std::int64_t>(suffix.size())) +
            suffix;
        if (!taken.contains(nameKey(candidate))) {
            return candidate;
        }
    }
}

} // namespace moorlane
