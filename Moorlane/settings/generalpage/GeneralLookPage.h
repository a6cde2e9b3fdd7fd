// The General page on its own as the `--look` page "general-page", over the running manager,
// its settings model and the application's update checker. (The settings window's look page
// "general" shows the page inside the window once the window hosts it.)
//
//     addGeneralLookPage(pages);
//
// Main thread only.
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

void addGeneralLookPage(LookPages &pages);

} // namespace moorlane
