// The view tree's gallery: one example of each of its services, to try in a browser. A canvas
// whose bar follows a drag (its position is the page's state, its place on the canvas decided in
// C++), a dashed rounded rectangle stroked inside its edge, a menu with a submenu, a popover, a
// sheet, an alert with a field, a list whose rows are dragged into another order, and a
// focusable plate that shows the last key it heard.
#pragma once

#include "Moorlane/look/LookPages.h"

namespace moorlane {

// The page "ui-gallery".
LookPage galleryLookPage();

} // namespace moorlane
