// The drawings of information tiles as the bars show them: a widget face, an image in the
// widget look, and the tab switcher card. These are plain stand-in drawings (a neutral plate
// with the widget kind's symbol; the card with the tab name's first character and page dots)
// until the widgets draw their own faces behind the same calls.
//
//     auto face = WidgetArtwork::bitmap(WidgetFace{.widget = DockWidget::weather}, 96, true);
//     auto card = WidgetArtwork::tabSwitcherImage("Work", std::nullopt, 1, 3, 48, false, "Tabs");
//
// Every bitmap call answers nullptr for a size of 0 or less, or one too large to draw.
#pragma once

#include "core/model/DockTab.h"
#include "core/widgets/WidgetFace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

namespace platform {
class Image;
struct Bitmap;
} // namespace platform

namespace WidgetArtwork {

// The card of the tab switcher tile: its label, how many page dots and its size class (0 for
// icons of at least 40 points, 1 for at least 24, else 2). The description identifies it.
struct TabCardPlan {
    std::string label;
    std::int64_t count = 0;
    int sizeClass = 0;
    std::string description() const;
    bool operator==(const TabCardPlan &) const = default;
};

TabCardPlan tabCardPlan(const std::string &name, std::int64_t count, double iconSize);

// The card, 128 by 128 points: the tab name's first grapheme on a plate in the tab's colour
// (neutral without one) and a dot per tab, the `index`th filled.
std::shared_ptr<const platform::Image>
tabSwitcherImage(const std::string &name, std::optional<TabColor> color, std::int64_t index,
                 std::int64_t count, double iconSize, bool contrast,
                 const std::string &accessibilityDescription);

// The face drawn at `pixels`, light or dark.
std::shared_ptr<const platform::Bitmap> bitmap(const WidgetFace &face, std::int64_t pixels,
                                               bool dark);
// The image drawn at `pixels` in the light or dark appearance.
std::shared_ptr<const platform::Bitmap> bitmap(const platform::Image &image, std::int64_t pixels,
                                               bool dark);

} // namespace WidgetArtwork
} // namespace moorlane
