// The General page as the `--look` page "general", over the running manager and its settings
// model, with the application's update checker.
//
//     addGeneralLookPage(pages);
//
// Main thread only.
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

void addGeneralLookPage(LookPages &pages);

} // namespace moorlane
