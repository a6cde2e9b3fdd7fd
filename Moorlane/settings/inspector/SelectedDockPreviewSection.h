// The live preview of the selected dock's tiles, as the inspector's "Selected dock preview"
// section holds it.
//
//     ui::Node preview = selectedDockPreviewSection(model, dock);
//
// Main thread.
#pragma once

#include "core/model/DockConfig.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

ui::Node selectedDockPreviewSection(const std::shared_ptr<SettingsModel> &model,
                                    const DockConfig &dock);

} // namespace moorlane
