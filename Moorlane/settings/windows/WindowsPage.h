// The Windows page of the settings window: the sections the window features register for it,
// where windows open after a click on a dock, Virad Iverir, keeping windows clear of the docks,
// and the page's restore-defaults section.
//
//     ui::Node page = WindowsPage{model};
//
// The page keeps no state: it reads the model on every drawing. Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsExtensionRegistry;
class SettingsModel;

struct WindowsPage {
    std::shared_ptr<SettingsModel> model;
    // Where the features' sections are registered; none: the process's registry.
    SettingsExtensionRegistry *registry = nullptr;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
