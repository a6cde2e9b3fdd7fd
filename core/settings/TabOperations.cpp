#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "core/settings/SettingsEncoding.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace moorlane {

namespace {

const DockLayout &noLayout() {
    static const DockLayout empty;
    return empty;
}

const DockConfig *findDock(const std::vector<DockConfig> &docks, const Uuid &dockID) {
    auto found = std::find_if(docks.begin(), docks.end(),
                              [&](const DockConfig &dock) { return dock.id == dockID; });
    return found == docks.end() ? nullptr : &*found;
}

const DockTab *findTab(const DockTabSet &set, const Uuid &tabID) {
    auto found = std::find_if(set.tabs.begin(), set.tabs.end(),
                              [&](const DockTab &tab) { return tab.id == tabID; });
    return found == set.tabs.end() ? nullptr : &*found;
}

// The set a location names, in a const or a mutable document.
template <class Settings, class Location>
auto &locatedSet(Settings &settings, const Location &location) {
    auto &shared = location.preset ? settings.presets[*location.preset].content.sharedTabs
                                   : settings.sharedTabs;
    auto &docks =
        location.preset ? settings.presets[*location.preset].content.docks : settings.docks;
    return location.dock ? *docks[*location.dock].ownTabs.set() : shared;
}

// Proves that `edited`, which differs from the document measured as `before` only in the tab
// that `previous` was and `current` is, can still be stored; throws as
// SettingsEncoding::measureValidated(edited) does. Both stored as they are, the two documents
// encode alike but for that tab, written as a member `depth` levels deep: the size after the edit
// follows from the size before and the two tabs, without encoding the document again.
void proveEditedSize(const DockSettings &edited, const SettingsEncoding::Measure &before,
                     const DockTab &previous, const DockTab &current, std::size_t depth) {
    if (before.ownStoredForm && SettingsEncoding::isOwnStoredForm(edited)) {
        const std::size_t indent = 2 * depth;
        try {
            const auto was = static_cast<std::int64_t>(encodeDocument(previous).textSize(indent));
            const auto is = static_cast<std::int64_t>(encodeDocument(current).textSize(indent));
            if (before.bytes - was + is <= SettingsEncoding::maxFileSize) {
                return;
            }
        } catch (const EncodingError &) {
            // Reported below, with its place in the whole document.
        }
    }
    // Anything else is proven, or refused with its own error and size, on the whole document.
    (void)SettingsEncoding::measureValidated(edited);
}

} // namespace

std::optional<Uuid> DockSettings::shownTabID(const DockTabSet &set,
                                             const std::optional<Uuid> &selected) {
    if (selected && findTab(set, *selected)) {
        return *selected;
    }
    if (findTab(set, set.primaryTabID)) {
        return set.primaryTabID;
    }
    return std::nullopt;
}

std::optional<Uuid> DockSettings::validSelection(const std::optional<Uuid> &selection,
                                                 const DockTabSet &set) {
    if (!selection || findTab(set, *selection)) {
        return selection;
    }
    return set.primaryTabID;
}

std::optional<DockSettings::ShownTab> DockSettings::shownTab(const Uuid &dockID) const {
    const DockConfig *dock = findDock(docks, dockID);
    if (dock == nullptr || dock->mirrorsSystemDock == true) {
        return std::nullopt;
    }
    const DockTabSet *set = nullptr;
    std::optional<Uuid> selected;
    if (dock->usesOwnItems) {
        set = dock->ownTabs.set();
        selected = dock->selectedOwnTabID;
    } else {
        set = &sharedTabs;
        selected = dock->selectedSharedTabID;
    }
    if (set == nullptr) {
        return std::nullopt;
    }
    if (const auto tabID = shownTabID(*set, selected)) {
        return ShownTab{set->id, *tabID};
    }
    return std::nullopt;
}

const DockLayout &DockSettings::sharedSelectionLayout(const Uuid &dockID) const {
    const DockConfig *dock = findDock(docks, dockID);
    if (dock == nullptr) {
        return noLayout();
    }
    if (const auto tabID = shownTabID(sharedTabs, dock->selectedSharedTabID)) {
        return findTab(sharedTabs, *tabID)->layout;
    }
    return noLayout();
}

DockSettings::BoundTabLocation DockSettings::locateBoundTab(const ArrangementScope &arrangement,
                                                            const Uuid &setID,
                                                            const Uuid &tabID) const {
    BoundTabLocation location;
    const DockTabSet *shared = &sharedTabs;
    const std::vector<DockConfig> *arrangementDocks = &docks;
    if (const auto slot = arrangement.slot()) {
        for (std::size_t i = 0; i < presets.size(); ++i) {
            if (presets[i].slot != *slot) {
                continue;
            }
            // Two presets in one slot: an edit could land in either, so it lands in neither.
            if (location.preset) {
                throw TabError::invalidStructure("presets.slot");
            }
            location.preset = i;
        }
        if (!location.preset) {
            throw TabError::of(TabError::Kind::missingSet);
        }
        shared = &presets[*location.preset].content.sharedTabs;
        arrangementDocks = &presets[*location.preset].content.docks;
    }

    const DockTabSet *set = nullptr;
    if (shared->id == setID) {
        set = shared;
    }
    for (std::size_t i = 0; i < arrangementDocks->size(); ++i) {
        const DockTabSet *own = (*arrangementDocks)[i].ownTabs.set();
        if (own == nullptr || own->id != setID) {
            continue;
        }
        if (set != nullptr) {
            throw TabError::invalidStructure("sets.id");
        }
        set = own;
        location.dock = i;
    }
    if (set == nullptr) {
        throw TabError::of(TabError::Kind::missingSet);
    }

    std::optional<std::size_t> tabPosition;
    for (std::size_t i = 0; i < set->tabs.size(); ++i) {
        if (set->tabs[i].id != tabID) {
            continue;
        }
        if (tabPosition) {
            throw TabError::invalidStructure("tabs.id");
        }
        tabPosition = i;
    }
    if (!tabPosition) {
        throw TabError::of(TabError::Kind::missingTab);
    }
    location.tab = *tabPosition;
    return location;
}

const DockTabSet &DockSettings::boundSet(const BoundTabLocation &location) const {
    return locatedSet(*this, location);
}

void DockSettings::setBoundTab(DockTab tab, const BoundTabLocation &location) {
    locatedSet(*this, location).tabs[location.tab] = std::move(tab);
}

DockSettings::BoundTabLocation DockSettings::resolveCurrent(const ContentContext &context) const {
    if (context.store.documentID != documentID) {
        throw TabError::of(TabError::Kind::wrongDocument);
    }
    BoundTabLocation location = locateBoundTab(context.arrangement, context.setID, context.tabID);
    if (boundSet(location).tabs[location.tab].contentRevision != context.contentRevision) {
        throw TabError::of(TabError::Kind::staleContent);
    }
    return location;
}

ContentContext DockSettings::context(const Uuid &setID, const Uuid &tabID,
                                     const ArrangementScope &arrangement, const Url &storeURL,
                                     std::uint64_t arrangementGeneration) const {
    const BoundTabLocation location = locateBoundTab(arrangement, setID, tabID);
    return ContentContext{StoreIdentity{documentID, storeURL},
                          arrangement,
                          setID,
                          tabID,
                          boundSet(location).tabs[location.tab].contentRevision,
                          arrangementGeneration};
}

const DockLayout &DockSettings::layout(const ContentContext &context) const {
    const BoundTabLocation location = resolveCurrent(context);
    return boundSet(location).tabs[location.tab].layout;
}

DockSettings::TabUsage DockSettings::usageOfOtherTabs(const ContentContext &context) const {
    const BoundTabLocation location = resolveCurrent(context);
    const DockTabSet &set = boundSet(location);
    TabUsage usage;
    for (std::size_t i = 0; i < set.tabs.size(); ++i) {
        if (i == location.tab) {
            continue;
        }
        const DockLayout &layout = set.tabs[i].layout;
        usage.items += static_cast<std::int64_t>(layout.items.size());
        usage.members += static_cast<std::int64_t>(layout.memberCount());
    }
    return usage;
}

void DockSettings::updateLayout(const ContentContext &context, const LayoutEdit &edit,
                                const ProvenForm *proven) {
    // A layout edit is a tab edit that cannot reach the tab's identity or revision.
    updateTab(
        context, [&](DockTab &tab) { edit(tab.layout); }, proven);
}

void DockSettings::updateTab(const ContentContext &context, const TabEdit &edit,
                             const ProvenForm *proven) {
    // A document that cannot be stored as it is must not take an edit: its fault would be
    // blamed on the edit, or the edit would make a broken document look like a fresh change.
    // One equal to a document proven so (a comparison costs a small part of validating and
    // encoding one near the size limit) is not proven again. Equal documents may still be
    // written apart (canonically equivalent spellings of a text, a zero's sign); the edited
    // document is validated whole below and its encoding measured again by the store, so such
    // a difference could only change which of the two checks refuses it.
    const bool known =
        proven != nullptr && (proven->document == this || *proven->document == *this);
    // Presets this document still shares with another, proven one passed with it (their check
    // reads them alone); an edit of a preset's tab gives this document a list of its own.
    const PresetList *validPresets =
        proven != nullptr && proven->document != this ? &proven->document->presets : nullptr;
    if (!known) {
        validateTabs(validPresets);
    }
    const SettingsEncoding::Measure before =
        known ? proven->measure : SettingsEncoding::measureValidated(*this);

    const BoundTabLocation location = resolveCurrent(context);
    // resolveCurrent found the bound tab at the context's revision.
    const std::uint64_t boundRevision = context.contentRevision;
    if (boundRevision == std::numeric_limits<std::uint64_t>::max()) {
        throw TabError::of(TabError::Kind::revisionOverflow);
    }
    // The edit works on a copy of the tab while this document stays as it was, so that it may
    // read the document; only the checked result takes the tab's place. A copy of the whole
    // document near the size limit would cost about as much as encoding it.
    DockTab edited = boundSet(location).tabs[location.tab];
    const Uuid boundID = edited.id;

    edit(edited);
    if (edited.id != boundID) {
        throw TabError::invalidStructure("tab.id");
    }
    if (edited.contentRevision != boundRevision) {
        throw TabError::invalidStructure("tab.contentRevision");
    }
    edited.contentRevision = boundRevision + 1;

    DockTab &bound = locatedSet(*this, location).tabs[location.tab];
    DockTab previous = std::exchange(bound, std::move(edited));
    // The tab lies in "tabs" of a set: "sharedTabs" of the document, or of "content" of a preset;
    // or "set" in "ownTabs" of one of the "docks" of either.
    const std::size_t depth =
        3 + (location.preset ? std::size_t{3} : 0) + (location.dock ? std::size_t{3} : 0);
    try {
        validateTabs(validPresets);
        proveEditedSize(*this, before, previous, bound, depth);
    } catch (...) {
        setBoundTab(std::move(previous), location);
        throw;
    }
}

void DockSettings::updateShownTab(const Uuid &dockID, const LayoutEdit &edit) {
    if (findDock(docks, dockID) == nullptr) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    const auto shown = shownTab(dockID);
    if (!shown) {
        throw TabError::of(TabError::Kind::missingSet);
    }
    updateLayout(context(shown->setID, shown->tabID, ArrangementScope::current(),
                         StoreIdentity::unboundSource(), 0),
                 edit);
}

} // namespace moorlane
