/*
 * Maps a page value to the node that displays it. The caller builds the Docks page and passes it
 * in; that node is returned as it is for two of the page values, and its model is borrowed to
 * construct the others. Those other nodes carry an anchor of the form "settings.page." and a page
 * name, by which they can be found in the tree.
 */
#include "Moorlane/settings/window/SettingsPageStandIns.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/automation/AutomationPage.h"
#include "Moorlane/settings/behaviour/BehaviourPage.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/generalpage/GeneralPage.h"
#include "Moorlane/settings/presets/PresetsPage.h"
#include "Moorlane/settings/systemdock/SystemDockPage.h"
#include "Moorlane/settings/windows/WindowsPage.h"
#include "updates/UpdateChecker.h"

namespace moorlane {

ui::Node PageHeaderStandIn::body() const {
    return ui::Node(PageScaffold{title(page), subtitle(page), {}})
        .anchor("settings.page." + std::string(rawValue(page)));
}

ui::Node settingsPageView(SettingsPage page, const DocksPage &docks) {
    switch (page) {
    case SettingsPage::docks:
    case SettingsPage::appearance:
        // The appearance settings live inline on the Docks page.
        return docks;
    case SettingsPage::general: {
        // Held weakly so that this closure does not keep the model alive; a tour started after the
        // model has gone does nothing.
        const std::weak_ptr<SettingsModel> weak = docks.model;
        return ui::Node(GeneralPage{.model = docks.model,
                                    .manager = docks.model ? docks.model->manager() : nullptr,
                                    .updates = &UpdateChecker::shared(),
                                    .startTour =
                                        [weak] {
                                            if (const auto live = weak.lock()) {
                                                live->startTour();
                                            }
                                        }})
            .anchor("settings.page.general");
    }
    case SettingsPage::presets:
        return ui::Node(PresetsPage{docks.model}).anchor("settings.page.presets");
    case SettingsPage::systemDock:
        return ui::Node(SystemDockPage{docks.model}).anchor("settings.page.systemDock");
    case SettingsPage::automation:
        return ui::Node(AutomationPage{docks.model}).anchor("settings.page.automation");
    case SettingsPage::behaviour:
        return ui::Node(BehaviourPage{docks.model}).anchor("settings.page.behaviour");
    case SettingsPage::windows:
        return ui::Node(WindowsPage{docks.model}).anchor("settings.page.windows");
    // A page value with no case of its own still yields a node, its title and subtitle over an
    // empty scaffold, instead of running off the end of the function.
    default:
        return PageHeaderStandIn{page};
    }
}

} // namespace moorlane
