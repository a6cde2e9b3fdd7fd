// The drawing the tab strip shares with the tab menu: a tab colour's system colour and its round
// colour dot.
//
//     auto dot = DockTabsView::dot(TabColor::mint, /*ring=*/false, 11);   // 11 × 11 points
//     canvas.fill(path, platform::systemColor(DockTabsView::systemColor(TabColor::blue), look));
//
// A dot is drawn on demand in the appearance it is drawn in, so one image serves light and dark
// bars. Main thread only.
#pragma once

#include "core/model/DockTab.h"
#include "platform/graphics/SystemColors.h"

#include <memory>

namespace moorlane {

namespace platform {
class Image;
} // namespace platform

class DockTabsView {
  public:
    // A `diameter` × `diameter` image (not a template): a circle inset by half a point, filled
    // with the colour's system colour; with `ring`, the same circle stroked 1 point wide in white
    // at alpha 0.9. Its accessibility description is the colour's name.
    static std::shared_ptr<const platform::Image> dot(TabColor color, bool ring, double diameter);
    // Each tab colour is the system colour of the same name.
    static platform::SystemColor systemColor(TabColor color);
};

} // namespace moorlane
