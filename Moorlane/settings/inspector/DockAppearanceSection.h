// What the inspector places of the appearance page: the dock's own appearance overrides. It
// stands in until that page brings it: the section draws nothing.
//
//     ui::Node own = DockAppearanceSection{model, dock.id};
//
// Main thread.
#pragma once

#include "foundation/Uuid.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

struct DockAppearanceSection {
    std::shared_ptr<SettingsModel> model;
    Uuid dockID;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
