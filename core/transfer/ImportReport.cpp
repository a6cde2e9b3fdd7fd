/*
 * Counts the tabs and items of a set of settings in three groups: shown by a dock, kept but not
 * shown, and stored in presets. contentCounts first finds which shared tabs are on show, then
 * sorts shared tabs, each dock's own tabs and preset tabs through add.
 */
#include "core/transfer/ImportReport.h"

#include "foundation/Unicode.h"

#include <algorithm>
#include <set>

namespace moorlane {

namespace {

void add(ContentCount &count, const DockTab &tab) {
    count.tabs += 1;
    count.mainItems += static_cast<std::int64_t>(tab.layout.items.size());
    count.members += static_cast<std::int64_t>(tab.layout.memberCount());
}

// The selected tab when the set has it, else the primary tab.
Uuid shownIn(const DockTabSet &set, const std::optional<Uuid> &selected) {
    // A selection can name a tab that the set does not hold; the primary tab then counts as shown.
    if (selected &&
        std::ranges::any_of(set.tabs, [&](const DockTab &t) { return t.id == *selected; })) {
        return *selected;
    }
    return set.primaryTabID;
}

} // namespace

bool operator==(const ReportedItem &a, const ReportedItem &b) {
    return a.kind == b.kind && unicode::textEquals(a.name, b.name);
}

TabContentCounts contentCounts(const DockSettings &settings) {
    TabContentCounts counts;
    // Shared tabs belong to no single dock, so the choices of all docks are gathered first. Two
    // docks showing the same tab make it active once, not twice.
    std::set<Uuid> shownShared;
    for (const DockConfig &dock : settings.docks) {
        if (dock.mirrorsSystemDock != true && !dock.usesOwnItems) {
            shownShared.insert(shownIn(settings.sharedTabs, dock.selectedSharedTabID));
        }
    }
    for (const DockTab &tab : settings.sharedTabs.tabs) {
        add(shownShared.contains(tab.id) ? counts.active : counts.dormant, tab);
    }
    for (const DockConfig &dock : settings.docks) {
        const DockTabSet *own = dock.ownTabs.set();
        if (own == nullptr) {
            continue;
        }
        // Stays empty when the dock mirrors the system Dock or uses the shared items. An empty
        // optional equals no id, so all its own tabs then count as dormant.
        std::optional<Uuid> shown;
        if (dock.mirrorsSystemDock != true && dock.usesOwnItems) {
            shown = shownIn(*own, dock.selectedOwnTabID);
        }
        for (const DockTab &tab : own->tabs) {
            add(tab.id == shown ? counts.active : counts.dormant, tab);
        }
    }
    // Preset tabs are counted whole, without asking which one a dock would show.
    for (const DockPreset &preset : settings.presets) {
        for (const DockTab &tab : preset.content.sharedTabs.tabs) {
            add(counts.presets, tab);
        }
        for (const DockConfig &dock : preset.content.docks) {
            if (const DockTabSet *own = dock.ownTabs.set()) {
                for (const DockTab &tab : own->tabs) {
                    add(counts.presets, tab);
                }
            }
        }
    }
    return counts;
}

} // namespace moorlane
