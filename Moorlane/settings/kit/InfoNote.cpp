/*
 * Sets a symbol beside a text, the kind choosing only the symbol and its shade.
 */
#include "Moorlane/settings/kit/InfoNote.h"

#include <utility>

namespace moorlane {

ui::Node InfoNote::view(std::string text, Kind kind) {
    const bool warning = kind == Kind::warning;
    // The symbol is hidden from accessibility, so the text must carry the warning itself.
    return ui::hstack({.align = ui::Alignment::top, .spacing = 8},
                      ui::image(warning ? "exclamationmark.triangle" : "info.circle")
                          .foreground(warning ? ui::Shade::accent : ui::Shade::secondary)
                          .accessibilityHidden(),
                      ui::text(std::move(text)).font(ui::TextStyle::callout));
}

} // namespace moorlane
