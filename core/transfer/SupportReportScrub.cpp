#include "core/transfer/SupportReportScrub.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The rules are small matchers written by hand rather than regular expressions: this library is
// linked into every control call, whose start must stay free of a regular-expression engine's
// libraries, and none of the rules needs more than a literal, a character class and a look at
// the neighbouring characters.
namespace moorlane {
namespace {

constexpr std::size_t noMatch = std::string::npos;
constexpr std::string_view homeMark = "~";
constexpr std::string_view serialMark = "\u2026";

unicode::Decoded scalarAt(std::string_view text, std::size_t pos) {
    return unicode::decodeAt(reinterpret_cast<const unsigned char *>(text.data()) + pos,
                             text.size() - pos);
}

std::size_t scalarLength(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]) < 0x80 ? 1 : scalarAt(text, pos).length;
}

// The scalar that ends right before `pos`; U+FFFD when the bytes there are no whole scalar.
char32_t scalarBefore(std::string_view text, std::size_t pos) {
    std::size_t start = pos - 1;
    while (start > 0 && pos - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    const auto decoded = scalarAt(text, start);
    return start + decoded.length == pos ? decoded.scalar : unicode::replacementCharacter;
}

// A word character as regular expressions count them for "\w" and "\b": alphabetic (letters,
// letter numbers and the circled and squared Latin letters), marks, decimal digits, connector
// punctuation and the two joiners.
bool isWordCharacter(char32_t c) {
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
               c == U'_';
    }
    using unicode::Category;
    switch (unicode::category(c)) {
    case Category::uppercaseLetter:
    case Category::lowercaseLetter:
    case Category::titlecaseLetter:
    case Category::modifierLetter:
    case Category::otherLetter:
    case Category::letterNumber:
    case Category::nonspacingMark:
    case Category::spacingMark:
    case Category::enclosingMark:
    case Category::decimalNumber:
    case Category::connectorPunctuation:
        return true;
    default:
        break;
    }
    return c == U'\u200C' || c == U'\u200D' || (c >= U'\u24B6' && c <= U'\u24E9') ||
           (c >= U'\U0001F130' && c <= U'\U0001F149') ||
           (c >= U'\U0001F150' && c <= U'\U0001F169') || (c >= U'\U0001F170' && c <= U'\U0001F189');
}

// A literal text found without regard to case: both sides are fully case folded one scalar at a
// time, and a match must end where the folding of a scalar of the text ends, so "ss" is found in
// "ß" only as a whole.
class FoldedLiteral {
  public:
    explicit FoldedLiteral(std::string_view literal) {
        std::size_t pos = 0;
        char32_t scalar = 0;
        char32_t folded[3];
        while (unicode::decodeScalar(literal, pos, scalar)) {
            const auto count = unicode::caseFolded(scalar, folded);
            folded_.append(folded, count);
        }
    }

    bool empty() const { return folded_.empty(); }

    // The end of the occurrence that starts at `pos`, or noMatch.
    std::size_t matchAt(std::string_view text, std::size_t pos) const {
        std::size_t matched = 0;
        char32_t folded[3];
        while (matched < folded_.size()) {
            if (pos >= text.size()) {
                return noMatch;
            }
            const auto byte = static_cast<unsigned char>(text[pos]);
            if (byte < 0x80) {
                const char32_t lower = (byte >= 'A' && byte <= 'Z') ? byte + ('a' - 'A') : byte;
                if (lower != folded_[matched]) {
                    return noMatch;
                }
                ++matched;
                ++pos;
                continue;
            }
            const auto decoded = scalarAt(text, pos);
            const auto count = unicode::caseFolded(decoded.scalar, folded);
            if (count > folded_.size() - matched ||
                !std::equal(folded, folded + count,
                            folded_.begin() + static_cast<std::ptrdiff_t>(matched))) {
                return noMatch;
            }
            matched += count;
            pos += decoded.length;
        }
        return pos;
    }

  private:
    std::u32string folded_;
};

// Every match replaced, left to right, without looking at replaced text again. `match` answers
// the end of a match starting at a position or noMatch; `replace` appends the replacement of a
// matched text.
template <class Match, class Replace>
std::string replaceEach(std::string_view text, Match &&match, Replace &&replace) {
    std::string out;
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto end = match(text, pos);
        if (end == noMatch) {
            pos += scalarLength(text, pos);
            continue;
        }
        out.append(text.substr(copied, pos - copied));
        replace(out, text.substr(pos, end - pos));
        copied = pos = end;
    }
    if (copied == 0) {
        return std::string(text);
    }
    out.append(text.substr(copied));
    return out;
}

std::string replaceLiteral(std::string_view text, const FoldedLiteral &literal,
                           std::string_view replacement) {
    if (literal.empty()) {
        return std::string(text);
    }
    return replaceEach(
        text, [&](std::string_view in, std::size_t pos) { return literal.matchAt(in, pos); },
        [&](std::string &out, std::string_view) { out.append(replacement); });
}

// The NFC form, then the NFD form when it differs, each left out when an equal form is there.
void addForms(std::vector<std::string> &forms, std::string_view text) {
    for (auto form : {unicode::nfc(text), unicode::nfd(text)}) {
        if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
            forms.push_back(std::move(form));
        }
    }
}

std::string cleanLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        out.append(TextHygiene::clean(std::string(text.substr(start, end - start))));
        if (end == std::string_view::npos) {
            return out;
        }
        out.push_back('\n');
        start = end + 1;
    }
}

std::string homeRule(std::string_view text, const std::string &realHome) {
    if (unicode::graphemeCount(realHome) < 2) {
        return std::string(text);
    }
    std::vector<std::string> forms;
    addForms(forms, realHome);
    std::string out(text);
    for (const auto &form : forms) {
        out = replaceLiteral(out, FoldedLiteral(form), homeMark);
    }
    return out;
}

// The first folder name after "/Users/" becomes the user mark, unless it is "Shared" followed by
// "/" or a word boundary, or is already the mark; the rest of the path stays.
std::string otherUsersRule(std::string_view text) {
    const FoldedLiteral users("/Users/");
    const FoldedLiteral shared("Shared");
    const FoldedLiteral mark(SupportReportScrub::userMark);
    const auto inName = [](char32_t c) {
        return c != U'/' && c != U'"' && c != U'\'' && c != U'<' && c != U'>' &&
               !unicode::isWhiteSpace(c);
    };
    const auto match = [&](std::string_view in, std::size_t pos) {
        if (in[pos] != '/') {
            return noMatch;
        }
        const auto nameStart = users.matchAt(in, pos);
        if (nameStart == noMatch || mark.matchAt(in, nameStart) != noMatch) {
            return noMatch;
        }
        if (const auto afterShared = shared.matchAt(in, nameStart); afterShared != noMatch) {
            if (afterShared == in.size() || in[afterShared] == '/') {
                return noMatch;
            }
            // "Shared" ends in a word character, so a boundary follows unless the next one is a
            // word character too; a format character attaches to what precedes it.
            const auto next = scalarAt(in, afterShared).scalar;
            if (!isWordCharacter(next) && !unicode::isFormat(next)) {
                return noMatch;
            }
        }
        auto end = nameStart;
        while (end < in.size()) {
            const auto decoded = scalarAt(in, end);
            if (!inName(decoded.scalar)) {
                break;
            }
            end += decoded.length;
        }
        return end == nameStart ? noMatch : end;
    };
    return replaceEach(text, match, [](std::string &out, std::string_view) {
        out.append("/Users/").append(SupportReportScrub::userMark);
    });
}

std::vector<std::string> nameForms(const SupportReportScrub::Identity &identity) {
    std::vector<std::string> candidates;
    const auto fullName = unicode::trimWhitespaceAndNewlines(identity.fullName);
    if (!fullName.empty()) {
        candidates.emplace_back(fullName);
        std::size_t pos = 0;
        std::size_t partStart = 0;
        char32_t scalar = 0;
        while (true) {
            const auto before = pos;
            const bool more = unicode::decodeScalar(fullName, pos, scalar);
            if (!more || unicode::isWhiteSpace(scalar)) {
                const auto part = fullName.substr(partStart, before - partStart);
                if (unicode::graphemeCount(part) >= 3) {
                    candidates.emplace_back(part);
                }
                partStart = pos;
            }
            if (!more) {
                break;
            }
        }
    }
    const auto userName = unicode::trimWhitespaceAndNewlines(identity.userName);
    if (unicode::graphemeCount(userName) >= 2) {
        candidates.emplace_back(userName);
    }
    std::vector<std::string> forms;
    for (const auto &candidate : candidates) {
        addForms(forms, candidate);
    }
    // Longest first, so that "Sam Lee" goes as one before "Sam" and "Lee" are looked for.
    std::vector<std::pair<std::size_t, std::string>> counted;
    for (auto &form : forms) {
        counted.emplace_back(unicode::graphemeCount(form), std::move(form));
    }
    std::stable_sort(counted.begin(), counted.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    forms.clear();
    for (auto &entry : counted) {
        forms.push_back(std::move(entry.second));
    }
    return forms;
}

std::string namesRule(std::string_view text, const SupportReportScrub::Identity &identity) {
    std::string out(text);
    for (const auto &form : nameForms(identity)) {
        out = replaceLiteral(out, FoldedLiteral(form), SupportReportScrub::userMark);
    }
    // Two or more marks in a row, with the blanks after each, become one mark.
    const FoldedLiteral mark(SupportReportScrub::userMark);
    const auto run = [&](std::string_view in, std::size_t pos) {
        int marks = 0;
        auto end = pos;
        for (auto next = mark.matchAt(in, end); next != noMatch; next = mark.matchAt(in, end)) {
            end = next;
            while (end < in.size() && (in[end] == ' ' || in[end] == '\t')) {
                ++end;
            }
            ++marks;
        }
        return marks >= 2 ? end : noMatch;
    };
    return replaceEach(out, run, [](std::string &replaced, std::string_view) {
        replaced.append(SupportReportScrub::userMark);
    });
}

// Characters a path may hold in a report: a path ends at white space, a quote or punctuation
// that usually surrounds it.
bool inPath(char32_t c) {
    switch (c) {
    case U'"':
    case U'\'':
    case U'`':
    case U',':
    case U';':
    case U'|':
    case U'(':
    case U')':
    case U'[':
    case U']':
    case U'{':
    case U'}':
        return false;
    default:
        return !unicode::isWhiteSpace(c);
    }
}

// An absolute path of at least two components that does not continue a word, a relative path,
// a home path or a mark.
std::string outsidePathsRule(std::string_view text) {
    const auto match = [](std::string_view in, std::size_t pos) {
        if (in[pos] != '/') {
            return noMatch;
        }
        if (pos > 0) {
            const auto before = scalarBefore(in, pos);
            if (isWordCharacter(before) || before == U'~' || before == U'.' || before == U'/' ||
                before == U'>') {
                return noMatch;
            }
        }
        auto end = pos + 1;
        while (end < in.size() && in[end] != '/') {
            const auto decoded = scalarAt(in, end);
            if (!inPath(decoded.scalar)) {
                break;
            }
            end += decoded.length;
        }
        if (end == pos + 1 || end == in.size() || in[end] != '/') {
            return noMatch;
        }
        ++end;
        while (end < in.size()) {
            const auto decoded = scalarAt(in, end);
            if (!inPath(decoded.scalar)) {
                break;
            }
            end += decoded.length;
        }
        return end;
    };
    return replaceEach(text, match, [](std::string &out, std::string_view path) {
        out.append(SupportReportScrub::reducePath(path));
    });
}

} // namespace

std::string SupportReportScrub::scrub(std::string_view text, const Identity &identity) {
    auto out = cleanLines(text);
    out = homeRule(out, identity.realHome);
    out = otherUsersRule(out);
    out = namesRule(out, identity);
    return outsidePathsRule(out);
}

std::string SupportReportScrub::serialFree(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = pos;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        if (end - pos >= 6) {
            out.append(serialMark);
        } else {
            out.append(text.substr(pos, end - pos));
        }
        if (end < text.size()) {
            out.push_back(text[end]);
        }
        pos = end + 1;
    }
    return out;
}

nlohmann::json SupportReportScrub::serialFreeDisplayNames(const nlohmann::json &value) {
    nlohmann::json out = value;
    std::vector<nlohmann::json *> pending{&out};
    while (!pending.empty()) {
        auto *node = pending.back();
        pending.pop_back();
        if (node->is_array()) {
            for (auto &element : *node) {
                pending.push_back(&element);
            }
            continue;
        }
        if (!node->is_object()) {
            continue;
        }
        node->erase("displayIdentities");
        for (auto entry = node->begin(); entry != node->end(); ++entry) {
            auto &member = entry.value();
            if (entry.key() == "knownDisplays" && member.is_object() &&
                std::all_of(member.begin(), member.end(),
                            [](const nlohmann::json &name) { return name.is_string(); })) {
                for (auto &name : member) {
                    name = serialFree(name.get_ref<const std::string &>());
                }
                continue;
            }
            pending.push_back(&member);
        }
    }
    return out;
}

std::string SupportReportScrub::realHome(std::string_view homePath) {
    return std::string(homePath.substr(0, homePath.find("/Library/Containers/")));
}

std::string SupportReportScrub::reducePath(std::string_view path) {
    if (path.empty() || (path.front() != '/' && path.front() != '~')) {
        return std::string(path);
    }
    std::string kept = "/Users/";
    kept.append(userMark);
    for (std::string_view prefix : {"~/", "/Applications/", "/System/", "/Library/"}) {
        if (path.starts_with(prefix)) {
            return std::string(path);
        }
    }
    if (path == "~" || path.starts_with(kept)) {
        return std::string(path);
    }
    const auto last = path.find_last_not_of('/');
    std::string out(outsideMark);
    if (last == std::string_view::npos) {
        return out; // only slashes: the root
    }
    const auto trimmed = path.substr(0, last + 1);
    const auto slash = trimmed.rfind('/');
    const auto component = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
    return out.append("/").append(component);
}

} // namespace moorlane
