/*
 * Ties a component's redrawing to the announcements of the settings model.
 */
#include "Moorlane/settings/controls/ModelObservation.h"

#include "Moorlane/manager/SettingsModel.h"

#include <memory>
#include <utility>
#include <vector>

namespace moorlane {

void observeSettingsModel(ui::Context &context, SettingsModel &model) {
    context.stateOnce<std::shared_ptr<std::vector<platform::Subscription>>>("observation", [&] {
        auto subscriptions = std::make_shared<std::vector<platform::Subscription>>();
        // The state object and the model announce separately, so both are watched; each only
        // invalidates the component, which reads the values again when it draws.
        subscriptions->push_back(model.state().objectWillChange.subscribe(context.invalidator()));
        subscriptions->push_back(model.didChange.subscribe(context.invalidator()));
        return subscriptions;
    });
}

} // namespace moorlane
