/*
 * Switches docks between the shared list, a list of their own and a mirror of the macOS Dock, and
 * copies content between those lists. Changes are made on a copy of the whole document, which
 * replaces the original only if it can still be encoded. Most operations go through
 * commitWholeDocument, which drops a result that does not encode without telling the caller;
 * makeOwnList lets the error out instead. A dock's own list stays stored while the dock shows
 * something else.
 */
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"

#include <algorithm>
#include <exception>

namespace moorlane {

namespace {

// The tab name of the own lists these operations make on their own account.
const std::string generalTabName = "General";

// Gives a position and not a pointer, because callers use it on a copy of the document, where the
// same dock has the same index.
std::optional<std::size_t> dockIndex(const std::vector<DockConfig> &docks, const Uuid &dockID) {
    auto found = std::find_if(docks.begin(), docks.end(),
                              [&](const DockConfig &dock) { return dock.id == dockID; });
    if (found == docks.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - docks.begin());
}

// A new set of one primary tab holding the items as they are.
DockTabSet ownSetHolding(DockLayout items, const std::string &tabName) {
    DockTab tab{
        Uuid::random(),  TextHygiene::limited(tabName), std::nullopt, RunningAppsChoice::inherit, 0,
        std::move(items)};
    // Reads tab.id before the tab is moved into the set; the only tab is also the primary one.
    DockTabSet set{Uuid::random(), tab.id, {}};
    set.tabs.push_back(std::move(tab));
    return set;
}

// Encodes only to learn whether it throws; the size itself is not needed.
bool encodes(const DockSettings &settings) {
    try {
        (void)SettingsEncoding::encodedSize(settings);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

bool DockSettings::isMirroringSystemDock(const Uuid &dockID) const {
    const auto index = dockIndex(docks, dockID);
    // The flag is optional, and an absent one counts as not mirroring.
    return index && docks[*index].mirrorsSystemDock == true;
}

// The result holds copies, so changing them does not change the document.
std::vector<DockConfig> DockSettings::docksShowingSharedList() const {
    std::vector<DockConfig> showing;
    for (const DockConfig &dock : docks) {
        if (dock.contentSource() == DockContentSource::shared) {
            showing.push_back(dock);
        }
    }
    return showing;
}

// Gives a mode only when all docks other than action pads agree on the shared or on their own
// lists. No such dock, a mixture, or docks that all mirror the macOS Dock give nothing.
std::optional<DockMode> DockSettings::uniformMode() const {
    std::optional<DockContentSource> common;
    for (const DockConfig &dock : docks) {
        if (dock.isActionPad()) {
            continue;
        }
        if (common && dock.contentSource() != *common) {
            return std::nullopt;
        }
        common = dock.contentSource();
    }
    if (common == DockContentSource::shared) {
        return DockMode::mirrored;
    }
    if (common == DockContentSource::own) {
        return DockMode::individual;
    }
    return std::nullopt;
}

// An exception thrown by the change itself passes through, with this document untouched. Nothing
// reports a dropped change, so a caller that needs to know has to look at the document afterwards.
void DockSettings::commitWholeDocument(const std::function<void(DockSettings &)> &change) {
    // A document that cannot be stored now would hide whether the change broke it.
    if (!encodes(*this)) {
        return;
    }
    DockSettings copy = *this;
    change(copy);
    if (encodes(copy)) {
        *this = std::move(copy);
    }
}

// Changes this document directly, without testing that it still encodes, so callers run it on the
// copy inside commitWholeDocument. The index must be valid.
void DockSettings::applyContentSourceUnchecked(DockContentSource source, std::size_t index,
                                               const std::optional<DockLayout> &systemDock,
                                               const std::string &tabName) {
    DockConfig &dock = docks[index];
    const DockContentSource current = dock.contentSource();
    if (current == source || dock.isActionPad()) {
        return;
    }
    switch (source) {
    case DockContentSource::macOSDock:
        // The own list and the choice to use it stay for when the mirroring ends.
        dock.mirrorsSystemDock = true;
        return;
    case DockContentSource::shared:
        dock.mirrorsSystemDock.reset();
        dock.usesOwnItems = false;
        return;
    case DockContentSource::own:
        // Only the first switch fills the own list; later ones find it as it was left. A mirroring
        // dock starts with the macOS Dock's items if they were passed in, any other case with a
        // copy of the shared tabs. Fresh IDs keep the copy's tabs distinct from their source.
        if (!dock.ownTabs.isInitialized()) {
            DockTabSet set = current == DockContentSource::macOSDock && systemDock
                                 ? ownSetHolding(systemDock->withFreshIDs(), tabName)
                                 : sharedTabs.withFreshIDs();
            // The selection is matched against the set before the next line moves the set away.
            dock.selectedOwnTabID = validSelection(dock.selectedOwnTabID, set);
            dock.ownTabs = OwnTabs::initialized(std::move(set));
        }
        dock.mirrorsSystemDock.reset();
        dock.usesOwnItems = true;
        return;
    }
}

void DockSettings::setContentSource(DockContentSource source, const Uuid &dockID,
                                    const std::optional<DockLayout> &systemDock,
                                    const std::string &tabName) {
    const auto index = dockIndex(docks, dockID);
    if (!index) {
        return;
    }
    commitWholeDocument([&](DockSettings &copy) {
        copy.applyContentSourceUnchecked(source, *index, systemDock, tabName);
    });
}

// Passes no macOS Dock items, so a mirroring dock without an own list gets a copy of the shared
// tabs.
void DockSettings::setUsesOwnItems(bool usesOwn, const Uuid &dockID) {
    setContentSource(usesOwn ? DockContentSource::own : DockContentSource::shared, dockID,
                     std::nullopt, generalTabName);
}

void DockSettings::setMode(DockMode mode) {
    const DockContentSource source =
        mode == DockMode::individual ? DockContentSource::own : DockContentSource::shared;
    // One commit covers all docks: either every switch is kept or none is.
    commitWholeDocument([&](DockSettings &copy) {
        for (std::size_t i = 0; i < copy.docks.size(); ++i) {
            copy.applyContentSourceUnchecked(source, i, std::nullopt, generalTabName);
        }
    });
}

std::optional<Uuid>
DockSettings::mirrorSystemDockInFirstDock(const std::optional<std::string> &mainDisplayUUID) {
    // Only a document whose docks never chose their content is taken over.
    const bool untouched =
        !docks.empty() && std::none_of(docks.begin(), docks.end(), [](const DockConfig &dock) {
            return dock.mirrorsSystemDock == true || dock.usesOwnItems ||
                   dock.ownTabs.isInitialized();
        });
    if (!untouched) {
        return std::nullopt;
    }

    // A bottom dock on the main display wins at once, otherwise the first dock on that display.
    // With a left and then a bottom dock there, the bottom one is taken. Without a match, or
    // without a main display, the document's first dock is used.
    const DockConfig *target = nullptr;
    if (mainDisplayUUID) {
        for (const DockConfig &dock : docks) {
            if (!unicode::textEquals(dock.displayUUID, *mainDisplayUUID)) {
                continue;
            }
            if (dock.edge == DockEdge::bottom) {
                target = &dock;
                break;
            }
            if (target == nullptr) {
                target = &dock;
            }
        }
    }
    // Copies the ID because the commit below replaces the docks that target points into. front()
    // is valid since an untouched document has at least one dock.
    const Uuid targetID = target ? target->id : docks.front().id;

    setContentSource(DockContentSource::macOSDock, targetID, std::nullopt, generalTabName);
    // The commit may have been dropped silently, so the ID is returned only if the dock now
    // mirrors.
    if (isMirroringSystemDock(targetID)) {
        return targetID;
    }
    return std::nullopt;
}

// Makes a copy of the dock's own tabs the shared list for all docks. The dock keeps its own list
// and its content source, so the two lists can differ again later.
void DockSettings::adoptAsShared(const Uuid &dockID) {
    commitWholeDocument([&](DockSettings &copy) {
        const auto index = dockIndex(copy.docks, dockID);
        if (!index || !copy.docks[*index].ownTabs.isInitialized()) {
            return;
        }
        copy.sharedTabs = copy.docks[*index].ownTabs.set()->withFreshIDs();
        // Every ID is new, so a present selection falls back to the new primary tab.
        for (DockConfig &dock : copy.docks) {
            dock.selectedSharedTabID = validSelection(dock.selectedSharedTabID, copy.sharedTabs);
        }
    });
}

// Overwrites the dock's own list with a copy of the shared tabs, or creates it. The content source
// stays: a dock on its own list goes on showing that list, now with the shared content.
void DockSettings::resetToShared(const Uuid &dockID) {
    commitWholeDocument([&](DockSettings &copy) {
        const auto index = dockIndex(copy.docks, dockID);
        if (!index) {
            return;
        }
        DockConfig &dock = copy.docks[*index];
        DockTabSet set = copy.sharedTabs.withFreshIDs();
        dock.selectedOwnTabID = validSelection(dock.selectedOwnTabID, set);
        dock.ownTabs = OwnTabs::initialized(std::move(set));
    });
}

// Ends mirroring and keeps the given items as the dock's own. It does nothing for an unknown dock
// or one that is not mirroring. Errors from validation, the layout update or encoding reach the
// caller, and the document is then unchanged because only the copy was edited.
void DockSettings::makeOwnList(const DockLayout &items, const Uuid &dockID,
                               const std::string &tabName) {
    const auto index = dockIndex(docks, dockID);
    if (!index || docks[*index].mirrorsSystemDock != true) {
        return;
    }
    DockSettings copy = *this;
    DockLayout fresh = items.withFreshIDs();

    // Without an own list the items become a new set with one tab. With one, they replace only the
    // layout of the tab the dock would show, and the other tabs stay.
    if (!copy.docks[*index].ownTabs.isInitialized()) {
        DockConfig &dock = copy.docks[*index];
        DockTabSet set = ownSetHolding(std::move(fresh), tabName);
        dock.selectedOwnTabID = validSelection(dock.selectedOwnTabID, set);
        dock.ownTabs = OwnTabs::initialized(std::move(set));
        dock.mirrorsSystemDock.reset();
        dock.usesOwnItems = true;
        copy.validateTabs();
    } else {
        const DockConfig &dock = copy.docks[*index];
        const DockTabSet &own = *dock.ownTabs.set();
        const auto tabID = shownTabID(own, dock.selectedOwnTabID);
        if (!tabID) {
            throw TabError::invalidStructure("docks[" + std::to_string(*index) +
                                             "].ownTabs.set.primaryTabID");
        }
        const BoundTabLocation location =
            copy.locateBoundTab(ArrangementScope::current(), own.id, *tabID);
        const DockTabSet &bound = copy.boundSet(location);
        // updateLayout finds its tab through a context, so one is built from the copy, with the
        // tab's ID and content revision as they stand there.
        const ContentContext context{StoreIdentity{copy.documentID, StoreIdentity::unboundSource()},
                                     ArrangementScope::current(),
                                     bound.id,
                                     bound.tabs[location.tab].id,
                                     bound.tabs[location.tab].contentRevision,
                                     0};
        copy.updateLayout(context, [&](DockLayout &layout) { layout = std::move(fresh); });
        // updateLayout replaced the copy as a whole: find the dock anew.
        DockConfig &edited = copy.docks[*index];
        edited.mirrorsSystemDock.reset();
        edited.usesOwnItems = true;
    }
    (void)SettingsEncoding::encodedSize(copy);
    *this = std::move(copy);
}

} // namespace moorlane
