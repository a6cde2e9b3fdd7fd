#include "Moorlane/support/StringTables.h"

#include "QuilletUI/QuilletText.h"
#include "platform/system/AppBundle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace moorlane {

namespace {

// The "not found" answer: no real text is a lone U+0001.
constexpr std::string_view notFound = "\x01";

// How a language writes numbers. Locales may be missing on the machine, so the few separators the
// texts need are kept here rather than asked of the C library.
struct Separators {
    std::string_view decimal;
    std::string_view grouping;
};

Separators separators(std::string_view language) {
    // The language part of a code such as "de-CH" or "pt_BR".
    const std::string_view base = language.substr(0, language.find_first_of("-_"));
    struct Entry {
        std::string_view language;
        Separators separators;
    };
    static constexpr Entry table[] = {
        {"en", {".", ","}},      {"ja", {".", ","}},      {"zh", {".", ","}},
        {"ko", {".", ","}},      {"he", {".", ","}},      {"th", {".", ","}},
        {"de", {",", "."}},      {"nl", {",", "."}},      {"it", {",", "."}},
        {"es", {",", "."}},      {"pt", {",", "."}},      {"da", {",", "."}},
        {"id", {",", "."}},      {"tr", {",", "."}},      {"el", {",", "."}},
        {"fr", {",", "\u202f"}}, {"sv", {",", "\u00a0"}}, {"nb", {",", "\u00a0"}},
        {"fi", {",", "\u00a0"}}, {"pl", {",", "\u00a0"}}, {"cs", {",", "\u00a0"}},
        {"sk", {",", "\u00a0"}}, {"ru", {",", "\u00a0"}}, {"uk", {",", "\u00a0"}},
        {"hu", {",", "\u00a0"}},
    };
    for (const Entry &entry : table) {
        if (entry.language == base) {
            return entry.separators;
        }
    }
    return {".", ","};
}

std::string grouped(std::string_view digits, std::string_view separator) {
    std::string result;
    const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    result.append(digits.substr(0, first));
    for (std::size_t at = first; at < digits.size(); at += 3) {
        result.append(separator);
        result.append(digits.substr(at, 3));
    }
    return result;
}

std::string inTables(std::string_view key, const platform::AppBundle &bundle) {
    for (const std::string_view table : StringTables::all) {
        std::string text = bundle.localizedString(key, notFound, table);
        if (text != notFound) {
            return text;
        }
    }
    return std::string(key);
}

// The texts one thread found in the bundle of one texts revision. A page asks for hundreds of
// texts at each build, each otherwise a question to every table in turn.
struct FoundTexts {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    // More keys than the application has texts: a caller that looks up made-up texts cannot
    // make it grow without end.
    static constexpr std::size_t most = 8192;

    std::uint64_t revision = 0;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts;
};

} // namespace

std::string StringTables::lookup(std::string_view key, const platform::AppBundle &bundle) {
    const std::optional<std::uint64_t> revision = bundle.textsRevision();
    if (!revision) {
        return inTables(key, bundle);
    }
    thread_local FoundTexts found;
    if (found.revision != *revision) {
        found.texts.clear();
        found.revision = *revision;
    }
    if (const auto known = found.texts.find(key); known != found.texts.end()) {
        return known->second;
    }
    std::string text = inTables(key, bundle);
    if (found.texts.size() >= FoundTexts::most) {
        found.texts.clear();
    }
    found.texts.emplace(std::string(key), text);
    return text;
}

std::string StringTables::lookup(std::string_view key) {
    const platform::AppBundle *bundle = QuilletText::bundle();
    return bundle != nullptr ? lookup(key, *bundle) : std::string(key);
}

std::string StringTables::language(const platform::AppBundle &bundle) {
    const Path path = bundle.bundlePath();
    // "…/fr.lproj/" names the same folder as "…/fr.lproj".
    const Path folder = path.filename().empty() ? path.parent_path() : path;
    if (folder.extension() == ".lproj") {
        return folder.stem().native();
    }
    const std::vector<std::string> preferred = bundle.preferredLocalizations();
    return preferred.empty() ? std::string("en") : preferred.front();
}

std::string StringTables::language() {
    const platform::AppBundle *bundle = QuilletText::bundle();
    return bundle != nullptr ? language(*bundle) : std::string("en");
}

std::string StringTables::decimal(double value, int minFractionDigits, int maxFractionDigits,
                                  std::string_view language) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-∞" : "∞";
    }
    // A range given upside down or beyond what a double holds is brought into one.
    const int most = std::clamp(maxFractionDigits, 0, 17);
    const int least = std::clamp(minFractionDigits, 0, most);
    // Room for the longest finite double: a sign, 309 whole digits, the point, 17 digits.
    char buffer[1 + 309 + 1 + 17 + 1];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", most, value);
    std::string_view text(buffer, static_cast<std::size_t>(
                                      std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1)));

    const bool negative = text.starts_with('-');
    if (negative) {
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string fraction(point == std::string_view::npos ? std::string_view{}
                                                         : text.substr(point + 1));
    while (fraction.size() > static_cast<std::size_t>(least) && fraction.ends_with('0')) {
        fraction.pop_back();
    }
    const Separators written = separators(language);
    std::string result;
    // "-0" after rounding is shown as "0".
    const bool zero = whole.find_first_not_of('0') == std::string_view::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    if (negative && !zero) {
        result.push_back('-');
    }
    result += grouped(whole, written.grouping);
    if (!fraction.empty()) {
        result += written.decimal;
        result += fraction;
    }
    return result;
}

TextArgument::TextArgument(unsigned long number)
    : value_(static_cast<std::int64_t>(
          std::min<unsigned long long>(number, std::numeric_limits<std::int64_t>::max()))) {}

TextArgument::TextArgument(unsigned long long number)
    : value_(static_cast<std::int64_t>(
          std::min<unsigned long long>(number, std::numeric_limits<std::int64_t>::max()))) {}

std::string TextArgument::text() const {
    if (const auto *text = std::get_if<std::string>(&value_)) {
        return *text;
    }
    return std::to_string(std::get<std::int64_t>(value_));
}

namespace {

// One "%" conversion of a text: where it ends, the argument position it names ("%2$d"), and
// its kind: '@' text, 'd' a whole number (any length), '?' one that is shown as written.
struct Placeholder {
    std::size_t end = 0;
    std::optional<std::size_t> position{};
    bool badPosition = false;
    char kind = '?';
};

// The conversion whose "%" is at `percent` (not "%%").
Placeholder placeholderAt(std::string_view text, std::size_t percent) {
    Placeholder found;
    std::size_t cursor = percent + 1;
    // A position: digits followed by "$".
    std::size_t digitsEnd = cursor;
    while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9') {
        ++digitsEnd;
    }
    if (digitsEnd > cursor && digitsEnd < text.size() && text[digitsEnd] == '$') {
        std::size_t number = 0;
        const auto parsed = std::from_chars(text.data() + cursor, text.data() + digitsEnd, number);
        if (parsed.ec == std::errc() && number > 0) {
            found.position = number - 1;
        } else {
            found.badPosition = true;
        }
        cursor = digitsEnd + 1;
    }
    // The conversion: "@", or an integer one with its length.
    std::size_t end = cursor;
    if (end < text.size() && text[end] == '@') {
        found.kind = '@';
        ++end;
    } else {
        while (end < text.size() && text[end] == 'l' && end - cursor < 2) {
            ++end;
        }
        if (end < text.size() && (text[end] == 'd' || text[end] == 'i' || text[end] == 'u')) {
            found.kind = 'd';
            ++end;
        }
    }
    found.end = std::max(end, percent + 1);
    return found;
}

// The placeholders of a text as fillText reads them: the argument each takes (none for a bad
// position) and its kind, sorted.
std::vector<std::pair<std::optional<std::size_t>, char>> placeholders(std::string_view text) {
    std::vector<std::pair<std::optional<std::size_t>, char>> found;
    std::size_t next = 0;
    std::size_t at = 0;
    while ((at = text.find('%', at)) != std::string_view::npos) {
        if (at + 1 < text.size() && text[at + 1] == '%') {
            at += 2;
            continue;
        }
        const Placeholder placeholder = placeholderAt(text, at);
        std::optional<std::size_t> argument = placeholder.position;
        if (placeholder.badPosition) {
            argument.reset();
        } else if (!placeholder.position) {
            argument = next++;
        }
        found.emplace_back(argument, placeholder.kind);
        at = placeholder.end;
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::string fillText(std::string_view text, std::initializer_list<TextArgument> arguments) {
    const std::vector<TextArgument> values(arguments);
    std::string result;
    result.reserve(text.size());
    std::size_t next = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t percent = text.find('%', at);
        if (percent == std::string_view::npos) {
            result.append(text.substr(at));
            break;
        }
        result.append(text.substr(at, percent - at));
        if (percent + 1 < text.size() && text[percent + 1] == '%') {
            result.push_back('%');
            at = percent + 2;
            continue;
        }
        const Placeholder placeholder = placeholderAt(text, percent);
        const std::size_t index = placeholder.position ? *placeholder.position : next;
        if (placeholder.kind == '?' || placeholder.badPosition || index >= values.size()) {
            // Unknown, or no argument for it: shown as written.
            result.append(text.substr(percent, placeholder.end - percent));
            at = placeholder.end;
            continue;
        }
        result += values[index].text();
        if (!placeholder.position) {
            ++next;
        }
        at = placeholder.end;
    }
    return result;
}

std::string formatText(std::string_view key, std::initializer_list<TextArgument> arguments) {
    std::string looked = StringTables::lookup(key);
    // A translation whose placeholders differ from its English source's in number, position or
    // kind would put a name where a number belongs or drop an argument: the source is shown.
    if (looked != key && placeholders(looked) != placeholders(key)) {
        return fillText(key, arguments);
    }
    return fillText(looked, arguments);
}

} // namespace moorlane
