/*
 * Builds the list section afresh from the live document: the entries are looked up by the dock's
 * ID, so the handed-over copy of the dock decides only which dock is listed, not what it holds.
 */
#include "Moorlane/settings/inspector/DockItemsSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"

namespace moorlane {

ui::Node DockItemsSection::body() const {
    std::vector<ui::Node> rows;
    for (const DockEntry &entry : model->state().entries(dock.id)) {
        rows.push_back(ui::text(entry.title));
    }
    // An empty dock gets one caption row, so the section never stands without content.
    if (rows.empty()) {
        rows.push_back(settingsCaptionStyle(ui::text(StringTables::lookup("No items"))));
    }
    return probeFrame(SettingsSection{StringTables::lookup("Items"), std::nullopt, std::move(rows)},
                      "inspector.items");
}

} // namespace moorlane
