/*
 * Builds the rows of a radio group from plain buttons, and the container that holds them. Each row
 * is told whether it is the chosen one and keeps no state, so the caller must build the rows again
 * after a choice.
 */
#include "Moorlane/settings/windows/RadioChoices.h"

#include "QuilletUI/SettingsForm.h"

#include <utility>

namespace moorlane {

ui::Node radioChoice(std::string title, std::optional<std::string> explanation, bool chosen,
                     std::function<void()> choose) {
    // Hidden from assistive clients, which learn the choice from the selected trait set below.
    ui::Node mark = ui::image(chosen ? "largecircle.fill.circle" : "circle")
                        .foreground(chosen ? ui::Shade::accent : ui::Shade::secondary)
                        .accessibilityHidden();
    // The title is copied here because the accessibility label below still needs it; the
    // explanation is used only once and can be moved.
    ui::Node content = ui::hstack({.align = ui::Alignment::top, .spacing = 8}, std::move(mark),
                                  SettingsLabel{title, std::move(explanation)})
                           .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
    ui::Node button = ui::button(std::move(content), std::move(choose))
                          .buttonStyle(ui::ButtonStyle::plain)
                          .accessibilityLabel(std::move(title));
    if (chosen) {
        // Marks the node in place: a moved-from button would be empty.
        static_cast<void>(
            std::move(button).accessibilityAddTraits(ui::AccessibilityTrait::selected));
    }
    return button;
}

ui::Node radioGroup(std::string label, std::vector<ui::Node> choices) {
    return ui::vstack({.align = ui::Alignment::leading, .spacing = 8}, std::move(choices))
        .accessibilityElement(ui::AccessibilityChildren::contain)
        .accessibilityLabel(std::move(label));
}

} // namespace moorlane
