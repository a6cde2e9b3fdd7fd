/*
 * Builds a modal alert with two text fields and shows it in a loop, carrying the typed texts from
 * one round to the next. The loop ends when the address parses as a link URL or when the user
 * dismisses the alert. An accepted answer passes its name through the same cleaning that other
 * callers can use on its own.
 */
#include "Moorlane/tiles/LinkEditor.h"

#include "Moorlane/support/StringTables.h"
#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"
#include "core/model/DockLink.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"

namespace moorlane::LinkEditor {

std::optional<std::string> cleanedName(std::string text) {
    // Trimming comes after clipping, since a cut can fall right behind a space and leave it at the
    // end.
    std::string name(unicode::trimWhitespaceAndNewlines(TextHygiene::limited(std::move(text))));
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

std::optional<Link> run(bool adding, const std::optional<Url> &url,
                        const std::optional<std::string> &name) {
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (dialogs == nullptr) {
        return std::nullopt;
    }
    // Kept outside the loop: each round overwrites them with the answer, so a rejected address
    // comes back for correction instead of being lost.
    std::string address = url ? url->absoluteString() : std::string();
    std::string nameText = name.value_or(std::string());
    std::string explanation = StringTables::lookup("The link opens in your default browser.");
    while (true) {
        platform::Alert alert;
        alert.message = StringTables::lookup(adding ? "Add Link" : "Edit Link");
        alert.informative = explanation;
        alert.buttons = {{StringTables::lookup(adding ? "Add" : "OK")},
                         {StringTables::lookup("Cancel")}};
        alert.fields = {
            {.placeholder = StringTables::lookup("Web address, such as wikipedia.org"),
             .initialText = address},
            {.placeholder = StringTables::lookup("Name (optional)"), .initialText = nameText}};
        alert.initialFirstResponder = 0;
        const platform::AlertAnswer answer = dialogs->runModal(alert);
        if (answer.response != platform::Alert::firstButton) {
            return std::nullopt;
        }
        // An answer with fewer texts than fields counts as empty text rather than being read out
        // of range.
        address = answer.fieldTexts.size() > 0 ? answer.fieldTexts[0] : std::string();
        nameText = answer.fieldTexts.size() > 1 ? answer.fieldTexts[1] : std::string();
        if (auto web = DockLink::url(address)) {
            return Link{*web, cleanedName(nameText)};
        }
        explanation = StringTables::lookup(
            "This is not a web address. A link opens only web pages (http or https).");
    }
}

} // namespace moorlane::LinkEditor
