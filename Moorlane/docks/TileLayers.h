// The layers and drawing state of one icon tile of a bar: made the first time a sync sees the
// tile's identity and kept, with its cached bitmaps and running state, until a sync no longer
// does. The bar places the container (and the dot beside it) on its tiles layer.
//
//     auto record = std::make_shared<TileLayers>();
//     tilesLayer.addSublayer(record->container);
//     tilesLayer.addSublayer(record->dot);
//
// Main thread only.
#pragma once

#include "platform/windows/Layer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class TileLayers {
  public:
    TileLayers();

    // Back to front inside the container: tint plate, icon, shade, missing mark, caption, badge.
    const std::shared_ptr<platform::Layer> container;
    const std::shared_ptr<platform::Layer> icon;
    const std::shared_ptr<platform::Layer> shade;
    const std::shared_ptr<platform::Layer> shadeMask;
    const std::shared_ptr<platform::Layer> badge;
    const std::shared_ptr<platform::TextLayer> badgeText;
    const std::shared_ptr<platform::TextLayer> missing;
    const std::shared_ptr<platform::TextLayer> caption;
    // Beside the container on the tiles layer, not inside it.
    const std::shared_ptr<platform::Layer> dot;
    const std::shared_ptr<platform::Layer> tintPlate;

    // Bitmaps by pixel size, uncoloured and recoloured; sizes least recently shown first.
    std::map<std::int64_t, std::shared_ptr<const platform::Bitmap>> images;
    std::map<std::int64_t, std::shared_ptr<const platform::Bitmap>> recolored;
    std::vector<std::int64_t> imageSizes;
    // What the bitmaps were made for.
    double iconSize = 0;
    std::optional<double> magnifiedSize;
    std::optional<platform::Color> recolor;
    std::string signature;
    double scale = 0;
    std::int64_t shownPixels = 0;
    std::int64_t restPixels = 0;
    std::optional<bool> widgetDark;
    bool wasRunning = false;
    std::shared_ptr<platform::ShapeLayer> busy;
    // Width of the badge text per point of font size.
    double badgeAspect = 0.6;
    double captionScale = 1;

    // The tile is marked missing; the mark shows too when its icon could not be drawn.
    bool markedMissing = false;
    bool rasterFailed = false;

    // Cached bitmaps kept per tile; the resting size is never among those dropped.
    static constexpr std::size_t maxImageSizes = 4;
    using RasterSource = std::function<std::shared_ptr<const platform::Bitmap>(std::int64_t)>;

    // Forgets every cached bitmap; the layers keep showing what they showed.
    void clearImages();
    // Shows the bitmap of `pixels` (cached, else drawn by `raster` and kept), recoloured when
    // `recolor` is set; the shade's mask keeps the uncoloured shape. A size below 1, one too
    // large to draw, or the size shown already changes nothing. A source that draws nothing
    // leaves the icon empty and shows the missing mark.
    void show(std::int64_t pixels, const RasterSource &raster);
    // The missing mark follows the tile's mark and the last drawing.
    void updateMissingMark() { missing->hidden = !(markedMissing || rasterFailed); }
};

} // namespace moorlane
