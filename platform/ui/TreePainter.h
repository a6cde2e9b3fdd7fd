// Draws a laid-out view tree on a canvas, natively, at the frames the layout gave every node:
// texts line by line in their font, weight, size and colour; symbols tinted as the tiles draw
// theirs; pictures; backgrounds, shapes and fills with their corners, strokes and opacity;
// buttons, toggles, dividers, links, progress indicators, selected rows and sections' cards as
// their kinds look; pop-up pickers and pull-down menus as closed pop-up buttons showing the
// chosen entry or their title, text fields with their text or placeholder, and sliders at their
// value. Stacks, grids and the other containers draw nothing of their own; a kind it does not
// know is drawn as nothing, its children still drawn.
//
//     host.layout(bounds.size);
//     ui::TreePainter painter(platform.symbols.get(), {}, platform.fonts.get());
//     painter.paint(canvas, host.tree());      // the canvas in the tree's coordinates, y down
//
// The canvas runs y down in the tree's root coordinates (a flipped view's); the painter turns
// texts and pictures upright itself. Main thread, as the canvas.
#pragma once

#include "foundation/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace moorlane::platform {
class Canvas;
class Fonts;
class Image;
class Symbols;
} // namespace moorlane::platform

namespace moorlane::ui {

class Node;

class TreePainter {
  public:
    // The icon of a file an image node names with its "file" prop; none: drawn as nothing.
    using FileIcon = std::function<std::shared_ptr<const platform::Image>(const std::string &path)>;

    // Without symbols, symbols are drawn as nothing; without fonts, the texts a control shows
    // itself (a pop-up's chosen entry, a field's text) are. Both must outlive the painter.
    explicit TreePainter(const platform::Symbols *symbols, FileIcon fileIcon = {},
                         const platform::Fonts *fonts = nullptr)
        : symbols_(symbols), fileIcon_(std::move(fileIcon)), fonts_(fonts) {}

    // How far each scroll area (by its identity) is scrolled: its content is drawn moved up and
    // left by that much, as the host's hit tests take it (Host::setScrollOffsets).
    using ScrollOffsets = std::map<std::string, Point, std::less<>>;

    // The tree as laid out last; alerts, sheets and popovers in it over everything else.
    void paint(platform::Canvas &canvas, const Node &root,
               const ScrollOffsets &scrolled = {}) const;

    // The node that draws the keyboard focus ring around it (by its identity); none: no ring.
    std::string focusRing{};
    // How far the ring reaches outside the node's frame: its stroke's outer edge.
    static constexpr double focusRingGap = 2;
    static constexpr double focusRingWidth = 3;
    static constexpr double focusRingOutset = focusRingGap + focusRingWidth / 2;

  private:
    const platform::Symbols *symbols_;
    FileIcon fileIcon_;
    const platform::Fonts *fonts_;
};

} // namespace moorlane::ui
