#include "Moorlane/settings/pages/HelperHint.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"

namespace moorlane {

ui::Node HelperHint::body() const {
    std::function<void()> open = learnMore;
    if (!open) {
        open = [] { HelperLink::shared().openSupportPage(); };
    }
    return ui::hstack(
        {.align = ui::Alignment::center, .spacing = 6},
        settingsFont(ui::image("info.circle").accessibilityHidden(), 11),
        settingsCaptionStyle(ui::text(StringTables::lookup("Requires the free Moorlane Helper"))),
        ui::button(StringTables::lookup("Learn More"), std::move(open))
            .buttonStyle(ui::ButtonStyle::borderless)
            .environment(ui::controlSizeKey(), ui::ControlSize::small));
}

} // namespace moorlane
