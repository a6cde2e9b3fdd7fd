/*
 * Runs what a click on a legal button or inside the sheet does. A link button keeps a checked
 * address, works out a size and puts a new sheet in its own storage. The sheet picks a language
 * and fills itself through reload(), which a language change and a link to another document also
 * run. The bundle, the window system and the workspace are fetched at each use and may be null, so
 * each use has a fallback.
 */
#include "Moorlane/legal/LegalDocumentViews.h"

#include "Moorlane/legal/PrivacyPolicyURL.h"
#include "Moorlane/support/SupportContact.h"
#include "QuilletUI/QuilletText.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/system/AppBundle.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>

namespace moorlane {

namespace {

const platform::AppBundle *mainBundle() { return platform::Platform::current().bundle.get(); }

// Goes through the text form because the check works on the characters as written; no address in
// gives no address out.
std::optional<Url> validatedURL(const std::optional<Url> &url) {
    return url ? PrivacyPolicyURL::validated(std::string_view(url->absoluteString()))
               : std::nullopt;
}

// The content size of the application's key window, if it has one.
std::optional<Size> keyWindowContentSize() {
    const platform::WindowSystem *windows = platform::Platform::current().windows.get();
    const auto key = windows ? windows->keyWindow() : nullptr;
    if (!key) {
        return std::nullopt;
    }
    // The content view's bounds are preferred; the whole frame stands in only when the window has
    // no content view.
    if (const auto content = key->contentView()) {
        return content->bounds().size;
    }
    return key->frame().size;
}

} // namespace

Size legalDocumentSheetSize(LegalDocumentSheetSizing sizing, std::optional<Size> keyWindowContent) {
    if (sizing != LegalDocumentSheetSizing::fitWindow || !keyWindowContent) {
        return LegalDocumentSheet::fixedSize;
    }
    // A 700 × 500 content gives 660 × 460. One of 400 × 300 gives the minimum 480 × 320, so the
    // sheet can be larger than a small window.
    return {std::clamp(keyWindowContent->width - 40, 480.0, 720.0),
            std::clamp(keyWindowContent->height - 40, 320.0, 620.0)};
}

LegalDocumentSheet::LegalDocumentSheet(LegalDocument document, std::optional<Url> onlineURL,
                                       Size size)
    : document_(document), onlineURL_(std::move(onlineURL)), size_(size) {
    const platform::AppBundle *bundle = mainBundle();
    const auto preferred = bundle ? bundle->preferredLocalizations() : std::vector<std::string>{};
    // Only the first preferred localization counts; without a bundle or with an empty list it is
    // "en".
    language_ = LegalDocumentContent::language(preferred.empty() ? "en" : preferred.front());
    // Must come after language_ is set, since reload() picks the text by it.
    reload();
}

std::string LegalDocumentSheet::title() const { return legalDocumentTitle(document_); }

std::array<std::pair<std::string, std::string>, 2> LegalDocumentSheet::languageChoices() {
    const platform::AppBundle *bundle = mainBundle();
    auto label = [bundle](std::string_view key) {
        return bundle ? bundle->localizedString(key, key, "Localizable") : std::string(key);
    };
    return {{{label("Deutsch"), "de"}, {label("English"), "en"}}};
}

std::string LegalDocumentSheet::languageAccessibilityLabel() {
    return QuilletText::lookup("Document Language");
}

void LegalDocumentSheet::setLanguage(std::string_view code) {
    language_ = LegalDocumentContent::language(code);
    reload();
}

// Changes with the language or the document, but not with a jump to an anchor, which keeps the
// same text on screen.
std::string LegalDocumentSheet::contentIdentity() const {
    return language_ + "-" + std::string(rawValue(document_));
}

// Points into content_, which reload() replaces, so don't keep it across setLanguage() or a link
// click that switches documents.
const NativeLegalDocument *LegalDocumentSheet::content() const {
    return content_ ? &*content_ : nullptr;
}

std::string LegalDocumentSheet::missingText() {
    const auto address = QuilletContact::address(QuilletContact::Topic::support);
    // Without a configured address the sentence ends before naming one.
    if (!address) {
        return QuilletText::lookup("This document is missing from this app.");
    }
    return QuilletText::lookup("This document is missing from this app. Please contact") + " " +
           *address + ".";
}

void LegalDocumentSheet::reload() {
    const platform::AppBundle *bundle = mainBundle();
    const std::optional<Path> resources =
        bundle ? std::optional<Path>(bundle->resourcesPath()) : std::nullopt;
    const auto html = LegalDocumentContent::load(document_, language_, resources);
    content_ = html ? LegalDocumentContent::render(*html) : std::nullopt;
    // The offset counts in the text just replaced and would select an unrelated character in the
    // new one.
    selected_.reset();
}

// Tries an anchor in the shown text first, then another legal document, then an outside address;
// the first that fits decides the outcome.
LegalDocumentSheet::LinkOutcome LegalDocumentSheet::clickLink(const std::string &link) {
    const auto url = Url::parse(link);
    if (!url) {
        return LinkOutcome::nothing;
    }
    const std::string &address = url->absoluteString();
    if (address.starts_with('#') && content_) {
        const auto found = content_->anchors.find(address.substr(1));
        // An element at the very end can have an anchor equal to the text's length; there is no
        // character there to select, so it is passed over.
        if (found != content_->anchors.end() && found->second < content_->text.length()) {
            selected_ = found->second;
            return LinkOutcome::selectedAnchor;
        }
    }
    if (const auto document = LegalDocumentContent::internalLink(address)) {
        // Language, size and online address stay as they are. The outcome is switchedDocument even
        // when the new document fails to load, and content() is then nullptr.
        document_ = *document;
        reload();
        return LinkOutcome::switchedDocument;
    }
    const auto external = LegalDocumentContent::externalURL(*url, true);
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    if (external && workspace && workspace->open(*external)) {
        return LinkOutcome::opened;
    }
    return LinkOutcome::nothing;
}

std::optional<std::string> LegalDocumentSheet::websiteButtonTitle() const {
    // The address outlives a switch to another document, so the button returns when the privacy
    // policy is shown again.
    if (document_ != LegalDocument::privacy || !onlineURL_) {
        return std::nullopt;
    }
    return QuilletText::lookup("Privacy Policy on the Website");
}

bool LegalDocumentSheet::openWebsite() {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    // The title is tested first because it exists only when onlineURL_ holds a value, which the
    // dereference at the end relies on.
    return websiteButtonTitle() && workspace && workspace->open(*onlineURL_);
}

std::string LegalDocumentSheet::closeButtonTitle() { return QuilletText::lookup("Close Document"); }

// Only an absent title selects the default; an empty string is kept as given.
LegalDocumentLink::LegalDocumentLink(LegalDocument document, std::optional<std::string> title,
                                     std::optional<Url> onlineURL, LegalDocumentSheetSizing sizing)
    : document_(document), title_(title ? std::move(*title) : legalDocumentTitle(document)),
      onlineURL_(document == LegalDocument::privacy ? validatedURL(onlineURL) : std::nullopt),
      sizing_(sizing) {}

LegalDocumentSheet &LegalDocumentLink::open() { return open(keyWindowContentSize()); }

LegalDocumentSheet &LegalDocumentLink::open(std::optional<Size> keyWindowContent) {
    sheetSize_ = legalDocumentSheetSize(sizing_, keyWindowContent);
    // Destroys the sheet of an earlier open(), so references to it end here. The new one starts
    // unclosed and in the bundle's preferred language, not the one last picked.
    sheet_.emplace(document_, onlineURL_, sheetSize_);
    return *sheet_;
}

LegalDocumentLink privacyPolicyLink(std::optional<std::string> title, std::optional<Url> url,
                                    LegalDocumentSheetSizing sizing) {
    return LegalDocumentLink(LegalDocument::privacy,
                             title ? std::move(title) : QuilletText::lookup("Privacy Policy"),
                             validatedURL(url), sizing);
}

} // namespace moorlane
