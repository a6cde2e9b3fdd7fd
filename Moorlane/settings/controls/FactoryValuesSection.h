// The last section of the Appearance, Behaviour and Windows pages: one row that says whether the
// page is at the values Moorlane came with and a "Restore Defaults…" button that asks before the
// model puts them back as one undo step.
//
//     ui::Node defaults = probeFrame(FactoryValuesSection{model, SettingsPage::windows},
//                                    "windows.defaults");
//
// The section keeps nothing: it asks the model on every drawing and draws again whenever the
// model announces a change. Main thread.
#pragma once

#include "Moorlane/settings/model/SettingsPage.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

struct FactoryValuesSection {
    std::shared_ptr<SettingsModel> model;
    SettingsPage page = SettingsPage::appearance;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
