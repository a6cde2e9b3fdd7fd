// The account of one import, and the content counts that measure how much of a settings document
// the docks show, how much lies dormant in tabs that no dock shows, and how much is stored in
// presets.
//
//     auto [settings, report] = SettingsImport::apply(exported, current, {}, ...);
//     report.missingApps;             // applications this machine does not have
//     contentCounts(settings).active  // what the docks show now
#pragma once

#include "core/model/DockItem.h"
#include "core/model/SettingsReadIssue.h"
#include "core/settings/DockSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace moorlane {

// An item named in a report: its kind, and its name, else the last component of its path
// without extension, else empty text.
struct ReportedItem {
    DockItemKind kind = DockItemKind::app;
    std::string name;

    // Names by canonical equivalence.
    friend bool operator==(const ReportedItem &a, const ReportedItem &b);
};

// Tabs counted, the items directly in their layouts, and the group members in those items.
struct ContentCount {
    std::int64_t tabs = 0;
    std::int64_t mainItems = 0;
    std::int64_t members = 0;

    bool operator==(const ContentCount &) const = default;
};

struct TabContentCounts {
    // The tabs a dock shows now.
    ContentCount active;
    // The other tabs of the shared set and of the docks' own sets.
    ContentCount dormant;
    // The tabs stored in presets.
    ContentCount presets;

    bool operator==(const TabContentCounts &) const = default;
};

// Whether a dock is enabled or its display connected plays no part; a shared tab shown by
// several docks counts once.
TabContentCounts contentCounts(const DockSettings &settings);

// What an import took over, moved, kept waiting and left out. The dock counts and item lists
// cover the current arrangement of the export and every preset's content and targets alike.
struct ImportReport {
    // Presets of the result.
    std::int64_t presets = 0;
    // Docks of the result plus the docks stored in its presets.
    std::int64_t docks = 0;
    // Items of every tab layout of the result, presets included, group members counted.
    std::int64_t items = 0;
    TabContentCounts content;
    // The tabs schema of the settings read: 3, 4 or 5.
    std::int64_t sourceSchema = DockSettings::currentVersion;
    // Repairs and problems met while the export's settings were read.
    std::vector<SettingsReadIssue> issues;
    // Docks of the result that are enabled and stand on a connected display.
    std::int64_t visibleDocks = 0;
    // Applications not found on this machine, each once, in the order met.
    std::vector<ReportedItem> missingApps;
    // They were left out (the missing-app policy was drop).
    bool missingAppsDropped = false;
    // Sandboxed only: the Trash, and folders and files this machine has not handed over; one
    // entry per item left out, repeats included.
    std::vector<ReportedItem> inaccessibleItems;
    // Applications outside the application folders and files that the current settings do not
    // hold, each once, in the order met.
    std::vector<ReportedItem> outsideItems;
    // They were taken over (the unlisted-target policy was keepAll).
    bool outsideItemsKept = false;
    // Docks put on another edge of their target display because their own was taken.
    std::int64_t movedDocks = 0;
    // Docks left on a display that is not connected, or that found no free edge on their
    // target display, and taken over.
    std::int64_t waitingDocks = 0;
    // Docks left out: their display was dropped, or their place was already taken.
    std::int64_t droppedDocks = 0;
    // Display sets of the export's presets that the result's presets no longer hold.
    std::int64_t droppedDisplaySets = 0;
    // Item paths moved from the exporting user's home folder to this user's.
    std::int64_t rewrotePaths = 0;
    // Entries left out while the export's settings were read.
    std::int64_t droppedItems = 0;
    // The switch options whose values the import changed.
    std::vector<std::string> changedSwitches;

    friend bool operator==(const ImportReport &, const ImportReport &) = default;
};

} // namespace moorlane
