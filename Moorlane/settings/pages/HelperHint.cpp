/*
 * Builds a single row from a lock symbol, a caption and a small borderless button, settling the
 * button's action while the row is built.
 */
#include "Moorlane/settings/pages/HelperHint.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"

namespace moorlane {

ui::Node HelperHint::body() const {
    // Works on a copy because body() is const, and so that the button receives a callable function
    // whether or not one was set.
    std::function<void()> open = learnMore;
    if (!open) {
        // The shared link is fetched at the press, not while the row is built.
        open = [] { HelperLink::shared().openSupportPage(); };
    }
    const std::string required = StringTables::lookup("Requires the free Moorlane Helper");
    const std::string learn = StringTables::lookup("Learn More");
    return ui::hstack({.align = ui::Alignment::center, .spacing = 6},
                      settingsFont(ui::image("lock").accessibilityHidden(), 11),
                      settingsCaptionStyle(ui::text(required)),
                      ui::button(learn, std::move(open))
                          .buttonStyle(ui::ButtonStyle::borderless)
                          .environment(ui::controlSizeKey(), ui::ControlSize::small)
                          // Each part translated on its own, the colon kept between them.
                          .accessibilityLabel(learn + ": " + required));
}

} // namespace moorlane
