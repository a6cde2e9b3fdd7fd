/*
 * Hands the model and the dock to SelectedDockPreview and returns the result as a plain node, so
 * callers need not know that type.
 */
#include "Moorlane/settings/inspector/SelectedDockPreviewSection.h"

#include "Moorlane/settings/items/SelectedDockPreview.h"

namespace moorlane {

ui::Node selectedDockPreviewSection(const std::shared_ptr<SettingsModel> &model,
                                    const DockConfig &dock) {
    return SelectedDockPreview{model, dock};
}

} // namespace moorlane
