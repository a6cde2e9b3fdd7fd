/*
 * Registers a builder that assembles the page from the manager it is handed each time it runs, so
 * nothing is created at registration.
 */
#include "Moorlane/settings/generalpage/GeneralLookPage.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/settings/generalpage/GeneralPage.h"
#include "updates/UpdateChecker.h"

namespace moorlane {

void addGeneralLookPage(LookPages &pages) {
    pages.add("general", [](DockManager &manager) {
        // The manager must already be owned by a shared_ptr, or this throws.
        const std::shared_ptr<DockManager> shared = manager.shared_from_this();
        return LookPage{GeneralPage{.model = shared->settingsModel(),
                                    .manager = shared,
                                    .updates = &UpdateChecker::shared(),
                                    .startTour = {}},
                        {760, 2400}};
    });
}

} // namespace moorlane
