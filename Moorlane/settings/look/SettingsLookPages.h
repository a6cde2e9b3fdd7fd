// The settings controls and the settings search as `--look` pages: "controls" shows every
// control at the text sizes 1.0 and 1.5, with permission rows granted and not; "search" shows
// the search field and its hits over the running manager, with the page and jump request a
// picked hit asks for; "automation" shows the AI & Automation page over the running manager.
//
//     LookPages pages = LookPages::builtIn();
//     addSettingsLookPages(pages);
//
// Main thread only.
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

void addSettingsLookPages(LookPages &pages);

// The controls page's tree, for its benchmark too.
ui::Node settingsControlsPage();

} // namespace moorlane
