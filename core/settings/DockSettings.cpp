/*
 * Looks up what each dock shows, rewrites or collects items across the whole settings document,
 * compares documents and writes them out. Collecting and rewriting share one walk over the current
 * arrangement and, when asked, the presets; the visitor passed in decides whether tabs are read or
 * changed. Layout lookups return references into the document or to one shared empty layout, so a
 * caller must not keep them across an edit. Encoding can reuse a presets text written earlier,
 * provided the list still shares its storage with the one that text was made from.
 */
#include "core/settings/DockSettings.h"

#include "foundation/Unicode.h"
#include "core/settings/DocumentFields.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace moorlane {

namespace {

const DockLayout &emptyLayout() {
    // One empty layout, built on first use and kept until exit, lets the lookups return a
    // reference even when they find nothing.
    static const DockLayout empty;
    return empty;
}

// The layout a set shows for a selection: the selected tab, else the first tab carrying the
// primary ID, else nothing.
const DockLayout &activeLayout(const DockTabSet &set, const std::optional<Uuid> &selected) {
    // A selection that matches no tab is not an error: it falls through to the primary tab. With
    // tabs A and B and primary A, selecting B shows B, while selecting a removed C shows A. If
    // several tabs carry the primary ID the first is taken, whereas sharedLayout() then gives the
    // empty layout.
    if (selected) {
        for (const DockTab &tab : set.tabs) {
            if (tab.id == *selected) {
                return tab.layout;
            }
        }
    }
    for (const DockTab &tab : set.tabs) {
        if (tab.id == set.primaryTabID) {
            return tab.layout;
        }
    }
    return emptyLayout();
}

// The pointer is const when the list is, so one template serves reading and editing. It points
// into the list and is invalidated when the list reallocates; of docks with equal IDs the first is
// found.
template <class Docks> auto *findDock(Docks &docks, const Uuid &dockID) {
    auto found = std::find_if(docks.begin(), docks.end(),
                              [&](const DockConfig &dock) { return dock.id == dockID; });
    return found == docks.end() ? nullptr : &*found;
}

// Visits every tab of one arrangement: the shared set's tabs, then dock by dock the tabs of each
// initialised own set. Works on const and mutable documents alike.
template <class TabSet, class Docks, class Visit>
void walkArrangement(const ArrangementScope &scope, TabSet &shared, Docks &docks, Visit &visit) {
    // The visitor comes by reference, so one visitor and its state serve the current arrangement
    // and every preset in turn.
    for (auto &tab : shared.tabs) {
        visit(tab, scope, shared.id);
    }
    for (auto &dock : docks) {
        // Null for a dock whose own set was not initialised, which then contributes no tabs.
        if (auto *set = dock.ownTabs.set()) {
            for (auto &tab : set->tabs) {
                visit(tab, scope, set->id);
            }
        }
    }
}

// The current arrangement, then the presets by ascending slot, equal slots in list order.
template <class Settings, class Visit>
void walkTabs(Settings &settings, bool includePresets, Visit visit) {
    walkArrangement(ArrangementScope::current(), settings.sharedTabs, settings.docks, visit);
    if (!includePresets) {
        return;
    }
    // Positions are sorted instead of the presets, which works on a const document and leaves the
    // stored order alone. Slots 3, 1, 3 give the positions 1, 0, 2: slot 1 first, then both
    // presets of slot 3 as they stand in the list.
    std::vector<std::size_t> order(settings.presets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return settings.presets[a].slot < settings.presets[b].slot;
    });
    for (std::size_t index : order) {
        auto &preset = settings.presets[index];
        walkArrangement(ArrangementScope::preset(preset.slot), preset.content.sharedTabs,
                        preset.content.docks, visit);
    }
}

bool isBadgeIDByte(unsigned char byte) {
    // Explicit ASCII ranges keep the answer independent of the locale and refuse every byte of a
    // non-ASCII character.
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.';
}

} // namespace

#define MOORLANE_FIELD_NAME(field) #field,
const std::array<std::string_view, DockSettings::globalFieldCount> DockSettings::globalKeys = {
    MOORLANE_GLOBAL_SETTINGS_FIELDS(MOORLANE_FIELD_NAME)};
#undef MOORLANE_FIELD_NAME

DockSettings::DockSettings(const DockSettings &other) = default;
DockSettings::DockSettings(DockSettings &&other) noexcept = default;
DockSettings &DockSettings::operator=(const DockSettings &other) = default;
DockSettings &DockSettings::operator=(DockSettings &&other) noexcept = default;
DockSettings::~DockSettings() = default;

DockSettings::DockSettings()
    : documentID(Uuid::random()), sharedTabs(singleSharedTabSet(DockLayout())) {}

DockTabSet DockSettings::singleSharedTabSet(DockLayout layout) {
    return DockConfig::singleTabSet(std::move(layout));
}

bool DockSettings::isValidBadgeBundleID(std::string_view text) {
    // The length is counted in bytes, which equals characters for any text that passes, since only
    // ASCII is accepted. "a.b-2" passes; "a b" and "a_b" do not.
    return !text.empty() && static_cast<std::int64_t>(text.size()) <= maxNameLength &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return isBadgeIDByte(static_cast<unsigned char>(c)); });
}

const DockLayout &DockSettings::sharedLayout() const {
    if (const auto primary = DockConfig::primaryIndex(sharedTabs)) {
        return sharedTabs.tabs[*primary].layout;
    }
    return emptyLayout();
}

void DockSettings::setSharedLayout(DockLayout layout) {
    // Without a single primary tab the given layout is dropped and the document stays unchanged,
    // with no report to the caller.
    if (const auto primary = DockConfig::primaryIndex(sharedTabs)) {
        sharedTabs.tabs[*primary].layout = std::move(layout);
    }
}

const DockLayout &DockSettings::layout(const Uuid &dockID) const {
    const DockConfig *dock = findDock(docks, dockID);
    // A dock mirroring the macOS Dock takes its content from there, not from the document.
    if (dock == nullptr || dock->mirrorsSystemDock == true) {
        return emptyLayout();
    }
    // The selection belongs to the dock, not to the shared set, so two docks can show different
    // shared tabs at the same time.
    if (!dock->usesOwnItems) {
        return activeLayout(sharedTabs, dock->selectedSharedTabID);
    }
    // A dock set to its own items but without an initialised set shows nothing; it does not fall
    // back to the shared tabs.
    if (const DockTabSet *own = dock->ownTabs.set()) {
        return activeLayout(*own, dock->selectedOwnTabID);
    }
    return emptyLayout();
}

// Returns a copy, so changing it does not change the document.
std::optional<DockConfig> DockSettings::dock(const Uuid &dockID) const {
    if (const DockConfig *found = findDock(docks, dockID)) {
        return *found;
    }
    return std::nullopt;
}

std::vector<DockConfig> DockSettings::docksOn(std::string_view displayUUID) const {
    std::vector<DockConfig> on;
    for (const DockConfig &dock : docks) {
        // Compared as text, not byte by byte, so canonically equivalent spellings match. The
        // result keeps document order and is empty when no dock is on the display.
        if (unicode::textEquals(dock.displayUUID, displayUUID)) {
            on.push_back(dock);
        }
    }
    return on;
}

FullScreenBehavior DockSettings::fullScreenBehaviorFor(const Uuid &dockID) const {
    const DockConfig *dock = findDock(docks, dockID);
    // The dock's own choice wins; a dock without one, and an unknown dock ID, both get the
    // document's setting.
    return dock ? dock->fullScreenBehavior.value_or(fullScreenBehavior) : fullScreenBehavior;
}

std::vector<TabLayoutRecord> DockSettings::tabLayouts(bool includePresets) const {
    std::vector<TabLayoutRecord> records;
    // Records follow the order of the walk: the current arrangement first, then the presets by
    // slot if they are included.
    walkTabs(*this, includePresets,
             [&](const DockTab &tab, const ArrangementScope &scope, const Uuid &setID) {
                 records.push_back({scope, setID, tab.id, tab.layout});
             });
    return records;
}

DockSettings DockSettings::mapTabLayouts(const TabLayoutTransform &transform) const {
    return traverseTabLayouts(true, transform);
}

DockSettings DockSettings::traverseTabLayouts(bool includePresets,
                                              const TabLayoutTransform &transform) const {
    // The copy is only returned when every transform succeeded, so a throw mid-walk leaves
    // nothing half changed behind.
    DockSettings copy = *this;
    walkTabs(copy, includePresets,
             [&](DockTab &tab, const ArrangementScope &scope, const Uuid &setID) {
                 // The layout is moved into the transform, so this tab holds a moved-from layout
                 // until the result is assigned. The set and tab IDs are passed for information;
                 // only the layout is replaced.
                 tab.layout = transform(std::move(tab.layout), scope, setID, tab.id);
             });
    return copy;
}

DockSettings DockSettings::compactMapAllItems(const DockLayout::ItemTransform &transform) const & {
    // Copied whole before the walk, so that a throw mid-walk leaves nothing half changed.
    DockSettings copy = *this;
    // Moving the copy selects the in-place overload below, so both forms share one implementation.
    return std::move(copy).compactMapAllItems(transform);
}

// Works directly on this document, so a transform that throws leaves the tabs already visited
// changed and the current one possibly emptied. Callers that need the old document afterwards use
// the const form. On success the result is moved out and this object is spent.
DockSettings DockSettings::compactMapAllItems(const DockLayout::ItemTransform &transform) && {
    walkTabs(*this, true, [&](DockTab &tab, const ArrangementScope &, const Uuid &) {
        tab.layout = std::move(tab.layout).compactMapItems(transform);
    });
    // The walk reaches only tabs, and the open-on-load items hang on the preset itself, so they
    // need their own pass. This pass goes in list order while the walk goes by slot, which matters
    // to a transform that keeps state between calls.
    for (DockPreset &preset : presets) {
        std::vector<DockItem> targets;
        targets.reserve(preset.openOnLoad.size());
        for (DockItem &item : preset.openOnLoad) {
            // An empty result removes the item and closes the gap: refusing the second of three
            // targets leaves the first and third, in that order.
            if (std::optional<DockItem> kept = transform(std::move(item))) {
                targets.push_back(std::move(*kept));
            }
        }
        preset.openOnLoad = std::move(targets);
    }
    return std::move(*this);
}

std::set<std::string> DockSettings::appIconReferences() const {
    std::set<std::string> references;
    // Presets are included, so an icon used by nothing but a stored preset still counts as
    // referenced.
    walkTabs(*this, true, [&](const DockTab &tab, const ArrangementScope &, const Uuid &) {
        for (const DockItem &item : tab.layout.items) {
            if (item.iconAssetID) {
                references.insert(*item.iconAssetID);
            }
            if (item.kind == DockItemKind::group) {
                // Members are searched one level deep; a group inside a group would not have its
                // own members visited.
                for (const DockItem &member : item.groupMembers()) {
                    if (member.iconAssetID) {
                        references.insert(*member.iconAssetID);
                    }
                }
            }
        }
    });
    return references;
}

bool internal::fieldEquals(const TextMap &a, const TextMap &b) {
    // Maps on shared storage are equal without looking at a single entry, which keeps comparing a
    // document with its unedited copy cheap.
    if (a.sharesWith(b)) {
        return true;
    }
    // The sizes must be compared first: std::equal reads as many entries from b as a has and would
    // run past the end of a shorter b. Entries are paired by position.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const TextMap::Entry &x, const TextMap::Entry &y) {
                                                  return unicode::textEquals(x.first, y.first) &&
                                                         unicode::textEquals(x.second, y.second);
                                              });
}

bool operator==(const DockSettings &a, const DockSettings &b) {
    // The docks and tab sets, where an edit lands, first; the known displays, which a file may
    // hold by the ten thousand, last: a call's change is found without comparing them.
#define MOORLANE_COMPARE_FIELD(field)                                                              \
    if (std::string_view(#field) != "knownDisplays" && !internal::fieldEquals(a.field, b.field)) { \
        return false;                                                                              \
    }
    // The macro skips knownDisplays by name because the return below compares it. If that string
    // no longer matched the member, the result would be the same, but the large list would also be
    // compared in its place in the field list.
    MOORLANE_PRESET_CONTENT_FIELDS(MOORLANE_COMPARE_FIELD)
    MOORLANE_GLOBAL_SETTINGS_FIELDS(MOORLANE_COMPARE_FIELD)
#undef MOORLANE_COMPARE_FIELD
    return internal::fieldEquals(a.knownDisplays, b.knownDisplays);
}

namespace {

// A value's text as the document writer gave it, that many spaces in.
struct WrittenText {
    // A view only: the text behind it must stay alive until the encoder is done with the value.
    std::string_view text;
    std::size_t indent;
};

// A map of texts of the document itself, which lives as long as the document is encoded: an
// encoder that may borrow it writes it from the map instead of copying its texts.
struct OwnTexts {
    const std::map<std::string, std::string> &map;
};

} // namespace

template <> struct Coder<WrittenText> {
    static void encode(Encoder &encoder, const WrittenText &value) {
        // The text is passed on as a finished value, so it must already be complete and indented
        // for the place where it lands.
        encoder.writtenValue(value.text, value.indent);
    }
};

template <> struct Coder<OwnTexts> {
    static void encode(Encoder &encoder, const OwnTexts &value) { encoder.textMapValue(value.map); }
};

// Without an earlier text the presets are encoded from their records.
void DockSettings::encode(Encoder &encoder) const { encode(encoder, nullptr); }

void DockSettings::encode(Encoder &encoder, const WrittenPresets *written) const {
    encoder.encode("schema", schema);
    encoder.encode("schemaVersion", schemaVersion);
    encoder.encode("documentID", documentID);
    encoder.encode("version", version);
    internal::encodeArrangementFields(encoder, *this);
    if (!appIconAssets.empty()) {
        // The wrapper is a temporary, but the map it refers to is the document's own member and
        // outlives the call.
        encoder.encode("appIconAssets", OwnTexts{appIconAssets});
    }
    // An active set without saved arrangements carries nothing worth keeping.
    if (!displayArrangements.saved.empty()) {
        encoder.encode("displayArrangements", displayArrangements);
    }
    if (offerLoginAtFirstSetup) {
        // The key is either present with true or absent; false is not written.
        encoder.encode("offerLoginAtFirstSetup", true);
    }
    // Written even when empty, unlike the display identities that follow.
    encoder.encode("knownDisplays", knownDisplays);
    if (!displayIdentities.empty()) {
        encoder.encode("displayIdentities", displayIdentities);
    }
    encoder.encode("avoidSystemDock", avoidSystemDock);
    encoder.encode("showMenuBarIcon", showMenuBarIcon);
    encoder.encode("addDockForNewDisplays", addDockForNewDisplays);
    encoder.encode("toggleShortcut", toggleShortcut);
    encoder.encode("focusShortcut", focusShortcut);
    // The two shortcuts above are written in every case, while this one and the launcher's leave
    // no key when unset.
    encoder.encodeIfPresent("windowSwitcherShortcut", windowSwitcherShortcut);
    encoder.encodeIfPresent("launcherShortcut", launcherShortcut);
    encoder.encode("assistantAccess", assistantAccess);
    encoder.encode("hideSystemDock", hideSystemDock);
    encoder.encode("pinSystemDock", pinSystemDock);
    encoder.encodeIfPresent("pinSystemDockDisplayUUID", pinSystemDockDisplayUUID);
    encoder.encodeIfPresent("systemDockEdgeChoice", systemDockEdgeChoice);
    encoder.encode("presetSwitching", presetSwitching);
    // Shared storage is the proof that the earlier text still describes these presets. A list that
    // is merely equal but stored separately is encoded afresh, as is one without an earlier text.
    // Dropping this test could save outdated presets after an edit.
    if (written != nullptr && written->presets != nullptr &&
        presets.sharesWith(*written->presets)) {
        // A top-level member's value is written two spaces in.
        encoder.encode("presets", WrittenText{written->text, 2});
    } else {
        encoder.encode("presets", presets);
    }
    encoder.encode("didInitialImport", didInitialImport);
    encoder.encode("didOnboard", didOnboard);
}

} // namespace moorlane
