#include "Moorlane/settings/docks/DockGlyph.h"

#include "Moorlane/settings/docks/MapPalette.h"

namespace moorlane {

namespace {

constexpr double glyphInset = 3.5;
constexpr double glyphBarThickness = 4;

bool isHorizontalEdge(DockEdge edge) { return edge == DockEdge::bottom || edge == DockEdge::top; }

Size glyphBarSize(DockEdge edge, double size) {
    return isHorizontalEdge(edge) ? Size{0.56 * size, glyphBarThickness}
                                  : Size{glyphBarThickness, 0.4 * size};
}

ui::Alignment glyphBarAlignment(DockEdge edge) {
    switch (edge) {
    case DockEdge::bottom:
        return ui::Alignment::bottom;
    case DockEdge::top:
        return ui::Alignment::top;
    case DockEdge::left:
        return ui::Alignment::leading;
    case DockEdge::right:
        return ui::Alignment::trailing;
    }
    return ui::Alignment::bottom;
}

} // namespace

Size DockGlyph::frameSize(double size) { return {size, 0.72 * size}; }

Rect DockGlyph::barFrame(DockEdge edge, double size) {
    const Size glyph = frameSize(size);
    const Size bar = glyphBarSize(edge, size);
    const double centredX = (glyph.width - bar.width) / 2;
    const double centredY = (glyph.height - bar.height) / 2;
    switch (edge) {
    case DockEdge::bottom:
        return {{centredX, glyph.height - glyphInset - bar.height}, bar};
    case DockEdge::top:
        return {{centredX, glyphInset}, bar};
    case DockEdge::left:
        return {{glyphInset, centredY}, bar};
    case DockEdge::right:
        return {{glyph.width - glyphInset - bar.width, centredY}, bar};
    }
    return {{centredX, centredY}, bar};
}

ui::Node DockGlyph::body() const {
    const Size glyph = frameSize(size);
    const Size bar = glyphBarSize(edge, size);
    // The gradient runs from the top leading corner to the bottom trailing one.
    ui::Node screen =
        ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                   .cornerRadius = 5,
                   .gradient = {{MapPalette::screenTop, 0}, {MapPalette::screenBottom, 1}},
                   .gradientAngle = 135});
    // A shape is drawn across the outermost of its own frames, so the bar keeps its size on a
    // node of its own and the stack around it takes the edge and the inset; with the frames on
    // the shape the bar covered the whole screen.
    ui::Node dockBar = ui::zstack({ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                              .cornerRadius = 1.5,
                                              .fill = platform::Color::white().withAlpha(0.9)})
                                       .frame(bar.width, bar.height)})
                           .frame({.maxWidth = ui::infinity,
                                   .maxHeight = ui::infinity,
                                   .align = glyphBarAlignment(edge)})
                           .padding(glyphInset);
    std::vector<ui::Node> layers;
    layers.push_back(std::move(screen));
    layers.push_back(std::move(dockBar));
    return ui::zstack(std::move(layers)).frame(glyph.width, glyph.height).accessibilityHidden();
}

} // namespace moorlane
