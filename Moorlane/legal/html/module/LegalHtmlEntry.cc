// The legal document parser's module entry point (built on its own into the shared module beside
// the executable: its name ends in .cc, so moorlane_legal_html does not take it in).
#include "Moorlane/legal/html/LibxmlHtml.h"

extern "C" __attribute__((visibility("default"))) const moorlane::LegalHtmlEntryPoints *
moorlane_legal_html_entry() {
    static const moorlane::LegalHtmlEntryPoints points{
        .version = moorlane::LegalHtmlEntryPoints::currentVersion,
        .parseBody = moorlane::parseLegalHtmlBody};
    return &points;
}
