/*
 * Tells the window catalog which docks currently consume it, and does nothing without a catalog,
 * before the start or after shutdown. The settings give a render context per dock, the controllers
 * give the docks whose panels are visible, and the display list gives the connected UUIDs.
 * dockConsumers combines these into the single set handed to syncConsumers.
 */
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "platform/windows/Window.h"

#include <exception>
#include <map>
#include <set>
#include <string>

namespace moorlane {

void DockManager::syncWindowCatalogConsumers() {
    const auto catalog = windowCatalogFeature();
    if (!catalog || !didStart_ || didShutDown_) {
        return;
    }
    const DockSettings &current = settings.value();
    std::map<Uuid, RenderContext> contexts;
    for (const DockConfig &dock : current.docks) {
        try {
            contexts.emplace(dock.id, renderContext(dock.id));
        } catch (const std::exception &) {
            // A dock whose address cannot be made consumes nothing.
        }
    }
    std::set<Uuid> visible;
    for (const auto &[id, controller] : controllers_) {
        // A parked dock does not count as visible, whatever its panel says.
        if (controller && !controller->isParked && controller->panel() &&
            controller->panel()->isVisible()) {
            visible.insert(id);
        }
    }
    std::set<std::string> connected;
    for (const DisplayInfo &display : displays.value()) {
        connected.insert(display.uuid);
    }
    catalog->syncConsumers(
        WindowCatalogFeature::dockConsumers(current, connected, visible, contexts));
}

} // namespace moorlane
