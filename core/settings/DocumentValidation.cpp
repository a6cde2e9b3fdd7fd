// Whether a whole settings document may be written: schema, display records, presets and every
// arrangement. The order of the checks is part of the contract, so a document with several
// faults always reports the same first one.
#include "core/icons/AppIconAssets.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <unordered_set>

namespace moorlane {

namespace {

// Map keys come from outside and may be what failed the check (controls, escapes, great
// length); paths reach terminals and read reports, so the key is shown clipped and escaped.
constexpr std::int64_t shownKeyBytes = 40;

std::string shownKey(std::string_view key) {
    std::string shown = TextHygiene::visible(TextHygiene::clipped(std::string(key), shownKeyBytes));
    if (static_cast<std::int64_t>(key.size()) > shownKeyBytes)
        shown += "\u2026";
    return shown;
}

std::string position(std::string path, std::string_view key, std::size_t index) {
    path += key;
    path += '[';
    path += std::to_string(index);
    path += ']';
    return path;
}

std::int64_t count(std::size_t size) { return static_cast<std::int64_t>(size); }

// A preset's targets are opened when it loads, possibly without asking: each must be exactly
// what cleaning keeps (absolute clean path, or a valid link), at most 12, none repeated.
void checkOpenOnLoad(const std::vector<DockItem> &targets, const std::string &presetPath) {
    const std::string path = presetPath + ".openOnLoad";
    if (count(targets.size()) > DockPreset::maxOpenOnLoad)
        throw TabError::capacityExceeded(path, DockPreset::maxOpenOnLoad, count(targets.size()));
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const std::vector<DockItem> one{targets[k]};
        if (DockPreset::cleanedTargets(one) != one)
            throw TabError::invalidStructure(position(presetPath, ".openOnLoad", k));
    }
    if (DockPreset::cleanedTargets(targets) != targets)
        throw TabError::invalidStructure(path);
}

} // namespace

void DockSettings::validateArrangement(const DockTabSet &shared,
                                       const std::vector<DockConfig> &docks,
                                       const std::string &prefix) {
    if (count(docks.size()) > maxDocks)
        throw TabError::capacityExceeded(prefix + "docks", maxDocks, count(docks.size()));

    std::vector<std::pair<const DockTabSet *, std::string>> sets{{&shared, prefix + "sharedTabs"}};
    std::unordered_set<Uuid> dockIDs;
    std::vector<const DockConfig *> edgeDocks;
    for (std::size_t i = 0; i < docks.size(); ++i) {
        const DockConfig &dock = docks[i];
        const std::string path = position(prefix, "docks", i);
        if (!dockIDs.insert(dock.id).second)
            throw TabError::invalidStructure(path + ".id");
        checkText(dock.displayUUID, path + ".displayUUID");
        // A dock must stand on some display: the store remembers every dock's place for the
        // active display set, and a place on no display is refused there.
        if (dock.displayUUID.empty())
            throw TabError::invalidStructure(path + ".displayUUID");
        if (!dock.zone) {
            // Free docks (with a zone) may share a display and edge with any dock.
            const bool taken =
                std::any_of(edgeDocks.begin(), edgeDocks.end(), [&](const DockConfig *other) {
                    return other->edge == dock.edge &&
                           unicode::textEquals(other->displayUUID, dock.displayUUID);
                });
            if (taken)
                throw TabError::invalidStructure(path + ".edge");
            edgeDocks.push_back(&dock);
        }
        if (const DockTabSet *own = dock.ownTabs.set())
            sets.emplace_back(own, path + ".ownTabs.set");
    }

    std::unordered_set<Uuid> setIDs;
    for (const auto &[set, path] : sets) {
        if (!setIDs.insert(set->id).second)
            throw TabError::invalidStructure(path + ".id");
        validateSet(*set, path);
    }
}

void DockSettings::validateTabs(const PresetList *valid) const {
    displayArrangements.validate();
    AppIconAssets::validateBudgets(appIconAssets, appIconReferences());

    if (schema != schemaName)
        throw TabError::invalidStructure("schema");
    if (schemaVersion != currentVersion)
        throw TabError::invalidStructure("schemaVersion");

    // A document may know thousands of displays: their paths are only made for a fault.
    for (const auto &[key, name] : knownDisplays) {
        if (isAcceptedText(key) && isAcceptedText(name))
            continue;
        const std::string path = "knownDisplays[" + shownKey(key) + "]";
        checkText(key, path + ".key");
        checkText(name, path);
    }
    for (const auto &[key, identity] : displayIdentities) {
        checkText(key, "displayIdentities.key");
        checkText(identity.name, "displayIdentities.name");
        if (identity.pixelWidth < 0 || identity.pixelHeight < 0)
            throw TabError::invalidStructure("displayIdentities.pixelSize");
    }

    if (count(presets.size()) > maxPresets)
        throw TabError::capacityExceeded("presets", maxPresets, count(presets.size()));
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const std::int64_t slot = presets[i].slot;
        const bool repeated = std::any_of(presets.begin(), presets.begin() + count(i),
                                          [&](const DockPreset &p) { return p.slot == slot; });
        if (!presetSlots.contains(slot) || repeated)
            throw TabError::invalidStructure(position("", "presets", i) + ".slot");
    }

    validateArrangement(sharedTabs, docks, "");
    // What follows reads the presets alone, and is the last check.
    if (valid != nullptr && presets.sharesWith(*valid))
        return;

    // Presets in slot order; paths name their list position.
    std::vector<std::size_t> order(presets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return presets[a].slot < presets[b].slot;
    });

    std::vector<const std::vector<std::string> *> seenSets;
    for (const std::size_t i : order) {
        const DockPreset &preset = presets[i];
        const std::string presetPath = position("", "presets", i);
        checkText(preset.name, presetPath + ".name");
        if (count(preset.displaySets.size()) > maxDisplaySetsPerPreset)
            throw TabError::capacityExceeded(presetPath + ".displaySets", maxDisplaySetsPerPreset,
                                             count(preset.displaySets.size()));
        for (std::size_t j = 0; j < preset.displaySets.size(); ++j) {
            const std::vector<std::string> &displays = preset.displaySets[j];
            const std::string setPath = position(presetPath, ".displaySets", j);
            if (displays.empty())
                throw TabError::invalidStructure(setPath);
            if (count(displays.size()) > maxDisplaysPerSet)
                throw TabError::capacityExceeded(setPath, maxDisplaysPerSet,
                                                 count(displays.size()));
            for (std::size_t k = 0; k < displays.size(); ++k) {
                const std::string &uuid = displays[k];
                const std::string uuidPath = position(setPath, "", k);
                if (TextHygiene::clean(uuid) != uuid)
                    throw TabError::invalidStructure(uuidPath);
                if (count(uuid.size()) > maxNameLength)
                    throw TabError::capacityExceeded(uuidPath, maxNameLength, count(uuid.size()));
                if (k > 0 && !unicode::textLess(displays[k - 1], uuid))
                    throw TabError::invalidStructure(uuidPath);
            }
            const bool repeated = std::any_of(
                seenSets.begin(), seenSets.end(),
                [&](const std::vector<std::string> *seen) { return *seen == displays; });
            if (repeated)
                throw TabError::invalidStructure(setPath);
            seenSets.push_back(&displays);
        }
        validateArrangement(preset.content.sharedTabs, preset.content.docks,
                            presetPath + ".content.");
        checkOpenOnLoad(preset.openOnLoad, presetPath);
    }
}

void DockSettings::reclaimAppIconAssets(std::optional<std::set<std::string>> references) {
    const std::set<std::string> named = references ? std::move(*references) : appIconReferences();
    std::erase_if(appIconAssets, [&](const auto &entry) { return !named.contains(entry.first); });
}

} // namespace moorlane
