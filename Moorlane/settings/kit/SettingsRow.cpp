/*
 * Stacks a title over an optional caption and pushes the caller's control to the far end with a
 * spacer.
 */
#include "Moorlane/settings/kit/SettingsRow.h"

#include <utility>
#include <vector>

namespace moorlane {

ui::Node SettingsRow::view(std::string title, std::optional<std::string> subtitle,
                           ui::Node trailing) {
    std::vector<ui::Node> texts;
    texts.push_back(ui::text(std::move(title)));
    // Only a missing subtitle drops the caption; an empty string still adds its node and the
    // spacing.
    if (subtitle) {
        texts.push_back(ui::text(std::move(*subtitle))
                            .font(ui::TextStyle::caption)
                            .foreground(ui::Shade::secondary));
    }
    return ui::hstack({.align = ui::Alignment::center},
                      ui::vstack({.align = ui::Alignment::leading, .spacing = 2}, std::move(texts)),
                      ui::spacer(), std::move(trailing));
}

} // namespace moorlane
