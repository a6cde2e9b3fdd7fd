#include "Moorlane/catalog/WindowCatalogFeature.h"

#include "core/settings/DockSettings.h"

namespace moorlane {

bool WindowCatalogFeature::showsRunningApps(const DockSettings &settings, const Uuid &dockID) {
    const auto dock = settings.dock(dockID);
    if (dock && dock->isActionPad()) {
        return false;
    }
    if (const auto shown = settings.shownTab(dockID)) {
        const DockTabSet *set = shown->setID == settings.sharedTabs.id ? &settings.sharedTabs
                                : dock                                 ? dock->ownTabs.set()
                                                                       : nullptr;
        if (set != nullptr) {
            for (const DockTab &tab : set->tabs) {
                if (tab.id != shown->tabID) {
                    continue;
                }
                if (tab.runningApps == RunningAppsChoice::on) {
                    return true;
                }
                if (tab.runningApps == RunningAppsChoice::off) {
                    return false;
                }
            }
        }
    }
    return settings.showRunningApps;
}

} // namespace moorlane
