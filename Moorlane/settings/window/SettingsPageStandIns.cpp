#include "Moorlane/settings/window/SettingsPageStandIns.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsForm.h"

#include <vector>

namespace moorlane {

ui::Node PageHeaderStandIn::body() const {
    return ui::Node(PageScaffold{title(page), subtitle(page), {}})
        .anchor("settings.page." + std::string(rawValue(page)));
}

ui::Node DocksPageStandIn::body() const { return PageHeaderStandIn{SettingsPage::docks}; }

ui::Node GeneralPageStandIn::body() const {
    const std::weak_ptr<SettingsModel> weak = model;
    const std::string tour = StringTables::lookup("Tour of the settings");
    // The whole row starts the tour; it is also the tour's last jump target.
    ui::Node row = ui::button(ui::Node(SettingsRow{tour, std::nullopt, ui::empty()}),
                              [weak] {
                                  if (const auto live = weak.lock()) {
                                      live->startTour();
                                  }
                              })
                       .buttonStyle(ui::ButtonStyle::plain)
                       .accessibilityLabel(tour);
    std::vector<ui::Node> rows;
    rows.push_back(std::move(row));
    std::vector<ui::Node> sections;
    sections.push_back(SettingsSection{std::nullopt, std::nullopt, std::move(rows)});
    return ui::Node(PageScaffold{title(SettingsPage::general), subtitle(SettingsPage::general),
                                 std::move(sections)})
        .anchor("settings.page.general");
}

ui::Node settingsPageView(SettingsPage page, const DocksPageStandIn &docks) {
    switch (page) {
    case SettingsPage::docks:
    case SettingsPage::appearance:
        // The appearance settings live inline on the Docks page.
        return docks;
    case SettingsPage::general:
        return GeneralPageStandIn{docks.model};
    default:
        return PageHeaderStandIn{page};
    }
}

} // namespace moorlane
