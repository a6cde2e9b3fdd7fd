// The macOS Dock page's "Display" section: where the macOS Dock lives right now, which edges stay
// free for it, the edge to assume where its setting cannot be read, how macOS can keep it on one
// display, and the warning about a pin entry this version cannot carry out.
//
//     ui::Node section = PinDisplaySection{model};
//
// Everything shown comes from the running pin feature's report; the section asks the feature
// for a fresh one when it comes on screen and when the model's settings or coexistence plan
// change (never for the first values). Without a pin feature it is empty. Main thread.
#pragma once

#include "Moorlane/systemdock/SystemDockReport.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

struct PinDisplaySection {
    std::shared_ptr<SettingsModel> model;

    // Whether the report gives the section anything to show.
    static bool isShown(const SystemDockReport &report);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
