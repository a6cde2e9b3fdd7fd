// The settings window as `--look` pages, one per settings page by its raw value ("docks",
// "behaviour", "windows", "presets", "systemDock", "general", and "automation" where it is
// offered): the window is shown at that page over the running manager, and its root view is
// the page served.
//
//     addSettingsWindowLookPages(pages);
//
// Main thread only.
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

void addSettingsWindowLookPages(LookPages &pages);

} // namespace moorlane
