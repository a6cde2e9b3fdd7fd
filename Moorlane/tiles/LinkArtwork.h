// The icon of a web link tile that has no other: a rounded square in the link's colour with its
// letter and a globe badge, drawn at whatever size it is shown.
//
//     auto icon = LinkArtwork::image(*DockLink::url("example.com"));   // 128 × 128 points
//
// The letter and the colour follow DockLink, so the same address always looks the same. Main
// thread.
#pragma once

#include "foundation/Url.h"
#include "platform/graphics/SystemColors.h"

#include <array>
#include <memory>

namespace moorlane::platform {
class Image;
}

namespace moorlane::LinkArtwork {

// A link's colour is the entry at DockLink::colorIndex(url, 8).
inline constexpr std::array<platform::SystemColor, 8> colors = {
    platform::SystemColor::blue,  platform::SystemColor::indigo, platform::SystemColor::purple,
    platform::SystemColor::pink,  platform::SystemColor::red,    platform::SystemColor::orange,
    platform::SystemColor::green, platform::SystemColor::teal};

inline constexpr double side = 128;

// A drawn image of side × side points whose accessibility description is the link's display
// name.
std::shared_ptr<const platform::Image> image(const Url &url);

} // namespace moorlane::LinkArtwork
