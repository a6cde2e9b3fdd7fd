// The settings pages until each comes with its own part of the application: every page not yet
// built shows its header. The root view shows them through settingsPageView.
//
//     ui::Node page = settingsPageView(model, SettingsPage::general);
//
// Main thread.
#pragma once

#include "Moorlane/settings/map/MapDragSession.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "core/layout/ArrangementMap.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>

namespace moorlane {

class SettingsModel;

// The page's header alone.
struct PageHeaderStandIn {
    SettingsPage page = SettingsPage::docks;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// The Docks page with the root view's preview values, which it will hand to the map.
struct DocksPageStandIn {
    std::shared_ptr<SettingsModel> model;
    std::optional<MapSlot> previewHover{};
    std::optional<MapDragSession> previewDrag{};
    bool previewMapFocused = false;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// The view of the page, as the root view's page table names it; the Docks page (also for
// appearance) gets the preview values.
ui::Node settingsPageView(SettingsPage page, const DocksPageStandIn &docks);

} // namespace moorlane
