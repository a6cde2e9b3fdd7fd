/*
 * Builds the layers of one tile and swaps bitmaps into them by pixel size. A bitmap goes from the
 * raster source into `images`, from there, if a recolouring is set, into `recolored`, and ends as
 * the contents of the icon and the shade's mask. `recolor` and `restPixels` are only read here and
 * have to be set before show(). The cache keys hold nothing but the pixel size, so after a change
 * of icon or recolouring clearImages() has to come before the next show().
 */
#include "Moorlane/docks/TileLayers.h"

#include "Moorlane/docks/DockBarView.h"
#include "platform/graphics/Image.h"

#include <algorithm>

namespace moorlane {

namespace {

std::shared_ptr<platform::TextLayer> centredText(platform::FontWeight weight) {
    auto layer = std::make_shared<platform::TextLayer>();
    layer->align = platform::TextAlignment::center;
    layer->color = platform::Color::white();
    layer->weight = weight;
    layer->fontSize = 12;
    return layer;
}

} // namespace

TileLayers::TileLayers()
    : container(std::make_shared<platform::Layer>()), icon(std::make_shared<platform::Layer>()),
      shade(std::make_shared<platform::Layer>()), shadeMask(std::make_shared<platform::Layer>()),
      badge(std::make_shared<platform::Layer>()),
      badgeText(centredText(platform::FontWeight::semibold)),
      missing(centredText(platform::FontWeight::bold)),
      caption(centredText(platform::FontWeight::medium)), dot(std::make_shared<platform::Layer>()),
      tintPlate(std::make_shared<platform::Layer>()) {
    icon->gravity = platform::Gravity::resizeAspect;
    shade->background = platform::Color{0, 0, 0, 0.35};
    shadeMask->gravity = platform::Gravity::resizeAspect;
    shade->mask = shadeMask;
    shade->hidden = true;
    badge->background = platform::Color{1, 0.23, 0.19, 1};
    badge->hidden = true;
    badge->addSublayer(badgeText);
    missing->text.assign(1, '?');
    missing->shadowOpacity = 0.8F;
    missing->shadowRadius = 2;
    missing->shadowOffset = {0, 0};
    missing->hidden = true;
    caption->fontSize = 11;
    caption->truncateEnd = true;
    caption->hidden = true;
    tintPlate->hidden = true;
    // The list order is the stacking order, last on top. The casts give all elements one type,
    // which the braced list needs. The shade's mask and the badge's text already hang on their own
    // layers, and the dot stays outside.
    for (const auto &layer : {tintPlate, icon, shade, std::shared_ptr<platform::Layer>(missing),
                              std::shared_ptr<platform::Layer>(caption), badge}) {
        container->addSublayer(layer);
    }
}

void TileLayers::clearImages() {
    images.clear();
    recolored.clear();
    imageSizes.clear();
    // Without this reset, show() would take the next request for the same size as already done and
    // keep the outdated bitmap.
    shownPixels = 0;
}

void TileLayers::show(std::int64_t pixels, const RasterSource &raster) {
    // Beyond what can be drawn is a miscalculation: keep the last good drawing rather than
    // blanking the icon or asking for gigabytes.
    if (pixels < 1 || pixels > platform::Image::maxRasterPixels || pixels == shownPixels) {
        return;
    }
    // Set before drawing, so a size whose drawing failed is not tried again on each call, only
    // after another size or clearImages().
    shownPixels = pixels;
    std::shared_ptr<const platform::Bitmap> plain;
    if (const auto held = images.find(pixels); held != images.end()) {
        plain = held->second;
    } else if (raster) {
        plain = raster(pixels);
        if (plain) {
            images[pixels] = plain;
        }
    }
    // Without a source nothing was attempted, so an empty result does not count as a failure.
    rasterFailed = raster && !plain;
    updateMissingMark();
    // Moves the size to the recent end: showing 96 turns 64, 96, 128 into 64, 128, 96.
    std::erase(imageSizes, pixels);
    imageSizes.push_back(pixels);
    if (imageSizes.size() > maxImageSizes) {
        // Drops the oldest size but passes over the resting one. The size just shown is last in
        // the list, so it is not the one to go.
        const auto oldest = std::find_if(imageSizes.begin(), imageSizes.end(),
                                         [&](std::int64_t size) { return size != restPixels; });
        if (oldest != imageSizes.end()) {
            images.erase(*oldest);
            recolored.erase(*oldest);
            imageSizes.erase(oldest);
        }
    }
    if (!recolor) {
        icon->contents = plain;
        shadeMask->contents = plain;
        return;
    }
    std::shared_ptr<const platform::Bitmap> coloured;
    if (plain) {
        if (const auto held = recolored.find(pixels); held != recolored.end()) {
            coloured = held->second;
        } else {
            coloured = DockBarView::recolored(*plain, *recolor);
            if (coloured) {
                recolored[pixels] = coloured;
            }
        }
    }
    // The mask takes the plain bitmap even here, so the shade keeps the icon's shape if
    // recolouring yields nothing.
    icon->contents = coloured;
    shadeMask->contents = plain;
}

} // namespace moorlane
