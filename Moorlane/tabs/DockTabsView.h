// The tab strip view of one dock as the panel's layout pass sees it: it keeps the tabs, the shown
// tab and the room it was last given, or that it was cleared. The tab buttons, their drawing and
// their measuring come with the strip itself; until then `measure` answers through a replaceable
// measurer, which by default lays out no strip, so a dock takes no room for one.
//
//     auto layout = DockTabsView::measure(tabs, shownTabID, DockEdge::bottom, {600, 0});
//     tabsView.update({.tabs = tabs, .selectedTabID = shownTabID, ...});
//     tabsView.clear();
//
// The strip also draws what it shares with the tab menu: a tab colour's system colour and its round
// colour dot.
//
//     auto dot = DockTabsView::dot(TabColor::mint, /*ring=*/false, 11);   // 11 × 11 points
//     canvas.fill(path, platform::systemColor(DockTabsView::systemColor(TabColor::blue), look));
//
// A dot is drawn on demand in the appearance it is drawn in, so one image serves light and dark
// bars. Main thread only.
#pragma once

#include "core/foundation/Geometry.h"
#include "core/foundation/Uuid.h"
#include "core/layout/TabStripLayout.h"
#include "core/model/ContentContext.h"
#include "core/model/DockOptions.h"
#include "core/model/DockTab.h"
#include "platform/graphics/SystemColors.h"
#include "platform/windows/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Image;
} // namespace platform

class DockTabsView final : public platform::View {
  public:
    struct Content {
        std::vector<DockTab> tabs;
        Uuid selectedTabID{};
        std::string scopeName;
        bool runningAppsByDefault = true;
        RenderContext context;
        DockEdge edge = DockEdge::bottom;
        Size availableSize{};
    };

    using Measurer = std::function<std::optional<DockGeometry::TabStripLayout>(
        const std::vector<DockTab> &tabs, const Uuid &selectedTabID, DockEdge edge,
        Size available)>;

    // The strip's layout for these tabs in the room given; none when there is no strip.
    static std::optional<DockGeometry::TabStripLayout> measure(const std::vector<DockTab> &tabs,
                                                               const Uuid &selectedTabID,
                                                               DockEdge edge, Size available);
    // Replaces the measurer and returns the one it replaces (empty: no strip).
    static Measurer setMeasurer(Measurer measurer);

    // A `diameter` × `diameter` image (not a template): a circle inset by half a point, filled
    // with the colour's system colour; with `ring`, the same circle stroked 1 point wide in white
    // at alpha 0.9. Its accessibility description is the colour's name.
    static std::shared_ptr<const platform::Image> dot(TabColor color, bool ring, double diameter);
    // Each tab colour is the system colour of the same name.
    static platform::SystemColor systemColor(TabColor color);

    DockTabsView() { hidden = true; }

    void update(Content content) {
        content_ = std::move(content);
        ++updates_;
    }
    void clear() { content_.reset(); }

    const std::optional<Content> &content() const { return content_; }
    int updates() const { return updates_; }

  private:
    std::optional<Content> content_;
    int updates_ = 0;
};

} // namespace moorlane
