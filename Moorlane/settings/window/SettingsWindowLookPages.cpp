#include "Moorlane/settings/window/SettingsWindowLookPages.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/window/SettingsRootView.h"
#include "Moorlane/settings/window/SettingsWindow.h"

#include <string>

namespace moorlane {

void addSettingsWindowLookPages(LookPages &pages) {
    for (const SettingsPage page : allSettingsPages) {
        if (page == SettingsPage::appearance) {
            continue;
        }
        pages.add(std::string(rawValue(page)), [page](DockManager &manager) {
            const std::shared_ptr<SettingsModel> model = manager.settingsModel();
            if (!model->state().isAvailable(page)) {
                return LookPages::missing("This copy does not offer the page “" + title(page) +
                                          "”.");
            }
            SettingsWindow::show(manager);
            model->state().setPage(page);
            return LookPage{SettingsRootView{model},
                            {SettingsWindow::contentWidth, SettingsWindow::contentHeight}};
        });
    }
}

} // namespace moorlane
