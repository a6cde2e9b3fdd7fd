// Measuring the strip: one sample tab button and one sample pop-up per call, the fixed sizes of
// the controls worked out once for the platform's fonts, and the layout from the geometry.
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moorlane {

namespace {

// A tab button is never wider than this, however long its name.
constexpr double maximumTabWidth = 160;
// Both a fixed size and a cap: sizes() reports it as is, while measure() lowers it for narrower
// pop-ups. A fitting width of 90.2 gives 91, one of 150 gives 132.
constexpr double maximumPopUpWidth = 132;

// Holds the one measurer shared by setMeasurer() and measure(). It starts empty, which means real
// measuring.
DockTabsView::Measurer &installedMeasurer() {
    static DockTabsView::Measurer measurer;
    return measurer;
}

// The sizes for one set of fonts: kept while the platform keeps the same fonts.
struct CachedSizes {
    // Null never equals the address of a real font set, so the first lookup always measures.
    const platform::Fonts *fonts = nullptr;
    const platform::Symbols *symbols = nullptr;
    DockGeometry::TabStripSizes sizes;
};

DockGeometry::TabStripSizes sizesFor(const platform::Fonts &fonts,
                                     const platform::Symbols *symbols) {
    static CachedSizes cached;
    // Fonts and symbols are compared by address, not by content. There is a single entry, so a
    // change of either pointer measures again and replaces it.
    if (cached.fonts == &fonts && cached.symbols == symbols) {
        return cached.sizes;
    }
    DockTabButton sample(fonts, Uuid::random());
    sample.configure("Tab", std::nullopt, /*selected=*/true, /*reserveDot=*/false);
    const DockTabsOverflowButton overflow(fonts, symbols);
    cached = {.fonts = &fonts,
              .symbols = symbols,
              .sizes = {.controlHeight = std::ceil(sample.fittingSize().height),
                        .spacing = 2,
                        .padding = 4,
                        .gap = 4,
                        .overflowWidth = std::ceil(overflow.fittingSize().width),
                        .minimumTabWidth = 44,
                        .popUpWidth = maximumPopUpWidth}};
    return cached.sizes;
}

} // namespace

DockTabsView::Measurer DockTabsView::setMeasurer(Measurer measurer) {
    // Hands back the previous measurer so that a caller can put it back afterwards.
    return std::exchange(installedMeasurer(), std::move(measurer));
}

DockGeometry::TabStripSizes DockTabsView::sizes() {
    const platform::Platform &platform = platform::Platform::current();
    if (!platform.fonts) {
        return {};
    }
    return sizesFor(*platform.fonts, platform.symbols.get());
}

std::optional<DockGeometry::TabStripLayout> DockTabsView::measure(const std::vector<DockTab> &tabs,
                                                                  const Uuid &selectedTabID,
                                                                  DockEdge edge, Size available) {
    // Asked before any of the checks below, so an installed measurer also receives lists of fewer
    // than two tabs and selections that are not in the list.
    if (const Measurer &measurer = installedMeasurer()) {
        return measurer(tabs, selectedTabID, edge, available);
    }
    if (tabs.size() < 2) {
        return std::nullopt;
    }
    const auto selected = std::find_if(tabs.begin(), tabs.end(),
                                       [&](const DockTab &tab) { return tab.id == selectedTabID; });
    const platform::Platform &platform = platform::Platform::current();
    if (selected == tabs.end() || !platform.fonts) {
        return std::nullopt;
    }
    const platform::Fonts &fonts = *platform.fonts;
    const bool across = edge == DockEdge::top || edge == DockEdge::bottom;
    // In a column, one coloured tab is enough for every button to be measured with reserveDot,
    // uncoloured ones included. In a row it stays false.
    const bool reserveDot =
        !across && std::any_of(tabs.begin(), tabs.end(),
                               [](const DockTab &tab) { return tab.color.has_value(); });

    DockTabButton sample(fonts, Uuid::random());
    DockTabsPopUpButton popUp(fonts);
    std::vector<double> widths;
    widths.reserve(tabs.size());
    for (const DockTab &tab : tabs) {
        sample.configure(tab.name, tab.color, /*selected=*/false, reserveDot);
        // Rounded up, then capped: 87.3 becomes 88, and 203.5 becomes 160.
        widths.push_back(std::min(maximumTabWidth, std::ceil(sample.fittingSize().width)));
        popUp.addItem({.title = tab.name});
    }
    // A copy, so narrowing popUpWidth for these tabs leaves the cached 132 intact for later calls.
    // The pop-up is measured only now, when it holds every title.
    DockGeometry::TabStripSizes sizes = sizesFor(fonts, platform.symbols.get());
    sizes.popUpWidth = std::min(maximumPopUpWidth, std::ceil(popUp.fittingSize().width));
    // The widths are in tab order, so the iterator distance indexes them too: a selected third tab
    // passes 2.
    return DockGeometry::tabStripLayout(widths, selected - tabs.begin(), edge, available, sizes);
}

} // namespace moorlane
