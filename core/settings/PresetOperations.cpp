/*
 * Keeps the presets of a settings document: stores the current arrangement under a slot number,
 * loads it back, renames or removes it, and binds it to sets of displays. A preset is found by its
 * slot, and edits go through the pointer that presetIn returns into the presets list. Storing
 * instead builds a changed copy of the whole settings and assigns it at the end. Display sets are
 * brought to canonical form before they are compared or stored, and claiming one takes it away
 * from the other presets.
 */
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "core/settings/DocumentFields.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace moorlane {

namespace {

// Names compare ignoring case and by canonical equivalence, so "É" and "e\u0301" clash.
std::string nameKey(std::string_view name) { return unicode::nfc(unicode::lowercased(name)); }

// Callers pass `set` in canonical form, the form claimDisplaySet stores, because entries are
// compared as they stand.
bool holdsSet(const DockPreset &preset, const std::vector<std::string> &set) {
    return std::any_of(preset.displaySets.begin(), preset.displaySets.end(),
                       [&](const auto &entry) { return internal::fieldEquals(entry, set); });
}

void removeSet(DockPreset &preset, const std::vector<std::string> &set) {
    std::erase_if(preset.displaySets,
                  [&](const auto &entry) { return internal::fieldEquals(entry, set); });
}

} // namespace

// Displays that only a stored preset mentions count too, even while that preset is not loaded. A
// display named in several places appears once.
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

// Returns the cleaned name, with a number added if another preset has it. With "Work" and "work 2"
// taken, "WORK" becomes "WORK 3". An empty result means unnamed and skips the uniqueness test, so
// several presets may be unnamed.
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
        // The excluded slot's own name does not count, so a preset can keep its name or change
        // only its case. Without an excluded slot the comparison is true for every preset.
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
        // The suffix is built first so that its length can be taken off the room left for the
        // name: " 2" costs two bytes, " 10" three. The joined text then stays within maxNameBytes.
        std::string suffix = " ";
        suffix += std::to_string(number);
        std::string candidate =
            TextHygiene::clipped(trimmed, TextHygiene::maxNameBytes -
                                              static_cast<std::int64_t>(suffix.size())) +
            suffix;
        if (!taken.contains(nameKey(candidate))) {
            return candidate;
        }
    }
}

// ---- Lookups ----

const DockPreset *DockSettings::presetIn(std::int64_t slot) const {
    for (const DockPreset &preset : presets) {
        if (preset.slot == slot) {
            return &preset;
        }
    }
    return nullptr;
}

// Through the list's own changing access: a pointer into a list that another copy shares would
// change that copy too.
DockPreset *DockSettings::presetIn(std::int64_t slot) {
    for (DockPreset &preset : presets) {
        if (preset.slot == slot) {
            return &preset;
        }
    }
    return nullptr;
}

std::optional<DockPreset> DockSettings::preset(std::int64_t slot) const {
    if (const DockPreset *found = presetIn(slot)) {
        return *found;
    }
    return std::nullopt;
}

std::optional<std::int64_t>
DockSettings::presetSlot(const std::vector<std::string> &displays) const {
    // An empty set is bound to nothing, so it gives no slot rather than matching some preset.
    const std::vector<std::string> set = DisplaySet::canonical(displays);
    if (set.empty()) {
        return std::nullopt;
    }
    for (const DockPreset &preset : presets) {
        if (holdsSet(preset, set)) {
            return preset.slot;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> DockSettings::loadedPresetSlot() const {
    // No record is kept of which preset was loaded; the answer comes from comparing contents.
    // Changing the arrangement can therefore end the match, and of two presets with equal content
    // the earlier in the list is reported.
    for (const DockPreset &preset : presets) {
        if (preset.content.matches(*this)) {
            return preset.slot;
        }
    }
    return std::nullopt;
}

// ---- Storing and loading ----

DockSettings DockSettings::withStoredPreset(std::int64_t slot,
                                            const std::optional<std::string> &name) const {
    DockSettings candidate = *this;
    PresetContent stored = PresetContent::capturing(*this).normalized();
    // An occupied slot gets new content but keeps its display sets and its openOnLoad list, and
    // its name too unless one is given. A new preset starts with both lists empty.
    if (DockPreset *existing = candidate.presetIn(slot)) {
        existing->content = std::move(stored);
        if (name) {
            existing->name = uniquePresetName(*name, slot);
        }
    } else {
        candidate.presets.push_back(
            DockPreset{slot, uniquePresetName(name.value_or(""), slot), {}, std::move(stored), {}});
    }
    candidate.normalize();
    return candidate;
}

// Reports a slot outside presetSlots by returning false, where storePreset throws, and does not
// try the encoding first.
bool DockSettings::savePreset(std::int64_t slot, const std::optional<std::string> &name) {
    if (!presetSlots.contains(slot)) {
        return false;
    }
    *this = withStoredPreset(slot, name);
    return true;
}

void DockSettings::storePreset(std::int64_t slot, const std::optional<std::string> &name) {
    if (!presetSlots.contains(slot)) {
        throw TabError::invalidStructure("presets.slot");
    }
    // The encoding is tried on the candidate before the assignment, so if it throws, the current
    // settings keep their old presets.
    DockSettings candidate = withStoredPreset(slot, name);
    // Only whether the candidate can be written matters here; the bytes are not kept.
    (void)SettingsEncoding::encodedSize(candidate);
    *this = std::move(candidate);
}

bool DockSettings::loadPreset(std::int64_t slot) {
    const DockPreset *found = presetIn(slot);
    if (!found) {
        return false;
    }
    // Writes only the arrangement fields, never the presets, so reading from one is safe.
    found->content.apply(*this);
    normalize();
    return true;
}

// ---- Editing one preset ----

std::optional<DockPreset> DockSettings::clearPreset(std::int64_t slot) {
    auto found = std::find_if(presets.begin(), presets.end(),
                              [&](const DockPreset &preset) { return preset.slot == slot; });
    if (found == presets.end()) {
        return std::nullopt;
    }
    // The preset is moved out before the erase, which invalidates the iterator. Its display sets
    // leave with it and are then bound to no slot.
    DockPreset removed = std::move(*found);
    presets.erase(found);
    return removed;
}

void DockSettings::renamePreset(std::int64_t slot, std::string_view name) {
    if (DockPreset *found = presetIn(slot)) {
        found->name = uniquePresetName(name, slot);
    }
}

// Replaces the whole list with the cleaned items; false means the slot holds no preset.
bool DockSettings::setOpenOnLoad(const std::vector<DockItem> &items, std::int64_t slot) {
    DockPreset *found = presetIn(slot);
    if (!found) {
        return false;
    }
    found->openOnLoad = DockPreset::cleanedTargets(items);
    return true;
}

// ---- Display sets ----

bool DockSettings::claimDisplaySet(const DisplaySet::Fingerprint &fingerprint, std::int64_t slot) {
    std::vector<std::string> set = DisplaySet::canonical(fingerprint.set);
    if (!fingerprint.stable || set.empty()) {
        return false;
    }
    DockPreset *claiming = presetIn(slot);
    if (!claiming) {
        return false;
    }
    // Tested before the limit, so a preset that is already full still confirms a set it holds.
    if (holdsSet(*claiming, set)) {
        return true;
    }
    // Also decided before anything is removed: a refused claim leaves the set with the preset that
    // had it.
    if (static_cast<std::int64_t>(claiming->displaySets.size()) >= maxDisplaySetsPerPreset) {
        return false;
    }
    // Taking the set from every preset first keeps it bound to one slot: a set held by slot 1 and
    // claimed for slot 2 ends up only in slot 2. Presets are edited in place, none added or
    // removed, so `claiming` stays valid.
    for (DockPreset &preset : presets) {
        removeSet(preset, set);
    }
    claiming->displaySets.push_back(std::move(set));
    return true;
}

bool DockSettings::adoptDisplaySetOnSave(const DisplaySet::Fingerprint &fingerprint,
                                         std::int64_t slot) {
    if (presetSwitching == PresetSwitching::manual) {
        return false;
    }
    const DockPreset *saved = presetIn(slot);
    // Saving binds the displays only if the preset has no set yet and no preset holds this one, so
    // it never moves an existing binding. The last test asks whether a slot was found, not what
    // its number is.
    if (!saved || !saved->displaySets.empty() || presetSlot(fingerprint.set)) {
        return false;
    }
    return claimDisplaySet(fingerprint, slot);
}

void DockSettings::releaseDisplaySet(const std::vector<std::string> &displays, std::int64_t slot) {
    if (DockPreset *found = presetIn(slot)) {
        removeSet(*found, DisplaySet::canonical(displays));
    }
}

} // namespace moorlane
