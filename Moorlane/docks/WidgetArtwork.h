// The one place where tile artwork on the rounded plate is drawn: the faces of information tiles,
// the tab switcher's card and the symbols of action tiles. Images of 128 × 128 points draw in
// whatever appearance they are drawn for; bitmaps are drawn at exactly the pixels asked for, in
// the appearance named.
//
//     auto icon = WidgetArtwork::image(face);                 // the tile builder's icon
//     auto layer = WidgetArtwork::bitmap(face, 96, true);     // the bar's dark layer picture
//     auto card = WidgetArtwork::tabSwitcherImage("Work", TabColor::blue, 1, 3, 48, 2, false,
//                                                 "Tabs");   // 48 points at scale 2
//     auto mute = WidgetArtwork::actionImage("speaker.slash.fill", false, "Mute");
//
// Nothing is kept between calls: every call draws anew. Every bitmap call answers nullptr for a
// size of 0 or less, or one above Image::maxRasterPixels. Elements that cannot be drawn (a symbol
// without a drawing, a text that cannot be measured, a band without room) are left out one by
// one. Main thread, as all drawing of tiles.
#pragma once

#include "core/model/DockTab.h"
#include "core/widgets/WidgetFace.h"
#include "platform/graphics/Color.h"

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

// ---- Faces ----

// The face on its plate, 128 × 128 points; its description is the face's spoken text.
std::shared_ptr<const platform::Image> image(const WidgetFace &face);
// The face drawn at `pixels`, light or dark.
std::shared_ptr<const platform::Bitmap> bitmap(const WidgetFace &face, std::int64_t pixels,
                                               bool dark);
// Any image drawn over the square of `pixels` in the light or dark appearance.
std::shared_ptr<const platform::Bitmap> bitmap(const platform::Image &image, std::int64_t pixels,
                                               bool dark);
// What VoiceOver reads as the tile's value: the kind's title before the reading of a tile that
// updates in place, "No battery" or ", Charging" for the battery, the spoken text otherwise.
std::string spokenValue(const WidgetFace &face);

// ---- The tab switcher ----

// How much of the card an icon size leaves room for: at least 40 points, at least 24, less (or
// not a number). The full card's name is set at 0.136 of the icon's side; where that gives it
// fewer than `nameMinimumPixels` on the screen the dock is on (a 40-point dock on a display of
// scale 1), it could not be read, and the card is drawn at the initial's detail instead.
enum class TabSwitcherDetail { full, initial, cardOnly };
inline constexpr double nameMinimumPixels = 8;
TabSwitcherDetail tabSwitcherDetail(double iconSize, double backingScale);

struct TabCardPlan {
    enum class LabelKind { none, name, initial };
    enum class Position { none, dots, number };

    LabelKind label = LabelKind::none;
    // The letter drawn for `initial`.
    std::string initial{};
    Position position = Position::none;

    // Names the plan within the tile's icon key, so that a changed plan draws the tile again.
    std::string description() const;
    bool operator==(const TabCardPlan &) const = default;
};

TabCardPlan tabCardPlan(const std::string &name, std::int64_t count, double iconSize,
                        double backingScale);
// The first character of the trimmed name in its locale's upper case; nothing for a name of
// white space only.
std::optional<std::string> initialLetter(const std::string &name);

// The card, 128 by 128 points: the current tab as a card in its colour, with the cards of further
// tabs behind it, its name or initial, and page dots or "index/count" as the plan allows.
std::shared_ptr<const platform::Image>
tabSwitcherImage(const std::string &name, std::optional<TabColor> color, std::int64_t index,
                 std::int64_t count, double iconSize, double backingScale, bool contrast,
                 const std::string &accessibilityDescription);

struct CardColors {
    platform::Color top;
    platform::Color bottom;
    platform::Color ink;
    bool operator==(const CardColors &) const = default;
};
// The front card's gradient and the ink that reaches the contrast wanted on both of its ends
// (4.5, or 7 with increased contrast), the base darkened or lightened until one does.
CardColors cardColors(std::optional<platform::Color> color, bool dark, bool contrast);
// The relative luminance of an sRGB colour.
double luminance(platform::Color color);
// (brighter + 0.05) / (darker + 0.05).
double contrastRatio(platform::Color a, platform::Color b);

// ---- Actions ----

// The action's symbol on the plate, 128 × 128 points, at 40 % while the action is unavailable.
std::shared_ptr<const platform::Image> actionImage(const std::string &symbolName, bool available,
                                                   const std::string &accessibilityDescription);

} // namespace WidgetArtwork
} // namespace moorlane
