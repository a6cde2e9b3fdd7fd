// The settings window's buttons for the shipped legal documents: each press makes the document's
// link ("Open", the fixed sheet size; the privacy policy with its online address when the bundle
// configures a valid one) and opens its sheet. The last link is kept while its sheet shows.
//
//     LegalDocumentOpener::open(LegalDocument::terms);
//
// Main thread.
#pragma once

#include "Moorlane/legal/LegalDocument.h"

namespace moorlane {

class LegalDocumentLink;

struct LegalDocumentOpener {
    static LegalDocumentLink &open(LegalDocument document);
    // The link of the last press; nullptr before the first.
    static LegalDocumentLink *last();
};

} // namespace moorlane
