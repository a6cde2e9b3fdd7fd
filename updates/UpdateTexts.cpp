/*
 * Composes the alerts of update checking and runs them. An UpdateDialog made by one of its
 * factories says what happened and carries the data for it; texts turns that into title, body and
 * buttons, alert copies these into the platform's structure, and run shows it and reduces the
 * answer to a yes or no. Library texts are looked up with their placeholders still in them and
 * filled afterwards, so the lookup key does not depend on the data.
 */
#include "updates/UpdateTexts.h"

#include "QuilletUI/QuilletText.h"
#include "platform/desktop/Dialogs.h"

namespace moorlane {

// The factories set just the fields their kind uses and leave the rest at the defaults; texts
// relies on this when it reads offer.
UpdateDialog UpdateDialog::available(UpdateOffer offer) {
    UpdateDialog dialog;
    dialog.kind = Kind::available;
    dialog.offer = std::move(offer);
    return dialog;
}

UpdateDialog UpdateDialog::unsupported(UpdateOffer offer, std::string systemVersion,
                                       std::string currentVersion) {
    UpdateDialog dialog;
    dialog.kind = Kind::unsupported;
    dialog.offer = std::move(offer);
    dialog.systemVersion = std::move(systemVersion);
    dialog.currentVersion = std::move(currentVersion);
    return dialog;
}

UpdateDialog UpdateDialog::upToDate(std::string currentVersion) {
    UpdateDialog dialog;
    dialog.kind = Kind::upToDate;
    dialog.currentVersion = std::move(currentVersion);
    return dialog;
}

UpdateDialog UpdateDialog::offline(std::string host) {
    UpdateDialog dialog;
    dialog.kind = Kind::offline;
    dialog.host = std::move(host);
    return dialog;
}

UpdateDialog UpdateDialog::invalid(std::string host) {
    UpdateDialog dialog;
    dialog.kind = Kind::invalid;
    dialog.host = std::move(host);
    return dialog;
}

UpdateDialog UpdateDialog::cannotOpen(Url url) {
    UpdateDialog dialog;
    dialog.kind = Kind::cannotOpen;
    dialog.url = std::move(url);
    return dialog;
}

std::string fillUpdateText(std::string_view text,
                           std::initializer_list<std::string_view> arguments) {
    // Copied because an initializer_list cannot be indexed; the views still point at the caller's
    // strings.
    const std::vector<std::string_view> args(arguments);
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end has nothing after it and is copied like other characters.
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[i + 1];
        if (c == '%') {
            out += '%';
            ++i;
        } else if (c == '@' && next < args.size()) {
            // Once the arguments are used up this branch no longer applies, and a further "%@"
            // stays in the text.
            out += args[next++];
            ++i;
        } else if (c >= '1' && c <= '9' && i + 3 < text.size() && text[i + 2] == '$' &&
                   text[i + 3] == '@' && static_cast<std::size_t>(c - '1') < args.size()) {
            // The digit counts from 1 and the index from 0. A numbered placeholder does not
            // advance next, so it has no effect on which argument a later "%@" takes.
            out += args[static_cast<std::size_t>(c - '1')];
            // Together with the loop's own step this passes the four bytes of "%1$@".
            i += 3;
        } else {
            // Just the percent sign is written here; the character after it is read again on the
            // next turn as ordinary text.
            out += '%';
        }
    }
    return out;
}

namespace UpdateAlerts {

namespace {

std::string alertText(std::string_view key) { return QuilletText::lookup(key); }

} // namespace

std::string automaticCheckExplanation(std::string_view host) {
    return fillUpdateText(
        alertText("Once a day while the app is running, it asks %@ whether a newer version is "
                  "available. The server can see your IP address, the request time and fixed "
                  "technical HTTP headers; no device identifier is sent. Without automatic checks, "
                  "the app only checks when you choose “Check Now”."),
        {host});
}

AlertTexts texts(const UpdateDialog &dialog, const UpdateTexts &product) {
    const std::string ok = alertText("OK");
    switch (dialog.kind) {
    case UpdateDialog::Kind::available: {
        // Dereferenced without a test: a dialog of this kind must hold an offer, as the factory
        // ensures. The same holds for the unsupported kind.
        const UpdateOffer &offer = *dialog.offer;
        std::string text = product.browserInstall;
        if (!offer.notes.empty()) {
            // The notes are appended after a blank line and not passed through fillUpdateText, so
            // percent signs in them stay as written.
            text += "\n\n" + offer.notes;
        }
        // "Download" must stay the first button, since run recognises the choice by its position.
        return {fillUpdateText(product.availableTitle, {offer.version}),
                std::move(text),
                {alertText("Download"), alertText("Later")}};
    }
    case UpdateDialog::Kind::unsupported:
        // Numbered placeholders let a translation put the two versions in another order.
        return {fillUpdateText(alertText("Version %1$@ needs macOS %2$@ or later"),
                               {dialog.offer->version, dialog.offer->minimumSystemVersion}),
                fillUpdateText(product.keepsWorking, {dialog.systemVersion, dialog.currentVersion}),
                {ok}};
    case UpdateDialog::Kind::upToDate:
        return {
            fillUpdateText(alertText("You have the latest version (%@)."), {dialog.currentVersion}),
            "",
            {ok}};
    case UpdateDialog::Kind::offline:
        return {fillUpdateText(alertText("%@ could not be reached"), {dialog.host}),
                alertText("Check your internet connection and try again later."),
                {ok}};
    case UpdateDialog::Kind::invalid:
        return {
            fillUpdateText(alertText("The answer from %@ could not be verified"), {dialog.host}),
            alertText("It was ignored. Try again later; if it stays like this, get the new version "
                      "from the website yourself."),
            {ok}};
    case UpdateDialog::Kind::cannotOpen:
        // The text ends in a colon because alert adds the address below it as accessory text.
        return {alertText("The download could not be opened"),
                alertText("Open this address in your browser yourself:"),
                {ok}};
    }
    // Reached only with a kind outside the enumeration.
    return {};
}

platform::Alert alert(const UpdateDialog &dialog, const UpdateTexts &product) {
    const AlertTexts composed = texts(dialog, product);
    platform::Alert alert;
    alert.style = platform::AlertStyle::informational;
    alert.message = composed.title;
    alert.informative = composed.text;
    // Keeps the order of the buttons, on which the firstButton test in run depends.
    for (const std::string &button : composed.buttons) {
        alert.buttons.push_back({button});
    }
    if (dialog.kind == UpdateDialog::Kind::cannotOpen && dialog.url) {
        alert.accessoryText = platform::AccessoryText{.text = dialog.url->absoluteString()};
    }
    return alert;
}

bool run(const UpdateDialog &dialog, const UpdateTexts &product, platform::Dialogs &dialogs) {
    const platform::AlertAnswer answer = dialogs.runModal(alert(dialog, product));
    // The kind is tested too, because "OK" is the first button of the other alerts and must not
    // count as a wish to download.
    return dialog.kind == UpdateDialog::Kind::available &&
           answer.response == platform::Alert::firstButton;
}

} // namespace UpdateAlerts

} // namespace moorlane
