#include "Moorlane/settings/controls/ModelObservation.h"

#include "Moorlane/manager/SettingsModel.h"

#include <memory>
#include <utility>
#include <vector>

namespace moorlane {

void observeSettingsModel(ui::Context &context, SettingsModel &model) {
    ui::State<std::shared_ptr<std::vector<platform::Subscription>>> held =
        context.state<std::shared_ptr<std::vector<platform::Subscription>>>("observation", nullptr);
    if (held.get()) {
        return;
    }
    auto subscriptions = std::make_shared<std::vector<platform::Subscription>>();
    subscriptions->push_back(model.state().objectWillChange.subscribe(context.invalidator()));
    subscriptions->push_back(model.didChange.subscribe(context.invalidator()));
    held.set(std::move(subscriptions));
}

} // namespace moorlane
