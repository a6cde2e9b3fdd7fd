// Finding, adding, changing, moving and removing docks, the effective per-dock values, and the
// record of the displays the application has seen.
#include "core/settings/DockSettings.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <type_traits>
#include <utility>

namespace moorlane {

namespace {

const DockConfig *firstDock(const std::vector<DockConfig> &docks, const Uuid &dockID) {
    const auto found = std::find_if(docks.begin(), docks.end(),
                                    [&](const DockConfig &dock) { return dock.id == dockID; });
    return found == docks.end() ? nullptr : &*found;
}

DockConfig *firstDock(std::vector<DockConfig> &docks, const Uuid &dockID) {
    return const_cast<DockConfig *>(firstDock(std::as_const(docks), dockID));
}

bool isEdgeDock(const DockConfig &dock) { return !dock.zone.has_value(); }

// The first edge dock on the display and edge other than the dock `except`.
DockConfig *edgeDockOn(std::vector<DockConfig> &docks, std::string_view displayUUID, DockEdge edge,
                       std::optional<Uuid> except = std::nullopt) {
    for (DockConfig &dock : docks) {
        if (isEdgeDock(dock) && dock.edge == edge &&
            unicode::textEquals(dock.displayUUID, displayUUID) && dock.id != except) {
            return &dock;
        }
    }
    return nullptr;
}

// The form normalisation stores a display UUID in. Edges are checked for a second edge dock in
// this form: two texts that differ only by unwanted characters become one display once the
// document is normalised, and the check must not let the two docks meet there. Nothing when
// that form is empty: such a text names no display, and the store cannot remember a dock's
// place on it.
std::optional<std::string> placeName(std::string displayUUID) {
    std::string limited = TextHygiene::limited(std::move(displayUUID));
    if (limited.empty()) {
        return std::nullopt;
    }
    return limited;
}

bool atDockLimit(const std::vector<DockConfig> &docks) {
    return static_cast<std::int64_t>(docks.size()) >= DockSettings::maxDocks;
}

// A dock showing the shared list and following every global option; the overrides record the
// constructor makes has every value absent.
DockConfig newEdgeDock(std::string displayUUID, DockEdge edge, double globalIconSize) {
    return DockConfig({.id = Uuid::random(),
                       .displayUUID = std::move(displayUUID),
                       .edge = edge,
                       .iconSize = globalIconSize});
}

// Renames `from` to `to` in one display reference.
void replaceDisplay(std::string &text, const std::string &from, const std::string &to) {
    if (unicode::textEquals(text, from)) {
        text = to;
    }
}

std::vector<std::string> replacedSet(std::vector<std::string> set, const std::string &from,
                                     const std::string &to) {
    for (std::string &display : set) {
        replaceDisplay(display, from, to);
    }
    return DisplaySet::canonical(std::move(set));
}

// Moves the entry of `from` to `to`; without one, `to` loses its entry too.
template <class Map> void moveEntry(Map &map, const std::string &from, const std::string &to) {
    auto found = map.find(from);
    if (found == map.end()) {
        map.erase(to);
        return;
    }
    typename Map::mapped_type value(std::move(found->second));
    map.erase(found);
    map.insert_or_assign(to, std::move(value));
}

bool sameDevice(const DisplayDeviceIdentity &stored, const DisplayDeviceIdentity &seen) {
    if (stored.vendor != seen.vendor || stored.model != seen.model) {
        return false;
    }
    if (stored.serial != 0 && seen.serial != 0) {
        return stored.serial == seen.serial;
    }
    // Without two serials to compare, the name and the pixel size together have to agree.
    return !stored.name.empty() && unicode::textEquals(stored.name, seen.name) &&
           stored.pixelWidth >= 1 && stored.pixelHeight >= 1 &&
           stored.pixelWidth == seen.pixelWidth && stored.pixelHeight == seen.pixelHeight;
}

} // namespace

std::optional<DockConfig> DockSettings::dock(std::string_view displayUUID, DockEdge edge) const {
    for (const DockConfig &candidate : docks) {
        if (isEdgeDock(candidate) && candidate.edge == edge &&
            unicode::textEquals(candidate.displayUUID, displayUUID)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<Uuid> DockSettings::addDock(std::string displayUUID, DockEdge edge) {
    std::optional<std::string> place = placeName(std::move(displayUUID));
    if (!place || atDockLimit(docks) || dock(*place, edge)) {
        return std::nullopt;
    }
    docks.push_back(newEdgeDock(std::move(*place), edge, iconSize));
    return docks.back().id;
}

std::optional<Uuid> DockSettings::addFreeDock(std::string displayUUID, const DockZone &zone,
                                              bool actionPad) {
    std::optional<std::string> place = placeName(std::move(displayUUID));
    if (!place || atDockLimit(docks)) {
        return std::nullopt;
    }
    // A free dock starts with its own look fixed (size, no magnification) so that changing the
    // global options later does not resize an area the user laid out.
    DockConfig made({.id = Uuid::random(),
                     .displayUUID = std::move(*place),
                     .usesOwnItems = true,
                     .items = DockLayout(),
                     .usesOwnIconSize = true,
                     .iconSize = iconSize,
                     .autohide = false,
                     .zone = zone,
                     .magnification = false});
    if (actionPad) {
        made.actionPad = true;
    } else {
        made.rows = 2;
    }
    docks.push_back(std::move(made));
    return docks.back().id;
}

void DockSettings::removeDock(const Uuid &dockID) {
    std::erase_if(docks, [&](const DockConfig &dock) { return dock.id == dockID; });
}

void DockSettings::moveDock(const Uuid &dockID, std::string displayUUID, DockEdge edge) {
    DockConfig *moving = firstDock(docks, dockID);
    std::optional<std::string> place = placeName(std::move(displayUUID));
    if (moving == nullptr || !place) {
        return;
    }
    if (isEdgeDock(*moving)) {
        if (DockConfig *there = edgeDockOn(docks, *place, edge, moving->id)) {
            there->displayUUID = moving->displayUUID;
            there->edge = moving->edge;
        }
    }
    moving->displayUUID = std::move(*place);
    moving->edge = edge;
}

void DockSettings::updateDock(const Uuid &dockID, const DockChange &change) {
    DockConfig *found = firstDock(docks, dockID);
    if (found == nullptr) {
        return;
    }
    DockConfig changed = *found;
    change(changed);
    changed.id = dockID;
    std::optional<std::string> place = placeName(std::move(changed.displayUUID));
    changed.displayUUID = place.value_or(std::string());
    if (!place ||
        (isEdgeDock(changed) && edgeDockOn(docks, changed.displayUUID, changed.edge, dockID))) {
        // The place goes back as a whole: restoring the display and edge alone would leave a
        // dock whose zone the change removed on the very edge that is taken.
        changed.displayUUID = found->displayUUID;
        changed.edge = found->edge;
        changed.zone = found->zone;
    }
    *found = std::move(changed);
    normalize();
}

void DockSettings::setIconSize(double size, const Uuid &dockID) {
    DockConfig *found = firstDock(docks, dockID);
    const bool ownSize =
        found != nullptr && (found->usesOwnIconSize() ||
                             (found->appearanceOverrides && found->appearanceOverrides->iconSize));
    if (ownSize) {
        found->setIconSize(size);
        if (found->appearanceOverrides) {
            found->appearanceOverrides->iconSize = size;
        }
    } else {
        iconSize = size;
    }
    normalize();
}

template <class T>
void DockSettings::setAppearanceOverride(std::optional<T> value, const Uuid &dockID,
                                         std::optional<T> DockAppearanceOverrides::*field) {
    DockConfig *found = firstDock(docks, dockID);
    if (found == nullptr) {
        return;
    }
    if (!found->appearanceOverrides) {
        // From now on the dock keeps the look it has, whatever the global options do.
        found->appearanceOverrides =
            DockAppearanceOverrides::capturing(effectiveAppearance(dockID));
    }
    (*found->appearanceOverrides).*field = value;
    if constexpr (std::is_same_v<T, double>) {
        if (field == &DockAppearanceOverrides::iconSize) {
            found->setUsesOwnIconSize(value.has_value());
            if (value) {
                found->setIconSize(*value);
            }
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        if (field == &DockAppearanceOverrides::magnification) {
            found->setMagnification(value);
        }
    }
    normalize();
}

template void
DockSettings::setAppearanceOverride<double>(std::optional<double>, const Uuid &,
                                            std::optional<double> DockAppearanceOverrides::*);
template void
DockSettings::setAppearanceOverride<bool>(std::optional<bool>, const Uuid &,
                                          std::optional<bool> DockAppearanceOverrides::*);
template void DockSettings::setAppearanceOverride<DockAppearance>(
    std::optional<DockAppearance>, const Uuid &,
    std::optional<DockAppearance> DockAppearanceOverrides::*);
template void DockSettings::setAppearanceOverride<DockBackgroundTint>(
    std::optional<DockBackgroundTint>, const Uuid &,
    std::optional<DockBackgroundTint> DockAppearanceOverrides::*);

double DockSettings::iconSizeFor(const Uuid &dockID) const {
    return effectiveAppearance(dockID).iconSize;
}

bool DockSettings::magnificationFor(const Uuid &dockID) const {
    return effectiveAppearance(dockID).magnification;
}

TabStripVisibility DockSettings::tabStripVisibilityFor(const Uuid &dockID) const {
    const DockConfig *found = firstDock(docks, dockID);
    return found ? found->tabStripVisibility.value_or(tabStripVisibility) : tabStripVisibility;
}

bool DockSettings::autohideFor(const Uuid &dockID) const {
    const DockConfig *found = firstDock(docks, dockID);
    return found ? found->autohide.value_or(autohide) : autohide;
}

void DockSettings::registerDisplay(std::string uuid, std::string name,
                                   std::optional<DisplayDeviceIdentity> identity,
                                   const std::optional<std::set<std::string>> &connectedUUIDs) {
    if (!connectedUUIDs) {
        recordDisplay(std::move(uuid), std::move(name), std::move(identity), nullptr);
        return;
    }
    std::set<std::string> connected;
    for (const std::string &other : *connectedUUIDs) {
        connected.insert(TextHygiene::limited(other));
    }
    std::vector<std::string> candidates = unconnectedKnownDisplays(connected);
    recordDisplay(std::move(uuid), std::move(name), std::move(identity), &candidates);
}

void DockSettings::registerConnectedDisplays(const std::vector<ConnectedDisplay> &connected) {
    std::set<std::string> limited;
    for (const ConnectedDisplay &display : connected) {
        limited.insert(TextHygiene::limited(display.uuid));
    }
    // Known once for all of them: the displays registered here are connected, so never
    // candidates, and one taken over leaves the list.
    std::vector<std::string> candidates = unconnectedKnownDisplays(limited);
    for (const ConnectedDisplay &display : connected) {
        recordDisplay(display.uuid, display.name, display.identity, &candidates);
    }
}

std::vector<std::string>
DockSettings::unconnectedKnownDisplays(const std::set<std::string> &connected) const {
    std::vector<std::string> candidates;
    for (const auto &[known, knownName] : knownDisplays) {
        if (!connected.contains(std::string(known))) {
            candidates.emplace_back(known);
        }
    }
    return candidates;
}

void DockSettings::recordDisplay(std::string uuid, std::string name,
                                 std::optional<DisplayDeviceIdentity> identity,
                                 std::vector<std::string> *candidates) {
    std::optional<std::string> place = placeName(std::move(uuid));
    if (!place) {
        return;
    }
    uuid = std::move(*place);
    name = TextHygiene::limited(std::move(name));
    const bool isNew = !knownDisplays.contains(uuid);
    if (isNew && candidates) {
        // Only a display that is not connected now can be the one that came back renamed.
        std::vector<std::string> matched;
        if (identity) {
            for (const std::string &candidate : *candidates) {
                const auto stored = displayIdentities.find(candidate);
                if (stored != displayIdentities.end() && sameDevice(stored->second, *identity)) {
                    matched.push_back(candidate);
                }
            }
        }
        if (matched.empty() && !name.empty()) {
            // A display whose identity is on record is recognised by that alone, never by name.
            for (const std::string &candidate : *candidates) {
                if (!displayIdentities.contains(candidate) &&
                    unicode::textEquals(knownDisplays.at(candidate), name)) {
                    matched.push_back(candidate);
                }
            }
        }
        if (matched.size() == 1 && transferDisplay(matched.front(), uuid)) {
            std::erase(*candidates, matched.front());
            knownDisplays.insert_or_assign(uuid, std::move(name));
            if (identity) {
                displayIdentities.insert_or_assign(uuid, std::move(*identity));
            }
            return;
        }
    }
    knownDisplays.insert_or_assign(uuid, std::move(name));
    if (identity) {
        displayIdentities.insert_or_assign(uuid, std::move(*identity));
    }
    if (isNew && addDockForNewDisplays && !atDockLimit(docks) &&
        std::none_of(docks.begin(), docks.end(), [&](const DockConfig &dock) {
            return unicode::textEquals(dock.displayUUID, uuid);
        })) {
        docks.push_back(newEdgeDock(uuid, DockEdge::bottom, iconSize));
    }
}

bool DockSettings::transferDisplay(const std::string &from, const std::string &to) {
    DockSettings copy = *this;
    for (DockConfig &dock : copy.docks) {
        replaceDisplay(dock.displayUUID, from, to);
    }
    if (copy.windowPlacementDisplayUUID) {
        replaceDisplay(*copy.windowPlacementDisplayUUID, from, to);
    }
    if (copy.pinSystemDockDisplayUUID) {
        replaceDisplay(*copy.pinSystemDockDisplayUUID, from, to);
    }
    for (DockPreset &preset : copy.presets) {
        for (DockConfig &dock : preset.content.docks) {
            replaceDisplay(dock.displayUUID, from, to);
        }
        if (preset.content.windowPlacementDisplayUUID) {
            replaceDisplay(*preset.content.windowPlacementDisplayUUID, from, to);
        }
        for (auto &set : preset.displaySets) {
            set = replacedSet(std::move(set), from, to);
        }
    }
    DisplayArrangements &arrangements = copy.displayArrangements;
    if (arrangements.active) {
        arrangements.active = replacedSet(std::move(*arrangements.active), from, to);
    }
    for (auto &entry : arrangements.saved) {
        entry.displays = replacedSet(std::move(entry.displays), from, to);
        for (auto &position : entry.positions) {
            replaceDisplay(position.displayUUID, from, to);
        }
    }
    moveEntry(copy.knownDisplays, from, to);
    moveEntry(copy.displayIdentities, from, to);
    try {
        copy.validateTabs();
    } catch (const std::exception &) {
        // Whatever check fails, the hand-over is refused alike: the caller then treats the
        // display as new.
        return false;
    }
    *this = std::move(copy);
    return true;
}

} // namespace moorlane
