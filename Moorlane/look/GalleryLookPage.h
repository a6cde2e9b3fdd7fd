// The view tree's gallery: one example of each of its canvas services, to try in a browser. A
// canvas whose bar follows a drag (its position is the page's state, its place on the canvas
// decided in C++), and a dashed rounded rectangle stroked inside its edge.
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

// The page "ui-gallery".
LookPage galleryLookPage();

} // namespace moorlane
