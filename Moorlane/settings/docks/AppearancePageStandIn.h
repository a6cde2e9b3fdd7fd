// The appearance settings for all docks, shown inline under the Docks page's defaults row until
// the Appearance page itself takes this place: its title and what it is for.
//
//     ui::Node defaults = AppearancePage{model};
//
// Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

struct AppearancePage {
    std::shared_ptr<SettingsModel> model;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
