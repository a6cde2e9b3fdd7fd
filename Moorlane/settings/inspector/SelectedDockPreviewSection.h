// The live preview of the selected dock's tiles, as the inspector's "Selected dock preview"
// section holds it. For now the plain preview of the items' names; the scaled, reorderable
// preview takes its place.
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
