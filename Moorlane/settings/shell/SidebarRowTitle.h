// The title of a sidebar row, and the colour a selected row's text takes: the selected text
// colour, or black where that reads too weakly on the selection (contrast below 4.5).
//
//     ui::Node title = SidebarRowTitle{"Docks", selected, /*increasedProminence=*/focused};
#pragma once

#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <string>

namespace moorlane {

// The WCAG contrast of two colours (relative luminance in sRGB): 1 to 21.
double contrastRatio(platform::Color a, platform::Color b);
// The text colour of a highlighted row, for text on `selection`.
platform::Color sidebarSelectionText(platform::Color selectedText, platform::Color selection);
// The same for the appearance's selected text and selection colours.
platform::Color sidebarSelectionText(platform::Appearance scheme);

struct SidebarRowTitle {
    std::string title;
    bool selected = false;
    // The row is highlighted strongly (a selected row of a focused list); its title is drawn
    // the same on either highlight, which both renderers fill alike.
    bool increasedProminence = false;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
