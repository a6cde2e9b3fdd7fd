#include "Moorlane/settings/inspector/SelectedDockPreviewSection.h"

#include "Moorlane/settings/pages/SelectedDockPreview.h"

namespace moorlane {

ui::Node selectedDockPreviewSection(const std::shared_ptr<SettingsModel> &model,
                                    const DockConfig &dock) {
    return SelectedDockPreview::view(model, dock);
}

} // namespace moorlane
