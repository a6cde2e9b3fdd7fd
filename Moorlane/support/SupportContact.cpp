/*
 * Turns a contact topic into a mail draft, with an alert as the way out when no draft opens. A
 * recipient travels one way: it is fetched and trimmed from the bundle's information, tested for
 * characters that would change a mail URL, and only then joined with a percent-encoded subject.
 * Nothing is cached here: recipients and platform services are fetched again on each call, and the
 * code that uses a service tests it for null first.
 */
#include "Moorlane/support/SupportContact.h"

#include "Moorlane/support/MakerWebPage.h"

#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletText.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/Pasteboard.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <string>

namespace moorlane {

// Works on bytes, not characters, so a multi-byte character becomes one escape per byte: "é" gives
// "%C3%A9" and a space "%20".
std::string encodedQueryValue(std::string_view value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        // The unsigned type matters for the table index below: where char is signed, a byte from
        // 0x80 up would be negative and its shift would index before the digits.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        }
    }
    return out;
}

namespace {

// draftURL calls this only after isValidUtf8 has passed, so the loop runs over well-formed text
// there. Line breaks are tested apart from the categories because U+2028 and U+2029 are separators
// in Unicode, neither control nor format characters.
bool hasRefusedCharacter(std::string_view text) {
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(text, pos, scalar)) {
        const unicode::Category category = unicode::category(scalar);
        if (category == unicode::Category::control || category == unicode::Category::format ||
            unicode::isLineBreak(scalar)) {
            return true;
        }
    }
    return false;
}

// A text value of the running bundle's information, trimmed; nothing when missing or blank.
std::optional<std::string> infoText(std::string_view key) {
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    if (!bundle) {
        return std::nullopt;
    }
    const auto value = bundle->info(key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    const std::string_view trimmed =
        unicode::trimWhitespaceAndNewlines(value->get_ref<const std::string &>());
    if (trimmed.empty()) {
        return std::nullopt;
    }
    // The trimmed view points into the JSON string, so the caller gets a copy of its own.
    return std::string(trimmed);
}

// One plain address: a local part and a domain, nothing that would add to the mail URL.
bool isPlainAddress(std::string_view address) {
    const auto at = address.find('@');
    // Refuses "name" (no at sign), "@host" (no local part), "name@" (no domain) and "a@b@c" (two
    // signs).
    if (at == std::string_view::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    // The address enters the URL unencoded, so its bytes must be harmless there: "?" would start
    // the query, "%" an escape and "," a second recipient. The range leaves printable ASCII
    // without the space, which also refuses domains written in other scripts.
    return std::all_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F && c != '?' && c != '&' && c != '#' && c != '%' &&
               c != '/' && c != ',' && c != ';' && c != ':' && c != '<' && c != '>' && c != '"';
    });
}

} // namespace

std::string_view QuilletContact::infoKey(Topic topic) {
    switch (topic) {
    case Topic::support:
        return "MoorlaneSupportEmail";
    case Topic::billing:
        return "MoorlaneBillingEmail";
    case Topic::general:
        return "MoorlaneGeneralEmail";
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

std::optional<std::string> QuilletContact::address(Topic topic) {
    auto value = infoText(infoKey(topic));
    if (!value || !isPlainAddress(*value)) {
        return std::nullopt;
    }
    return value;
}

// The format is looked up before the name goes in, so one translation of "%@: Billing" serves any
// name: "Moorlane Pro" gives "Moorlane Pro: Billing". Only an absent name selects the fixed text;
// an empty one is still filled in.
std::string QuilletContact::subject(Topic topic, std::optional<std::string_view> appName) {
    std::string_view fixed;
    std::string_view format;
    switch (topic) {
    case Topic::support:
        fixed = "Moorlane: Support";
        format = "%@: Support";
        break;
    case Topic::billing:
        fixed = "Moorlane: Billing";
        format = "%@: Billing";
        break;
    case Topic::general:
        fixed = "Moorlane: General Enquiry";
        format = "%@: General Enquiry";
        break;
    }
    if (!appName) {
        return QuilletText::lookup(fixed);
    }
    return fillText(QuilletText::lookup(format), {*appName});
}

std::optional<Url> QuilletContact::draftURL(Topic topic, std::string_view subject) {
    const std::optional<std::string> recipient = address(topic);
    // The limit counts UTF-8 bytes before encoding: 100 times "é" is 200 bytes and passes, one
    // more is refused. Trimming serves only the blank test; the subject goes into the URL with its
    // outer spaces.
    if (!recipient || unicode::trimWhitespaceAndNewlines(subject).empty() ||
        subject.size() > maxSubjectBytes || !unicode::isValidUtf8(subject) ||
        hasRefusedCharacter(subject)) {
        return std::nullopt;
    }
    return Url::parse("mailto:" + *recipient + "?subject=" + encodedQueryValue(subject));
}

// The result tells whether a recipient is configured, not whether a mail was written: it is true
// after a cancelled alert too.
bool QuilletContact::compose(Topic topic, std::optional<std::string> subject,
                             std::optional<std::string> appName) {
    const std::optional<std::string> recipient = address(topic);
    if (!recipient) {
        // Nobody to write to: the caller does not offer the entry.
        return false;
    }
    // A subject from the caller is taken as it is. If draftURL refuses it, for instance as blank
    // or too long, the alert follows just as when the workspace opens nothing. The class name is
    // needed in the call because the parameter hides the method.
    const std::string text =
        subject ? *subject
                : QuilletContact::subject(topic, appName ? std::optional<std::string_view>(*appName)
                                                         : std::nullopt);
    platform::Platform &system = platform::Platform::current();
    // The workspace answers false when no application takes the address (no mail application,
    // or one that refuses), which is where a missing mail application shows on this system.
    if (const std::optional<Url> draft = draftURL(topic, text);
        draft && system.workspace && system.workspace->open(*draft)) {
        return true;
    }
    if (!system.dialogs) {
        return true;
    }
    const platform::AlertAnswer answer = system.dialogs->runModal({
        .style = platform::AlertStyle::warning,
        .message = QuilletText::lookup("Email Draft Could Not Be Opened"),
        .informative = fillText(QuilletText::lookup("Write to %@ in your email app or webmail. "
                                                    "You can copy the address below. Nothing "
                                                    "has been sent."),
                                {*recipient}),
        .buttons = {{QuilletText::lookup("Copy Email Address")}, {QuilletText::lookup("Cancel")}},
    });
    // Tied to the order of the button list above: copying has to stay the first button. The old
    // contents are cleared before the address is written.
    if (answer.response == platform::Alert::firstButton && system.pasteboards) {
        platform::Pasteboard &board = system.pasteboards->general();
        board.clear();
        board.write({platform::PasteboardItem::text(*recipient)});
    }
    return true;
}

std::optional<Url> QuilletContact::helpURL(std::string_view language) {
    return makerWebPage(language, "moorlane-help.html");
}

// A blank or non-text display name does not end the search: "  " beside a CFBundleName of
// "Moorlane" gives "Moorlane".
std::string bundleProductName(const nlohmann::json *info) {
    if (info && info->is_object()) {
        for (const char *key : {"CFBundleDisplayName", "CFBundleName"}) {
            const auto found = info->find(key);
            if (found != info->end() && found->is_string()) {
                const std::string_view trimmed =
                    unicode::trimWhitespaceAndNewlines(found->get_ref<const std::string &>());
                if (!trimmed.empty()) {
                    return std::string(trimmed);
                }
            }
        }
    }
    // A glibc variable from <cerrno>: the name the program was started with, without its folders.
    return program_invocation_short_name;
}

} // namespace moorlane
