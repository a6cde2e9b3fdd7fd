#include "core/model/DockLink.h"

#include "foundation/Fnv1a.h"
#include "foundation/Unicode.h"

#include <unordered_map>

namespace moorlane {

namespace {

bool startsWithNumberOrLetter(std::string_view character, bool letters) {
    std::size_t pos = 0;
    char32_t scalar = 0;
    if (!unicode::decodeScalar(character, pos, scalar)) {
        return false;
    }
    return unicode::isNumber(scalar) || (letters && unicode::isLetter(scalar));
}

// "localhost:3000" and "example.com:8080/path" look like a host with a port; "mailto:x",
// "javascript:x" and "user:secret@host" do not.
bool looksLikeHostWithPort(std::string_view text, std::size_t colon) {
    const std::string_view rest = text.substr(colon + 1);
    std::size_t pos = 0;
    std::size_t runEnd = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(rest, pos, scalar) && unicode::isNumber(scalar)) {
        runEnd = pos;
    }
    if (runEnd == 0) {
        return false;
    }
    return runEnd == rest.size() || rest[runEnd] == '/';
}

bool isPlausibleLabel(std::string_view label) {
    if (label.empty() || label.front() == '-' || label.back() == '-') {
        return false;
    }
    const auto characters = unicode::graphemes(label);
    if (characters.size() > DockLink::maxLabelCharacters) {
        return false;
    }
    for (std::string_view character : characters) {
        if (character != "-" && !startsWithNumberOrLetter(character, true)) {
            return false;
        }
    }
    return true;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool isPlausibleHost(std::string_view host, bool bracketed) {
    if (host.empty() || host.size() > DockLink::maxHostBytes) {
        return false;
    }
    // Only an IP literal in brackets may hold ":". The host is percent-decoded, so a ":" in a
    // registered name came from "%3A" and must meet the label rules like any other character.
    if (bracketed) {
        return true;
    }
    if (equalsIgnoringAsciiCase(host, "localhost")) {
        return true;
    }
    if (host.find('.') == std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        if (!isPlausibleLabel(host.substr(start, dot - start))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

bool hasAcceptedScheme(const Url &url) {
    for (std::string_view scheme : DockLink::schemes) {
        if (url.hasScheme(scheme)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<Url> DockLink::url(std::string_view text) {
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(text);
    if (trimmed.empty() || trimmed.size() > maxLength) {
        return std::nullopt;
    }
    // Bytes of multi-byte sequences are all 0x80 or above, so a byte scan finds every control
    // scalar and the space.
    for (char c : trimmed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 33 || byte == 127) {
            return std::nullopt;
        }
    }
    std::string candidate;
    const std::size_t colon = trimmed.find(':');
    if (colon != std::string_view::npos && trimmed.substr(colon + 1, 2) == "//") {
        candidate = trimmed;
    } else {
        // Any other scheme ("mailto:", "javascript:") is refused here rather than wrapped.
        if (colon != std::string_view::npos && !looksLikeHostWithPort(trimmed, colon)) {
            return std::nullopt;
        }
        candidate.reserve(trimmed.size() + 8);
        candidate = "https://";
        candidate += trimmed;
    }

    auto url = Url::parse(candidate);
    if (!url || url->scheme().empty() || !hasAcceptedScheme(*url) || !url->host()) {
        return std::nullopt;
    }
    const std::size_t hostStart = url->scheme().size() + 3;
    const bool bracketed = hostStart < candidate.size() && candidate[hostStart] == '[';
    if (!isPlausibleHost(*url->host(), bracketed) || url->hasUserInfo()) {
        return std::nullopt;
    }
    return url;
}

bool DockLink::isValid(const std::optional<std::string> &text) {
    if (!text) {
        return false;
    }
    // The answer depends on the text alone, and the same texts are asked about over and over: a
    // document holds each link again in every preset that captured it, and a control call checks
    // them all as it reads, edits, writes and reads back a document. Parsing one costs thousands
    // of times more than finding it among the answers kept, a bounded number of them. Each thread
    // keeps its own: a call decodes two documents side by side, which would otherwise take turns
    // at one lock for every link.
    thread_local std::unordered_map<std::string, bool> answers;
    constexpr std::size_t kept = 4096;
    if (const auto found = answers.find(*text); found != answers.end()) {
        return found->second;
    }
    const auto made = url(*text);
    const bool valid = made && made->absoluteString() == *text;
    if (answers.size() >= kept) {
        answers.clear();
    }
    answers.emplace(*text, valid);
    return valid;
}

std::string DockLink::displayName(const Url &url) {
    const std::string &source = url.host() ? *url.host() : url.absoluteString();
    std::string name = unicode::lowercased(source);
    if (name.starts_with("www.")) {
        name.erase(0, 4);
    }
    return name;
}

std::string DockLink::monogram(const Url &url) {
    const std::string name = displayName(url);
    for (std::string_view character : unicode::graphemes(name)) {
        if (startsWithNumberOrLetter(character, true)) {
            return unicode::uppercased(character);
        }
    }
    return "#";
}

std::int64_t DockLink::colorIndex(const Url &url, std::int64_t count) {
    if (count <= 0) {
        return 0;
    }
    return static_cast<std::int64_t>(fnv1a64(displayName(url)) % static_cast<std::uint64_t>(count));
}

} // namespace moorlane
