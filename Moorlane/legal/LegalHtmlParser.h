// Where the legal document renderer gets its HTML parser. The parser's library is mapped only by
// the application: it lives in a module beside the executable, loaded on the first document shown,
// so that a radozov call (the same executable) never maps it. Tests and benchmarks, which link the
// parser, install it directly.
//
//     LegalHtmlParser::install(&parseLegalHtmlBody);   // a test
//     if (const auto parse = LegalHtmlParser::current()) parse(html, size, &tree);
//
// Main thread.
#pragma once

#include "Moorlane/legal/HtmlTree.h"

namespace moorlane {

class LegalHtmlParser {
  public:
    LegalHtmlParser() = delete;

    using Parse = bool (*)(const char *html, std::size_t size, HtmlTree *out);

    static constexpr const char *fileName = "moorlane-legal-html.so";
    static constexpr const char *entryName = "moorlane_legal_html_entry";

    // The parser installed, else the one of the module beside the executable, loaded once;
    // nullptr when the module is missing or unusable (every document then shows as missing).
    static Parse current();
    // nullptr forgets the installed parser (the module is tried again).
    static void install(Parse parse);
};

} // namespace moorlane
