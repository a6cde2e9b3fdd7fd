// Where the docks stood for each combination of connected displays, and putting them back when a
// combination returns.
#include "core/settings/DockSettings.h"

#include "foundation/Unicode.h"
#include "core/model/TabError.h"

#include <algorithm>

namespace moorlane {

namespace {

// Gives each dock the place its first saved position holds; docks without one stay.
void restore(std::vector<DockConfig> &docks, const DisplayArrangements::Arrangement &entry) {
    for (DockConfig &dock : docks) {
        const auto position = std::find_if(
            entry.positions.begin(), entry.positions.end(),
            [&](const DisplayArrangements::Position &p) { return p.dockID == dock.id; });
        if (position == entry.positions.end()) {
            continue;
        }
        dock.displayUUID = position->displayUUID;
        dock.edge = position->edge;
        dock.alignment = position->alignment;
        dock.floating = position->floating;
        dock.zone = position->zone;
    }
}

bool twoEdgeDocksShareAnEdge(const std::vector<DockConfig> &docks) {
    for (std::size_t i = 0; i < docks.size(); ++i) {
        if (docks[i].zone) {
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (!docks[j].zone && docks[j].edge == docks[i].edge &&
                unicode::textEquals(docks[j].displayUUID, docks[i].displayUUID)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void DockSettings::rememberDisplayArrangement() { displayArrangements.remember(docks); }

void DockSettings::activateDisplaySet(const DisplaySet::Fingerprint &fingerprint) {
    if (!fingerprint.stable || fingerprint.set.empty() ||
        fingerprint.set != DisplaySet::canonical(fingerprint.set)) {
        displayArrangements.active.reset();
        return;
    }
    if (displayArrangements.active == fingerprint.set) {
        return;
    }
    // Only the docks and the arrangements change, so only they are copied.
    std::vector<DockConfig> placed = docks;
    DisplayArrangements arrangements = displayArrangements;
    arrangements.remember(placed);

    // A preset bound to the set decides the docks through preset switching, unless switching is
    // left to the user.
    const bool presetDecides =
        presetSwitching != PresetSwitching::manual && presetSlot(fingerprint.set).has_value();
    if (!presetDecides) {
        const auto entry = std::find_if(arrangements.saved.begin(), arrangements.saved.end(),
                                        [&](const DisplayArrangements::Arrangement &e) {
                                            return e.displays == fingerprint.set;
                                        });
        if (entry != arrangements.saved.end()) {
            restore(placed, *entry);
            if (twoEdgeDocksShareAnEdge(placed)) {
                displayArrangements.active.reset();
                throw TabError::invalidStructure("displayArrangements.positions");
            }
        }
    }
    arrangements.active = fingerprint.set;
    arrangements.remember(placed);
    try {
        arrangements.validate();
    } catch (const TabError &) {
        displayArrangements.active.reset();
        throw;
    }
    docks = std::move(placed);
    displayArrangements = std::move(arrangements);
}

} // namespace moorlane
