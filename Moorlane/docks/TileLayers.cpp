#include "Moorlane/docks/TileLayers.h"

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
    missing->text = "?";
    missing->shadowOpacity = 0.8F;
    missing->shadowRadius = 2;
    missing->shadowOffset = {0, 0};
    missing->hidden = true;
    caption->fontSize = 11;
    caption->truncateEnd = true;
    caption->hidden = true;
    tintPlate->hidden = true;
    for (const auto &layer : {tintPlate, icon, shade, std::shared_ptr<platform::Layer>(missing),
                              std::shared_ptr<platform::Layer>(caption), badge}) {
        container->addSublayer(layer);
    }
}

void TileLayers::clearImages() {
    images.clear();
    recolored.clear();
    imageSizes.clear();
    shownPixels = 0;
}

} // namespace moorlane
