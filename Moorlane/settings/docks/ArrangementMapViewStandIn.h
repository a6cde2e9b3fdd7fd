// The map of all displays and docks in the Docks page's map card, until the interactive map
// takes its place: a focusable empty canvas bound to the page's focus, and the heights the page
// shares the window by (the key of display numbers not counted yet).
//
//     ui::Node map = ArrangementMapView{model, hover, drag, previewFocused, mapFocused};
//     ArrangementMapView::preferredHeight(displays, 532);   // 333.25 for one 1920 x 1080 display
//
// Main thread.
#pragma once

#include "Moorlane/settings/map/MapDragSession.h"
#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "core/layout/ArrangementMap.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <vector>

namespace moorlane {

class SettingsModel;

struct ArrangementMapView {
    std::shared_ptr<SettingsModel> model;
    std::optional<MapSlot> previewHover{};
    std::optional<MapDragSession> previewDrag{};
    bool previewFocused = false;
    // The host's focus state: true while the map has the keyboard focus.
    ui::Binding<bool> mapFocused = ui::Binding<bool>::constant(false);

    // The height the map would like for these displays at the width; 200 without displays.
    static double preferredHeight(const std::vector<DisplaySnapshot> &displays, double width);
    // The least height that gives every display's tile at least 143 x 88 points where the width
    // allows; 200 without a display of positive size.
    static double minimumHeight(const SettingsModel &model, double width);
    static double minimumHeight(const std::vector<DisplaySnapshot> &displays, double width);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
