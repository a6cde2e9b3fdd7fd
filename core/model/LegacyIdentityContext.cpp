/*
 * Derives repeatable identifiers for entries of an older settings document and wraps an older
 * layout in a new tab set. missingID and replacementID both build a text and pass it with the
 * source URL to deterministicID, so equal input gives equal IDs. legacySet draws random IDs
 * instead and notes them in placeholders.
 */
#include "core/model/LegacyIdentityContext.h"

namespace moorlane {

Uuid LegacyIdentityContext::deterministicID(const Url &sourceURL, std::string_view path) {
    const std::string source = sourceURL.isFileURL()
                                   ? absoluteStandardizedPath(sourceURL.filePath())
                                   : sourceURL.absoluteString();
    // Changing the namespace text, or how source is formed, changes every derived ID.
    return Uuid::nameBased("moorlane-tabs-v4", {source, path});
}

bool LegacyIdentityContext::isCanonical(const CodingPath &path) {
    for (const auto &key : path) {
        // An array position never matches: "docks[2].ownTabs" is canonical through its member name
        // alone.
        if (!key.index && (key.name == "sharedTabs" || key.name == "ownTabs")) {
            return true;
        }
    }
    return false;
}

Uuid LegacyIdentityContext::missingID(std::string_view path) {
    const Uuid id = deterministicID(sourceURL_, "decode:" + std::string(path));
    // An empty path gives "id" rather than ".id"; "docks[2]" gives "docks[2].id". A repeated call
    // records again.
    supplied.push_back({path.empty() ? std::string("id") : std::string(path) + ".id", id});
    return id;
}

Uuid LegacyIdentityContext::replacementID(std::string_view key,
                                          const std::set<Uuid> &avoiding) const {
    const std::string base = std::string(key) + "#repeated-id";
    Uuid candidate = deterministicID(sourceURL_, base);
    // Each derived candidate is a fresh 122-bit value, so this ends after as many steps as
    // `avoiding` holds colliding entries at most.
    for (std::uint64_t n = 1; avoiding.contains(candidate); ++n) {
        candidate = deterministicID(sourceURL_, base + "#" + std::to_string(n));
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
    // Both IDs are noted before tab is moved into the set.
    placeholders.insert(tab.id);
    placeholders.insert(set.id);
    set.tabs.push_back(std::move(tab));
    return set;
}

} // namespace moorlane
