/*
 * Gives out identifiers while an older settings document is decoded, and reports afterwards which
 * of them lasted. missingID notes what it derives in `supplied`, legacySet notes its random IDs in
 * `placeholders`, and audit compares `supplied` with the settings it is handed. audit therefore
 * belongs after decoding and after any step that still changes IDs.
 */
#include "core/store/LegacyIdentityContext.h"

#include "core/settings/DockSettings.h"
#include "core/store/SettingsReader.h"

#include <unordered_set>

namespace moorlane {

bool LegacyIdentityContext::isCanonical(const CodingPath &path) {
    for (const auto &key : path) {
        // An element with an index is passed over, so a list position cannot mark the path; a
        // match may stand at any depth.
        if (!key.index && (key.name == "sharedTabs" || key.name == "ownTabs")) {
            return true;
        }
    }
    return false;
}

Uuid LegacyIdentityContext::missingID(std::string_view path) {
    const Uuid id = SettingsReader::deterministicID(sourceURL_, "decode:" + std::string(path));
    // For the path "docks[0]" the recorded place is "docks[0].id"; the document root has an empty
    // path and is recorded as plain "id", without a leading dot.
    supplied.push_back({path.empty() ? std::string("id") : std::string(path) + ".id", id});
    return id;
}

Uuid LegacyIdentityContext::replacementID(std::string_view key,
                                          const std::set<Uuid> &avoiding) const {
    const std::string base = std::string(key) + "#repeated-id";
    Uuid candidate = SettingsReader::deterministicID(sourceURL_, base);
    // Each derived candidate is a fresh 122-bit value, so this ends after as many steps as
    // `avoiding` holds colliding entries at most.
    for (std::uint64_t n = 1; avoiding.contains(candidate); ++n) {
        candidate = SettingsReader::deterministicID(sourceURL_, base + "#" + std::to_string(n));
    }
    return candidate;
}

DockTabSet LegacyIdentityContext::legacySet(DockLayout layout) {
    DockTab tab;
    tab.id = Uuid::random();
    tab.name = defaultTabName_;
    tab.runningApps = RunningAppsChoice::inherit;
    tab.contentRevision = 0;
    tab.layout = std::move(layout);
    DockTabSet set{Uuid::random(), tab.id, {}};
    // Both IDs are noted before `tab` is moved into the set below.
    placeholders.insert(tab.id);
    placeholders.insert(set.id);
    set.tabs.push_back(std::move(tab));
    return set;
}

std::vector<SettingsReadIssue> LegacyIdentityContext::audit(const DockSettings &settings) const {
    std::unordered_set<Uuid> used;
    for (const DockConfig &dock : settings.docks)
        used.insert(dock.id);
    for (const DockPreset &preset : settings.presets) {
        for (const DockConfig &dock : preset.content.docks)
            used.insert(dock.id);
    }
    for (const TabLayoutRecord &record : settings.tabLayouts(true)) {
        for (const DockItem &item : record.layout.allItems())
            used.insert(item.id);
    }
    std::vector<SettingsReadIssue> issues;
    for (const Supplied &entry : supplied) {
        // An ID whose entry was dropped or renumbered after decoding is not in `used` and yields
        // no issue.
        if (used.contains(entry.id))
            issues.push_back({entry.path, "missing ID supplied deterministically", 0});
    }
    issues.insert(issues.end(), repairs.begin(), repairs.end());
    return issues;
}

} // namespace moorlane
