// The tab switcher's card and the action tiles' symbols, on the plate of the widget faces.
#include "Moorlane/docks/WidgetArtwork.h"
#include "Moorlane/docks/WidgetArtworkDrawing.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "core/widgets/LocaleFormat.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace moorlane::WidgetArtwork {

namespace {

using namespace internal;
using platform::Color;

// The page-dot band of a 128-point image (0.76 and 0.11 of its plate of 102.4 points): whether
// a dot would still be 1.5 points wide at the icon size.
bool dotsFit(std::int64_t count, double iconSize) {
    // The row is one dot of 2.4 widths, count - 1 plain dots and as many gaps, so 2 * count + 0.4
    // widths; the divisor 2 * count + 1.4 leaves one width spare, as in drawPageDots. At an icon
    // size of 24, four dots come out 1.55 points wide and fit, while five come out 1.28 and do
    // not.
    const double dot = std::min(77.824 / (2 * static_cast<double>(count) + 1.4), 11.264);
    return iconSize * dot / 128 >= 1.5;
}

// The locale whose case rules the initial follows: the session's, without encoding or modifier.
std::string caseLocale() {
    // The order is the POSIX precedence, and the first variable that is set and not empty decides
    // alone, even when it says C. An empty value counts as unset.
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // "de_DE.UTF-8" becomes "de_DE". Without a dot or an at sign the search yields npos, and
        // substr then keeps the whole value.
        std::string locale(value);
        locale = locale.substr(0, locale.find_first_of(".@"));
        return locale == "C" || locale == "POSIX" ? "en_US_POSIX" : locale;
    }
    return "en_US_POSIX";
}

Color blended(Color color, Color toward, double fraction) {
    const auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
    return {mix(color.red, toward.red), mix(color.green, toward.green),
            mix(color.blue, toward.blue), mix(color.alpha, toward.alpha)};
}

// Everything one drawing of the card needs, held by value so that the image's drawing closure can
// own it. `detail` and `plan` must come from the same icon size and scale, because drawCard takes
// its proportions from one and its label and position mark from the other. `dark` and `color` are
// settled only when the image is drawn.
struct TabFace {
    std::string name;
    std::optional<Color> color;
    std::int64_t index = 0;
    std::int64_t count = 0;
    TabSwitcherDetail detail = TabSwitcherDetail::cardOnly;
    TabCardPlan plan;
    bool dark = false;
    bool contrast = false;
};

// The name on one line: shrunk to at most 70 % to fit, then cut with an ellipsis.
void drawName(platform::Canvas &canvas, const platform::Fonts *fonts, const std::string &name,
              Rect rect, double size, Color color) {
    // Written as a negated comparison so that a width or height that is not a number is turned
    // away too.
    if (fonts == nullptr || !(rect.width() > 0) || !(rect.height() > 0)) {
        return;
    }
    // With 80 points of room and a size of 10, a name measuring 100 is set at 8 and fits. One
    // measuring 160 would need 5, stops at 7, and is left to truncatesEnd. An empty name measures
    // no wider than the room, so it never reaches the division.
    platform::Font font = platform::Font::system(size, platform::FontWeight::semibold);
    const double measured = fonts->measure(name, font).width;
    if (measured > rect.width()) {
        font.size = std::max(0.7 * size, rect.width() * size / measured);
    }
    // Measured again because the size may have shrunk; the old height would put the line off the
    // middle of the rectangle.
    const double h = fonts->measure(name, font).height;
    canvas.drawText(name, {{rect.minX(), rect.midY() - h / 2}, {rect.width(), h}},
                    {.font = font,
                     .color = color,
                     .alignment = platform::TextAlignment::center,
                     .truncatesEnd = true});
}

// Draws whichever position mark the plan chose into the band below the card; the choice itself is
// made in tabCardPlan, not here.
void drawPageDots(platform::Canvas &canvas, const platform::Fonts *fonts, const TabFace &face,
                  Rect band) {
    const Color base = ink(face.dark);
    switch (face.plan.position) {
    case TabCardPlan::Position::dots: {
        // Guards the layout below against a count that makes no row. tabCardPlan itself asks for
        // dots only from 2 to 8 tabs.
        if (face.count <= 0) {
            return;
        }
        const double count = static_cast<double>(face.count);
        // The width of the band or its height limits the dot, whichever is tighter, so that a few
        // tabs do not give oversized dots.
        const double d = std::min(band.width() / (2 * count + 1.4), band.height());
        // Centres the row. Three dots of 10 take 24 + 10 + 10 and two gaps of 10, which is 64, so
        // the row starts 32 left of the middle. This counts on exactly one wide dot: `index` has
        // to lie from 0 to count - 1.
        double x = band.midX() - (2 * d * (count - 1) + 2.4 * d) / 2;
        for (std::int64_t i = 0; i < face.count; ++i) {
            const bool current = i == face.index;
            const double width = current ? 2.4 * d : d;
            canvas.fill(platform::BezierPath::roundedRect({{x, band.midY() - d / 2}, {width, d}},
                                                          d / 2, d / 2),
                        current ? base : base.withAlpha(face.contrast ? 0.55 : 0.3));
            x += width + d;
        }
        return;
    }
    case TabCardPlan::Position::number:
        // `index` counts from zero, so the first of twelve tabs reads "1/12". The negative inset
        // gives the figures a taller band than dots get, and drawFitted replaces the font size of
        // 100 by the one that fits.
        drawFitted(canvas, fonts, std::to_string(face.index + 1) + "/" + std::to_string(face.count),
                   band.insetBy(0, -0.35 * band.height()),
                   platform::Font::monospacedDigit(100, platform::FontWeight::semibold),
                   base.withAlpha(face.contrast ? 1.0 : 0.8));
        return;
    case TabCardPlan::Position::none:
        return;
    }
}

// Paints from back to front: the cards behind, the front card, its label, then the position mark.
// Every length is a share of the plate's width except the lower limits on line widths, so the card
// keeps its look at any canvas size. The y axis points up, so maxY is the top edge.
void drawCard(platform::Canvas &canvas, const TabFace &face, Rect plate) {
    const double W = plate.width();
    const bool full = face.detail == TabSwitcherDetail::full;
    const double cardWidth = (full ? 0.78 : 0.70) * W;
    const double cardHeight = (full ? 0.46 : 0.52) * W;
    // With a position mark, both variants end 0.32 W above the plate's bottom (0.22 + 0.46 and
    // 0.16 + 0.52 are both 0.68), which leaves room for the band. Without one, the card's centre
    // sits 0.05 W above the plate's.
    const double top = face.plan.position == TabCardPlan::Position::none
                           ? plate.midY() + 0.05 * W + cardHeight / 2
                           : plate.maxY() - (full ? 0.22 : 0.16) * W;
    const Rect card{{plate.midX() - cardWidth / 2, top - cardHeight}, {cardWidth, cardHeight}};
    const double radius = 0.1 * W;
    const Color base = ink(face.dark);
    const Color outline = base.withAlpha(face.contrast ? 0.6 : 0.14);

    // One tab, or none, gives no card behind; two tabs give one; three or more give two.
    const std::int64_t backCards = std::clamp<std::int64_t>(face.count - 1, 0, 2);
    // The farthest card comes first so that nearer ones cover it. Each step back is 14 % of the
    // card's width narrower and 0.055 W higher, so only an upper rim shows above the front card.
    // Opacity falls too: 0.22 then 0.14 in dark, 0.12 then 0.04 in light.
    for (std::int64_t k = backCards; k >= 1; --k) {
        const double step = static_cast<double>(k);
        const double width = (1 - 0.14 * step) * cardWidth;
        const Rect back{{card.midX() - width / 2, card.minY() + 0.055 * W * step},
                        {width, cardHeight}};
        const auto path = platform::BezierPath::roundedRect(back, radius, radius);
        canvas.fill(path, face.dark ? Color::white().withAlpha(0.3 - 0.08 * step)
                                    : Color{0.12, 0.12, 0.12, 0.2 - 0.08 * step});
        if (face.contrast) {
            canvas.stroke(path, {.width = std::max(0.5, W / 100)}, outline);
        }
    }

    // The label has to use the ink returned here: it was chosen against both ends of this very
    // gradient, whereas `base` is the ink for the plate.
    const CardColors colors = cardColors(face.color, face.dark, face.contrast);
    const auto path = platform::BezierPath::roundedRect(card, radius, radius);
    canvas.linearGradient(path, {card.midX(), card.maxY()}, {card.midX(), card.minY()}, colors.top,
                          colors.bottom);
    canvas.stroke(path, {.width = std::max(0.5, W / 128) * (face.contrast ? 2 : 1)}, outline);

    // May be null; drawName and drawFitted then draw nothing, and the card is left without its
    // text.
    const platform::Fonts *fonts = platform::Platform::current().fonts.get();
    switch (face.plan.label) {
    case TabCardPlan::LabelKind::name:
        drawName(canvas, fonts, face.name, card.insetBy(0.05 * W, 0), 0.17 * W, colors.ink);
        break;
    case TabCardPlan::LabelKind::initial:
        drawFitted(canvas, fonts, face.plan.initial,
                   card.insetBy(0.2 * cardWidth, 0.16 * cardHeight),
                   platform::Font::system(100, platform::FontWeight::bold), colors.ink);
        break;
    case TabCardPlan::LabelKind::none:
        break;
    }

    // The second band's 0.76 and 0.11 are the shares dotsFit reckons with (77.824 and 11.264 of
    // 102.4). Change them together, or the plan will accept or refuse dots at the wrong icon
    // sizes.
    const Rect band =
        full ? Rect{{plate.midX() - 0.38 * W, plate.minY() + 0.09 * W}, {0.76 * W, 0.075 * W}}
             : Rect{{plate.midX() - 0.38 * W, plate.minY() + 0.07 * W}, {0.76 * W, 0.11 * W}};
    drawPageDots(canvas, fonts, face, band);
}

} // namespace

TabSwitcherDetail tabSwitcherDetail(double iconSize, double backingScale) {
    // A scale below 1, or no number, counts as 1: the fewest pixels a screen gives a point.
    const double scale = std::isfinite(backingScale) && backingScale > 1 ? backingScale : 1;
    // 0.8 is the plate's share of the icon and 0.17 the name's font size as a share of the plate,
    // so the product is that size in device pixels before drawName shrinks it. An icon of 40 at
    // scale 2 gives 10.88. The factors repeat those in drawPlate and drawCard and have to follow
    // them.
    if (iconSize >= 40 && 0.8 * 0.17 * iconSize * scale >= nameMinimumPixels) {
        return TabSwitcherDetail::full;
    }
    return iconSize >= 24 ? TabSwitcherDetail::initial : TabSwitcherDetail::cardOnly;
}

// Gives a compact text form of the plan, such as "card(name,dots)", "card(initial:M,none)" or
// "card(none,none)". The letter appears only for an initial, directly after the colon.
std::string TabCardPlan::description() const {
    const char *kind = label == LabelKind::name      ? "name"
                       : label == LabelKind::initial ? "initial:"
                                                     : "none";
    const char *where = position == Position::dots     ? "dots"
                        : position == Position::number ? "number"
                                                       : "none";
    return std::string("card(") + kind + (label == LabelKind::initial ? initial : "") + "," +
           where + ")";
}

// Takes the first grapheme cluster rather than the first byte, so a letter with combining accents
// stays whole. A name that is empty or only white space gives nullopt. The locale matters for the
// capital: Turkish writes a dotted one for a small i.
std::optional<std::string> initialLetter(const std::string &name) {
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(name);
    const auto clusters = unicode::graphemes(trimmed);
    if (clusters.empty()) {
        return std::nullopt;
    }
    return LocaleFormat::upperCased(clusters.front(), caseLocale());
}

// Decides what the card shows without drawing anything, from the same detail level that drawCard
// uses for its proportions. Fields not set here keep the defaults of TabCardPlan.
TabCardPlan tabCardPlan(const std::string &name, std::int64_t count, double iconSize,
                        double backingScale) {
    TabCardPlan plan;
    switch (tabSwitcherDetail(iconSize, backingScale)) {
    case TabSwitcherDetail::full:
        plan.label = TabCardPlan::LabelKind::name;
        // Up to one tab there is no position to tell; 2 to 8 tabs get dots, and from 9 on the
        // figures take over.
        plan.position = count < 2    ? TabCardPlan::Position::none
                        : count >= 9 ? TabCardPlan::Position::number
                                     : TabCardPlan::Position::dots;
        break;
    case TabSwitcherDetail::initial:
        // A blank name has no initial, and the label then keeps its default.
        if (auto letter = initialLetter(name)) {
            plan.label = TabCardPlan::LabelKind::initial;
            plan.initial = std::move(*letter);
        }
        // This size has no figures to fall back on: when the dots would be too small, or there are
        // more than eight tabs, the position is simply left out.
        if (count >= 2 && count <= 8 && dotsFit(count, iconSize)) {
            plan.position = TabCardPlan::Position::dots;
        }
        break;
    case TabSwitcherDetail::cardOnly:
        break;
    }
    return plan;
}

std::shared_ptr<const platform::Image>
tabSwitcherImage(const std::string &name, std::optional<TabColor> color, std::int64_t index,
                 std::int64_t count, double iconSize, double backingScale, bool contrast,
                 const std::string &accessibilityDescription) {
    // Icon size and scale are used up here, in choosing detail and plan; the canvas itself is
    // always imageSide on each side. A changed icon size or scale therefore needs a new image,
    // while a changed appearance does not.
    TabFace face{.name = name,
                 .color = std::nullopt,
                 .index = index,
                 .count = count,
                 .detail = tabSwitcherDetail(iconSize, backingScale),
                 .plan = tabCardPlan(name, count, iconSize, backingScale),
                 .dark = false,
                 .contrast = contrast};
    return platform::Image::drawn(
        {imageSide, imageSide},
        [face, color](platform::Canvas &canvas, platform::Appearance look) {
            // The closure's own copy is constant, and the image may be drawn for either
            // appearance, so each drawing completes a fresh copy with its own `dark` and colour.
            TabFace drawn = face;
            drawn.dark = look == platform::Appearance::dark;
            const Rect plate = drawPlate(canvas, {{0, 0}, {imageSide, imageSide}}, drawn.dark);
            // Resolved here because a system colour depends on the appearance. Without a colour,
            // cardColors picks a grey to suit it.
            if (color) {
                drawn.color = platform::systemColor(DockTabsView::systemColor(*color), look);
            }
            drawCard(canvas, drawn, plate);
        },
        accessibilityDescription);
}

// Relative luminance as WCAG defines it for sRGB: 0 for black, 1 for white. Alpha is ignored, so
// the colours are judged as if opaque.
double luminance(Color color) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

// Runs from 1 for equal luminance to 21 for black on white, whichever comes first. The 0.05 keeps
// the divisor above zero for black.
double contrastRatio(Color a, Color b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Finds card colours on which either white or dark ink is readable, moving the base in small steps
// until one ink reaches the threshold. An uncoloured dark card passes at once: white scores about
// 4.8 on the lightened top and 7.3 on the base, above 4.5.
CardColors cardColors(std::optional<Color> color, bool dark, bool contrast) {
    const Color darkInk{0.08, 0.08, 0.08, 1};
    const Color white = Color::white();
    Color base = color.value_or(dark ? Color{0.34, 0.34, 0.34, 1} : Color{0.86, 0.86, 0.86, 1});
    const double threshold = contrast ? 7.0 : 4.5;
    for (int pass = 0; pass < 40; ++pass) {
        // High contrast drops the gradient, so the stricter threshold has to hold for one colour
        // only.
        const Color top = contrast ? base : blended(base, white, 0.16);
        // An ink is worth its weaker end of the gradient, since the label may lie over both.
        const double whiteScore = std::min(contrastRatio(white, top), contrastRatio(white, base));
        const double darkScore =
            std::min(contrastRatio(darkInk, top), contrastRatio(darkInk, base));
        if (std::max(whiteScore, darkScore) >= threshold) {
            return {top, base, whiteScore >= darkScore ? white : darkInk};
        }
        // Moves away from the leading ink: darker under white, lighter under dark ink. That raises
        // the leader's score and lowers the other's, so the direction does not flip between
        // passes.
        base = whiteScore >= darkScore ? blended(base, Color::black(), 0.05)
                                       : blended(base, white, 0.05);
    }
    // Reached only when 40 passes did not suffice: a flat card with the better of the two inks.
    return {base, base,
            contrastRatio(white, base) >= contrastRatio(darkInk, base) ? white : darkInk};
}

// An unavailable action keeps its full plate and only its symbol fades to 40 %. The symbol fills
// the middle 56 % of the plate, 0.22 being taken off each side.
std::shared_ptr<const platform::Image> actionImage(const std::string &symbolName, bool available,
                                                   const std::string &accessibilityDescription) {
    return platform::Image::drawn(
        {imageSide, imageSide},
        [symbolName, available](platform::Canvas &canvas, platform::Appearance look) {
            const bool dark = look == platform::Appearance::dark;
            const Rect plate = drawPlate(canvas, {{0, 0}, {imageSide, imageSide}}, dark);
            drawSymbol(canvas, platform::Platform::current().symbols.get(), symbolName,
                       plate.insetBy(0.22 * plate.width(), 0.22 * plate.height()),
                       ink(dark).withAlpha(available ? 1.0 : 0.4));
        },
        accessibilityDescription);
}

} // namespace moorlane::WidgetArtwork
