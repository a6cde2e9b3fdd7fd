// Turning a document written by an earlier version into a valid current one. Older documents keep
// plain item lists instead of tab sets, may lack or repeat IDs, hold two docks on one display
// edge, unclean or overlong texts, presets with bad slots and more entries than the limits allow.
//
// With a legacy identity context every generated ID is derived from the file and a place in it,
// so converting the same file twice gives the same IDs, and every change is recorded for the read
// report. Without one, replacement IDs are random and nothing is recorded.
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/model/DecodeLedger.h"
#include "core/model/LegacyIdentityContext.h"
#include "core/settings/DockSettings.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace moorlane {

namespace {

constexpr std::size_t maxKnownDisplaysKeptUnreferenced = 256;
constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();

std::string capacityReason(std::int64_t count, std::string_view word, std::int64_t limit) {
    return "holds " + std::to_string(count) + " " + std::string(word) + "; at most " +
           std::to_string(limit) + " fit. Nothing is cut for a writable state.";
}

std::string indexed(std::string_view key, std::int64_t index) {
    return std::string(key) + "[" + std::to_string(index) + "]";
}

std::int64_t entryCount(const DockLayout &layout) {
    return static_cast<std::int64_t>(layout.items.size() + layout.memberCount());
}

std::int64_t entryCount(const DockTabSet &set) {
    std::int64_t count = 0;
    for (const DockTab &tab : set.tabs) {
        count += entryCount(tab.layout);
    }
    return count;
}

std::int64_t ownEntryCount(const DockConfig &dock) {
    const DockTabSet *own = dock.ownTabs.set();
    return own ? entryCount(*own) : 0;
}

std::int64_t entryCount(const PresetContent &content) {
    std::int64_t count = 0;
    for (const DockLayout &layout : content.layouts()) {
        count += entryCount(layout);
    }
    return count;
}

bool hasTab(const DockTabSet &set, const Uuid &tabID) {
    return std::any_of(set.tabs.begin(), set.tabs.end(),
                       [&](const DockTab &tab) { return tab.id == tabID; });
}

// Two display texts that are canonically equivalent name one display, so the key compares their
// NFC forms.
std::string edgeKey(const DockConfig &dock) {
    return unicode::nfc(dock.displayUUID) + "|" + std::string(rawValue(dock.edge));
}

// The layouts of a set within the limits, which hold for all tabs of the set together: each tab
// is sanitised with what the tabs before it left of the budget.
void sanitizeSet(DockTabSet &set) {
    std::int64_t items = DockLayout::maxItemsPerList;
    std::int64_t members = DockLayout::maxGroupMembersPerList;
    for (DockTab &tab : set.tabs) {
        tab.layout.sanitize(items, DockLayout::maxGroupMembers, members);
        items -= static_cast<std::int64_t>(tab.layout.items.size());
        members -= static_cast<std::int64_t>(tab.layout.memberCount());
    }
}

// The position of every kept preset in the stored list, as the read recorded them.
std::vector<std::int64_t> presetSourceIndices(const LegacyIdentityContext &context,
                                              std::size_t presetCount) {
    if (context.presetSourceIndices.size() == presetCount) {
        return context.presetSourceIndices;
    }
    std::vector<std::int64_t> indices(presetCount);
    for (std::size_t k = 0; k < presetCount; ++k) {
        indices[k] = static_cast<std::int64_t>(k);
    }
    return indices;
}

struct IndexedPreset {
    DockPreset preset;
    std::int64_t sourceIndex;
};

// The presets with a valid slot not taken by an earlier one, in slot order; `leftOut` learns of
// each other one.
template <class LeftOut>
std::vector<IndexedPreset> presetsWithValidSlots(std::vector<DockPreset> presets,
                                                 const std::vector<std::int64_t> &sourceIndices,
                                                 LeftOut leftOut) {
    std::vector<IndexedPreset> kept;
    std::set<std::int64_t> taken;
    for (std::size_t k = 0; k < presets.size(); ++k) {
        DockPreset &preset = presets[k];
        if (DockSettings::presetSlots.contains(preset.slot) && taken.insert(preset.slot).second) {
            kept.push_back({std::move(preset), sourceIndices[k]});
        } else {
            leftOut(preset, sourceIndices[k]);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const IndexedPreset &a, const IndexedPreset &b) {
        return a.preset.slot < b.preset.slot;
    });
    return kept;
}

// The preset's display sets in canonical form: none empty, none kept before by this or an earlier
// preset, at most 8. A set left out because the preset was full stays free for later presets.
std::vector<std::vector<std::string>>
canonicalDisplaySets(const std::vector<std::vector<std::string>> &sets,
                     std::set<std::vector<std::string>> &taken) {
    std::vector<std::vector<std::string>> kept;
    for (const std::vector<std::string> &set : sets) {
        std::vector<std::string> canonical = DisplaySet::canonical(set);
        if (canonical.empty() ||
            static_cast<std::int64_t>(kept.size()) >= DockSettings::maxDisplaySetsPerPreset ||
            taken.contains(canonical)) {
            continue;
        }
        taken.insert(canonical);
        kept.push_back(std::move(canonical));
    }
    return kept;
}

// Whether two items differ in anything but their group members. The members are set aside
// rather than copied: a group of an older list may hold thousands.
bool differsBesidesMembers(DockItem &a, DockItem &b) {
    auto membersOfA = std::exchange(a.members, std::nullopt);
    auto membersOfB = std::exchange(b.members, std::nullopt);
    const bool differs = !(a == b);
    a.members = std::move(membersOfA);
    b.members = std::move(membersOfB);
    return differs;
}

} // namespace

void DockSettings::repairSelections(const CodingPath &documentPath, DecodeLedger *ledger) {
    CodingPath docksPath = documentPath;
    docksPath.push_back(CodingKey::key("docks"));
    const std::string docksText = renderCodingPath(docksPath);
    const auto record = [&](std::size_t i, std::string_view key, std::string reason) {
        if (ledger != nullptr) {
            ledger->record(
                {indexed(docksText, static_cast<std::int64_t>(i)) + "." + std::string(key),
                 std::move(reason), 0});
        }
    };
    for (std::size_t i = 0; i < docks.size(); ++i) {
        DockConfig &dock = docks[i];
        if (dock.selectedSharedTabID && !hasTab(sharedTabs, *dock.selectedSharedTabID)) {
            dock.selectedSharedTabID.reset();
            record(i, "selectedSharedTabID",
                   "the selected shared tab does not exist; the primary tab is shown");
        }
        if (dock.selectedOwnTabID) {
            const DockTabSet *own = dock.ownTabs.set();
            if (own == nullptr || !hasTab(*own, *dock.selectedOwnTabID)) {
                dock.selectedOwnTabID.reset();
                record(i, "selectedOwnTabID",
                       "the selected own tab does not exist; the primary tab is shown");
            }
        }
    }
}

void DockSettings::normalizeLegacyArrangement() {
    for (DockConfig &dock : docks) {
        dock.displayUUID = TextHygiene::limited(std::move(dock.displayUUID));
    }
    std::set<std::string> edges;
    std::erase_if(docks, [&](const DockConfig &dock) {
        return dock.displayUUID.empty() || (!dock.zone && !edges.insert(edgeKey(dock)).second);
    });
    if (static_cast<std::int64_t>(docks.size()) > maxDocks) {
        docks.erase(docks.begin() + maxDocks, docks.end());
    }
    std::unordered_set<Uuid> seen;
    for (DockConfig &dock : docks) {
        while (!seen.insert(dock.id).second) {
            dock.id = Uuid::random();
        }
    }
    sanitizeSet(sharedTabs);
    for (DockConfig &dock : docks) {
        if (DockTabSet *own = dock.ownTabs.set()) {
            sanitizeSet(*own);
        }
    }
    normalizeOptions();
    normalizeStoredValues();
}

void DockSettings::finalizeLegacyDocument(LegacyIdentityContext &context) {
    // Taken before the arrangement repair, whose normalisation already cleans the known
    // displays: compared after it, that cleaning would go unreported.
    const TextMap knownBefore = knownDisplays;
    const std::vector<std::int64_t> sourceIndices = presetSourceIndices(context, presets.size());
    std::vector<IndexedPreset> kept = presetsWithValidSlots(
        std::move(presets), sourceIndices, [&](const DockPreset &preset, std::int64_t source) {
            context.repairs.push_back({indexed("presets", source),
                                       "a preset with an invalid or repeated slot (" +
                                           std::to_string(preset.slot) + ") is left out",
                                       entryCount(preset.content)});
        });
    // Each name is made unique against the presets handled before it, which are the list so far.
    presets.clear();
    std::vector<std::int64_t> keptSources;
    for (IndexedPreset &entry : kept) {
        std::string name = uniquePresetName(entry.preset.name);
        if (name != entry.preset.name) {
            entry.preset.name = std::move(name);
            context.repairs.push_back({indexed("presets", entry.sourceIndex) + ".name",
                                       "the preset name was cleaned or made unique", 0});
        }
        presets.push_back(std::move(entry.preset));
        keptSources.push_back(entry.sourceIndex);
    }

    std::set<std::vector<std::string>> takenSets;
    for (std::size_t k = 0; k < presets.size(); ++k) {
        auto sets = canonicalDisplaySets(presets[k].displaySets, takenSets);
        if (sets != presets[k].displaySets) {
            presets[k].displaySets = std::move(sets);
            context.repairs.push_back({indexed("presets", keptSources[k]) + ".displaySets",
                                       "monitor sets were brought into their stored form", 0});
        }
    }

    repairLegacyArrangement("current", "", context);

    for (std::size_t k = 0; k < presets.size(); ++k) {
        DockPreset &preset = presets[k];
        DockSettings content;
        preset.content.apply(content);
        content.repairLegacyArrangement("preset:" + std::to_string(preset.slot),
                                        indexed("presets", keptSources[k]) + ".content.", context);
        preset.content = PresetContent::capturing(content);
    }

    normalizeLegacyKnownDisplays();
    if (knownDisplays != knownBefore) {
        context.repairs.push_back(
            {"knownDisplays", "the known monitors were limited or cleaned", 0});
    }
}

void DockSettings::repairLegacyArrangement(const std::string &scope, const std::string &pathPrefix,
                                           LegacyIdentityContext &context) {
    struct IndexedDock {
        DockConfig dock;
        std::int64_t sourceIndex;
    };
    std::vector<IndexedDock> kept;
    kept.reserve(docks.size());
    std::set<std::string> edges;
    for (std::size_t i = 0; i < docks.size(); ++i) {
        DockConfig &dock = docks[i];
        const auto source = static_cast<std::int64_t>(i);
        std::string limited = TextHygiene::limited(dock.displayUUID);
        if (limited.empty()) {
            // Left out in the next walk: reporting its ID as cleaned too would only repeat it.
            dock.displayUUID.clear();
        } else if (limited != dock.displayUUID) {
            dock.displayUUID = std::move(limited);
            context.repairs.push_back(
                {pathPrefix + indexed("docks", source) + ".displayUUID",
                 "the monitor ID was cleaned of invisible characters or cut to its length", 0});
        }
    }
    for (std::size_t i = 0; i < docks.size(); ++i) {
        DockConfig &dock = docks[i];
        const auto source = static_cast<std::int64_t>(i);
        // A dock on no display could never be stored: the store remembers each dock's place
        // for the active display set, and a place on no display is refused there.
        if (dock.displayUUID.empty()) {
            context.repairs.push_back(
                {pathPrefix + indexed("docks", source),
                 "a dock whose monitor ID is empty once cleaned is left out with its own list",
                 ownEntryCount(dock)});
            continue;
        }
        if (!dock.zone && !edges.insert(edgeKey(dock)).second) {
            context.repairs.push_back(
                {pathPrefix + indexed("docks", source),
                 "a second dock at the same edge of the same monitor is left out with its own list",
                 ownEntryCount(dock)});
            continue;
        }
        kept.push_back({std::move(dock), source});
    }

    if (static_cast<std::int64_t>(kept.size()) > maxDocks) {
        std::int64_t dropped = 0;
        for (std::size_t i = static_cast<std::size_t>(maxDocks); i < kept.size(); ++i) {
            dropped += ownEntryCount(kept[i].dock);
        }
        context.capacity.push_back(
            {pathPrefix + "docks",
             capacityReason(static_cast<std::int64_t>(kept.size()), "docks", maxDocks), dropped});
        kept.erase(kept.begin() + maxDocks, kept.end());
    }

    std::set<Uuid> seenIDs;
    for (IndexedDock &entry : kept) {
        if (seenIDs.contains(entry.dock.id)) {
            entry.dock.id = context.replacementID(
                scope + "/dock:" + std::to_string(entry.sourceIndex), seenIDs);
            context.repairs.push_back({pathPrefix + indexed("docks", entry.sourceIndex) + ".id",
                                       "repeated dock ID replaced deterministically", 0});
        }
        seenIDs.insert(entry.dock.id);
    }

    sharedTabs =
        finishLegacySet(sharedTabs, scope + "/shared", pathPrefix + "sharedLayout", context);
    docks.clear();
    docks.reserve(kept.size());
    for (IndexedDock &entry : kept) {
        if (const DockTabSet *own = entry.dock.ownTabs.set()) {
            entry.dock.ownTabs = OwnTabs::initialized(finishLegacySet(
                *own, scope + "/own:" + entry.dock.id.text(),
                pathPrefix + indexed("docks", entry.sourceIndex) + ".items", context));
        }
        docks.push_back(std::move(entry.dock));
    }

    normalizeOptions();
    normalizeStoredValues();
}

DockTabSet DockSettings::finishLegacySet(const DockTabSet &set, const std::string &idNamespace,
                                         const std::string &path, LegacyIdentityContext &context) {
    if (set.tabs.empty() || !context.placeholders.contains(set.id)) {
        return set;
    }

    DockLayout list = set.tabs.front().layout;
    std::set<Uuid> seen;
    const std::string itemKey = idNamespace + "/tab:0/item:";
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        DockItem &item = list.items[i];
        const std::string position = std::to_string(i);
        if (seen.contains(item.id)) {
            item.id = context.replacementID(itemKey + position, seen);
            context.repairs.push_back(
                {path + indexed(".items", static_cast<std::int64_t>(i)) + ".id",
                 "repeated ID replaced deterministically", 0});
        }
        seen.insert(item.id);
        if (item.kind != DockItemKind::group || !item.members) {
            continue;
        }
        for (std::size_t j = 0; j < item.members->size(); ++j) {
            DockItem &member = (*item.members)[j];
            if (seen.contains(member.id)) {
                member.id = context.replacementID(
                    itemKey + position + "/member:" + std::to_string(j), seen);
                context.repairs.push_back({path + indexed(".items", static_cast<std::int64_t>(i)) +
                                               indexed(".members", static_cast<std::int64_t>(j)) +
                                               ".id",
                                           "repeated ID replaced deterministically", 0});
            }
            seen.insert(member.id);
        }
    }

    // IDs are unique now, so sanitising keeps every one and stays deterministic.
    DockLayout whole = list;
    whole.sanitize(unlimited, unlimited, unlimited);

    // Positions by ID, made once: looking each item up in the list would make reading a long
    // list quadratic. The IDs are unique by now; the first position wins regardless.
    std::unordered_map<Uuid, std::size_t> positionOf;
    positionOf.reserve(list.items.size());
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        positionOf.emplace(list.items[i].id, i);
    }

    const std::int64_t removed = entryCount(list) - entryCount(whole);
    std::int64_t changed = 0;
    for (DockItem &item : whole.items) {
        const auto before = positionOf.find(item.id);
        if (before == positionOf.end() || differsBesidesMembers(list.items[before->second], item)) {
            ++changed;
        }
    }

    // The list is compared no more: its limited form is made in its place rather than in yet
    // another copy of a list that may be long.
    DockLayout limited = std::move(list);
    limited.sanitize();
    const std::int64_t lost = entryCount(whole) - entryCount(limited);

    bool firstCapacityIssue = true;
    const auto recordCapacity = [&](std::string issuePath, std::string reason) {
        context.capacity.push_back(
            {std::move(issuePath), std::move(reason), firstCapacityIssue ? lost : 0});
        firstCapacityIssue = false;
    };
    const auto topLevel = static_cast<std::int64_t>(whole.items.size());
    if (topLevel > maxItemsPerList) {
        recordCapacity(path + ".items", capacityReason(topLevel, "entries", maxItemsPerList));
    }
    for (const DockItem &item : whole.items) {
        const auto members = static_cast<std::int64_t>(item.groupMembers().size());
        if (item.kind == DockItemKind::group && members > maxGroupMembers) {
            const auto position = static_cast<std::int64_t>(positionOf.at(item.id));
            recordCapacity(path + indexed(".items", position) + ".members",
                           capacityReason(members, "members", maxGroupMembers));
        }
    }
    const auto allMembers = static_cast<std::int64_t>(whole.memberCount());
    if (allMembers > maxGroupMembersPerList) {
        recordCapacity(path, capacityReason(allMembers, "group members", maxGroupMembersPerList));
    }

    if (removed > 0 || changed > 0) {
        context.repairs.push_back({path,
                                   std::to_string(removed) +
                                       " entries outside the app's rules left out, " +
                                       std::to_string(changed) + " brought into the app's rules",
                                   removed});
    }

    DockTab tab;
    tab.id = LegacyIdentityContext::deterministicID(context.sourceURL(), idNamespace + "/tab:0");
    tab.name = context.defaultTabName();
    tab.runningApps = RunningAppsChoice::inherit;
    tab.contentRevision = 0;
    tab.layout = std::move(limited);
    DockTabSet finished{
        LegacyIdentityContext::deterministicID(context.sourceURL(), idNamespace + "/set"),
        tab.id,
        {}};
    finished.tabs.push_back(std::move(tab));
    return finished;
}

void DockSettings::normalizeLegacyKnownDisplays() {
    if (knownDisplays.size() > maxKnownDisplaysKeptUnreferenced) {
        const std::set<std::string> referenced = referencedDisplayUUIDs();
        erase_if(knownDisplays, [&](const TextMap::Entry &entry) {
            return !referenced.contains(std::string(entry.first));
        });
    }
    limitTextMap(knownDisplays);
    normalizeDisplayIdentities();
    std::erase_if(displayIdentities,
                  [&](const auto &entry) { return !knownDisplays.contains(entry.first); });
}

void DockSettings::normalizeLegacyPresets() {
    const std::vector<std::int64_t> none(presets.size(), 0);
    std::vector<IndexedPreset> kept =
        presetsWithValidSlots(std::move(presets), none, [](const DockPreset &, std::int64_t) {});
    presets.clear();
    for (IndexedPreset &entry : kept) {
        entry.preset.name = uniquePresetName(entry.preset.name);
        presets.push_back(std::move(entry.preset));
    }
    std::set<std::vector<std::string>> takenSets;
    for (DockPreset &preset : presets) {
        preset.displaySets = canonicalDisplaySets(preset.displaySets, takenSets);
    }
    normalizePresets();
}

std::vector<SettingsReadIssue>
DockSettings::legacyIdentityAudit(const LegacyIdentityContext &context) const {
    std::vector<SettingsReadIssue> issues;
    // The walk over every item only tells which supplied IDs are in use: a document with none
    // supplied, as every document written by this version, is not walked.
    if (!context.supplied.empty()) {
        std::unordered_set<Uuid> used;
        for (const DockConfig &dock : docks)
            used.insert(dock.id);
        for (const DockPreset &preset : presets) {
            for (const DockConfig &dock : preset.content.docks)
                used.insert(dock.id);
        }
        for (const TabLayoutRecord &record : tabLayouts(true)) {
            for (const DockItem &item : record.layout.allItems())
                used.insert(item.id);
        }
        for (const LegacyIdentityContext::Supplied &entry : context.supplied) {
            if (used.contains(entry.id))
                issues.push_back({entry.path, "missing ID supplied deterministically", 0});
        }
    }
    issues.insert(issues.end(), context.repairs.begin(), context.repairs.end());
    return issues;
}

} // namespace moorlane
