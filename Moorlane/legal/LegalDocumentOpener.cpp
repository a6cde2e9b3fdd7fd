/*
 * Connects the settings page's hooks to the legal documents through one stored link. A press
 * replaces that link and opens it; the page's sheet hook later looks the same link up and builds a
 * view if it has a sheet. Opening must therefore come before the sheet hook has anything to show.
 */
#include "Moorlane/legal/LegalDocumentOpener.h"

#include "Moorlane/legal/LegalDocumentSheetView.h"
#include "Moorlane/legal/LegalDocumentViews.h"
#include "Moorlane/legal/PrivacyPolicyURL.h"
#include "Moorlane/settings/generalpage/GeneralPage.h"
#include "Moorlane/support/StringTables.h"
#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <optional>

namespace moorlane {

namespace {

// Returned by reference so that open() can replace the content in place. Being static, it outlives
// the hooks' calls.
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
        // emplace destroys the previous link first, so a reference or pointer from an earlier
        // open() or last() must not be used after another press.
        lastLink().emplace(privacyPolicyLink(title, online, LegalDocumentSheetSizing::fixed));
    } else {
        // The terms are given no online address.
        lastLink().emplace(document, title, std::nullopt, LegalDocumentSheetSizing::fixed);
    }
    lastLink()->open();
    return *lastLink();
}

LegalDocumentLink *LegalDocumentOpener::last() { return lastLink() ? &*lastLink() : nullptr; }

void LegalDocumentOpener::install(GeneralPageHooks &hooks) {
    // Neither hook captures anything; both reach the link through the static functions, so there
    // is no owner to keep alive.
    hooks.openLegalDocument = [](GeneralLegalDocument document) {
        open(document == GeneralLegalDocument::privacyPolicy ? LegalDocument::privacy
                                                             : LegalDocument::terms);
    };
    hooks.legalSheet = [](std::function<void()> changed) -> std::optional<ui::Node> {
        LegalDocumentLink *link = last();
        LegalDocumentSheet *sheet = link ? link->sheet() : nullptr;
        // Covers both no press so far and a link without a sheet.
        if (!sheet) {
            return std::nullopt;
        }
        return ui::Node(LegalDocumentSheetView{*sheet, std::move(changed)});
    };
}

} // namespace moorlane
