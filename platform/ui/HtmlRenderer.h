// The HTML of a laid-out view tree, for the viewer: every node an absolutely positioned box at
// the frame the layout gave it (relative to its parent's box, 1 pt = 1 px), every text line its
// own element where the layout put it, controls as native elements sized to their frames, and
// symbols as inline SVG replayed from their drawings. The browser decides nothing of the layout.
//
//     host.layout({980, 720});
//     ui::HtmlRenderer renderer(symbols);
//     ui::HtmlRenderer::Result page = renderer.render(host.tree());
//
// A pure function of the tree: the same tree gives the same bytes. Every text and attribute
// value is escaped; a number that is not finite is left out (and named in `leftOut`).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform {
class Image;
class Symbols;
} // namespace moorlane::platform

namespace moorlane::ui {

class Node;

class HtmlRenderer {
  public:
    // Where a node's box lies in the page: its element from `start` to `end`, its identity as
    // written in its data-node attribute, and how many boxes follow it inside it (boxes are
    // listed in the page's order, so its children are the next ones, each with its own).
    struct Box {
        std::size_t start = 0;
        std::size_t end = 0;
        std::size_t identityStart = 0;
        std::size_t identityLength = 0;
        std::size_t descendants = 0;
    };
    struct Result {
        std::string html;
        // Every node's box, the root and the alerts and sheets drawn over it at the top.
        std::vector<Box> boxes;
        // What was left out for not being a finite number, as "node-identity property".
        std::vector<std::string> leftOut;
    };

    // A file's own icon by its path (nothing: none), for image nodes that show a file.
    using FileIcon = std::function<std::shared_ptr<const platform::Image>(const std::string &path)>;

    // The symbols must outlive the renderer.
    explicit HtmlRenderer(const platform::Symbols &symbols, FileIcon fileIcon = {})
        : symbols_(symbols), fileIcon_(std::move(fileIcon)) {}
    void setFileIcon(FileIcon fileIcon) { fileIcon_ = std::move(fileIcon); }

    Result render(const Node &root) const;

    // Text made safe for an element's content or a quoted attribute value.
    static std::string escape(std::string_view text);
    // The same, appended to `out`.
    static void appendEscaped(std::string &out, std::string_view text);

  private:
    const platform::Symbols &symbols_;
    FileIcon fileIcon_;
};

} // namespace moorlane::ui
