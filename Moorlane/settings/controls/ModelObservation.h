// Draws a component again whenever the settings model says it is about to change or did change.
// The subscriptions live in the component's state and end with it.
//
//     return ui::component("DocksPage", [weak](ui::Context &ctx) {
//         ...
//         observeSettingsModel(ctx, *model);
//
// Main thread.
#pragma once

#include "platform/ui/Node.h"

namespace moorlane {

class SettingsModel;

void observeSettingsModel(ui::Context &context, SettingsModel &model);

} // namespace moorlane
