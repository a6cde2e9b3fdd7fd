#include "Moorlane/settings/shell/SidebarRowTitle.h"

#include "QuilletUI/SettingsStyles.h"
#include "platform/graphics/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

double channelLuminance(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(platform::Color c) {
    return 0.2126 * channelLuminance(c.red) + 0.7152 * channelLuminance(c.green) +
           0.0722 * channelLuminance(c.blue);
}

} // namespace

double contrastRatio(platform::Color a, platform::Color b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

platform::Color sidebarSelectionText(platform::Color selectedText, platform::Color selection) {
    return contrastRatio(selectedText, selection) < 4.5 ? platform::Color::black() : selectedText;
}

platform::Color sidebarSelectionText(platform::Appearance scheme) {
    // The selected text is white in both appearances, on the selection colour a selected row
    // is drawn with.
    return sidebarSelectionText(
        platform::Color::white(),
        platform::systemColor(platform::SystemColor::selectedContentBackground, scheme));
}

ui::Node SidebarRowTitle::body() const {
    return ui::component(
        "SidebarRowTitle",
        // A selected row is drawn on the selection whether or not its list has the focus, so
        // its title reads on the selection in either case, as the dock list's.
        [title = title, selected = selected](ui::Context &ctx) {
            const platform::Appearance scheme = ctx.environment().colorScheme;
            return settingsFont(ui::text(title), ui::TextStyle::body)
                .foreground(selected ? sidebarSelectionText(scheme) : primaryColor(scheme));
        });
}

} // namespace moorlane
