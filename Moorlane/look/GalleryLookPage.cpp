#include "Moorlane/look/GalleryLookPage.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace moorlane {

namespace {

constexpr double canvasWidth = 360;
constexpr double canvasHeight = 120;
constexpr double barWidth = 60;
constexpr double barHeight = 16;

} // namespace

LookPage galleryLookPage() {
    ui::Node root = ui::component("gallery", [](ui::Context &ctx) {
        // The bar's centre on the canvas; while a drag runs, how far it has moved.
        ui::State<double> barX = ctx.state<double>("barX", 80);
        ui::State<double> dragged = ctx.state<double>("dragged", 0);
        const auto held = [](double x) {
            return std::clamp(x, barWidth / 2, canvasWidth - barWidth / 2);
        };
        const double shownX = held(barX.get() + dragged.get());
        ui::DragGesture drag{.space = ui::CoordinateSpace::named("gallery-canvas"),
                             .changed =
                                 [dragged](const ui::DragValue &value) mutable {
                                     dragged.set(value.translation.width);
                                 },
                             .ended =
                                 [barX, held](const ui::DragValue &value) mutable {
                                     barX.set(held(barX.get() + value.translation.width));
                                 },
                             .reset = [dragged]() mutable { dragged.set(0); }};
        ui::Node canvas = ui::zstack({ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                                 .cornerRadius = 8,
                                                 .fill = platform::Color{1, 1, 1, 1},
                                                 .stroke = platform::Color{0, 0, 0, 0.15},
                                                 .strokeWidth = 1}),
                                      ui::shape({.shape = ui::ShapeKind::capsule,
                                                 .fill = platform::Color{0, 0.48, 1, 1}})
                                          .frame(barWidth, barHeight)
                                          .position(shownX, canvasHeight / 2)
                                          .zIndex(1)
                                          .gesture(std::move(drag))
                                          .accessibilityLabel("Bar")
                                          .anchor("gallery-bar")})
                              .frame(canvasWidth, canvasHeight)
                              .coordinateSpace("gallery-canvas")
                              .anchor("gallery-canvas");
        ui::Node dashed = ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                     .cornerRadius = 10,
                                     .stroke = platform::Color{0, 0, 0, 0.45},
                                     .strokeWidth = 1.5,
                                     .dash = {3, 2.5}})
                              .frame(160, 60)
                              .anchor("gallery-dashed");
        return ui::vstack(
                   {.align = ui::Alignment::leading, .spacing = 16},
                   ui::text("View tree gallery").font(ui::TextStyle::title2),
                   ui::text("Drag the bar").font(ui::TextStyle::headline), std::move(canvas),
                   ui::text("Bar at " + std::to_string(static_cast<int>(std::lround(shownX))))
                       .anchor("gallery-bar-position"),
                   ui::text("A dashed edge, 3 on and 2.5 off").font(ui::TextStyle::headline),
                   std::move(dashed), ui::spacer())
            .padding(24)
            .frame({.maxWidth = ui::infinity,
                    .maxHeight = ui::infinity,
                    .align = ui::Alignment::leading});
    });
    return {std::move(root), {980, 720}};
}

} // namespace moorlane
