#include "Moorlane/tiles/LinkArtwork.h"

#include "core/model/DockLink.h"
#include "platform/Platform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"

#include <algorithm>
#include <cmath>

namespace moorlane::LinkArtwork {

namespace {

// The colour moved `amount` of the way towards `target`; the colour itself when a component is
// not a number, which no blend can be made from.
platform::Color linkBlended(platform::Color color, platform::Color target, double amount) {
    for (const double component : {color.red, color.green, color.blue, color.alpha}) {
        if (!std::isfinite(component)) {
            return color;
        }
    }
    const auto towards = [amount](double from, double to) { return from + (to - from) * amount; };
    return {towards(color.red, target.red), towards(color.green, target.green),
            towards(color.blue, target.blue), color.alpha};
}

// Where the parts lie in the image's own square R.
struct LinkTileFrame {
    double s;
    Rect tile;
    Rect badge;
};

LinkTileFrame linkTileFrame() {
    const Rect r{{0, 0}, {side, side}};
    const double s = std::min(r.width(), r.height());
    const Rect tile{{r.midX() - 0.4 * s, r.midY() - 0.4 * s}, {0.8 * s, 0.8 * s}};
    const Rect badge{{tile.maxX() - 0.3 * tile.width(), tile.minY() + 0.06 * tile.height()},
                     {0.24 * tile.width(), 0.24 * tile.height()}};
    return {s, tile, badge};
}

void drawLinkTile(platform::Canvas &canvas, platform::Appearance appearance,
                  const std::string &letter, platform::SystemColor tint,
                  const std::shared_ptr<const platform::Image> &globe) {
    const auto [s, tile, badge] = linkTileFrame();
    const platform::BezierPath outline =
        platform::BezierPath::roundedRect(tile, 0.225 * tile.width());

    const platform::Color color = platform::systemColor(tint, appearance);
    // −90 degrees: from the top down.
    canvas.linearGradient(outline, {tile.midX(), tile.maxY()}, {tile.midX(), tile.minY()},
                          linkBlended(color, platform::Color::white(), 0.18),
                          linkBlended(color, platform::Color::black(), 0.12));
    canvas.stroke(outline, {.width = std::max(0.5, s / 128)},
                  platform::Color::black().withAlpha(0.12));

    const double fontSize = 0.5 * tile.height();
    // One line set from the top of its rectangle, the line 1.2 × the size high: centred on the
    // tile's centre, raised by 0.03 of its height.
    const double lineHeight = 1.2 * fontSize;
    const double centreY = tile.midY() + 0.03 * tile.height();
    canvas.drawText(letter,
                    Rect{{tile.minX(), centreY - lineHeight / 2}, {tile.width(), lineHeight}},
                    {.font = platform::Font::system(fontSize, platform::FontWeight::semibold),
                     .color = platform::Color::white(),
                     .alignment = platform::TextAlignment::center});

    if (globe) {
        // Symbols draw in black, or in white for the dark appearance: the dark one, at 0.85,
        // is the badge's white on any tile.
        const auto white = platform::Image::drawn(
            globe->size(), [globe](platform::Canvas &inner, platform::Appearance) {
                globe->draw(inner, platform::Appearance::dark);
            });
        canvas.drawImage(*white, badge, 0.85);
    }
}

} // namespace

std::shared_ptr<const platform::Image> image(const Url &url) {
    const std::string letter = DockLink::monogram(url);
    const platform::SystemColor tint =
        colors[static_cast<std::size_t>(DockLink::colorIndex(url, colors.size()))];
    // Asked for here, on the main thread: the image may be drawn on any thread.
    const platform::Symbols *symbols = platform::Platform::current().symbols.get();
    std::shared_ptr<const platform::Image> globe =
        symbols ? symbols->image("globe", linkTileFrame().badge.height(),
                                 platform::FontWeight::semibold)
                : nullptr;
    return platform::Image::drawn(
        {side, side},
        [letter, tint, globe = std::move(globe)](platform::Canvas &canvas,
                                                 platform::Appearance appearance) {
            drawLinkTile(canvas, appearance, letter, tint, globe);
        },
        DockLink::displayName(url));
}

} // namespace moorlane::LinkArtwork
