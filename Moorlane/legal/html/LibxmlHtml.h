// The HTML parser of the legal documents, over libxml2's lenient HTML mode: no network, no
// external entities, no error output; the body found with the XPath "/html/body" and copied into
// a plain tree. Linked by tests and benchmarks; the application loads it as a module beside the
// executable (LegalHtmlParser), so that the control command never maps libxml2.
//
//     HtmlTree tree;
//     if (parseLegalHtmlBody(html.data(), html.size(), &tree)) ...
#pragma once

#include "Moorlane/legal/HtmlTree.h"

#include <cstddef>

namespace moorlane {

// False for a document libxml2 gives up on, one without a body, or elements nested deeper than
// HtmlTree::maxDepth. Never throws.
bool parseLegalHtmlBody(const char *html, std::size_t size, HtmlTree *out);

} // namespace moorlane
