#include "Moorlane/settings/appearance/AppearanceLookPage.h"

#include "Moorlane/look/LookPages.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"

namespace moorlane {

void addAppearanceLookPage(LookPages &pages) {
    const LookPages::Entry *docks = pages.find("docks");
    if (!docks) {
        return;
    }
    pages.add("appearance", [make = docks->make](DockManager &manager) {
        LookPage page = make(manager);
        // The model shows the Docks page for it, with the defaults unfolded.
        manager.settingsModel()->state().setPage(SettingsPage::appearance);
        return page;
    });
}

} // namespace moorlane
