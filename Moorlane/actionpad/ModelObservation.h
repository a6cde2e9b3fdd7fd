// A component of the Action Pad's views draws again whenever the settings model changes: the
// subscription lives in the component's state, so it ends when the component leaves the tree.
//
//     observeModel(context, *model);      // first thing in a component's body
#pragma once

#include "Moorlane/manager/SettingsModel.h"
#include "platform/runtime/Subscription.h"
#include "platform/ui/State.h"

#include <memory>

namespace moorlane {

inline void observeModel(ui::Context &context, SettingsModel &model) {
    ui::State<std::shared_ptr<platform::Subscription>> held =
        context.state<std::shared_ptr<platform::Subscription>>("modelObservation", nullptr);
    if (!held.get()) {
        held.set(std::make_shared<platform::Subscription>(
            model.didChange.subscribe(context.invalidator())));
    }
}

} // namespace moorlane
