#include "Moorlane/docks/WidgetArtwork.h"

#include "Moorlane/tabs/DockTabsView.h"
#include "foundation/RawEnum.h"
#include "foundation/Unicode.h"
#include "core/model/DockWidget.h"
#include "platform/Platform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/SystemColors.h"

#include <algorithm>

namespace moorlane::WidgetArtwork {

namespace {

constexpr double artworkSide = 128;

std::shared_ptr<const platform::Bitmap> artworkRaster(const platform::Image &image,
                                                      std::int64_t pixels, bool dark) {
    if (pixels < 1 || pixels > platform::Image::maxRasterPixels) {
        return nullptr;
    }
    auto made = image.rasterize(static_cast<int>(pixels),
                                dark ? platform::Appearance::dark : platform::Appearance::light);
    return made ? std::make_shared<const platform::Bitmap>(std::move(*made)) : nullptr;
}

// The widget's own symbol where one is drawn; a neutral grid for the rest.
const char *artworkSymbol(DockWidget kind) {
    switch (kind) {
    case DockWidget::weather:
        return "cloud.sun.fill";
    case DockWidget::battery:
    case DockWidget::bluetoothBattery:
        return "battery.100percent";
    case DockWidget::timer:
        return "timer";
    case DockWidget::ipAddress:
        return "network";
    case DockWidget::shelf:
        return "tray";
    default:
        return "square.grid.2x2";
    }
}

platform::Color plateColor(bool dark) {
    return dark ? platform::Color{0.22, 0.22, 0.24, 1} : platform::Color{0.92, 0.92, 0.94, 1};
}

} // namespace

std::string TabCardPlan::description() const {
    return "card(" + label + "," + std::to_string(count) + "," + std::to_string(sizeClass) + ")";
}

TabCardPlan tabCardPlan(const std::string &name, std::int64_t count, double iconSize) {
    const auto clusters = unicode::graphemes(name);
    return {.label = clusters.empty() ? std::string() : std::string(clusters.front()),
            .count = std::max<std::int64_t>(count, 0),
            .sizeClass = iconSize >= 40   ? 0
                         : iconSize >= 24 ? 1
                                          : 2};
}

std::shared_ptr<const platform::Image>
tabSwitcherImage(const std::string &name, std::optional<TabColor> color, std::int64_t index,
                 std::int64_t count, double iconSize, bool contrast,
                 const std::string &accessibilityDescription) {
    const TabCardPlan plan = tabCardPlan(name, count, iconSize);
    return platform::Image::drawn(
        {artworkSide, artworkSide},
        [plan, color, index, contrast](platform::Canvas &canvas, platform::Appearance look) {
            const bool dark = look == platform::Appearance::dark;
            const Rect card{{8, 8}, {112, 112}};
            const platform::Color plate =
                color ? platform::systemColor(DockTabsView::systemColor(*color), look)
                      : plateColor(dark);
            canvas.fill(platform::BezierPath::roundedRect(card, 26), plate);
            if (contrast) {
                canvas.stroke(platform::BezierPath::roundedRect(card, 26), {.width = 3},
                              dark ? platform::Color::white() : platform::Color::black());
            }
            const platform::Color ink =
                color || dark ? platform::Color::white() : platform::Color{0.15, 0.15, 0.17, 1};
            const double fontSize = plan.sizeClass == 0 ? 56 : plan.sizeClass == 1 ? 62 : 70;
            canvas.drawText(plan.label, {{8, 40}, {112, 72}},
                            {.font = platform::Font::system(fontSize, platform::FontWeight::bold),
                             .color = ink,
                             .alignment = platform::TextAlignment::center});
            // At most nine dots fit; the chosen one stays among them.
            const std::int64_t dots = std::min<std::int64_t>(plan.count, 9);
            if (dots < 2) {
                return;
            }
            const double step = 11;
            const double start = 64 - step * static_cast<double>(dots - 1) / 2;
            const std::int64_t chosen = std::clamp<std::int64_t>(index, 0, dots - 1);
            for (std::int64_t i = 0; i < dots; ++i) {
                const Point centre{start + step * static_cast<double>(i), 26};
                canvas.fill(
                    platform::BezierPath::ellipse({{centre.x - 3.5, centre.y - 3.5}, {7, 7}}),
                    ink.withAlpha(i == chosen ? 1 : 0.4));
            }
        },
        accessibilityDescription);
}

std::shared_ptr<const platform::Bitmap> bitmap(const WidgetFace &face, std::int64_t pixels,
                                               bool dark) {
    const DockWidget kind = face.widget;
    const auto drawing = platform::Image::drawn({artworkSide, artworkSide}, [kind](
                                                                                platform::Canvas
                                                                                    &canvas,
                                                                                platform::Appearance
                                                                                    look) {
        const bool dark = look == platform::Appearance::dark;
        canvas.fill(platform::BezierPath::roundedRect({{8, 8}, {112, 112}}, 26), plateColor(dark));
        const platform::Symbols *symbols = platform::Platform::current().symbols.get();
        const auto symbol = symbols ? symbols->image(artworkSymbol(kind), 64) : nullptr;
        if (symbol) {
            canvas.drawImage(*symbol, {{32, 32}, {64, 64}});
        }
    });
    return artworkRaster(*drawing, pixels, dark);
}

std::shared_ptr<const platform::Bitmap> bitmap(const platform::Image &image, std::int64_t pixels,
                                               bool dark) {
    return artworkRaster(image, pixels, dark);
}

} // namespace moorlane::WidgetArtwork
