#include "Moorlane/settings/docks/ArrangementMapViewStandIn.h"

#include "Moorlane/manager/SettingsModel.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// The room the map keeps beside and around the displays' picture.
constexpr double mapSideRoom = 32;
constexpr double mapVerticalRoom = 32 + 20;

Rect unionOfFrames(const std::vector<Rect> &frames) {
    Rect all = frames.front();
    for (const Rect &frame : frames) {
        all = all.unionWith(frame);
    }
    return all;
}

} // namespace

double ArrangementMapView::preferredHeight(const std::vector<DisplaySnapshot> &displays,
                                           double width) {
    if (displays.empty()) {
        return 200;
    }
    std::vector<Rect> frames;
    frames.reserve(displays.size());
    for (const DisplaySnapshot &display : displays) {
        frames.push_back(display.frame);
    }
    const Rect all = unionOfFrames(frames);
    const double available = std::max(1.0, width - mapSideRoom);
    const double scale = std::min(all.width() <= 1 ? available : available / all.width(), 0.5);
    return std::clamp(all.height() * scale + mapVerticalRoom, 180.0, 620.0);
}

double ArrangementMapView::minimumHeight(const SettingsModel &model, double width) {
    return minimumHeight(model.state().displays(), width);
}

double ArrangementMapView::minimumHeight(const std::vector<DisplaySnapshot> &displays,
                                         double width) {
    std::vector<Rect> frames;
    double need = 0;
    for (const DisplaySnapshot &display : displays) {
        const Rect &frame = display.frame;
        if (frame.size.width > 0 && frame.size.height > 0) {
            frames.push_back(frame);
            // The scale at which this display's tile is at least 143 x 88 points.
            need = std::max(need, std::max(143 / frame.size.width, 88 / frame.size.height));
        }
    }
    if (frames.empty()) {
        return 200;
    }
    const Rect all = unionOfFrames(frames);
    const double available = std::max(1.0, width - mapSideRoom);
    const double scale = std::min(available / all.width(), std::min(need, 0.5));
    return std::max(200.0, std::ceil(all.height() * scale + mapVerticalRoom));
}

ui::Node ArrangementMapView::body() const {
    ui::Node canvas = ui::zstack(std::vector<ui::Node>{})
                          .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                          .focusable();
    // Bound to the host's focus: a click or Tab that lands here sets it, and the host asks it
    // which node holds the focus.
    ui::Handlers &handlers = canvas.mutableHandlers();
    handlers.takeFocus = [focus = mapFocused] { focus.set(true); };
    handlers.isFocused = [focus = mapFocused] { return focus.get(); };
    return canvas;
}

} // namespace moorlane
