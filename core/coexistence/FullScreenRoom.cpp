/*
 * Turns a display's dock settings into a yes or no, and its free area into a window frame on whole
 * points. The steps share no state: the caller asks wantsRoom first, then passes the frame that
 * windowFrame returned, if there is one, to windowServerRect.
 */
#include "core/coexistence/FullScreenRoom.h"

#include "core/settings/DockSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace moorlane {

namespace {

// Rounding noise of the area's arithmetic must not cost the window a whole point.
constexpr double slack = 0.000001;

} // namespace

bool FullScreenRoom::makesRoom(std::span<const FullScreenBehavior> behaviors, bool canMakeRoom) {
    return canMakeRoom && std::find(behaviors.begin(), behaviors.end(),
                                    FullScreenBehavior::makeRoom) != behaviors.end();
}

bool FullScreenRoom::wantsRoom(std::string_view displayUUID, const DockSettings &settings,
                               bool canMakeRoom) {
    std::vector<FullScreenBehavior> behaviors;
    for (const DockConfig &dock : settings.docksOn(displayUUID)) {
        // A dock's own autohide wins over the global one, so a dock set to false counts even when
        // the global value is true. With no such dock the list stays empty and the answer is
        // false.
        if (dock.enabled && !dock.autohide.value_or(settings.autohide)) {
            behaviors.push_back(dock.fullScreenBehavior.value_or(settings.fullScreenBehavior));
        }
    }
    return makesRoom(behaviors, canMakeRoom);
}

std::optional<Rect> FullScreenRoom::windowFrame(const Rect &visibleFrame,
                                                std::span<const DockGeometry::Footprint> bars) {
    const Rect area = DockGeometry::clearArea(visibleFrame, bars);
    // Minimum edges round up and maximum edges round down: 80.3 becomes 81, while 80.0000001 still
    // gives 80.
    const double x0 = std::ceil(area.minX() - slack);
    const double y0 = std::ceil(area.minY() - slack);
    const double x1 = std::floor(area.maxX() + slack);
    const double y1 = std::floor(area.maxY() + slack);
    const double width = x1 - x0;
    const double height = y1 - y0;
    // The negated comparisons also turn away a NaN size, which a plain width < 1 would let
    // through.
    if (!(width >= 1) || !(height >= 1)) {
        return std::nullopt;
    }
    return Rect{{x0, y0}, {width, height}};
}

Rect FullScreenRoom::windowServerRect(const Rect &appKit, double mainDisplayHeight) {
    return appKit.flippedIn(mainDisplayHeight);
}

} // namespace moorlane
