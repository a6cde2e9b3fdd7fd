// The offline renderer of a legal document: walks the body of the parsed HTML and writes styled
// text with the anchors of its elements. Only a fixed set of elements is shown; anything else is
// dropped with all it holds. Links are kept only where the document may follow them.
//
//     NativeLegalRenderer renderer;                  // one per document
//     std::optional<NativeLegalDocument> document = renderer.render(tree);
#pragma once

#include "Moorlane/legal/HtmlTree.h"
#include "Moorlane/legal/NativeLegalDocument.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace moorlane {

class NativeLegalRenderer {
  public:
    // Nothing when the tree nests deeper than HtmlTree::maxDepth.
    std::optional<NativeLegalDocument> render(const HtmlTree &tree);

  private:
    void append(const HtmlTree &tree, std::int32_t index, const LegalTextAttributes &attributes,
                int depth);
    void lineBreak();

    StyledText text_;
    std::map<std::string, std::size_t> anchors_;
    // One entry per open list: a counter for an ordered one, none for an unordered one.
    std::vector<std::optional<std::int64_t>> listCounters_;
    bool tooDeep_ = false;
};

} // namespace moorlane
