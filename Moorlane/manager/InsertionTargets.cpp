/*
 * Sorts what a list holds into one collection per kind of target, then answers whether another
 * item would repeat one of them. The two switches mirror each other: a kind recorded in one must
 * be compared in the other. Items lacking the field that identifies them are not recorded and
 * never count as duplicates.
 */
#include "Moorlane/manager/InsertionTargets.h"

#include "foundation/RawEnum.h"

#include <algorithm>

namespace moorlane {

void InsertionTargets::remember(const DockItem &item) {
    switch (item.kind) {
    case DockItemKind::app:
        if (item.bundleID) {
            bundleIDs.insert(*item.bundleID);
        }
        if (item.path) {
            appPaths.insert(*item.path);
            // Kept apart because only a path can match these later.
            if (!item.bundleID) {
                unidentifiedAppPaths.insert(*item.path);
            }
        }
        break;
    case DockItemKind::folder:
    case DockItemKind::file:
        if (item.path) {
            pathsByKind[std::string(rawValue(item.kind))].insert(*item.path);
        }
        break;
    case DockItemKind::trash:
        hasTrash = true;
        break;
    case DockItemKind::widget:
        if (item.widget) {
            widgets.push_back(item);
        }
        break;
    case DockItemKind::link:
        if (item.url) {
            links.insert(*item.url);
        }
        break;
    case DockItemKind::separator:
    case DockItemKind::group:
    case DockItemKind::spacer:
    case DockItemKind::action:
        break;
    }
}

bool InsertionTargets::isDuplicate(const DockItem &item) const {
    switch (item.kind) {
    case DockItemKind::app:
        if (item.bundleID) {
            // Two known bundle IDs decide by themselves: another ID at the same path is no
            // duplicate. The path counts only against an application remembered without an ID.
            return bundleIDs.contains(*item.bundleID) ||
                   (item.path && unidentifiedAppPaths.contains(*item.path));
        }
        // Without an ID, the path is compared with every remembered application path.
        return item.path && appPaths.contains(*item.path);
    case DockItemKind::folder:
    case DockItemKind::file: {
        const auto found = pathsByKind.find(std::string(rawValue(item.kind)));
        // A folder and a file with the same path do not clash, since each kind has its own set.
        return item.path && found != pathsByKind.end() && found->second.contains(*item.path);
    }
    case DockItemKind::trash:
        return hasTrash;
    case DockItemKind::widget:
        // Two weather tiles for two places are two tiles.
        return item.widget && std::any_of(widgets.begin(), widgets.end(),
                                          [&](const DockItem &w) { return w.sameTarget(item); });
    case DockItemKind::link:
        return item.url && links.contains(*item.url);
    case DockItemKind::separator:
    case DockItemKind::group:
    case DockItemKind::spacer:
    case DockItemKind::action:
        return false;
    }
    return false;
}

} // namespace moorlane
