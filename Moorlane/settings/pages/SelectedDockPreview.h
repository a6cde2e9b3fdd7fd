// The preview of one dock's items on the Docks page, as a row of their names in list order, one
// button each, named "preview" for tests. A plain composition of the view tree until the Docks
// page gives it its scaled tiles and their reordering.
//
//     SelectedDockPreview::view(model, dock);
#pragma once

#include "core/model/DockConfig.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

struct SelectedDockPreview {
    SelectedDockPreview() = delete;

    static ui::Node view(const std::shared_ptr<SettingsModel> &model, const DockConfig &dock);
};

} // namespace moorlane
