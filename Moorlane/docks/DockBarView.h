// The bar view of one dock panel as the manager sees it: the tiles it shows, which the manager
// may replace in place, its opacity, and the two re-syncs a change of tiles asks for. Drawing,
// magnification and pointer handling come with the bar view itself; this holds their state only.
//
//     controller->barView().tiles[3] = freshTile;
//     controller->barView().syncLayers();
//     controller->barView().syncAccessibility(false);
#pragma once

#include "Moorlane/tiles/Tile.h"

#include <vector>

namespace moorlane {

class DockBarView {
  public:
    std::vector<Tile> tiles;

    double opacity() const { return opacity_; }
    void setOpacity(double opacity) { opacity_ = opacity; }

    // Redraws the tile layers from `tiles`.
    void syncLayers() { ++layerSyncs_; }
    // Brings the accessibility elements up to date with `tiles`.
    void syncAccessibility(bool /*force*/) { ++accessibilitySyncs_; }

    int layerSyncs() const { return layerSyncs_; }
    int accessibilitySyncs() const { return accessibilitySyncs_; }

  private:
    double opacity_ = 1;
    int layerSyncs_ = 0;
    int accessibilitySyncs_ = 0;
};

} // namespace moorlane
