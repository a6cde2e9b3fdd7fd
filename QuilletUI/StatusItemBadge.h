// The menu-bar icon with a small orange dot in its top-right corner, for a status item that
// signals that something waits for the user (an update to install).
//
//     auto badged = StatusItemBadge::image(template, "Version 2.1 of Moorlane is available",
//                                          [] { return increasedContrast(); });
//
// The returned image is never a template image (the menu bar keeps the orange); `outlined` is
// asked each time the image is drawn, so a changed accessibility setting shows at the next
// drawing. Safe on any thread; the image draws where it is drawn.
#pragma once

#include "foundation/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace moorlane::platform {
class Canvas;
class Image;
enum class Appearance;
} // namespace moorlane::platform

namespace moorlane {

class StatusItemBadge {
  public:
    StatusItemBadge() = delete;

    static constexpr double dotDiameter = 6;
    // The transparent gap cut around the dot.
    static constexpr double ringWidth = 1.5;

    static std::shared_ptr<const platform::Image> image(std::shared_ptr<const platform::Image> base,
                                                        std::string label,
                                                        std::function<bool()> outlined);
    // Half the dot's diameter in from the rectangle's top-right corner (y up).
    static Point dotCenter(Rect rect);
    // The badged icon into the canvas; nothing without one.
    static void draw(platform::Canvas *canvas, const platform::Image &base, Rect rect,
                     bool outlined, platform::Appearance appearance);
};

} // namespace moorlane
