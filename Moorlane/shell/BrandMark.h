// The application's brand glyph, drawn in code: a display outline (a rounded rectangle) with a
// dock bar across its bottom edge and an upright dock bar across its left edge, each bar cut free
// from the outline by a small gap. And the status item's icon and label built from it.
//
//     BrandMark::Geometry g(36, BrandMark::Style::menuBar(), /*hinted=*/true);   // 2x menu bar
//     BrandMark::draw(canvas, {{0, 0}, {36, 36}}, BrandMark::Style::menuBar(), true,
//                     BrandMark::Paint::black());
//     StatusItemIcon::image("2.1");   // the glyph with the update dot
//
// Geometry runs from the glyph's top-left corner with y down; draw() flips it into the canvas's
// y-up space. Safe on any thread.
#pragma once

#include "foundation/Geometry.h"
#include "platform/graphics/Color.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane::platform {
class Canvas;
class Image;
} // namespace moorlane::platform

namespace moorlane {

class BrandMark {
  public:
    BrandMark() = delete;

    // Fractions of the box size.
    struct Style {
        double line = 0.07;
        double overhang = 0.032;
        double gap = 0.05;

        static constexpr Style menuBar() { return {0.07, 0.032, 0.05}; }
        bool operator==(const Style &) const = default;
    };

    struct Paint {
        platform::Color outline;
        platform::Color bottomBarTop;
        platform::Color bottomBarBottom;
        platform::Color sideBarTop;
        platform::Color sideBarBottom;

        static constexpr Paint black() {
            constexpr platform::Color b = platform::Color::black();
            return {b, b, b, b, b};
        }
        bool operator==(const Paint &) const = default;
    };

    struct Geometry {
        Rect frame{};
        double lineWidth = 0;
        double frameRadius = 0;
        Rect bottomBar{};
        Rect sideBar{};
        double barRadius = 0;
        double gap = 0;
        bool compact = false;
        double width = 0;
        double height = 0;

        // `box`: the shorter side of the drawing rectangle; hinted snaps to whole units.
        Geometry(double box, Style style, bool hinted);
        bool operator==(const Geometry &) const = default;
    };

    // A hinted box below this uses the compact variant.
    static constexpr double compactBelow = 14;
    static constexpr Size menuBarSize{18, 18};

    // Centred in the rectangle (canvas space, y up); returns the rectangle the glyph occupies.
    static Rect draw(platform::Canvas &canvas, Rect rect, Style style, bool hinted,
                     const Paint &paint);
    // The menu bar's drawing: in device pixels at `deviceScale` pixels per point (the length of
    // the canvas transform's first column, at least 0.01). False, drawing nothing, without a
    // canvas.
    static bool drawMenuBar(platform::Canvas *canvas, Rect rect, double deviceScale);
    // An 18 by 18 point template image with the description.
    static std::shared_ptr<const platform::Image>
    menuBarTemplate(const std::string &accessibilityDescription);
};

class StatusItemIcon {
  public:
    StatusItemIcon() = delete;

    // "Moorlane", or the looked-up "Version %@ of Moorlane is available" for a pending version.
    static std::string label(const std::optional<std::string> &pendingVersion);
    // The template glyph, or with a pending version the glyph with the update dot, drawn
    // outlined while `outlined` answers true (asked at each drawing).
    static std::shared_ptr<const platform::Image>
    image(const std::optional<std::string> &pendingVersion,
          std::function<bool()> outlined = nullptr);
};

} // namespace moorlane
