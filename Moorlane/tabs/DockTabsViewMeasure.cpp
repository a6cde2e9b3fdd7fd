#include "Moorlane/tabs/DockTabsView.h"

#include <utility>

namespace moorlane {

namespace {

DockTabsView::Measurer &installedMeasurer() {
    static DockTabsView::Measurer measurer;
    return measurer;
}

} // namespace

std::optional<DockGeometry::TabStripLayout> DockTabsView::measure(const std::vector<DockTab> &tabs,
                                                                  const Uuid &selectedTabID,
                                                                  DockEdge edge, Size available) {
    const Measurer &measurer = installedMeasurer();
    if (!measurer) {
        return std::nullopt;
    }
    return measurer(tabs, selectedTabID, edge, available);
}

DockTabsView::Measurer DockTabsView::setMeasurer(Measurer measurer) {
    return std::exchange(installedMeasurer(), std::move(measurer));
}

} // namespace moorlane
