// Test support: a tab strip measured without the strip's controls, for as long as the object
// lives: every tab 50 points wide, a row beside a bottom or top bar and a column beside a side
// bar, 30 points deep and 110 long.
//
//     FixedTabStrip strip;            // docks with two tabs and a visible strip get one
//     const auto through = passThroughPoint(*controller);     // beside the bar and the strip
#pragma once

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/tabs/DockTabsView.h"

#include <optional>

#include <utility>

namespace moorlane::testing {

class FixedTabStrip {
  public:
    FixedTabStrip()
        : previous_(DockTabsView::setMeasurer(
              [](const std::vector<DockTab> &tabs, const Uuid &, DockEdge edge,
                 Size) -> std::optional<DockGeometry::TabStripLayout> {
                  DockGeometry::TabStripLayout layout;
                  layout.form = edge == DockEdge::bottom || edge == DockEdge::top
                                    ? DockGeometry::TabStripLayout::Form::row
                                    : DockGeometry::TabStripLayout::Form::column;
                  for (std::size_t i = 0; i < tabs.size(); ++i) {
                      layout.shown.push_back(static_cast<std::int64_t>(i));
                      layout.widths.push_back(50);
                  }
                  layout.metrics = {.depth = 30, .length = 110};
                  return layout;
              })) {}
    ~FixedTabStrip() { DockTabsView::setMeasurer(std::move(previous_)); }
    FixedTabStrip(const FixedTabStrip &) = delete;
    FixedTabStrip &operator=(const FixedTabStrip &) = delete;

  private:
    DockTabsView::Measurer previous_;
};

// A point of the panel's window that no pointer region holds, if there is one.
inline std::optional<Point> passThroughPoint(const DockPanelController &controller) {
    const Rect frame = controller.panel()->frame();
    for (double y = frame.minY() + 0.5; y < frame.maxY(); y += 1) {
        for (double x = frame.minX() + 0.5; x < frame.maxX(); x += 1) {
            if (controller.letsPointerThrough({x, y})) {
                return Point{x, y};
            }
        }
    }
    return std::nullopt;
}

} // namespace moorlane::testing
