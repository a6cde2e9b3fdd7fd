/*
 * Builds one settings section whose heading and single row are the title and the subtitle looked
 * up for the appearance page.
 */
#include "Moorlane/settings/docks/AppearancePageStandIn.h"

#include "Moorlane/settings/model/SettingsPage.h"
#include "QuilletUI/SettingsForm.h"

#include <vector>

namespace moorlane {

ui::Node AppearancePage::body() const {
    std::vector<ui::Node> rows;
    rows.push_back(ui::text(subtitle(SettingsPage::appearance)));
    return ui::Node(SettingsSection{title(SettingsPage::appearance), std::nullopt, std::move(rows)})
        .probe("appearance.defaults");
}

} // namespace moorlane
