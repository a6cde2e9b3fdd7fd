// The application's legal documents (its privacy policy, its terms and licence conditions) as
// HTML files among its resources in German and English, shown without any network access:
// the language rule, loading one file under a size cap, the strict conversion of its HTML into
// styled text with anchors, and what a link inside a document may open.
//
//     const auto html = LegalDocumentContent::load(LegalDocument::terms, "de-AT", resources);
//     const auto document = html ? LegalDocumentContent::render(*html) : std::nullopt;
//     LegalDocumentContent::externalURL(url, true);   // on the user's click only
//
// Resources/Legal/<de|en>/<privacy|terms>.html. Every failure gives nothing and is not reported:
// the viewer shows its missing-document text instead. Main thread.
#pragma once

#include "Moorlane/legal/NativeLegalDocument.h"
#include "foundation/Path.h"
#include "foundation/RawEnum.h"
#include "foundation/Url.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

enum class LegalDocument { privacy, terms };

template <> struct RawEnumTable<LegalDocument> {
    static constexpr RawEnumEntry<LegalDocument> entries[] = {
        MOORLANE_RAW_CASE(LegalDocument, privacy),
        MOORLANE_RAW_CASE(LegalDocument, terms),
    };
};

// "Privacy Policy" or "Terms and License Conditions", looked up.
std::string legalDocumentTitle(LegalDocument document);

class LegalDocumentContent {
  public:
    LegalDocumentContent() = delete;

    // Both on the file's size and on the UTF-8 length of the text; exactly this much is taken.
    static constexpr std::size_t maxBytes = 524288;
    static constexpr std::string_view privacyLink = "quillet-legal:privacy";
    static constexpr std::string_view termsLink = "quillet-legal:terms";

    // "de" for a German code ("de", "DE-ch"), "en" for every other (also "de_DE" and "").
    static std::string language(std::string_view code);
    // The document's HTML: nothing without a resources folder, for a missing or unreadable file,
    // one larger than maxBytes, one that is not UTF-8 or one without "<head>".
    static std::optional<std::string> load(LegalDocument document, std::string_view language,
                                           const std::optional<Path> &resources);
    // The styled text: nothing for a text longer than maxBytes or not UTF-8, any entity
    // declaration or document type other than the plain HTML5 one, a parse failure, no body, or
    // nesting deeper than the renderer walks.
    static std::optional<NativeLegalDocument> render(std::string_view html);
    // The address that may be handed to the system: none unless the user asked for it; an https
    // address whose text without its fragment passes PrivacyPolicyURL::validated (the fragment is
    // kept); a "mailto:" of one plain address without a query.
    static std::optional<Url> externalURL(const Url &url, bool userInitiated);
    // The document an internal link names, if it is one.
    static std::optional<LegalDocument> internalLink(std::string_view address);
};

} // namespace moorlane
