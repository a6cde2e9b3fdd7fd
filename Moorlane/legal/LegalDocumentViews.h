// The models of the legal document views: the link-style buttons settings pages place in their
// rows (LegalDocumentLink, PrivacyPolicyLink) and the sheet they open (LegalDocumentSheet) with
// its title, German/English switch, the document's styled text or the missing-document text, the
// website button and the close button. Each operation is what a click runs; the declarative views
// draw these models as they are.
//
//     LegalDocumentLink link(LegalDocument::terms, "Open", {}, LegalDocumentSheetSizing::fixed);
//     LegalDocumentSheet &sheet = link.open();        // sized from the key window
//     sheet.setLanguage("de");
//     sheet.clickLink("quillet-legal:privacy");       // shows the privacy policy, same language
//     sheet.pressEscape();                            // closes it
//
// Outside addresses are opened only from a click and only once validated. Main thread.
#pragma once

#include "Moorlane/legal/LegalDocument.h"
#include "Moorlane/legal/NativeLegalDocument.h"
#include "foundation/Geometry.h"
#include "foundation/Url.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace moorlane {

enum class LegalDocumentSheetSizing { fixed, fitWindow };

// The sheet's size: 720 × 620, or for fitWindow with a key window its content less 40 points
// each way, between 480 × 320 and 720 × 620.
Size legalDocumentSheetSize(LegalDocumentSheetSizing sizing, std::optional<Size> keyWindowContent);

class LegalDocumentSheet {
  public:
    static constexpr Size fixedSize{720, 620};

    // What a click on a link inside the text did.
    enum class LinkOutcome { nothing, selectedAnchor, switchedDocument, opened };

    LegalDocumentSheet(LegalDocument document, std::optional<Url> onlineURL, Size size);

    LegalDocument document() const { return document_; }
    // "de" or "en".
    const std::string &language() const { return language_; }
    Size size() const { return size_; }
    // The shown document's own title.
    std::string title() const;
    // The language picker: ("Deutsch", "de") and ("English", "en"), in that order.
    static std::array<std::pair<std::string, std::string>, 2> languageChoices();
    static std::string languageAccessibilityLabel();
    // Loads and renders again: the text view is made afresh.
    void setLanguage(std::string_view code);

    // "de-privacy": the text view is made afresh whenever it changes.
    std::string contentIdentity() const;
    // The rendered document, or nullptr when it is missing; then missingText() shows instead.
    const NativeLegalDocument *content() const;
    static std::string missingText();

    // The text view's selection after a jump to an anchor: one character at that offset.
    std::optional<std::size_t> selectedOffset() const { return selected_; }
    LinkOutcome clickLink(const std::string &link);

    // "Privacy Policy on the Website" while the privacy policy is shown and an address is set.
    std::optional<std::string> websiteButtonTitle() const;
    // The website button's action; false when there is no button or the system refused.
    bool openWebsite();

    static std::string closeButtonTitle();
    bool isClosed() const { return closed_; }
    void close() { closed_ = true; }
    // The close button is the cancel button.
    void pressEscape() { close(); }

  private:
    void reload();

    LegalDocument document_;
    std::optional<Url> onlineURL_;
    Size size_;
    std::string language_;
    std::optional<NativeLegalDocument> content_;
    std::optional<std::size_t> selected_;
    bool closed_ = false;
};

class LegalDocumentLink {
  public:
    // The title defaults to the document's; an online address stays only for the privacy
    // policy and only when it passes PrivacyPolicyURL::validated.
    LegalDocumentLink(LegalDocument document, std::optional<std::string> title = {},
                      std::optional<Url> onlineURL = {},
                      LegalDocumentSheetSizing sizing = LegalDocumentSheetSizing::fixed);

    LegalDocument document() const { return document_; }
    const std::string &title() const { return title_; }
    // Always the document's own title, whatever the button shows.
    std::string accessibilityLabel() const { return legalDocumentTitle(document_); }
    const std::optional<Url> &onlineURL() const { return onlineURL_; }
    LegalDocumentSheetSizing sizing() const { return sizing_; }

    bool presented() const { return sheet_.has_value() && !sheet_->isClosed(); }
    Size sheetSize() const { return sheetSize_; }
    // The button's action: sizes the sheet from the application's key window and presents it.
    LegalDocumentSheet &open();
    // The same with the key window's content size given.
    LegalDocumentSheet &open(std::optional<Size> keyWindowContent);
    LegalDocumentSheet *sheet() { return presented() ? &*sheet_ : nullptr; }

  private:
    LegalDocument document_;
    std::string title_;
    std::optional<Url> onlineURL_;
    LegalDocumentSheetSizing sizing_;
    Size sheetSize_ = LegalDocumentSheet::fixedSize;
    std::optional<LegalDocumentSheet> sheet_;
};

// The privacy policy's button: a LegalDocumentLink for the privacy policy, titled "Privacy
// Policy" unless another title is given, with the address only when it passes validation.
LegalDocumentLink
privacyPolicyLink(std::optional<std::string> title = {}, std::optional<Url> url = {},
                  LegalDocumentSheetSizing sizing = LegalDocumentSheetSizing::fixed);

} // namespace moorlane
