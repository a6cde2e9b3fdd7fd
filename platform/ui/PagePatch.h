// What changed between two renders of a page, as the boxes of the new one that replace the
// boxes of their identities in the old one: a click that changes one control sends that
// control's box, not the whole page of thousands of elements, which the browser would parse,
// compare and style again.
//
//     const auto patches = ui::pagePatches({lastHtml, lastBoxes}, {html, boxes}, html.size() / 2);
//     if (patches) {
//         // each element of the page whose data-node is that of patches[i]'s box, replaced by it
//     }
//
// Promises: the old page with every box it names replaced by its patch, in order, is the new
// page byte for byte; each box named is the only one of its identity in both pages, and none
// of them lies inside another.
#pragma once

#include "platform/ui/HtmlRenderer.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace moorlane::ui {

// A page's markup and its nodes' boxes, as HtmlRenderer::render gave them; what follows the
// boxes at the top (menus drawn over the page) belongs to the page too.
struct RenderedPage {
    std::string_view html;
    const std::vector<HtmlRenderer::Box> &boxes;
};

// The new page's boxes that differ from the old one's, outermost first where one box's own
// markup (its tag, its attributes, the text between its children) or its children changed;
// empty for the same page. Nothing when the patches would take more than `budget` bytes, when
// what lies around the top boxes changed, or when a changed box's identity is not the only one
// of its kind: the page is then sent whole.
std::optional<std::vector<std::string_view>>
pagePatches(const RenderedPage &old, const RenderedPage &now, std::size_t budget);

} // namespace moorlane::ui
