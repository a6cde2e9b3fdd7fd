// The development page of the settings kit: titled sections of rows, a section under the scope
// "defaults", toggles with and without a pending note, sliders, both notes, badges, a text-size
// choice and a "Jump to Icon size" button, built from the kit alone.
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

// The page "kit".
LookPage kitLookPage();

} // namespace moorlane
