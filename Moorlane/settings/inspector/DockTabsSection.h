// The inspector's "Tabs" section: the tabs of the list the selected dock shows, which one the
// dock shows and which is the list's main tab, every tab command in one menu and the rename
// dialog, and, with two tabs or more, where the dock's tab switcher sits and when its tab bar
// shows. Draws nothing for a dock whose shown tabs cannot be determined (a mirror of the macOS
// Dock among them).
//
//     ui::Node tabs = DockTabsSection{model, dock};
//     DockTabsRow::isWide(detailWidth, textScale);   // detailWidth − 68 ≥ 467 × s
//
// Every command runs through the model against the tab the dock shows when it is chosen; the
// rename is bound to the tab it showed when the dialog opened. Main thread.
#pragma once

#include "core/model/DockConfig.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsModel;

struct DockTabsSection {
    std::shared_ptr<SettingsModel> model;
    DockConfig dock;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct DockTabsRow {
    DockTabsRow() = delete;

    // The row puts its texts, picker and menu side by side at this width and text scale.
    static bool isWide(double detailWidth, double textScale);
    static ui::Node view(std::shared_ptr<SettingsModel> model, Uuid dockID);
};

} // namespace moorlane
