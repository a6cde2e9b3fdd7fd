#include "Moorlane/legal/LegalDocumentOpener.h"

#include "Moorlane/legal/LegalDocumentViews.h"
#include "Moorlane/legal/PrivacyPolicyURL.h"
#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <optional>

namespace moorlane {

namespace {

std::optional<LegalDocumentLink> &lastLink() {
    static std::optional<LegalDocumentLink> link;
    return link;
}

} // namespace

LegalDocumentLink &LegalDocumentOpener::open(LegalDocument document) {
    const std::string title = StringTables::lookup("Open");
    std::optional<Url> online;
    if (document == LegalDocument::privacy) {
        if (const auto &bundle = platform::Platform::current().bundle) {
            online = PrivacyPolicyURL::configured(*bundle);
        }
        lastLink().emplace(privacyPolicyLink(title, online, LegalDocumentSheetSizing::fixed));
    } else {
        lastLink().emplace(document, title, std::nullopt, LegalDocumentSheetSizing::fixed);
    }
    lastLink()->open();
    return *lastLink();
}

LegalDocumentLink *LegalDocumentOpener::last() { return lastLink() ? &*lastLink() : nullptr; }

} // namespace moorlane
