// The settings pages until each comes with its own part of the application: every page not yet
// built shows its header. The root view shows them through settingsPageView.
//
//     ui::Node page = settingsPageView(model, SettingsPage::general);
//
// Main thread.
#pragma once

#include "Moorlane/settings/docks/DocksPage.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "platform/ui/Node.h"

namespace moorlane {

// The page's header alone.
struct PageHeaderStandIn {
    SettingsPage page = SettingsPage::docks;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// The view of the page, as the root view's page table names it; the Docks page (also for
// appearance) gets the preview values.
ui::Node settingsPageView(SettingsPage page, const DocksPage &docks);

} // namespace moorlane
