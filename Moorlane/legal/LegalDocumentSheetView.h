// The legal document sheet as it is drawn: the document's title with the German/English switch,
// the document's paragraphs in a scroll area (its links as buttons under their paragraph) or the
// missing-document text, the website button for the privacy policy and "Close Document".
//
//     ui::Node shown = ui::sheet(LegalDocumentSheetView{*LegalDocumentOpener::last(), redraw});
//
// The view keeps nothing: every control calls the sheet's model and then `changed`, so that
// whoever presents the sheet draws it again (or leaves it out once it is closed). Main thread.
#pragma once

#include "platform/ui/Node.h"

#include <functional>

namespace moorlane {

class LegalDocumentSheet;

struct LegalDocumentSheetView {
    LegalDocumentSheet &sheet;
    std::function<void()> changed{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane
