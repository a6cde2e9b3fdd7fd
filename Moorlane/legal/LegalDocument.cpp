/*
 * Chooses, loads and converts a legal document, and decides which of its links lead where. A
 * language code is reduced to a folder name, the file is read under the size cap, and its text
 * goes through textual checks before the parser and the renderer see it. Conversion repeats the
 * size and UTF-8 checks, so it does not depend on the text having come from loading. Link
 * decisions are separate: internal addresses are matched exactly, external ones must pass a narrow
 * filter.
 */
#include "Moorlane/legal/LegalDocument.h"

#include "Moorlane/legal/LegalHtmlParser.h"
#include "Moorlane/legal/NativeLegalRenderer.h"
#include "Moorlane/legal/PrivacyPolicyURL.h"
#include "QuilletUI/QuilletText.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"

#include <array>
#include <string_view>

namespace moorlane {

namespace {

// Done by hand so that no locale plays a part and the bytes of multi-byte UTF-8 characters stay as
// they are.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The position of `needle` (lower-case ASCII) in `text` without regard to ASCII case.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
    if (needle.size() > text.size()) {
        return std::string_view::npos;
    }
    // The sum on the left avoids an unsigned subtraction; a `from` near or past the end simply
    // finds nothing.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t j = 0;
        // Only the text is lowered, so a capital in `needle` would never match.
        while (j < needle.size() && asciiLower(text[i + j]) == needle[j]) {
            ++j;
        }
        if (j == needle.size()) {
            return i;
        }
    }
    return std::string_view::npos;
}

// HTML white space between the words of a document type declaration.
bool isPatternSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without every plain "<!doctype html>" (any case, any white space inside).
std::string withoutPlainDoctype(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    // Everything before `copied` is already in `out` or was cut; `at` is where the next search
    // begins.
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = findIgnoringCase(html, "<!doctype", at)) != std::string_view::npos) {
        // 9 is the length of "<!doctype". In "a<!DOCTYPE  html >b" the match is at 1 and `i` runs
        // from 10 over the spaces to 12, over "html" to 16 and over the space to the ">" at 17.
        // Copying resumes at 18, which leaves "ab".
        std::size_t i = at + 9;
        const std::size_t spaces = i;
        while (i < html.size() && isPatternSpace(html[i])) {
            ++i;
        }
        // At least one space is required, so "<!doctypehtml>" does not count as plain.
        if (i > spaces && findIgnoringCase(html.substr(i, 4), "html") == 0) {
            i += 4;
            while (i < html.size() && isPatternSpace(html[i])) {
                ++i;
            }
            if (i < html.size() && html[i] == '>') {
                out.append(html.substr(copied, at - copied));
                copied = i + 1;
                at = i + 1;
                continue;
            }
        }
        // Any other declaration stays in the text, where render() finds it and refuses the
        // document.
        at += 1;
    }
    out.append(html.substr(copied));
    return out;
}

bool isMailLocalCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '+' || c == '-';
}

// "mailto:" and one plain address: local@domain.tld, the top-level domain 2 to 63 letters.
bool isPlainMailAddress(std::string_view text) {
    constexpr std::string_view prefix = "mailto:";
    if (!text.starts_with(prefix)) {
        return false;
    }
    text.remove_prefix(prefix.size());
    // The first "@" splits the address. A second one lands in the domain, where neither the
    // character check nor the letters-only ending lets it through.
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0) {
        return false;
    }
    for (const char c : text.substr(0, at)) {
        if (!isMailLocalCharacter(c)) {
            return false;
        }
    }
    const std::string_view domain = text.substr(at + 1);
    // The last dot splits off the ending: "a.b.de" gives "a.b" and "de". A query after the address
    // fails on its "?", whichever side of that dot it falls.
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    for (const char c : domain.substr(0, dot)) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-')) {
            return false;
        }
    }
    const std::string_view tld = domain.substr(dot + 1);
    if (tld.size() < 2 || tld.size() > 63) {
        return false;
    }
    for (const char c : tld) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string legalDocumentTitle(LegalDocument document) {
    return QuilletText::lookup(document == LegalDocument::privacy ? "Privacy Policy"
                                                                  : "Terms and License Conditions");
}

std::string LegalDocumentContent::language(std::string_view code) {
    const std::string lower = unicode::lowercased(code);
    std::string_view rest = lower;
    // Leading hyphens are skipped, so "-de" counts as "de".
    while (rest.starts_with('-')) {
        rest.remove_prefix(1);
    }
    // The whole first part must match: "DE-ch" gives "de", while "den" gives "en". As the result
    // is one of two fixed words, load() can use it as a folder name whatever the caller passed.
    return rest.substr(0, rest.find('-')) == "de" ? "de" : "en";
}

std::optional<std::string> LegalDocumentContent::load(LegalDocument document,
                                                      std::string_view language,
                                                      const std::optional<Path> &resources) {
    if (!resources) {
        return std::nullopt;
    }
    platform::Files *files = platform::Platform::current().files.get();
    if (!files) {
        return std::nullopt;
    }
    const Path file = *resources / "Legal" / LegalDocumentContent::language(language) /
                      (std::string(rawValue(document)) + ".html");
    // One byte beyond the cap tells a file that is too large, without trusting a size read
    // before the file could change.
    auto bytes = files->read(file, maxBytes + 1);
    // A file of exactly 524288 bytes passes; one more byte read means that it is too large.
    if (!bytes || bytes->size() > maxBytes) {
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // The tag counts in any case but only without attributes, as the match is on the literal text.
    if (!unicode::isValidUtf8(text) || findIgnoringCase(text, "<head>") == std::string::npos) {
        return std::nullopt;
    }
    return text;
}

std::optional<NativeLegalDocument> LegalDocumentContent::render(std::string_view html) {
    // A plain text search, so "<!entity" refuses the document wherever it stands, even inside a
    // comment.
    if (html.size() > maxBytes || !unicode::isValidUtf8(html) ||
        findIgnoringCase(html, "<!entity") != std::string_view::npos) {
        return std::nullopt;
    }
    // The order matters: once the plain declarations are cut, any "<!doctype" still found is of
    // another form, and no declaration of its own has to be analysed.
    const std::string stripped = withoutPlainDoctype(html);
    if (findIgnoringCase(stripped, "<!doctype") != std::string::npos) {
        return std::nullopt;
    }
    const LegalHtmlParser::Parse parse = LegalHtmlParser::current();
    HtmlTree tree;
    // The pointer is tested before the call, since there may be no parser. The test for nodes
    // comes last because the body is expected at nodes[0].
    if (!parse || !parse(stripped.data(), stripped.size(), &tree) || tree.nodes.empty()) {
        return std::nullopt;
    }
    return NativeLegalRenderer().render(tree);
}

std::optional<Url> LegalDocumentContent::externalURL(const Url &url, bool userInitiated) {
    if (!userInitiated) {
        return std::nullopt;
    }
    const std::string &text = url.absoluteString();
    if (url.scheme() == "https") {
        // Without a "#", find gives npos and the whole address is taken. Only the check leaves the
        // fragment out; the address returned is the original.
        const std::string_view withoutFragment = std::string_view(text).substr(0, text.find('#'));
        if (PrivacyPolicyURL::validated(withoutFragment)) {
            return url;
        }
        // An https address that fails is refused here and does not go on to the mail check.
        return std::nullopt;
    }
    // The sole way through for any scheme but https.
    if (isPlainMailAddress(text)) {
        return url;
    }
    return std::nullopt;
}

std::optional<LegalDocument> LegalDocumentContent::internalLink(std::string_view address) {
    // An exact comparison: other capitals or anything appended make it no internal link.
    if (address == privacyLink) {
        return LegalDocument::privacy;
    }
    if (address == termsLink) {
        return LegalDocument::terms;
    }
    return std::nullopt;
}

} // namespace moorlane
