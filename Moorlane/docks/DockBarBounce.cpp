// The launch bounce of a tile: keyed animation records on the tile's container layer, which the
// renderer samples and the bar removes once the application runs (syncLayers).
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/TileLayers.h"
#include "platform/windows/Animation.h"
#include "platform/windows/Layer.h"

namespace moorlane {

bool DockBarView::bounceAfterActivation(const Tile &tile, bool launched, double now) {
    const bool alreadyRunning = tile.runningApp != nullptr || !tile.runningMembers.empty();
    if (!launched || !bounceOnLaunch || alreadyRunning) {
        return false;
    }
    const auto found = layers_.find(tile.identity());
    if (found == layers_.end() || !found->second->container) {
        return false;
    }
    platform::Layer &container = *found->second->container;
    if (reduceMotion) {
        container.addAnimation("pulse", platform::LayerAnimation{
                                            .kind = platform::LayerAnimation::Kind::keyframe,
                                            .keyPath = platform::LayerAnimation::opacity,
                                            .values = {1, 0.45, 1},
                                            .keyTimes = {0, 0.5, 1},
                                            .duration = pulseSeconds,
                                            .beginTime = now,
                                        });
        return true;
    }
    // Away from the screen edge the dock sits on: up from the bottom, down from the top, into
    // the screen from the sides.
    const double height = bounceHeightFactor * (metrics_ ? metrics_->iconSize : 0);
    const bool vertical = edge_ == DockEdge::bottom || edge_ == DockEdge::top;
    const double sign = edge_ == DockEdge::top || edge_ == DockEdge::right ? -1 : 1;
    container.addAnimation("bounce",
                           platform::LayerAnimation{
                               .kind = platform::LayerAnimation::Kind::keyframe,
                               .keyPath = vertical ? platform::LayerAnimation::translationY
                                                   : platform::LayerAnimation::translationX,
                               .values = {0, sign * height, 0},
                               .keyTimes = {0, 0.5, 1},
                               .duration = bounceSeconds,
                               .repeatCount = bounceRepeats,
                               .beginTime = now,
                           });
    return true;
}

} // namespace moorlane
