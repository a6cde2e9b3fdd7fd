// The Action Pad's pages for `--look`: the tile grid, the editor and the weather place search,
// each over the first Action Pad of the settings; without one the page says so in one line.
//
//     LookPages pages = LookPages::builtIn();
//     addActionPadLookPages(pages);
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

// Registers actionpad-picker, actionpad-editor and weather-picker.
void addActionPadLookPages(LookPages &pages);

} // namespace moorlane
