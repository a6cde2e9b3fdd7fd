// The settings window's buttons for the shipped legal documents: each press makes the document's
// link ("Open", the fixed sheet size; the privacy policy with its online address when the bundle
// configures a valid one) and opens its sheet. The last link is kept while its sheet shows.
//
//     LegalDocumentOpener::open(LegalDocument::terms);
//     LegalDocumentOpener::install(GeneralPageHooks::shared());   // at start
//
// Main thread.
#pragma once

#include "Moorlane/legal/LegalDocument.h"

namespace moorlane {

class LegalDocumentLink;
struct GeneralPageHooks;

struct LegalDocumentOpener {
    static LegalDocumentLink &open(LegalDocument document);
    // The link of the last press; nullptr before the first.
    static LegalDocumentLink *last();
    // The General page's buttons open the documents here, and the page presents the last one's
    // sheet while it shows.
    static void install(GeneralPageHooks &hooks);
};

} // namespace moorlane
