// The tab strip view of one dock as the panel's layout pass sees it: it keeps the tabs, the shown
// tab and the room it was last given, or that it was cleared. The tab buttons, their drawing and
// their measuring come with the strip itself; until then `measure` answers through a replaceable
// measurer, which by default lays out no strip, so a dock takes no room for one.
//
//     auto layout = DockTabsView::measure(tabs, shownTabID, DockEdge::bottom, {600, 0});
//     tabsView.update({.tabs = tabs, .selectedTabID = shownTabID, ...});
//     tabsView.clear();
//
// Main thread only.
#pragma once

#include "core/foundation/Geometry.h"
#include "core/foundation/Uuid.h"
#include "core/layout/TabStripLayout.h"
#include "core/model/ContentContext.h"
#include "core/model/DockOptions.h"
#include "core/model/DockTab.h"
#include "platform/windows/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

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
