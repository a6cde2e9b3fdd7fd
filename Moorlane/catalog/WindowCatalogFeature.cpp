#include "Moorlane/catalog/WindowCatalogFeature.h"

#include "core/settings/DockSettings.h"

#include <algorithm>

namespace moorlane {

bool WindowCatalogFeature::showsRunningApps(const DockSettings &settings, const Uuid &dockID) {
    const auto &docks = settings.docks;
    const auto dock = std::find_if(docks.begin(), docks.end(),
                                   [&](const DockConfig &config) { return config.id == dockID; });
    if (dock != docks.end() && dock->isActionPad()) {
        return false;
    }
    const auto shown = settings.shownTab(dockID);
    if (!shown) {
        return settings.showRunningApps;
    }
    const DockTabSet *set = nullptr;
    for (const DockConfig &config : docks) {
        if (const DockTabSet *own = config.ownTabs.set(); own && own->id == shown->setID) {
            set = own;
            break;
        }
    }
    if (set == nullptr && settings.sharedTabs.id == shown->setID) {
        set = &settings.sharedTabs;
    }
    if (set == nullptr) {
        return settings.showRunningApps;
    }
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
        break;
    }
    return settings.showRunningApps;
}

std::vector<CatalogDockConsumer> WindowCatalogFeature::dockConsumers(
    const DockSettings &settings, const std::set<std::string> &connected,
    const std::set<Uuid> &visible, const std::map<Uuid, RenderContext> &contexts) {
    std::vector<CatalogDockConsumer> consumers;
    for (const DockConfig &dock : settings.docks) {
        if (!dock.enabled || !connected.count(dock.displayUUID) || dock.mirrorsSystemDock == true ||
            !showsRunningApps(settings, dock.id)) {
            continue;
        }
        std::optional<std::string> scope;
        if (dock.runningAppMonitorScope == RunningAppMonitorScope::dockDisplay) {
            scope = dock.displayUUID;
        }
        if (!scope && !dock.runningAppsOnCurrentDesktops) {
            continue;
        }
        const auto context = contexts.find(dock.id);
        if (context == contexts.end()) {
            continue;
        }
        consumers.push_back(CatalogDockConsumer{
            .dockID = dock.id,
            .context = context->second,
            .displayUUID = dock.displayUUID,
            .filter = WindowSpatialFilter{.displayUUID = std::move(scope),
                                          .onCurrentDesktops = dock.runningAppsOnCurrentDesktops},
            .visible = visible.count(dock.id) > 0});
    }
    return consumers;
}

} // namespace moorlane
