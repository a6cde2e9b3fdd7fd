/*
 * Draws a dock's items as a single row of one-line names. The view reads the settings from the
 * model, finds the layout by the dock's id and adds the names in layout order.
 */
#include "Moorlane/settings/pages/SelectedDockPreview.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/tiles/WidgetKinds.h"

#include <string>
#include <vector>

namespace moorlane {

namespace {

// Takes the first source that is set: a non-empty name, the widget's title, the action's raw kind,
// then the path. An item with an empty name and a widget shows the widget's title; with none of
// the four the result is an empty string.
std::string shownName(const DockItem &item) {
    if (item.name && !item.name->empty()) {
        return *item.name;
    }
    if (item.widget) {
        return widgetTitle(*item.widget);
    }
    if (item.action) {
        return std::string(rawValue(item.action->kind));
    }
    return item.path.value_or(std::string());
}

} // namespace

ui::Node SelectedDockPreview::view(const std::shared_ptr<SettingsModel> &model,
                                   const DockConfig &dock) {
    std::vector<ui::Node> tiles;
    const DockSettings settings = model->settings();
    for (const DockItem &item : settings.layout(dock.id).items) {
        tiles.push_back(ui::text(shownName(item)).lineLimit(1));
    }
    return ui::hstack({.spacing = 6}, std::move(tiles)).anchor("preview");
}

} // namespace moorlane
