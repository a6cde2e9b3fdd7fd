/*
 * Reads the privacy policy's address from the bundle's information and accepts it only as a plain
 * https URL with a lower-case host name. configured() passes the raw value to validatedValue(),
 * and that passes its text to validated(); a failure anywhere gives nullopt. The text is checked
 * before it is parsed, and the parser's host must then equal the one cut from the text, so both
 * readings agree.
 */
#include "Moorlane/legal/PrivacyPolicyURL.h"

#include "foundation/Unicode.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

namespace moorlane {

namespace {

constexpr std::string_view scheme = "https://";

bool isSpaceOrControl(char32_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// One label: 1 to 63 of [a-z0-9-], neither starting nor ending with a hyphen.
bool validLabel(std::string_view label) {
    // The empty test comes first because front() and back() need a character.
    if (label.empty() || label.size() > 63 || !isLowerAlnum(label.front()) ||
        !isLowerAlnum(label.back())) {
        return false;
    }
    for (const char c : label) {
        if (!isLowerAlnum(c) && c != '-') {
            return false;
        }
    }
    return true;
}

bool validHost(std::string_view host) {
    // A capital letter makes the host fail; it is not lowered.
    if (unicode::lowercased(host) != host || host.size() > PrivacyPolicyURL::maxHostBytes) {
        return false;
    }
    std::size_t labels = 0;
    std::string_view last;
    std::size_t start = 0;
    // Takes one label per dot, so "a..b" and "a.b." fail on an empty label.
    while (true) {
        const std::size_t dot = host.find('.', start);
        last = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (!validLabel(last)) {
            return false;
        }
        ++labels;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (labels < 2) {
        return false;
    }
    // The last label needs a letter, which rules out four numbers joined by dots.
    for (const char c : last) {
        if (c >= 'a' && c <= 'z') {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<Url> PrivacyPolicyURL::configured(const platform::AppBundle &bundle) {
    // A value under this key decides alone: if it is invalid, the legacy key isn't consulted.
    if (const auto value = bundle.info(infoKey)) {
        return validatedValue(*value);
    }
    if (const auto value = bundle.info(legacyInfoKey)) {
        return validatedValue(*value);
    }
    return std::nullopt;
}

std::optional<Url> PrivacyPolicyURL::validatedValue(const nlohmann::json &value) {
    // get_ref throws for a value of another type, so a number or null is turned away first.
    if (!value.is_string()) {
        return std::nullopt;
    }
    return validated(std::string_view(value.get_ref<const std::string &>()));
}

std::optional<Url> PrivacyPolicyURL::validated(std::string_view text) {
    if (!text.starts_with(scheme) || text.size() > maxBytes ||
        text.find_first_of("#\\") != std::string_view::npos || !unicode::isValidUtf8(text)) {
        return std::nullopt;
    }
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(text, pos, scalar)) {
        if (isSpaceOrControl(scalar)) {
            return std::nullopt;
        }
    }
    // Each percent sign needs two hex digits after it; text ending in "%4" is refused before
    // reading past its end.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' &&
            (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))) {
            return std::nullopt;
        }
    }
    // URL components after RFC 3986 hold ASCII only: text beyond it is no address.
    if (!unicode::isAscii(text)) {
        return std::nullopt;
    }
    const auto url = Url::parse(text);
    if (!url || url->scheme() != "https" || url->hasUserInfo() || url->port()) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(scheme.size());
    // Without a slash or question mark the whole rest is the host. A colon or an at sign stays in
    // it and fails as a label character, so even an explicit default port is refused.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?"));
    if (!validHost(host) || url->host() != host) {
        return std::nullopt;
    }
    return url;
}

} // namespace moorlane
