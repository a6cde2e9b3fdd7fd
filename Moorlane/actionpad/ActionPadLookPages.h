// The Action Pad's pages for `--look`: the tile grid, the editor, the editor of a "Multiple
// Actions" tile and the weather place search, each over the first Action Pad (or such a tile on
// one) of the settings; without one the page says so in one line.
//
//     LookPages pages = LookPages::builtIn();
//     addActionPadLookPages(pages);
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

// Registers actionpad-picker, actionpad-editor, sequence-editor and weather-picker.
void addActionPadLookPages(LookPages &pages);

} // namespace moorlane
