/*
 * Draws the faces of the dock's widgets, turns them into images or bitmaps, and words what is
 * spoken for them. image() and bitmap() both end in drawFace, which paints the plate, sorts the
 * widget into a layout group and fills bands of the content area through drawFitted, drawSymbol
 * and drawMeter. The helpers in `internal` also serve the tab card and the action tiles. Fonts and
 * symbols are fetched from the current platform during each drawing, and the helpers skip their
 * part when these are null.
 */
#include "Moorlane/docks/WidgetArtwork.h"

#include "Moorlane/docks/WidgetArtworkDrawing.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/WidgetKinds.h"
#include "core/widgets/WidgetContent.h"
#include "core/widgets/WidgetKinds.h"
#include "platform/Platform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TintedSymbol.h"

#include <algorithm>
#include <cmath>

namespace moorlane::WidgetArtwork {

namespace internal {

platform::Color ink(bool dark) {
    return dark ? platform::Color::white() : platform::Color{0.12, 0.12, 0.12, 1};
}

// Paints on the largest centred square, 80 % of the shorter side, and returns it so that callers
// lay out on the plate and not on `rect`. A side of 128 gives a plate of 102.4 from 12.8 on, with
// corners of 23.04 and a border of 1 point.
Rect drawPlate(platform::Canvas &canvas, Rect rect, bool dark) {
    const double s = std::min(rect.width(), rect.height());
    const Rect plate{{rect.midX() - 0.4 * s, rect.midY() - 0.4 * s}, {0.8 * s, 0.8 * s}};
    const double radius = 0.225 * plate.width();
    const auto path = platform::BezierPath::roundedRect(plate, radius, radius);
    // The start colour lies at the top edge.
    canvas.linearGradient(path, {plate.midX(), plate.maxY()}, {plate.midX(), plate.minY()},
                          dark ? platform::Color{0.25, 0.25, 0.27, 1} : platform::Color::white(),
                          dark ? platform::Color{0.11, 0.11, 0.12, 1}
                               : platform::Color{0.92, 0.92, 0.94, 1});
    canvas.stroke(path, {.width = std::max(0.5, s / 128)},
                  (dark ? platform::Color::white() : platform::Color::black()).withAlpha(0.14));
    return plate;
}

void drawSymbol(platform::Canvas &canvas, const platform::Symbols *symbols,
                const std::optional<std::string> &name, Rect rect, platform::Color color) {
    if (name && symbols != nullptr) {
        platform::drawTintedSymbol(canvas, *symbols, *name, rect, color);
    }
}

void drawFitted(platform::Canvas &canvas, const platform::Fonts *fonts, std::string_view text,
                Rect band, platform::Font font, platform::Color color) {
    // Empty text is a normal case: drawFace passes it for a missing top line.
    if (text.empty() || fonts == nullptr || !(band.width() > 0) || !(band.height() > 0)) {
        return;
    }
    // The incoming size is overridden: text is measured at 100 and scaled by the tighter
    // direction. If it measures 200 by 120 and the band is 100 by 30, height allows 25 and width
    // 50, so 25 is used.
    font.size = 100;
    const Size measured = fonts->measure(text, font);
    const auto usable = [](double length) { return std::isfinite(length) && length > 0; };
    // Both lengths become divisors below, so zero, infinite or undefined measurements end here.
    if (!usable(measured.width) || !usable(measured.height)) {
        return;
    }
    font.size =
        std::min(100 * band.height() / measured.height, 100 * band.width() / measured.width);
    // Measured at the final size because text need not scale exactly in proportion; centring
    // relies on the real extent.
    const Size fitted = fonts->measure(text, font);
    canvas.drawText(text,
                    {{band.midX() - fitted.width / 2, band.midY() - fitted.height / 2}, fitted},
                    {.font = font, .color = color});
}

} // namespace internal

namespace {

using namespace internal;
using platform::FontWeight;

// The layouts of drawFace; several kinds of widget share one.
enum class FaceGroup { clock, date, weather, battery, load, status, shelf };

FaceGroup groupOf(DockWidget kind) {
    // There is no default label, so a compiler can warn when a new kind is not sorted in. The
    // shelf, and any value outside the enumeration, falls through to the return below the switch.
    switch (kind) {
    case DockWidget::clock:
        return FaceGroup::clock;
    case DockWidget::date:
    case DockWidget::calendar:
        return FaceGroup::date;
    case DockWidget::weather:
        return FaceGroup::weather;
    case DockWidget::battery:
        return FaceGroup::battery;
    case DockWidget::cpu:
    case DockWidget::memory:
    case DockWidget::codex:
    case DockWidget::claude:
    case DockWidget::gpu:
        return FaceGroup::load;
    case DockWidget::bluetoothBattery:
    case DockWidget::timer:
    case DockWidget::ipAddress:
        return FaceGroup::status;
    case DockWidget::shelf:
        break;
    }
    return FaceGroup::shelf;
}

// Asks WidgetContent for the name instead of repeating it, so comparisons with a face's symbol
// follow any change there. Made on first use and then kept; the same goes for emptySymbol.
const std::string &chargingSymbol() {
    static const std::string symbol = WidgetContent::batterySymbol(BatteryReading{100, true});
    return symbol;
}

const std::string &emptySymbol() {
    static const std::string symbol = WidgetContent::batterySymbol(BatteryReading{0, false});
    return symbol;
}

// Green while charging full, red when empty, ink otherwise.
platform::Color batteryAccent(const WidgetFace &face, platform::Appearance look) {
    if (face.symbol == chargingSymbol()) {
        return platform::systemColor(platform::SystemColor::green, look);
    }
    if (face.symbol == emptySymbol()) {
        return platform::systemColor(platform::SystemColor::red, look);
    }
    return ink(look == platform::Appearance::dark);
}

void drawMeter(platform::Canvas &canvas, std::optional<std::int64_t> level, Rect rect,
               platform::Color track, platform::Appearance look) {
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        return;
    }
    const double radius = rect.height() / 2;
    canvas.fill(platform::BezierPath::roundedRect(rect, radius, radius), track);
    // No reading, zero or less leaves the bare track.
    if (!level || *level <= 0) {
        return;
    }
    // The upper bounds are exclusive: 69 is green, 70 to 89 orange, 90 and above red.
    const platform::SystemColor color = *level < 70   ? platform::SystemColor::green
                                        : *level < 90 ? platform::SystemColor::orange
                                                      : platform::SystemColor::red;
    // At least as wide as it is high, so the rounded ends stay a full circle: on a track of 100 by
    // 10, a level of 3 gives 10, not 3. Levels above 100 stop at the track's end.
    const double width =
        std::max(rect.height(),
                 static_cast<double>(std::min<std::int64_t>(*level, 100)) * rect.width() / 100);
    canvas.fill(
        platform::BezierPath::roundedRect({rect.origin, {width, rect.height()}}, radius, radius),
        platform::systemColor(color, look));
}

void drawFace(platform::Canvas &canvas, const WidgetFace &face, Rect rect,
              platform::Appearance look) {
    const bool dark = look == platform::Appearance::dark;
    const Rect plate = drawPlate(canvas, rect, dark);
    // On a plate of 102.4 this leaves about 79.9 by 75.8. All bands below are shares of this area,
    // so one layout serves every size.
    const Rect content = plate.insetBy(0.11 * plate.width(), 0.13 * plate.height());
    const double H = content.height();
    const double W = content.width();
    const double minX = content.minX();
    const double maxY = content.maxY();
    // A band over the content's width: its lower edge a share of H below the top, and its height.
    const auto fromTop = [&](double below, double height) {
        // The band spans from below - height to below, measured from the top: fromTop(0.82, 0.64)
        // covers 0.18 to 0.82, exactly centred.
        return Rect{{minX, maxY - below * H}, {W, height * H}};
    };
    const auto atBottom = [&](double height) {
        return Rect{{minX, content.minY()}, {W, height * H}};
    };
    const platform::Platform &platform = platform::Platform::current();
    const platform::Fonts *fonts = platform.fonts.get();
    const platform::Symbols *symbols = platform.symbols.get();
    const platform::Color inkColor = ink(dark);
    const auto text = [&](std::string_view value, Rect band, platform::Font font,
                          platform::Color color) {
        drawFitted(canvas, fonts, value, band, font, color);
    };
    const auto digits = [](FontWeight weight) {
        return platform::Font::monospacedDigit(100, weight);
    };
    const auto system = [](FontWeight weight) { return platform::Font::system(100, weight); };
    const auto systemColor = [look](platform::SystemColor color) {
        return platform::systemColor(color, look);
    };
    // A missing line becomes empty text, which drawFitted skips, so the other bands keep their
    // places.
    const std::string top = face.top.value_or("");

    switch (groupOf(face.widget)) {
    case FaceGroup::clock:
        // Alone, the time is centred; with a second line it moves up to 0.08 to 0.64 and leaves
        // 0.66 to 0.92 for that line.
        if (!face.bottom) {
            text(face.value, fromTop(0.82, 0.64), digits(FontWeight::semibold), inkColor);
        } else {
            text(face.value, fromTop(0.64, 0.56), digits(FontWeight::semibold), inkColor);
            text(*face.bottom, fromTop(0.92, 0.26), system(FontWeight::medium),
                 inkColor.withAlpha(0.7));
        }
        break;
    case FaceGroup::date:
        text(top, fromTop(0.30, 0.30), system(FontWeight::semibold),
             systemColor(platform::SystemColor::red));
        text(face.value, atBottom(0.68), digits(FontWeight::regular), inkColor);
        break;
    case FaceGroup::weather:
        drawSymbol(canvas, symbols, face.symbol, fromTop(0.34, 0.32),
                   systemColor(platform::SystemColor::blue));
        text(face.value, fromTop(0.80, 0.42), digits(FontWeight::semibold), inkColor);
        if (face.bottom) {
            text(*face.bottom, atBottom(0.18), system(FontWeight::medium),
                 systemColor(platform::SystemColor::orange));
        }
        break;
    case FaceGroup::battery:
        // Without a value the symbol takes over the room, centred at 0.15 to 0.85, in muted ink
        // and without the charge colours.
        if (!face.value.empty()) {
            drawSymbol(canvas, symbols, face.symbol, fromTop(0.48, 0.46),
                       batteryAccent(face, look));
            text(face.value, fromTop(0.98, 0.44), digits(FontWeight::semibold), inkColor);
        } else {
            drawSymbol(canvas, symbols, face.symbol, fromTop(0.85, 0.70), inkColor.withAlpha(0.75));
        }
        break;
    case FaceGroup::load:
        text(top, fromTop(0.24, 0.24), system(FontWeight::semibold), inkColor.withAlpha(0.6));
        text(face.value, fromTop(0.72, 0.44), digits(FontWeight::semibold), inkColor);
        // With no level the track is still drawn, so the layout does not jump when a reading
        // arrives.
        drawMeter(canvas, face.meter, fromTop(0.96, 0.14), inkColor.withAlpha(0.14), look);
        break;
    case FaceGroup::status:
        text(top, fromTop(0.24, 0.24), system(FontWeight::medium), inkColor.withAlpha(0.75));
        text(face.value, fromTop(0.76, 0.46), digits(FontWeight::semibold), inkColor);
        drawSymbol(canvas, symbols, face.symbol, atBottom(0.20), inkColor);
        break;
    case FaceGroup::shelf: {
        // The symbol's name alone tells a warning from the usual state, so the comparison has to
        // match the name the face is given.
        const platform::Color shelf =
            systemColor(face.symbol == "exclamationmark.triangle" ? platform::SystemColor::orange
                                                                  : platform::SystemColor::blue);
        if (!face.value.empty()) {
            drawSymbol(canvas, symbols, face.symbol, fromTop(0.52, 0.50), shelf);
            text(face.value, fromTop(0.98, 0.40), digits(FontWeight::semibold), inkColor);
        } else {
            drawSymbol(canvas, symbols, face.symbol, fromTop(0.85, 0.70), shelf);
        }
        break;
    }
    }
}

// A drawing at exactly `pixels` on each side, one point per pixel.
std::shared_ptr<const platform::Bitmap> render(std::int64_t pixels, bool dark,
                                               platform::Image::Drawing body) {
    // Checked before a canvas size is derived from `pixels`; the caller gets null for a size that
    // cannot be drawn.
    if (pixels < 1 || pixels > platform::Image::maxRasterPixels) {
        return nullptr;
    }
    const double side = static_cast<double>(pixels);
    const auto drawing = platform::Image::drawn({side, side}, std::move(body));
    return bitmap(*drawing, pixels, dark);
}

} // namespace

std::shared_ptr<const platform::Image> image(const WidgetFace &face) {
    return platform::Image::drawn(
        {imageSide, imageSide},
        [face](platform::Canvas &canvas, platform::Appearance look) {
            drawFace(canvas, face, {{0, 0}, {imageSide, imageSide}}, look);
        },
        face.spoken);
}

std::shared_ptr<const platform::Bitmap> bitmap(const WidgetFace &face, std::int64_t pixels,
                                               bool dark) {
    const double side = static_cast<double>(pixels);
    // Capturing the face by reference is enough here: render() rasterizes before it returns and
    // lets the drawing go. The face is laid out at the target size itself, not scaled from
    // imageSide.
    return render(pixels, dark, [&face, side](platform::Canvas &canvas, platform::Appearance look) {
        drawFace(canvas, face, {{0, 0}, {side, side}}, look);
    });
}

std::shared_ptr<const platform::Bitmap> bitmap(const platform::Image &image, std::int64_t pixels,
                                               bool dark) {
    // Has to precede the narrowing to int below. It repeats the check in render() because callers
    // can also come here directly with an image of their own.
    if (pixels < 1 || pixels > platform::Image::maxRasterPixels) {
        return nullptr;
    }
    auto made = image.rasterize(static_cast<int>(pixels),
                                dark ? platform::Appearance::dark : platform::Appearance::light);
    // A failed rasterization is passed on as null.
    return made ? std::make_shared<const platform::Bitmap>(std::move(*made)) : nullptr;
}

std::string spokenValue(const WidgetFace &face) {
    // Such a widget is spoken with its title in front, as title, comma, value, or by the title
    // alone while there is no value. This test comes first, so the battery wording below applies
    // only if the battery is not among these kinds.
    if (updatesInPlace(face.widget)) {
        const std::string title = widgetTitle(face.widget);
        return face.spoken.empty() ? title : title + ", " + face.spoken;
    }
    if (face.widget == DockWidget::battery) {
        if (face.spoken.empty()) {
            return StringTables::lookup("No battery");
        }
        // The charging state is read back from the symbol's name, the same test that colours the
        // battery green.
        if (face.symbol == chargingSymbol()) {
            return face.spoken + ", " + StringTables::lookup("Charging");
        }
    }
    return face.spoken;
}

} // namespace moorlane::WidgetArtwork
