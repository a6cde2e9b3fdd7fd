/*
 * Builds one titled settings row and registers it for the settings search under that same title.
 */
#include "Moorlane/settings/tilelist/LabeledRow.h"

#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsStyles.h"

#include <utility>

namespace moorlane {

ui::Node LabeledRow::view(std::string title, ui::Node content) {
    ui::Node label = settingsFont(ui::text(title), 13).fixedSize();
    ui::Node row = ui::hstack({.align = ui::Alignment::center, .spacing = 10}, std::move(label),
                              ui::spacer(8), std::move(content));
    // The label above only copied the title, because it is still needed here as the anchor's name.
    return settingsAnchor(std::move(row), std::move(title));
}

} // namespace moorlane
